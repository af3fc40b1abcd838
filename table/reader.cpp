#include "reader.h"

#include "definitionline.h"
#include "Files.h"
#include "Paths.h"
#include "layout.h"

#include <memory>
#include <utility>

namespace korvane {

using namespace layout;

ENotATable NotATable(const std::string& path)
{
    return ENotATable("Le fichier " + path + " n'est pas une table de définitions valide");
}

void ReadTable(std::string_view fileBytes, const std::string& path, platform::TStringList& lines)
{
    // The file header and the object's fixed fields at least.
    if (fileBytes.size() > kMaxTableFileSize || fileBytes.size() < kFileHeader.size() + kHeaderNibbles / 2)
        throw NotATable(path);

    // Only the object is expanded: with the header as well, the largest
    // tables the writer makes would not fit the working text.
    auto text = std::make_unique<char[]>(kWorkingTextSize);
    const std::string_view object = ExpandObject(fileBytes, text.get());

    if (object.substr(kPrologAt, kProlog.size()) != kProlog)
        throw NotATable(path);
    const std::size_t length = FieldValue(object, kSizeAt, kSizeWidth) + kSizeAt;
    if (length > object.size())
        throw NotATable(path);
    const std::size_t n = FieldValue(object, kCountAt, kCountWidth);
    const std::size_t index = IndexAt(n);
    const std::size_t base = RecordBaseAt(n);
    if (base > length)
        throw NotATable(path);

    platform::TStringList read;
    read.Reserve(static_cast<int>(n));
    std::string name;
    for (std::size_t c = 0; c < n; ++c) {
        const std::size_t d = base + FieldValue(object, index + kOffsetWidth * c, kOffsetWidth);
        if (d + RecordLength(0) > length)
            throw NotATable(path);
        const std::size_t nameLength = FieldValue(object, d + kValueWidth, kNameLengthWidth);
        if (d + RecordLength(nameLength) > length)
            throw NotATable(path);
        name.resize(nameLength);
        for (std::size_t k = 0; k < nameLength; ++k)
            name[k] = static_cast<char>(FieldValue(object, d + RecordLength(k), kByteWidth));
        read.Append(DefLine(name, FieldValue(object, d, kValueWidth)));
    }
    lines.Swap(read);
}

bool StartsAsTable(std::string_view bytes)
{
    return bytes.substr(0, kFileMagic.size()) == kFileMagic;
}

bool FileStartsAsTable(const std::string& path)
{
    if (!platform::IsRegularFile(path))
        return false;
    try {
        return StartsAsTable(platform::ReadFileUpTo(path, kFileMagic.size()));
    } catch (const platform::Exception&) {
        return false;
    }
}

std::string ReadTableFile(const std::string& path, std::int64_t maxSize)
{
    std::string bytes = platform::ReadFileUpTo(path, static_cast<std::size_t>(maxSize));
    if (static_cast<std::int64_t>(bytes.size()) > maxSize)
        throw NotATable(path);
    return bytes;
}

}  // namespace korvane

#include "reader.h"

#include "definitionline.h"
#include "layout.h"
#include "object.h"

#include <algorithm>
#include <cstring>
#include <utility>

namespace korvane {

using namespace layout;

std::vector<std::string> ReadTable(const TableBytes& table)
{
    std::vector<std::string> lines;
    ReadTableLines(
        table, [&](std::size_t n) { lines.reserve(n); },
        [&](std::string&& line) { lines.push_back(std::move(line)); });
    return lines;
}

namespace {

// The nibbles of a table file's object, read where they stand in its bytes.
class PackedNibbles {
public:
    explicit PackedNibbles(std::string_view object)
        : bytes_(reinterpret_cast<const unsigned char*>(object.data())), size_(2 * object.size())
    {
    }
    std::size_t Size() const { return size_; }
    unsigned Nibble(std::size_t at) const { return (bytes_[at >> 1] >> (4 * (at & 1))) & 0xF; }
    std::uint32_t Field(std::size_t at, int width) const
    {
        std::uint32_t value = 0;
        for (int k = width - 1; k >= 0; --k)
            value = value * 16 + Nibble(at + static_cast<std::size_t>(k));
        return value;
    }
    // length name bytes from nibble at: at an even nibble they are the bytes themselves.
    char* CopyName(std::size_t at, std::size_t length, char* out) const
    {
        const unsigned char* in = bytes_ + (at >> 1);
        if ((at & 1) == 0)
            return static_cast<char*>(std::memcpy(out, in, length)) + length;
        for (std::size_t k = 0; k < length; ++k)
            *out++ = static_cast<char>((in[k] >> 4) | (in[k + 1] << 4));
        return out;
    }

private:
    const unsigned char* bytes_;
    std::size_t size_;
};

}  // namespace

std::string ReadTableText(const TableBytes& table, std::string_view end)
{
    const std::string_view fileBytes = table.Bytes();
    // TableObject's bounds and RequireReadable, on the packed nibbles.
    if (fileBytes.size() > kMaxTableFileSize || fileBytes.size() < kFileHeader.size())
        throw NotATable();
    const PackedNibbles object(fileBytes.substr(kFileHeader.size()));
    if (object.Size() < kHeaderNibbles || object.Field(kPrologAt, kProlog.size()) != 0x02BEE)
        throw NotATable();
    const std::size_t length = object.Field(kSizeAt, kSizeWidth) + kSizeAt;
    const std::size_t n = object.Field(kCountAt, kCountWidth);
    const std::size_t index = IndexAt(n), base = RecordBaseAt(n);
    if (length > object.Size() || base > length)
        throw NotATable();
    // Every record checked whole, and the text's length summed, before a line is written.
    constexpr std::size_t kFixed = 1 + 1 + kValueKeyword.size() + kValueWidth + 2;  // "=", TAB, "EQU #", digits, " *"
    std::size_t size = 0;
    for (std::size_t c = 0; c < n; ++c) {
        const std::size_t at = base + object.Field(index + kOffsetWidth * c, kOffsetWidth);
        if (at + RecordLength(0) > length)
            throw NotATable();
        const std::size_t nameLength = object.Field(at + kValueWidth, kNameLengthWidth);
        if (at + RecordLength(nameLength) > length)
            throw NotATable();
        size += kFixed + nameLength + end.size();
    }
    std::string text(size, '\0');
    char* out = text.data();
    for (std::size_t c = 0; c < n; ++c) {
        const std::size_t at = base + object.Field(index + kOffsetWidth * c, kOffsetWidth);
        *out++ = '=';
        out = object.CopyName(at + kRecordNameAt, object.Field(at + kValueWidth, kNameLengthWidth), out);
        *out++ = '\t';
        out = std::copy(kValueKeyword.begin(), kValueKeyword.end(), out);
        PutHex(out, object.Field(at, kValueWidth), kValueWidth);  // five digits: the field holds no more
        out += kValueWidth;
        *out++ = ' ';
        *out++ = '*';
        out = std::copy(end.begin(), end.end(), out);
    }
    return text;
}

bool StartsAsTable(std::string_view bytes)
{
    return bytes.substr(0, kFileMagic.size()) == kFileMagic;
}

}  // namespace korvane

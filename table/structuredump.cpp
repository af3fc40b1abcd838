#include "structuredump.h"

#include "layout.h"
#include "reader.h"

#include <memory>
#include <utility>

namespace korvane {

using namespace layout;

namespace {

// Slots, bucket lists and index offsets are listed this many to a line.
constexpr int kPerLine = 8;

}  // namespace

platform::TStringList ListStructure(std::string_view fileBytes, const std::string& path)
{
    if (fileBytes.size() > kMaxTableFileSize || fileBytes.size() < kFileHeader.size())
        throw NotATable(path);

    auto digits = std::make_unique<char[]>(kWorkingTextSize);
    const std::string_view text = ExpandObject(fileBytes, digits.get());
    const std::size_t count = text.size();
    // Every read is checked against the data before it is made.
    auto take = [&](std::size_t p, std::size_t w) {
        if (p + w > count)
            throw NotATable(path);
        return text.substr(p, w);
    };

    platform::TStringList listing;
    listing.Append(std::string(take(0, kHeaderNibbles)));

    take(kSlotsAt, kBucketListsAt - kSlotsAt);
    for (int i = 0; i < kBuckets / kPerLine; ++i) {
        std::string line;
        for (int j = 0; j < kPerLine; ++j) {
            line += text.substr(SlotAt(kPerLine * i + j), kSlotWidth);
            line += ' ';
        }
        listing.Append(std::move(line));
    }

    std::size_t p = kBucketListsAt;
    for (int i = 0; i < kBuckets / kPerLine; ++i) {
        std::string line;
        for (int j = 0; j < kPerLine; ++j) {
            for (std::string_view group; (group = take(p, kOffsetWidth)) != kTerminator; p += kOffsetWidth) {
                line += group;
                line += ' ';
            }
            line += kTerminator;
            line += ' ';
            p += kOffsetWidth;
        }
        listing.Append(std::move(line));
    }

    const std::uint32_t n = FieldValue(text, kCountAt, kCountWidth);
    take(p, kOffsetWidth * static_cast<std::size_t>(n));
    std::string line;
    for (std::uint32_t c = 1; c <= n; ++c, p += kOffsetWidth) {
        line += text.substr(p, kOffsetWidth);
        line += ' ';
        if (c % kPerLine == 0)
            listing.Append(std::exchange(line, std::string()));
    }
    listing.Append(std::move(line));

    // Records run to the object's end as its size field gives it, or to the
    // end of the data, and only whole records are listed.
    const std::size_t length = static_cast<std::size_t>(FieldValue(text, kSizeAt, kSizeWidth)) + kSizeAt;
    const std::size_t end = length < count ? length : count;
    for (p += 1; p + RecordLength(0) <= end;) {  // past the record base
        const std::size_t nameLength = FieldValue(text, p + kValueWidth, kNameLengthWidth);
        if (p + RecordLength(nameLength) > end)
            break;
        std::string record;
        record.reserve(kValueWidth + 1 + nameLength);
        AppendHex(record, FieldValue(text, p, kValueWidth), kValueWidth);
        record += ' ';
        for (std::size_t k = 0; k < nameLength; ++k)
            record += static_cast<char>(FieldValue(text, p + RecordLength(k), kByteWidth));
        listing.Append(std::move(record));
        p += RecordLength(nameLength);
    }

    return listing;
}

platform::TStringList ReadStructure(const std::string& path)
{
    return ListStructure(ReadTableFile(path, kMaxTableFileSize), path);
}

}  // namespace korvane

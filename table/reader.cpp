#include "reader.h"

#include "definitionline.h"
#include "layout.h"
#include "object.h"
#include "packednibbles.h"

#include <algorithm>
#include <cstdint>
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

// "=", TAB, "EQU #", the value's digits, " *": each line's bytes but its name and end.
constexpr std::size_t kFixed = 1 + 1 + kValueKeyword.size() + kValueWidth + 2;
// What a line may write past its end, and the next line writes over: its
// name goes sixteen bytes at a time and its last bytes eight.
constexpr std::size_t kSlack = 8;

TableText::TableText(const TableBytes& table, std::string_view end) : end_(end)
{
    const std::string_view fileBytes = table.Bytes();
    // TableObject's bounds and RequireReadable, on the packed nibbles.
    if (fileBytes.size() > kMaxTableFileSize || fileBytes.size() < kFileHeader.size())
        throw NotATable();
    object_ = fileBytes.substr(kFileHeader.size());
    const PackedNibbles object(object_);
    if (object.Size() < kHeaderNibbles || object.Field(kPrologAt, kProlog.size()) != kPrologValue)
        throw NotATable();
    const std::size_t length = object.Field(kSizeAt, kSizeWidth) + kSizeAt;
    const std::size_t n = object.Field(kCountAt, kCountWidth), index = IndexAt(n), base = RecordBaseAt(n);
    if (length > object.Size() || base > length)
        throw NotATable();
    // Every record checked whole, and the text's length summed, before a line is written.
    std::size_t nameBytes = 0;
    object.ForEachIndexed(index, n, base, [&](std::size_t at) {
        // One comparison does for both of TableObject::RecordFits: a
        // record whose fixed fields cross the end crosses it with any name,
        // and a field past the bytes reads as zeros.
        const std::size_t nameLength = object.Field(at + kValueWidth, kNameLengthWidth);
        if (at + RecordLength(nameLength) > length)
            throw NotATable();
        nameBytes += nameLength;
    });
    n_ = n;
    index_ = index;
    base_ = base;
    size_ = n * (kFixed + end.size()) + nameBytes;
}

template <class Room>
void TableText::Lines(Room&& room) const
{
    const PackedNibbles object(object_);
    // " *" and the end, in whole words, the first one kept at hand.
    std::string last = " *";
    last += end_;
    const std::size_t lastSize = last.size();
    last.resize((lastSize + kSlack - 1) / kSlack * kSlack);
    std::uint64_t lastWord;
    std::memcpy(&lastWord, last.data(), sizeof lastWord);
    const std::size_t lineSize = kFixed + end_.size();
    object.ForEachIndexed(index_, n_, base_, [&](std::size_t at) {
        const std::uint64_t valueAndLength = object.Field(at, kValueWidth + kNameLengthWidth);
        const std::size_t nameLength = valueAndLength >> (4 * kValueWidth);
        char* out = room(lineSize + nameLength);
        *out++ = '=';
        out = object.CopyName(at + kRecordNameAt, nameLength, out);
        *out++ = '\t';
        out = std::copy(kValueKeyword.begin(), kValueKeyword.end(), out);
        PutValueHex(out, static_cast<std::uint32_t>(valueAndLength & kMaxValue));
        out += kValueWidth;
        std::memcpy(out, &lastWord, sizeof lastWord);
        for (std::size_t k = sizeof lastWord; k < lastSize; k += sizeof lastWord)
            std::memcpy(out + k, last.data() + k, sizeof lastWord);
    });
}

std::string TableText::Whole() const
{
    std::string text(size_ + kSlack, '\0');
    char* next = text.data();
    Lines([&](std::size_t length) { return std::exchange(next, next + length); });
    text.resize(size_);
    return text;
}

void TableText::Pieces(const std::function<void(std::string_view)>& piece) const
{
    // One buffer, written out as it fills: the largest table's text took 23
    // fresh pages of its own as one string (load, /usr/bin/time -f %R).
    char buffer[16384 + kSlack];
    std::size_t used = 0;
    Lines([&](std::size_t length) {
        if (used + length > sizeof buffer - kSlack) {
            piece(std::string_view(buffer, used));
            used = 0;
        }
        return buffer + std::exchange(used, used + length);
    });
    if (used > 0)
        piece(std::string_view(buffer, used));
}

std::string ReadTableText(const TableBytes& table, std::string_view end)
{
    return TableText(table, end).Whole();
}

bool StartsAsTable(std::string_view bytes)
{
    return bytes.substr(0, kFileMagic.size()) == kFileMagic;
}

}  // namespace korvane

// The definition table's layout, the one place that spells it: the file
// header, the object's fixed fields, where each part of the object stands
// for n entries, the limits of the fields, and the three encodings (nibble
// text, nibble field, name hash) that the writer, the reader, the listing
// and the verifier share.
//
// Positions and lengths count nibbles from the object's start. What the
// format cannot hold (values above #FFFFF, names over 255 bytes, objects
// over 131071 nibbles) is refused by the writer, not wrapped.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

namespace korvane::layout {

// The file: this header, then the object's nibbles two to a byte, low first.
inline constexpr std::string_view kFileHeader = "HPHP48-S";
// Every table file starts so; the eighth byte is the sending ROM's letter.
inline constexpr std::string_view kFileMagic = "HPHP48-";

// The fixed fields at the object's start.
inline constexpr std::string_view kProlog = "EEB20";  // 0x02BEE as a 5-nibble field
// What the prolog field reads as a number, for readers of the packed bytes
// (held to kProlog below HexDigitValue).
inline constexpr std::uint32_t kPrologValue = 0x02BEE;
inline constexpr std::size_t kPrologAt = 0;
inline constexpr std::size_t kSizeAt = 5;     // T - 5
inline constexpr std::size_t kMarkerAt = 10;
inline constexpr char kMarker = '2';
inline constexpr std::size_t kCountAt = 11;   // n
inline constexpr int kSizeWidth = 5;
inline constexpr int kCountWidth = 5;
// The first nibbles of a fresh object; the size field is written last.
inline constexpr std::string_view kFreshStart = "EEB20000002";
inline constexpr std::size_t kHeaderNibbles = 16;  // prolog, size, marker, count

// Bucket slot b holds the start of bucket list b minus the slot's own position.
inline constexpr int kBuckets = 64;
inline constexpr int kBucketMask = kBuckets - 1;
inline constexpr std::size_t kSlotsAt = 16;
inline constexpr int kSlotWidth = 4;
constexpr std::size_t SlotAt(int bucket) { return kSlotsAt + kSlotWidth * static_cast<std::size_t>(bucket); }

// Bucket lists and the value index hold record offsets; a list ends with the terminator.
inline constexpr int kOffsetWidth = 5;
inline constexpr std::string_view kTerminator = "00000";
inline constexpr std::size_t kBucketListsAt = SlotAt(kBuckets);  // 272

// Walks the bucket list that starts at p, however its offsets are read
// (ended tells whether the one at a place is the terminator): offset(p) for
// each record offset, then p past the terminator, and true; false, with p
// at the group that would cross bound, when no terminator comes before it.
template <class Ended, class F>
bool WalkBucketList(std::size_t& p, std::size_t bound, Ended&& ended, F&& offset)
{
    for (; p + kOffsetWidth <= bound; p += kOffsetWidth) {
        if (ended(p)) {
            p += kOffsetWidth;
            return true;
        }
        offset(p);
    }
    return false;
}

constexpr std::size_t IndexAt(std::size_t n) { return kBucketListsAt + kOffsetWidth * (n + kBuckets); }
constexpr std::size_t RecordBaseAt(std::size_t n) { return IndexAt(n) + kOffsetWidth * n; }
inline constexpr char kRecordBase = '0';
// A record offset counts from the record base, so the first record is at 1
// and no offset is ever the terminator.
inline constexpr std::uint32_t kFirstRecordOffset = 1;

// A record: value, name length, then each name byte as a 2-nibble field.
inline constexpr int kValueWidth = 5;
inline constexpr int kNameLengthWidth = 2;
inline constexpr int kByteWidth = 2;
inline constexpr std::size_t kRecordNameAt = kValueWidth + kNameLengthWidth;
constexpr std::size_t RecordLength(std::size_t nameLength) { return kRecordNameAt + kByteWidth * nameLength; }

// T for n entries whose names add up to nameBytes.
constexpr std::size_t ObjectLength(std::size_t n, std::size_t nameBytes)
{
    return RecordBaseAt(n) + 1 + n * RecordLength(0) + kByteWidth * nameBytes;
}
// What one entry with a name of nameLength bytes adds to T: its record, its
// place in its bucket list and its place in the value index.
constexpr std::size_t EntryLength(std::size_t nameLength) { return ObjectLength(1, nameLength) - ObjectLength(0, 0); }
// Bytes stored after the header: floor(T/2) + 1, the last one partly or wholly beyond the object.
constexpr std::size_t PackedLength(std::size_t objectLength) { return objectLength / 2 + 1; }
constexpr std::size_t FileLength(std::size_t objectLength) { return kFileHeader.size() + PackedLength(objectLength); }

// Limits of the fields, and of the working text the object is composed in.
inline constexpr std::size_t kWorkingTextSize = 0x20000;
// Packing reads one or two nibbles past the object, so this is its limit.
inline constexpr std::size_t kMaxObjectNibbles = kWorkingTextSize - 1;
inline constexpr std::uint32_t kMaxValue = 0xFFFFF;
inline constexpr std::size_t kMaxNameLength = 255;
// A larger file does not fit the working text once its object is expanded;
// the largest table the writer makes (T = 131071) does.
inline constexpr std::size_t kMaxTableFileSize = kFileHeader.size() + kWorkingTextSize / 2;

static_assert(kFreshStart.substr(kPrologAt, kProlog.size()) == kProlog && kFreshStart.size() == kCountAt &&
              kFreshStart[kMarkerAt] == kMarker);
static_assert(kBucketListsAt == 272 && IndexAt(0) == 592 && RecordBaseAt(1) == 602);
static_assert(ObjectLength(0, 0) == 593 && ObjectLength(1, 1) == 612);
static_assert(FileLength(kMaxObjectNibbles) == kMaxTableFileSize);

namespace detail {
inline constexpr char kHexDigits[] = "0123456789ABCDEF";
// A lookup, not a comparison: digits come in random order, and a branch on
// each one is mispredicted often enough to dominate reading
// (docs/performance.md).
inline constexpr auto kDigitValues = [] {
    struct Values { std::uint8_t of[256]; } values{};
    for (int code = 0; code < 256; ++code)
        values.of[code] = static_cast<std::uint8_t>(code > '9' ? code - 55 : code - 48);
    return values;
}();
}  // namespace detail

// The W-character nibble field of value, least significant digit first.
std::string NibbleField(std::uint32_t value, int width);
// Writes the same field at text (value known to fit in width). Inline, as
// the writer calls it for every name byte.
inline void PutField(char* text, std::uint32_t value, int width)
{
    for (int k = 0; k < width; ++k, value >>= 4)
        text[k] = detail::kHexDigits[value & 0xF];
}
// The number width digits of a nibble text spell from pos, least significant
// first; a digit above "9" counts as its code minus 55, any other as its code
// minus 48. Inline, as the reader calls it for every name byte.
inline std::uint32_t FieldValue(std::string_view text, std::size_t pos, int width)
{
    std::uint32_t value = 0;
    for (int k = width - 1; k >= 0; --k)
        value = value * 16 + detail::kDigitValues.of[static_cast<unsigned char>(text[pos + static_cast<std::size_t>(k)])];
    return value;
}

// Hexadecimal text, most significant digit first, as definition lines and
// the listing write values: upper case, at least minDigits digits.
int HexLength(std::uint32_t value, int minDigits);
// Writes those HexLength(value, minDigits) digits at text.
void PutHex(char* text, std::uint32_t value, int minDigits);

namespace detail {
// Each byte's two digits, most significant first.
inline constexpr auto kHexPairs = [] {
    struct Pairs { char of[256][2]; } pairs{};
    for (int byte = 0; byte < 256; ++byte) {
        pairs.of[byte][0] = kHexDigits[byte >> 4];
        pairs.of[byte][1] = kHexDigits[byte & 0xF];
    }
    return pairs;
}();
}  // namespace detail

// PutHex(text, value, kValueWidth) of a value field (at most kMaxValue):
// its five digits, a pair a lookup. Inline, as the reader writes one a line
// (load of the largest table: 0.25M instructions through PutHex).
inline void PutValueHex(char* text, std::uint32_t value)
{
    text[0] = detail::kHexDigits[(value >> 16) & 0xF];
    std::memcpy(text + 1, detail::kHexPairs.of[(value >> 8) & 0xFF], 2);
    std::memcpy(text + 3, detail::kHexPairs.of[value & 0xFF], 2);
}
void AppendHex(std::string& text, std::uint32_t value, int minDigits);
// "#02911": a value as definition lines and messages give it, in at least
// the value field's five digits.
std::string HexValue(std::uint32_t value);

namespace detail {
// Either case, -1 for any other character: a lookup rather than branches
// that random digits mispredict (docs/performance.md).
inline constexpr auto kHexTextValues = [] {
    struct Values { signed char of[256]; } values{};
    for (int code = 0; code < 256; ++code)
        values.of[code] = static_cast<signed char>(
            code >= '0' && code <= '9'   ? code - '0'
            : code >= 'A' && code <= 'F' ? code - 'A' + 10
            : code >= 'a' && code <= 'f' ? code - 'a' + 10
                                         : -1);
    return values;
}();
}  // namespace detail

// The value of a hexadecimal digit of either case, -1 for any other character.
constexpr int HexDigitValue(char c) { return detail::kHexTextValues.of[static_cast<unsigned char>(c)]; }

// kProlog's digits read as a field, the first digit lowest.
static_assert([] {
    std::uint32_t value = 0;
    for (std::size_t k = kProlog.size(); k > 0; --k)
        value = value * 16 + static_cast<std::uint32_t>(HexDigitValue(kProlog[k - 1]));
    return value;
}() == kPrologValue);

// CRC-16/KERMIT of the name's bytes; its low six bits pick the bucket.
std::uint16_t NameHash(std::string_view name);
inline int BucketOf(std::string_view name) { return NameHash(name) & kBucketMask; }

// The object of a table file as nibble text: every byte after the header
// as its low and then its high digit, into text (which has room for them).
std::string_view ExpandObject(std::string_view fileBytes, char* text);

}  // namespace korvane::layout

#include "rplkorvane.h"

#include "Files.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstring>
#include <memory>
#include <utility>
#include <vector>

namespace korvane {

using layout::PackInPlace;
using layout::PutField;
using platform::TList;
using platform::TStringList;
using platform::TStrings;

namespace {

constexpr char kHexDigits[] = "0123456789ABCDEF";

// Object positions.
constexpr long kSlotsAt = 16;
constexpr long kBucketListsAt = 272;
constexpr int kBuckets = 64;

long IndexAt(long n) { return 592 + 5 * n; }
long RecordBaseAt(long n) { return 592 + 10 * n; }

// Every byte's 2-nibble field, for the name bytes of the records.
constexpr auto kByteFields = [] {
    std::array<std::array<char, 2>, 256> fields{};
    for (int byte = 0; byte < 256; ++byte)
        fields[static_cast<std::size_t>(byte)] = {kHexDigits[byte & 0xF], kHexDigits[byte >> 4]};
    return fields;
}();

// Upper-case hexadecimal of at least five digits, without printf's parsing:
// the reader makes one per entry.
void AppendHex5(std::string& text, std::uint32_t value)
{
    char digits[8];
    int count = 0;
    do {
        digits[count++] = kHexDigits[value & 0xF];
        value >>= 4;
    } while (value != 0 || count < 5);
    while (count > 0)
        text += digits[--count];
}

// One entry of a write, kept small: a fresh page costs more than finding
// the name in its line again.
struct Entry {
    std::uint64_t prefix = 0;  // of the bucket key
    std::uint32_t value = 0;
    std::uint32_t offset = 0;  // of the record
    std::uint16_t length = 0;  // of the name
    std::uint8_t bucket = 0;
};

// The name of a definition line, within the line.
std::string_view NameOf(std::string_view line)
{
    // Kept lines begin with it; others are searched.
    const auto equals = !line.empty() && line[0] == '=' ? 0 : line.find('=');
    if (equals == std::string_view::npos)
        return {};
    // A plain loop: find_first_of calls memchr once per character.
    std::size_t end = equals + 1;
    while (end < line.size() && line[end] != '\t' && line[end] != ' ')
        ++end;
    return line.substr(equals + 1, end - equals - 1);
}

std::string LineMessage(int line, const std::string& what)
{
    return "Ligne " + std::to_string(line) + " : " + what;
}

}  // namespace

std::string DefName(std::string_view line)
{
    return std::string(NameOf(line));
}

namespace {

// Hexadecimal digits of either case, -1 for any other character: a lookup
// rather than branches that random digits mispredict.
constexpr auto kHexDigitValues = [] {
    std::array<signed char, 256> values{};
    for (int code = 0; code < 256; ++code)
        values[static_cast<std::size_t>(code)] = static_cast<signed char>(
            code >= '0' && code <= '9'   ? code - '0'
            : code >= 'A' && code <= 'F' ? code - 'A' + 10
            : code >= 'a' && code <= 'f' ? code - 'a' + 10
                                         : -1);
    return values;
}();

// Where "EQU #" first stands; a plain loop beats find's memchr calls on
// lines this short.
std::size_t KeywordAt(std::string_view line)
{
    constexpr std::string_view kKeyword = "EQU #";
    for (std::size_t i = 0; i + kKeyword.size() <= line.size(); ++i)
        if (line[i] == 'E' && line.substr(i, kKeyword.size()) == kKeyword)
            return i;
    return std::string_view::npos;
}

// The value after the first "EQU #" that starts at or after `from`.
std::uint32_t ValueFrom(std::string_view line, std::size_t from)
{
    from = std::min(from, line.size());
    const auto found = KeywordAt(line.substr(from));
    if (found == std::string_view::npos)
        return 0;
    const std::size_t keyword = from + found;
    std::uint32_t value = 0;
    for (std::size_t i = keyword + 5; i < line.size(); ++i) {
        const int digit = kHexDigitValues[static_cast<unsigned char>(line[i])];
        if (digit < 0)
            break;
        value = (value << 4) | static_cast<std::uint32_t>(digit);  // a ninth digit shifts the first out
    }
    return value;
}

}  // namespace

std::uint32_t DefValue(std::string_view line)
{
    return ValueFrom(line, 0);
}

std::string DefLine(std::string_view name, std::uint32_t value)
{
    std::string line;
    line.reserve(name.size() + 16);
    line += '=';
    line += name;
    line += "\tEQU #";
    AppendHex5(line, value);
    line += " *";
    return line;
}

int CompareValues(std::int32_t a, std::int32_t b)
{
    return a < b ? -1 : (a > b ? 1 : 0);
}

BucketKey BucketKeyOf(std::string_view name)
{
    // The reversed prefix packed with its first compared byte highest:
    // for names of one length, comparing the numbers compares the bytes.
    BucketKey key{name.size(), 0};
    const std::size_t m = std::min<std::size_t>(8, name.size());
    for (std::size_t j = 0; j < m; ++j)
        key.prefix |= std::uint64_t{static_cast<unsigned char>(name[m - 1 - j])} << (8 * (7 - j));
    return key;
}

int CompareBucketKeys(const BucketKey& a, const BucketKey& b)
{
    if (a.length != b.length)
        return a.length < b.length ? -1 : 1;
    return a.prefix < b.prefix ? -1 : (a.prefix > b.prefix ? 1 : 0);
}

int CompareNamesInBucket(std::string_view a, std::string_view b)
{
    return CompareBucketKeys(BucketKeyOf(a), BucketKeyOf(b));
}

int CompareByValue(const TStringList& names, std::intptr_t a, std::intptr_t b)
{
    return CompareValues(static_cast<std::int32_t>(names.Objects(static_cast<int>(a))),
                         static_cast<std::int32_t>(names.Objects(static_cast<int>(b))));
}

int CompareInBucket(const TStringList& names, std::intptr_t a, std::intptr_t b)
{
    return CompareNamesInBucket(names.Strings(static_cast<int>(a)), names.Strings(static_cast<int>(b)));
}

long ObjectLength(const TStrings& lines)
{
    long length = 593;
    for (int i = 0; i < lines.Count(); ++i)
        length += 17 + 2 * static_cast<long>(NameOf(lines.Get(i)).size());
    return length;
}

ComposedTable ComposeTable(const TStrings& lines)
{
    // Names are looked at in place, so lines of another kind are copied once.
    const auto* list = dynamic_cast<const TStringList*>(&lines);
    TStringList copied;
    if (!list) {
        copied.Assign(lines);
        list = &copied;
    }

    // Names and values first, so that nothing the fields cannot hold is
    // written anywhere: the format has no room for it.
    const int n = list->Count();
    std::vector<Entry> entries(static_cast<std::size_t>(n));
    int bucketSizes[kBuckets] = {};
    long length = RecordBaseAt(n) + 1;
    for (int i = 0; i < n; ++i) {
        const std::string_view line = list->Strings(i);
        Entry& entry = entries[static_cast<std::size_t>(i)];
        const std::string_view name = NameOf(line);
        // In a line that begins with "=", "EQU #" cannot start before the
        // name's last two characters: its space would have ended the name.
        const bool kept = !line.empty() && line[0] == '=';
        entry.value = ValueFrom(line, kept && name.size() > 2 ? name.size() - 2 : 0);
        if (entry.value > kMaxValue) {
            char hex[16];
            std::snprintf(hex, sizeof hex, "%X", static_cast<unsigned>(entry.value));
            throw ETableError(LineMessage(i + 1, "la valeur #" + std::string(hex) + " dépasse #FFFFF"));
        }
        if (name.size() > kMaxNameLength)
            throw ETableError(LineMessage(i + 1, "le nom dépasse 255 caractères (" + std::to_string(name.size()) + ")"));
        length += 7 + 2 * static_cast<long>(name.size());
        entry.length = static_cast<std::uint16_t>(name.size());
        entry.prefix = BucketKeyOf(name).prefix;
        entry.bucket = static_cast<std::uint8_t>(NameHash(name) & 0x3F);
        ++bucketSizes[entry.bucket];
    }
    if (length > kMaxObjectNibbles)
        throw ETableError("La table dépasse 131071 quartets (" + std::to_string(length) + ")");

    // The working text sits right after the file header in the result and
    // is packed in place, so the file's bytes need no buffer of their own.
    const std::size_t header = kFileHeader.size();
    ComposedTable table;
    table.bytes.assign(header + kWorkingTextSize, '0');
    std::copy(kFileHeader.begin(), kFileHeader.end(), table.bytes.begin());
    char* const text = table.bytes.data() + header;

    const long index = IndexAt(n);
    const long base = RecordBaseAt(n);
    std::copy_n("EEB20000002", 11, text);
    PutField(text + 11, static_cast<std::uint32_t>(n), 5);
    text[base] = '0';

    TList buckets[kBuckets];
    for (int b = 0; b < kBuckets; ++b)
        buckets[b].Reserve(bucketSizes[b]);
    std::uint32_t r = 1;
    for (int i = 0; i < n; ++i) {
        Entry& entry = entries[static_cast<std::size_t>(i)];
        const std::string_view name = NameOf(list->Strings(i));
        entry.offset = r;
        char* record = text + base + r;
        PutField(record, entry.value, 5);
        PutField(record + 5, static_cast<std::uint32_t>(name.size()), 2);
        for (std::size_t k = 0; k < name.size(); ++k)
            std::copy_n(kByteFields[static_cast<unsigned char>(name[k])].data(), 2, record + 7 + 2 * k);
        r += 2 * static_cast<std::uint32_t>(name.size()) + 7;
        buckets[entry.bucket].Add(i);
    }

    // The entries stand in for the names list: each holds its value and
    // bucket key, so the orders are compared without copying a name.
    // Each item of the value sort carries its value above its entry
    // number, so a comparison reads no other memory; the sort moves items
    // by comparison results alone, so the order is the same.
    const Entry* const e = entries.data();
    TList all;
    all.Reserve(n);
    for (int i = 0; i < n; ++i)
        all.Add(static_cast<TList::Item>((std::uint64_t{e[i].value} << 32) | static_cast<std::uint32_t>(i)));
    all.Sort([](std::intptr_t a, std::intptr_t b) {
        return CompareValues(static_cast<std::int32_t>(a >> 32), static_cast<std::int32_t>(b >> 32));
    });
    for (auto& bucket : buckets)
        bucket.Sort([e](std::intptr_t a, std::intptr_t b) {
            return CompareBucketKeys({e[a].length, e[a].prefix}, {e[b].length, e[b].prefix});
        });

    const long t = base + static_cast<long>(r);
    PutField(text + 5, static_cast<std::uint32_t>(t - 5), 5);

    long p = kBucketListsAt;
    for (int b = 0; b < kBuckets; ++b) {
        const long slot = kSlotsAt + 4 * b;
        PutField(text + slot, static_cast<std::uint32_t>(p - slot), 4);
        for (int k = 0; k < buckets[b].Count(); ++k, p += 5)
            PutField(text + p, e[buckets[b][k]].offset, 5);
        std::copy_n("00000", 5, text + p);
        p += 5;
    }
    p = index;
    for (int k = 0; k < all.Count(); ++k, p += 5)
        PutField(text + p, e[all[k] & 0xFFFFFFFF].offset, 5);

    table.length = t;
    const std::size_t packed = static_cast<std::size_t>(t / 2) + 1;
    PackInPlace(text, packed);
    table.bytes.resize(header + packed);
    for (int b = 0; b < kBuckets; ++b) {
        table.moyenne += ' ';
        table.moyenne += std::to_string(buckets[b].Count());
    }
    return table;
}

ETableError NotATable(const std::string& path)
{
    return ETableError("Le fichier " + path + " n'est pas une table de définitions valide");
}

void ReadTable(std::string_view fileBytes, const std::string& path, TStringList& lines)
{
    const auto size = static_cast<std::int64_t>(fileBytes.size());
    const long header = static_cast<long>(kFileHeader.size());
    if (size > kMaxTableFileSize || size < header + 8)
        throw NotATable(path);

    // Only the object is expanded: with the header as well, the largest
    // tables the writer makes would not fit the working text.
    auto text = std::make_unique<char[]>(kWorkingTextSize);
    const std::string_view object = ExpandObject(fileBytes, text.get());

    if (object.substr(0, 5) != kProlog)
        throw NotATable(path);
    const long length = static_cast<long>(FieldValue(object, 5, 5)) + 5;
    if (length > static_cast<long>(object.size()))
        throw NotATable(path);
    const long n = FieldValue(object, 11, 5);
    const long index = IndexAt(n);
    const long base = RecordBaseAt(n);
    if (base > length)
        throw NotATable(path);

    TStringList read;
    read.Reserve(static_cast<int>(n));
    for (long c = 0; c < n; ++c) {
        const long d = base + static_cast<long>(FieldValue(object, static_cast<std::size_t>(index + 5 * c), 5));
        if (d + 7 > length)
            throw NotATable(path);
        const long nameLength = FieldValue(object, static_cast<std::size_t>(d + 5), 2);
        if (d + 7 + 2 * nameLength > length)
            throw NotATable(path);
        // DefLine (name, value) composed in place. The value has five digits
        // at most, and the text's digits are upper case and stand least
        // significant first, so its hexadecimal form is they, reversed.
        const auto size = static_cast<std::size_t>(nameLength);
        std::string line(size + 14, ' ');
        line[0] = '=';
        for (std::size_t k = 0; k < size; ++k)
            line[1 + k] = static_cast<char>(FieldValue(object, static_cast<std::size_t>(d + 7) + 2 * k, 2));
        std::copy_n("\tEQU #", 6, line.begin() + static_cast<std::ptrdiff_t>(1 + size));
        for (std::size_t k = 0; k < 5; ++k)
            line[7 + size + k] = object[static_cast<std::size_t>(d) + 4 - k];
        line[size + 13] = '*';
        read.Append(std::move(line));
    }
    lines.Swap(read);
}

std::string ReadTableFile(const std::string& path, std::int64_t maxSize)
{
    std::string bytes = platform::ReadFileUpTo(path, static_cast<std::size_t>(maxSize));
    if (static_cast<std::int64_t>(bytes.size()) > maxSize)
        throw NotATable(path);
    return bytes;
}

TRPLKorvane::TRPLKorvane(platform::TComponent* owner)
    : TComponent(owner), fliste(new TStringList), fconvert(false), fload(false)
{
}

TRPLKorvane::~TRPLKorvane()
{
    delete fliste;
}

void TRPLKorvane::setListe(const TStrings& lines)
{
    fliste->Assign(lines);
}

void TRPLKorvane::setListe(TStringList&& lines)
{
    fliste->Swap(lines);
    lines.Clear();
}

void TRPLKorvane::setConvert(bool value)
{
    if (!value)
        return;
    const ComposedTable table = ComposeTable(*fliste);
    platform::TReplacingFile file(fFileName);
    file.Open();
    const auto header = kFileHeader.size();
    file.Write(table.bytes.data(), header);
    file.Write(table.bytes.data() + header, table.bytes.size() - header);
    file.Commit();
    fmoyenne = table.moyenne;
}

void TRPLKorvane::setLoad(bool value)
{
    if (!value)
        return;
    const std::string bytes = ReadTableFile(fFileName, kMaxTableFileSize);
    ReadTable(bytes, fFileName, *fliste);
}

}  // namespace korvane

#include "rplkorvane.h"

#include "Files.h"

#include <algorithm>
#include <cstdio>
#include <memory>

namespace korvane {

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

// Writes the nibble field of value at text (value known to fit in width).
void PutField(char* text, std::uint32_t value, int width)
{
    for (int k = 0; k < width; ++k, value >>= 4)
        text[k] = kHexDigits[value & 0xF];
}

int DigitValue(char c)
{
    const auto code = static_cast<unsigned char>(c);
    return code > '9' ? code - 55 : code - 48;
}

std::string Hex5(std::uint32_t value)
{
    char buffer[16];
    std::snprintf(buffer, sizeof buffer, "%05X", static_cast<unsigned>(value));
    return buffer;
}

std::string LineMessage(int line, const std::string& what)
{
    return "Ligne " + std::to_string(line) + " : " + what;
}

}  // namespace

std::string NibbleField(std::uint32_t value, int width)
{
    char buffer[16];
    std::snprintf(buffer, sizeof buffer, "%0*X", width, static_cast<unsigned>(value));
    std::string field(buffer, static_cast<std::size_t>(width));
    std::reverse(field.begin(), field.end());
    return field;
}

std::uint32_t FieldValue(std::string_view text, std::size_t pos, int width)
{
    std::uint32_t value = 0;
    for (int k = width - 1; k >= 0; --k)
        value = value * 16 + static_cast<std::uint32_t>(DigitValue(text[pos + k]));
    return value;
}

std::uint16_t NameHash(std::string_view name)
{
    std::uint32_t crc = 0;
    for (const char c : name) {
        const unsigned byte = static_cast<unsigned char>(c);
        for (const unsigned nibble : {byte & 0xFu, byte >> 4u})
            crc = ((crc >> 4) ^ (((crc ^ nibble) & 0xF) * 0x1081)) & 0xFFFF;
    }
    return static_cast<std::uint16_t>(crc);
}

std::string DefName(std::string_view line)
{
    const auto equals = line.find('=');
    if (equals == std::string_view::npos)
        return {};
    const auto rest = line.substr(equals + 1);
    return std::string(rest.substr(0, rest.find_first_of("\t ")));
}

std::uint32_t DefValue(std::string_view line)
{
    const auto keyword = line.find("EQU #");
    if (keyword == std::string_view::npos)
        return 0;
    std::uint32_t value = 0;
    for (std::size_t i = keyword + 5; i < line.size(); ++i) {
        const char c = line[i];
        unsigned digit;
        if (c >= '0' && c <= '9')
            digit = static_cast<unsigned>(c - '0');
        else if (c >= 'A' && c <= 'F')
            digit = static_cast<unsigned>(c - 'A' + 10);
        else if (c >= 'a' && c <= 'f')
            digit = static_cast<unsigned>(c - 'a' + 10);
        else
            break;
        value = (value << 4) | digit;  // a ninth digit shifts the first out
    }
    return value;
}

std::string DefLine(std::string_view name, std::uint32_t value)
{
    std::string line;
    line.reserve(name.size() + 16);
    line += '=';
    line += name;
    line += "\tEQU #";
    line += Hex5(value);
    line += " *";
    return line;
}

int CompareByValue(const TStringList& names, std::intptr_t a, std::intptr_t b)
{
    const auto va = static_cast<std::int32_t>(names.Objects(static_cast<int>(a)));
    const auto vb = static_cast<std::int32_t>(names.Objects(static_cast<int>(b)));
    return va < vb ? -1 : (va > vb ? 1 : 0);
}

int CompareInBucket(const TStringList& names, std::intptr_t a, std::intptr_t b)
{
    const std::string& na = names.Strings(static_cast<int>(a));
    const std::string& nb = names.Strings(static_cast<int>(b));
    if (na.size() != nb.size())
        return na.size() < nb.size() ? -1 : 1;
    // Reversed prefixes: the first min(8, L) characters read backwards.
    for (std::size_t k = std::min<std::size_t>(8, na.size()); k-- > 0;) {
        const auto ca = static_cast<unsigned char>(na[k]);
        const auto cb = static_cast<unsigned char>(nb[k]);
        if (ca != cb)
            return ca < cb ? -1 : 1;
    }
    return 0;
}

long ObjectLength(const TStrings& lines)
{
    long length = 593;
    for (int i = 0; i < lines.Count(); ++i)
        length += 17 + 2 * static_cast<long>(DefName(lines.Get(i)).size());
    return length;
}

ComposedTable ComposeTable(const TStrings& lines)
{
    // Names and values first, so that nothing the fields cannot hold is
    // written anywhere: the format has no room for it.
    const int n = lines.Count();
    TStringList names;
    names.Reserve(n);
    long length = RecordBaseAt(n) + 1;
    for (int i = 0; i < n; ++i) {
        const std::string line = lines.Get(i);
        std::string name = DefName(line);
        const std::uint32_t value = DefValue(line);
        if (value > kMaxValue) {
            char hex[16];
            std::snprintf(hex, sizeof hex, "%X", static_cast<unsigned>(value));
            throw ETableError(LineMessage(i + 1, "la valeur #" + std::string(hex) + " dépasse #FFFFF"));
        }
        if (name.size() > kMaxNameLength)
            throw ETableError(LineMessage(i + 1, "le nom dépasse 255 caractères (" + std::to_string(name.size()) + ")"));
        length += 7 + 2 * static_cast<long>(name.size());
        names.Append(std::move(name), static_cast<TStrings::Object>(value));
    }
    if (length > kMaxObjectNibbles)
        throw ETableError("La table dépasse 131071 quartets (" + std::to_string(length) + ")");

    const std::size_t header = kFileHeader.size();
    auto text = std::make_unique<char[]>(kWorkingTextSize);
    std::fill_n(text.get(), kWorkingTextSize, '0');

    const long index = IndexAt(n);
    const long base = RecordBaseAt(n);
    std::copy_n("EEB20000002", 11, text.get());
    PutField(text.get() + 11, static_cast<std::uint32_t>(n), 5);
    text[base] = '0';

    std::vector<std::uint32_t> offsets(static_cast<std::size_t>(n));
    TList all;
    TList buckets[kBuckets];
    std::uint32_t r = 1;
    for (int i = 0; i < n; ++i) {
        const std::string& name = names.Strings(i);
        const auto value = static_cast<std::uint32_t>(names.Objects(i));
        offsets[static_cast<std::size_t>(i)] = r;
        char* record = text.get() + base + r;
        PutField(record, value, 5);
        PutField(record + 5, static_cast<std::uint32_t>(name.size()), 2);
        for (std::size_t k = 0; k < name.size(); ++k)
            PutField(record + 7 + 2 * k, static_cast<unsigned char>(name[k]), 2);
        r += 2 * static_cast<std::uint32_t>(name.size()) + 7;
        buckets[NameHash(name) & 0x3F].Add(i);
        all.Add(i);
    }

    all.Sort([&](std::intptr_t a, std::intptr_t b) { return CompareByValue(names, a, b); });
    for (auto& bucket : buckets)
        bucket.Sort([&](std::intptr_t a, std::intptr_t b) { return CompareInBucket(names, a, b); });

    const long t = base + static_cast<long>(r);
    PutField(text.get() + 5, static_cast<std::uint32_t>(t - 5), 5);

    long p = kBucketListsAt;
    for (int b = 0; b < kBuckets; ++b) {
        const long slot = kSlotsAt + 4 * b;
        PutField(text.get() + slot, static_cast<std::uint32_t>(p - slot), 4);
        for (int k = 0; k < buckets[b].Count(); ++k, p += 5)
            PutField(text.get() + p, offsets[static_cast<std::size_t>(buckets[b][k])], 5);
        std::copy_n("00000", 5, text.get() + p);
        p += 5;
    }
    p = index;
    for (int k = 0; k < all.Count(); ++k, p += 5)
        PutField(text.get() + p, offsets[static_cast<std::size_t>(all[k])], 5);

    ComposedTable table;
    table.length = t;
    const std::size_t packed = static_cast<std::size_t>(t / 2) + 1;
    table.bytes.resize(header + packed);
    std::copy(kFileHeader.begin(), kFileHeader.end(), table.bytes.begin());
    for (std::size_t k = 0; k < packed; ++k) {
        const int low = DigitValue(text[2 * k]);
        const int high = DigitValue(text[2 * k + 1]);
        table.bytes[header + k] = static_cast<char>(low + 16 * high);
    }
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

    // Expanded in place from the last byte down; the header is expanded
    // too, so object nibble j stands at 16 + j.
    auto text = std::make_unique<char[]>(kWorkingTextSize);
    std::copy(fileBytes.begin(), fileBytes.end(), text.get());
    for (std::int64_t k = size - 1; k >= 0; --k) {
        const auto byte = static_cast<unsigned char>(text[k]);
        text[2 * k] = kHexDigits[byte & 0xF];
        text[2 * k + 1] = kHexDigits[byte >> 4];
    }
    const std::string_view object(text.get() + 2 * header, static_cast<std::size_t>(2 * (size - header)));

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
    std::string name;
    for (long c = 0; c < n; ++c) {
        const long d = base + static_cast<long>(FieldValue(object, static_cast<std::size_t>(index + 5 * c), 5));
        if (d + 7 > length)
            throw NotATable(path);
        const std::uint32_t value = FieldValue(object, static_cast<std::size_t>(d), 5);
        const long nameLength = FieldValue(object, static_cast<std::size_t>(d + 5), 2);
        if (d + 7 + 2 * nameLength > length)
            throw NotATable(path);
        name.resize(static_cast<std::size_t>(nameLength));
        for (long k = 0; k < nameLength; ++k)
            name[static_cast<std::size_t>(k)] = static_cast<char>(FieldValue(object, static_cast<std::size_t>(d + 7 + 2 * k), 2));
        read.Append(DefLine(name, value));
    }
    lines.Swap(read);
}

std::string ReadTableFile(const std::string& path, std::int64_t maxSize)
{
    platform::TUntypedFile file;
    file.Assign(path);
    file.Reset(platform::TUntypedFile::Mode::ReadOnly);
    const std::int64_t size = file.FileSize();
    if (size > maxSize) {
        file.Close();
        throw NotATable(path);
    }
    std::string bytes(static_cast<std::size_t>(size), '\0');
    file.BlockRead(bytes.data(), bytes.size());
    file.Close();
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

// Writes the fuzz targets' starting corpora: tables the writer makes, the
// shipped example text and its spellings, and round-trip streams.
// Usage: make_fuzz_seeds EXAMPLE_TEXT OUTPUT_FOLDER
#include "Files.h"
#include "composer.h"
#include "definitionline.h"
#include "definitiontext.h"
#include "entry_stream.h"
#include "lists.h"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <string>

namespace {

namespace fs = std::filesystem;

void Write(const fs::path& path, const std::string& bytes)
{
    // Binary mode keeps line ends and table bytes as given, and truncation replaces a seed of an
    // earlier run. The folder must exist already, as opening a stream creates none.
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    if (!out)
        throw std::runtime_error("cannot write " + path.string());
}

std::string Table(const platform::TStrings& lines)
{
    return korvane::ComposeTable(lines).bytes;
}

std::string Table(std::initializer_list<const char*> lines)
{
    platform::TStringList list;
    for (const char* line : lines)
        list.Append(line);
    return Table(list);
}

// The largest object the format holds: T = 131071 nibbles exactly.
platform::TStringList LargestTable()
{
    platform::TStringList lines;
    // 593 nibbles for the empty table, 247 × (17 + 510) = 130169 here and 17 + 292 = 309 for the
    // last line make 131071. Changing a count or a name length breaks the sum.
    for (int i = 0; i < 247; ++i) {
        std::string name(255, 'A' + i % 26);
        // The letters repeat after 26 names, so the prefixes 100 to 346 keep the names distinct,
        // and three bytes for three keep the length at 255.
        name.replace(0, 3, std::to_string(100 + i));
        lines.Append(korvane::DefLine(name, static_cast<std::uint32_t>(i * 977 % 0x100000)));
    }
    lines.Append(korvane::DefLine(std::string(146, 'Z'), 0xFFFFF));
    return lines;
}

std::string Replace(std::string text, const std::string& from, const std::string& to)
{
    // Stepping past the inserted text keeps "\n" to "\r\n" from finding its own "\n" again without
    // end: in "a\nb" the match at 1 moves the search on to 3. An empty from would never finish.
    for (std::size_t at = 0; (at = text.find(from, at)) != std::string::npos; at += to.size())
        text.replace(at, from.size(), to);
    return text;
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc != 3) {
        std::fprintf(stderr, "usage: make_fuzz_seeds EXAMPLE_TEXT OUTPUT_FOLDER\n");
        return 2;
    }
    try {
        const std::string example = platform::ReadTextFile(argv[1]);
        platform::TStringList entries;
        korvane::KeepDefinitionLines(example, entries);
        const fs::path out = argv[2];
        for (const char* folder : {"tables", "text", "round_trip", "check"})
            fs::create_directories(out / folder);

        // The position gives the file its number, and the cut seed below takes index 5, the
        // example's table; a table added before it shifts both.
        const std::string tables[] = {
            Table({}),
            Table({"=A EQU #1"}),
            Table({"=B EQU #2", "=A EQU #1"}),
            Table({"=EJ EQU #1", "=JB EQU #2", "=X EQU #3"}),
            Table({"= EQU #5", "=DUP EQU #5", "=DUP EQU #5", "=\xE9t\xE9 EQU #FFFFF"}),
            Table(entries),
            Table(LargestTable()),
        };
        int k = 0;
        for (const std::string& table : tables)
            Write(out / "tables" / ("table" + std::to_string(k++) + ".hp"), table);
        // A table cut short, as a broken transfer leaves it.
        Write(out / "tables" / "cut.hp", tables[5].substr(0, tables[5].size() / 2));

        // Going through "\n" first keeps a "\r\n" already in the example from becoming "\r\r\n".
        const std::string crlf = Replace(Replace(example, "\r\n", "\n"), "\n", "\r\n");
        Write(out / "text" / "example.txt", example);
        Write(out / "text" / "example-crlf.txt", crlf);
        Write(out / "text" / "example-cr.txt", Replace(crlf, "\r\n", "\r"));
        // The length is given because a string built from the bare literal would end at the NUL,
        // losing the second definition.
        Write(out / "text" / "nul.txt", std::string("=A EQU #1\n\0=B EQU #2\n", 22));
        Write(out / "text" / "long-line.txt", "=" + std::string(5000, 'L') + " EQU #1\r\n=S EQU #2");

        // check takes tables and texts alike.
        for (const char* folder : {"tables", "text"})
            for (const auto& seed : fs::directory_iterator(out / folder))
                fs::copy_file(seed.path(), out / "check" / seed.path().filename(), fs::copy_options::overwrite_existing);

        std::string stream;
        for (int i = 0; i < entries.Count(); ++i)
            stream += fuzz_stream::Encode(korvane::DefName(entries.Strings(i)), korvane::DefValue(entries.Strings(i)));
        Write(out / "round_trip" / "example", stream);
        // Four entries of one value, for which the round trip leaves the order read back free.
        Write(out / "round_trip" / "equal-values", fuzz_stream::Encode("A", 7) + fuzz_stream::Encode("B", 7) +
                                                       fuzz_stream::Encode("C", 7) + fuzz_stream::Encode("D", 7));
        std::string largest;
        // The same lines as the last table above, so this stream composes to exactly 131071
        // nibbles.
        const platform::TStringList big = LargestTable();
        for (int i = 0; i < big.Count(); ++i)
            largest += fuzz_stream::Encode(korvane::DefName(big.Strings(i)), korvane::DefValue(big.Strings(i)));
        Write(out / "round_trip" / "largest", largest);
        // One more entry, even with an empty name, adds 17 nibbles: 131088, past the limit, so the
        // refusal for length is reached.
        Write(out / "round_trip" / "too-long", largest + fuzz_stream::Encode("", 1));
        // Both raw pieces hold zero bytes, so their lengths, 7 and 8, must follow any change to
        // the literals.
        Write(out / "round_trip" / "beyond", fuzz_stream::Encode("A", 1) + std::string("\x05\x00\x10\x00\x00\x01X", 7) +
                                                 std::string("\x06\x00\x01\x05NAME", 8));
        Write(out / "round_trip" / "repeat", fuzz_stream::Encode(std::string(255, 'R'), 3) + std::string("\x07\x3F", 2));
    } catch (const std::exception& e) {
        // Seeds written before the failure stay in the output folder; a later run overwrites them.
        std::fprintf(stderr, "make_fuzz_seeds: %s\n", e.what());
        return 1;
    }
    return 0;
}

// The table reader on any file's bytes: it either reads entries or refuses
// the file with its message, leaving the lines it was given as they were;
// load's text, read straight from the packed bytes, refuses the same files
// and spells the same lines.
// The field view refuses the same files, and tiles every other object from
// nibble 0 to its length.
#include "fields.h"
#include "fuzz_check.h"
#include "layout.h"
#include "reader.h"
#include "commands.h"
#include "lists.h"

#include <cstdint>
#include <string>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    platform::TStringList lines;
    lines.Append("=EARLIER\tEQU #00001 *", 7);
    std::size_t tiled = 0, length = 0;
    bool fieldsRefused = false;
    try {
        korvane::ListFields(korvane::TableBytes(std::string(bytes)), [&](const korvane::TableField& f) {
            if (f.offset == korvane::layout::kSizeAt)
                length = std::stoul(f.meaning) + 5;
            FUZZ_CHECK(f.offset == tiled && !f.digits.empty());
            tiled += f.digits.size();
        });
    } catch (const korvane::ENotATable&) {
        fieldsRefused = true;
    }
    // The text that load writes, read straight from the packed bytes.
    std::string text;
    bool textRefused = false;
    try {
        const korvane::TableBytes table{std::string(bytes)};
        text = korvane::TableText(table, "\r\n").Whole();
    } catch (const korvane::ENotATable&) {
        textRefused = true;
    }
    try {
        lines = korvane::LoadList(korvane::TableBytes(std::string(bytes)));
    } catch (const korvane::ETableError& e) {
        FUZZ_CHECK(e.Message() == korvane::NotATable().Message());
        FUZZ_CHECK(lines.Count() == 1 && lines.Strings(0) == "=EARLIER\tEQU #00001 *" && lines.Objects(0) == 7);
        FUZZ_CHECK(fieldsRefused && textRefused);
        return 0;
    }
    FUZZ_CHECK(!fieldsRefused && !textRefused && tiled == length);
    std::string joined;
    for (int i = 0; i < lines.Count(); ++i)
        joined += lines.Strings(i) + "\r\n";
    FUZZ_CHECK(text == joined);
    // A count field holds at most #FFFFF; each line is a composed line.
    FUZZ_CHECK(lines.Count() <= 0xFFFFF);
    for (int i = 0; i < lines.Count(); ++i) {
        const std::string& line = lines.Strings(i);
        FUZZ_CHECK(line.size() >= 14 && line.size() <= 14 + 255);
        FUZZ_CHECK(line.front() == '=' && line.compare(line.size() - 2, 2, " *") == 0);
        FUZZ_CHECK(line.compare(line.size() - 13, 6, "\tEQU #") == 0);
    }
    return 0;
}

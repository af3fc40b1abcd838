// Reading a definitions text: the line breaks and the "=" filter agree with
// a plain reference reading, and every kept line yields a name and a value
// that its composed line gives back.
#include "Files.h"
#include "definitionline.h"
#include "definitiontext.h"
#include "fuzz_check.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace {

// Byte by byte: CR LF, lone CR and lone LF end a line; no empty line after
// a final break.
std::vector<std::string> ReferenceLines(std::string_view text)
{
    std::vector<std::string> lines;
    std::string line;
    bool open = false;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c == '\r' || c == '\n') {
            lines.push_back(line);
            line.clear();
            open = false;
            if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n')
                ++i;
        } else {
            line += c;
            open = true;
        }
    }
    if (open)
        lines.push_back(line);
    return lines;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    const std::string_view text = platform::UpToNul(bytes);
    FUZZ_CHECK(text.find('\0') == std::string_view::npos);
    FUZZ_CHECK(text.size() == bytes.size() || bytes[text.size()] == '\0');

    std::vector<std::string> expected;
    for (const std::string& line : ReferenceLines(text))
        if (!line.empty() && line.front() == '=')
            expected.push_back(line.substr(0, korvane::kMaxLineLength));

    platform::TStringList kept;
    korvane::KeepDefinitionLines(text, kept);
    FUZZ_CHECK(kept.Count() == static_cast<int>(expected.size()));
    for (int i = 0; i < kept.Count(); ++i) {
        const std::string& line = kept.Strings(i);
        FUZZ_CHECK(line == expected[static_cast<std::size_t>(i)]);

        const std::string name = korvane::DefName(line);
        const std::uint32_t value = korvane::DefValue(line);
        FUZZ_CHECK(name.find_first_of("\t ") == std::string::npos);
        FUZZ_CHECK(line.compare(1, name.size(), name) == 0);  // the "=" leads here
        const std::string composed = korvane::DefLine(name, value);
        FUZZ_CHECK(korvane::DefName(composed) == name);
        FUZZ_CHECK(korvane::DefValue(composed) == value);
    }
    return 0;
}

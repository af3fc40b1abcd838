/*
 * Generates repeatable benchmark texts and puts them on disk. Random draws from fixed seeds make
 * the definition lines, and a listing spreads those lines among filler drawn from a second
 * generator. The number and order of draws decide every later byte, so an added or moved draw
 * changes the inputs and makes earlier timings incomparable. File and folder failures are thrown
 * as runtime_error, except during clean-up of the temporary folder.
 */
#include "inputs.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <random>
#include <stdexcept>
#include <unordered_set>

namespace bench {

namespace {

// The 26 letters must come first: DefinitionLines limits its first draw to them so that a name
// starts with a letter.
constexpr char kNameChars[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
constexpr char kTextChars[] = "abcdefghijklmnopqrstuvwxyz ABCDEFGHIJKLMNOPQRSTUVWXYZ 0123456789 ,.;:#()";

// mt19937's output is fixed by the standard; the distributions are not, so
// draws are reduced by hand.
std::uint32_t Below(std::mt19937& rng, std::uint32_t bound) { return rng() % bound; }

char Pick(std::mt19937& rng, const char* chars, std::size_t count)
{
    return chars[Below(rng, static_cast<std::uint32_t>(count))];
}

void AppendFiller(std::mt19937& rng, std::string& text)
{
    // Mostly comments and assembler lines, never starting with "=".
    static constexpr const char* kStarts[] = {"* ", "\t", "  ", "LABEL", ";", "*"};
    // Kind 0, one draw in 16, gives an empty line; the others choose a start by remainder, so kind
    // 7 takes kStarts[1], the tab.
    const std::uint32_t kind = Below(rng, 16);
    if (kind == 0) {
        text += '\n';
        return;
    }
    const std::size_t length = 22 + Below(rng, 51);  // 22..72, so about 45 bytes a line with the empty ones
    const std::size_t start = text.size();
    text += kStarts[kind % 6];
    while (text.size() - start < length)
        text += Pick(rng, kTextChars, sizeof kTextChars - 1);
    text += '\n';
}

}  // namespace

platform::TStringList DefinitionLines(int n)
{
    // Seeded anew on each call, so a shorter list is the beginning of a longer one.
    std::mt19937 rng(48);
    std::unordered_set<std::string> seen;
    platform::TStringList lines;
    lines.Reserve(n);
    while (lines.Count() < n) {
        std::string name;
        name += Pick(rng, kNameChars, 26);
        while (name.size() < kNameLength)
            name += Pick(rng, kNameChars, sizeof kNameChars - 1);
        // A repeated name is dropped before its value is drawn, and the loop goes on until n
        // distinct names exist.
        if (!seen.insert(name).second)
            continue;
        char line[64];
        // The mask keeps 20 bits, which is at most five hex digits, so a line is 24 characters and
        // fits the buffer.
        std::snprintf(line, sizeof line, "=%s\tEQU #%05X *", name.c_str(), static_cast<unsigned>(rng() & 0xFFFFF));
        lines.Append(line);
    }
    return lines;
}

std::string ListingText(int n, std::size_t lineCount)
{
    const platform::TStringList definitions = DefinitionLines(n);
    std::mt19937 rng(1234);
    std::string text;
    text.reserve(lineCount * 46);
    int placed = 0;
    // With n = 10 and 2830 lines, definitions land at i = 0, 283, 566 and so on. lineCount must be
    // at least n, or positions coincide and definitions are left out.
    for (std::size_t i = 0; i < lineCount; ++i) {
        // Definition k goes at line k * lineCount / n.
        if (placed < n && i == static_cast<std::size_t>(placed) * lineCount / static_cast<std::size_t>(n)) {
            text += definitions.Strings(placed++);
            text += '\n';
        } else {
            AppendFiller(rng, text);
        }
    }
    return text;
}

std::string JoinLines(const platform::TStrings& lines)
{
    return lines.Text();
}

void WriteBytes(const std::string& path, const std::string& bytes)
{
    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (!file)
        throw std::runtime_error("cannot create " + path);
    const bool ok = std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
    // fclose runs even after a short write, so the handle is released; its own result counts
    // because buffered bytes may reach the file only then.
    if (std::fclose(file) != 0 || !ok)
        throw std::runtime_error("cannot write " + path);
}

TempFolder::TempFolder()
{
    std::string pattern = (std::filesystem::temp_directory_path() / "korvane-bench-XXXXXX").string();
    // mkdtemp replaces the X characters in place, so pattern holds the real folder name
    // afterwards.
    if (!::mkdtemp(pattern.data()))
        throw std::runtime_error("cannot create a temporary folder");
    root_ = pattern;
}

TempFolder::~TempFolder()
{
    std::error_code ignored;
    std::filesystem::remove_all(root_, ignored);
}

}  // namespace bench

#include "definitionline.h"

#include "layout.h"

#include <algorithm>

namespace korvane {

namespace {

constexpr std::string_view kKeyword = kValueKeyword;

// Where "EQU #" first stands; a plain loop beats find's memchr calls on
// lines this short.
std::size_t KeywordAt(std::string_view line)
{
    for (std::size_t i = 0; i + kKeyword.size() <= line.size(); ++i)
        if (line[i] == 'E' && line.substr(i, kKeyword.size()) == kKeyword)
            return i;
    return std::string_view::npos;
}

}  // namespace

std::string_view NameIn(std::string_view line)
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

ValueText ValueTextFrom(std::string_view line, std::size_t from)
{
    from = std::min(from, line.size());
    const auto found = KeywordAt(line.substr(from));
    ValueText text;
    if (found == std::string_view::npos)
        return text;
    text.keyword = from + found;
    for (std::size_t i = text.keyword + kKeyword.size(); i < line.size(); ++i, ++text.digits) {
        const int digit = layout::HexDigitValue(line[i]);
        if (digit < 0)
            break;
        text.value = (text.value << 4) | static_cast<std::uint32_t>(digit);
    }
    return text;
}

std::string DefName(std::string_view line)
{
    return std::string(NameIn(line));
}

std::uint32_t DefValue(std::string_view line)
{
    return ValueTextFrom(line, 0).value;
}

std::string DefLine(std::string_view name, std::uint32_t value)
{
    // Sized once and filled in place: the reader makes one a record.
    const auto digits = static_cast<std::size_t>(layout::HexLength(value, layout::kValueWidth));
    std::string line(1 + name.size() + 1 + kKeyword.size() + digits + 2, '*');
    char* p = line.data();
    *p++ = '=';
    p = std::copy(name.begin(), name.end(), p);
    *p++ = '\t';
    p = std::copy(kKeyword.begin(), kKeyword.end(), p);
    layout::PutHex(p, value, layout::kValueWidth);
    p[digits] = ' ';  // the last character stays "*"
    return line;
}

}  // namespace korvane

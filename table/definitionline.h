// Definition lines, "=NAME<TAB>EQU #VVVVV *": the name and value a line
// gives, and the line of a name and value.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace korvane {

// What stands before a line's value.
inline constexpr std::string_view kValueKeyword = "EQU #";

// How a line gives its value: where its first "EQU #" stands (npos without
// one), how many hexadecimal digits of either case follow it, and the value
// they make, of which a ninth digit shifts the first out.
struct ValueText {
    std::size_t keyword = std::string_view::npos;
    std::size_t digits = 0;
    std::uint32_t value = 0;
};
// The same for the first "EQU #" that starts at or after from.
ValueText ValueTextFrom(std::string_view line, std::size_t from);

// Whether a line's entry is what it plainly says: it has a name, and after
// its "EQU #" one to eight hexadecimal digits that end their word. Inline:
// the writer asks it of every line it composes.
inline bool ReadsAsWritten(std::string_view line, std::size_t nameLength, const ValueText& value)
{
    if (nameLength == 0 || value.keyword == std::string_view::npos || value.digits == 0 || value.digits > 8)
        return false;
    const std::size_t end = value.keyword + kValueKeyword.size() + value.digits;
    return end == line.size() || line[end] == '\t' || line[end] == ' ';
}

// The characters after the line's first "=" up to a tab, a space or the end.
std::string DefName(std::string_view line);
// The hexadecimal digits of either case after the first "EQU #", 0 without one.
std::uint32_t DefValue(std::string_view line);
// "=NAME<TAB>EQU #VVVVV *"
std::string DefLine(std::string_view name, std::uint32_t value);

// DefName within the line, for readers that copy nothing.
std::string_view NameIn(std::string_view line);

}  // namespace korvane

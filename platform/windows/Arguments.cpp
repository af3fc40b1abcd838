#include "Arguments.h"
#include "Windows.h"

#include <shellapi.h>

#include <algorithm>

namespace platform {

namespace {

// The system's own split, UTF-16; empty when it cannot split.
std::vector<std::wstring> SystemSplit(const std::wstring& line)
{
    int count = 0;
    wchar_t** wide = ::CommandLineToArgvW(line.c_str(), &count);
    if (!wide)
        return {};
    std::vector<std::wstring> arguments(wide, wide + count);
    ::LocalFree(wide);
    return arguments;
}

// For each argument as CommandLineToArgvW splits the line, whether a quote
// took part in it: a quoted argument is taken as it stands, as the C
// runtimes take it. The program's name ends at a blank, or at the next
// quote if it starts with one; then 2n backslashes and a quote are n
// backslashes and a quote that opens or closes, 2n+1 and a quote are n and
// a quote, and a third quote in a row is one.
std::vector<bool> QuotedArguments(std::wstring_view line)
{
    std::vector<bool> quoted;
    std::size_t i = 0;
    const auto blank = [&] { return line[i] == L' ' || line[i] == L'\t'; };
    if (i < line.size() && line[i] == L'"') {
        i = line.find(L'"', 1);
        i = i == std::wstring_view::npos ? line.size() : i + 1;
    } else {
        while (i < line.size() && !blank())
            ++i;
    }
    quoted.push_back(false);
    for (;;) {
        while (i < line.size() && blank())
            ++i;
        if (i >= line.size())
            break;
        bool any = false;
        int quotes = 0;
        std::size_t backslashes = 0;
        while (i < line.size() && !(quotes == 0 && blank())) {
            if (line[i] == L'\\') {
                ++backslashes;
                ++i;
                continue;
            }
            if (line[i] == L'"') {
                if (backslashes % 2 == 0) {
                    ++quotes;
                    any = true;
                }
                ++i;
                while (i < line.size() && line[i] == L'"') {
                    if (++quotes == 3)
                        quotes = 0;
                    ++i;
                }
                if (quotes == 2)
                    quotes = 0;
            } else {
                ++i;
            }
            backslashes = 0;
        }
        quoted.push_back(any);
    }
    return quoted;
}

bool HasWildcard(std::wstring_view text)
{
    return text.find_first_of(L"*?") != std::wstring_view::npos;
}

// Where a path's last component begins: after its last \ or /, or a drive's colon.
std::size_t LastPartAt(std::wstring_view path)
{
    const std::size_t slash = path.find_last_of(L"\\/");
    if (slash != std::wstring_view::npos)
        return slash + 1;
    return path.size() >= 2 && path[1] == L':' ? 2 : 0;
}

// The names the wildcards of a path's last component match in its folder, each
// after the folder as written, as Windows lists a folder: without regard
// to case. None when they match nothing.
std::vector<std::wstring> Matches(const std::wstring& argument)
{
    const std::size_t at = LastPartAt(argument);
    const std::wstring folder = argument.substr(0, at);
    if (!HasWildcard(std::wstring_view(argument).substr(at)) || HasWildcard(folder))
        return {};
    WIN32_FIND_DATAW found;
    const HANDLE search = ::FindFirstFileExW(native::SystemPath(native::Utf8(argument)).c_str(), FindExInfoBasic,
                                             &found, FindExSearchNameMatch, nullptr, 0);
    if (search == INVALID_HANDLE_VALUE)
        return {};
    std::vector<std::wstring> names;
    do {
        const std::wstring_view name(found.cFileName);
        if (name != L"." && name != L"..")
            names.push_back(folder + std::wstring(name));
    } while (::FindNextFileW(search, &found));
    ::FindClose(search);
    std::sort(names.begin(), names.end(), [](const std::wstring& a, const std::wstring& b) {
        const int order = ::CompareStringOrdinal(a.c_str(), -1, b.c_str(), -1, TRUE);
        return order != CSTR_EQUAL ? order == CSTR_LESS_THAN : a < b;
    });
    return names;
}

}  // namespace

std::vector<std::string> ProgramArguments(int argc, char** argv)
{
    const std::vector<std::wstring> wide = SystemSplit(::GetCommandLineW());
    if (wide.empty())
        return std::vector<std::string>(argv, argv + argc);  // the ANSI arguments rather than none
    std::vector<std::string> arguments;
    for (const std::wstring& argument : wide)
        arguments.push_back(native::Utf8(argument));
    return arguments;
}

std::vector<std::string> ExpandedArguments(const std::wstring& commandLine)
{
    const std::vector<std::wstring> wide = SystemSplit(commandLine);
    const std::vector<bool> quoted = QuotedArguments(commandLine);
    // Should the two splits ever disagree, nothing is expanded.
    const bool sure = quoted.size() == wide.size();
    std::vector<std::string> arguments;
    for (std::size_t i = 0; i < wide.size(); ++i) {
        const std::vector<std::wstring> names = i > 0 && sure && !quoted[i] ? Matches(wide[i]) : std::vector<std::wstring>{};
        if (names.empty())
            arguments.push_back(native::Utf8(wide[i]));  // as given, when nothing matches
        for (const std::wstring& name : names)
            arguments.push_back(native::Utf8(name));
    }
    return arguments;
}

std::vector<std::string> ExpandedProgramArguments(int argc, char** argv)
{
    std::vector<std::string> arguments = ExpandedArguments(::GetCommandLineW());
    return arguments.empty() ? std::vector<std::string>(argv, argv + argc) : arguments;
}

}  // namespace platform

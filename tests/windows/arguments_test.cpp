// korvane-cli.exe's arguments as a Windows command line program's C runtime
// gives them: split as CommandLineToArgvW splits, and each unquoted * or ?
// in an argument's last component expanded to the names it matches.
#include "Arguments.h"

#define WIN32_LEAN_AND_MEAN
#include <windows.h>
#include <shellapi.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

using Arguments = std::vector<std::string>;

std::string Utf8(std::wstring_view text)
{
    const int size = ::WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0,
                                           nullptr, nullptr);
    std::string bytes(static_cast<std::size_t>(size), '\0');
    ::WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), bytes.data(), size, nullptr,
                          nullptr);
    return bytes;
}

// The system's own split, as UTF-8.
Arguments SystemSplit(const std::wstring& line)
{
    int count = 0;
    wchar_t** wide = ::CommandLineToArgvW(line.c_str(), &count);
    Arguments arguments;
    for (int i = 0; i < count; ++i)
        arguments.push_back(Utf8(wide[i]));
    ::LocalFree(wide);
    return arguments;
}

// Lines with no wildcard: the same arguments as the system's split, quotes,
// backslashes and blanks as it takes them.
TEST(ExpandedArguments, SplitAsTheSystemSplits)
{
    const wchar_t* lines[] = {
        L"p a b",
        L"\"C:\\my prog.exe\" \"a b\" c",
        L"p a\\\\\\\"b",
        L"p \"a\"\"b\"",
        L"p \"\"\"a\"\"\"",
        L"p a\\\\\\\\\"b c\"",
        L"p \"\" x",
        L"p\t a \t b  ",
        L"\"p\"x y",
        L"p \"unclosed a b",
        L"p d\u00e9fs.txt \u65e5\u672c",
        L"p",
    };
    for (const wchar_t* line : lines)
        EXPECT_EQ(platform::ExpandedArguments(line), SystemSplit(line)) << Utf8(line);
}

class Wildcards : public testing::Test {
protected:
    void SetUp() override
    {
        folder_ = fs::temp_directory_path() / ("korvane-args-" + std::to_string(::GetCurrentProcessId()));
        fs::create_directories(folder_ / "sub");
        for (const char* name : {"a.hp", "b.hp", "B2.hp", "c.txt", "sub/x.hp", "sub/y.hp"})
            std::ofstream(folder_ / name) << "x";
        before_ = fs::current_path();
        fs::current_path(folder_);
    }
    void TearDown() override
    {
        fs::current_path(before_);
        std::error_code ignored;
        fs::remove_all(folder_, ignored);
    }

private:
    fs::path folder_, before_;
};

TEST_F(Wildcards, ExpandAsTheRuntimesExpand)
{
    const struct {
        const wchar_t* line;
        Arguments arguments;
    } cases[] = {
        {L"p *.hp", {"p", "a.hp", "b.hp", "B2.hp"}},  // in order, without regard to case
        {L"p ?.hp", {"p", "a.hp", "b.hp"}},
        {L"p A*.HP", {"p", "a.hp"}},                  // the names as they are
        {L"p sub\\*.hp c.txt", {"p", "sub\\x.hp", "sub\\y.hp", "c.txt"}},
        {L"p sub/*", {"p", "sub/x.hp", "sub/y.hp"}},
        {L"p \"*.hp\" a\"*\".hp", {"p", "*.hp", "a*.hp"}},  // quoted: as given
        {L"p z*.hp", {"p", "z*.hp"}},                 // matches nothing: as given
        {L"p s*\\x.hp", {"p", "s*\\x.hp"}},           // only the last component's
        {L"p*.exe a.hp", {"p*.exe", "a.hp"}},         // the program's name is its own
        {L"p find e.hp --value #1", {"p", "find", "e.hp", "--value", "#1"}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(platform::ExpandedArguments(c.line), c.arguments) << Utf8(c.line);
}

}  // namespace

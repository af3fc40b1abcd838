// What the fault tests share: scratch files, korvane-cli's runs and the
// messages it gives.
#pragma once

#include "SysUtils.h"
#include "lists.h"
#include "tableerror.h"
#include "textfile.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <sstream>
#include <string>
#include <vector>

namespace faults {

namespace fs = std::filesystem;

inline constexpr uid_t kNobody = 65534;

inline bool IsRoot() { return ::geteuid() == 0; }

inline std::string Slurp(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

inline void Spit(const std::string& path, const std::string& bytes, mode_t mode = 0644)
{
    std::ofstream(path, std::ios::binary | std::ios::trunc).write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    ::chmod(path.c_str(), mode);
}

inline platform::TStringList Lines(std::initializer_list<const char*> lines)
{
    platform::TStringList list;
    for (const char* line : lines)
        list.Append(line);
    return list;
}

// What korvane-cli writes on standard error for a failure with message on
// path: every expected CLI message is made here.
inline std::string CliSays(const std::string& path, const std::string& message)
{
    if (message.empty())
        return "";
    // The path leads, so the reader's refusal does not name it again.
    const std::string said = message == korvane::NotATable(path).Message()
        ? "N'est pas une table de définitions valide" : message;
    return "korvane-cli: " + path + ": " + platform::DisplayText(said) + "\n";
}

// The streams, bounds and races that a save or a read meets outside the
// matrix of file faults: each runs in a scratch folder of its own.
class Streams : public testing::Test {
protected:
    void SetUp() override
    {
        char pattern[] = "/tmp/korvane-streams-XXXXXX";
        ASSERT_NE(::mkdtemp(pattern), nullptr);
        root = pattern;
        examplePath = root + "/entries.txt";
        Spit(examplePath, Slurp(KORVANE_EXAMPLES "/entries.txt"));
        lines = korvane::ReadDefinitionFile(examplePath);
        table = korvane::ComposeTable(lines).bytes;
        tablePath = root + "/input.hp";
        Spit(tablePath, table);
        platform::TStringList loaded;
        korvane::ReadTable(table, tablePath, loaded);
        loadedText = loaded.Text();
    }
    void TearDown() override
    {
        std::error_code ignored;
        fs::remove_all(root, ignored);
    }

    std::vector<std::string> Names(const std::string& folder) const
    {
        std::vector<std::string> names;
        for (const auto& entry : fs::directory_iterator(folder))
            names.push_back(entry.path().filename().string());
        std::sort(names.begin(), names.end());
        return names;
    }

    std::string root, examplePath, tablePath, table, loadedText;
    platform::TStringList lines;
};

struct Ran {
    int status = -1;
    std::string out, err;
    long peakKiB = 0;
};

#if defined(__SANITIZE_ADDRESS__)
inline constexpr bool kAddressSanitizer = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
inline constexpr bool kAddressSanitizer = true;
#else
inline constexpr bool kAddressSanitizer = false;
#endif
#else
inline constexpr bool kAddressSanitizer = false;
#endif

inline std::string ReadToEnd(int fd)
{
    std::string bytes;
    char buffer[4096];
    for (ssize_t n; (n = ::read(fd, buffer, sizeof buffer)) != 0;) {
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            break;
        bytes.append(buffer, static_cast<std::size_t>(n));
    }
    return bytes;
}

// Runs korvane-cli with standard input from input (a file, or none when
// empty), standard output on output (-1: a pipe read back), extra as its
// descriptor 3, and with its memory bounded when asked.
struct Launch {
    std::string input;
    int output = -1;
    int extra = -1;
    bool boundMemory = false;
    std::vector<std::string> environment = {};  // NAME=VALUE, added to the test's
    const char* program = KORVANE_CLI;
};

inline Ran Cli(std::vector<std::string> arguments, const Launch& launch = Launch())
{
    int out[2], err[2];
    if (::pipe(out) != 0 || ::pipe(err) != 0)
        return {};
    const pid_t pid = ::fork();
    if (pid == 0) {
        if (!launch.input.empty()) {
            const int in = ::open(launch.input.c_str(), O_RDONLY);
            ::dup2(in, STDIN_FILENO);
        }
        ::dup2(launch.output >= 0 ? launch.output : out[1], STDOUT_FILENO);
        ::dup2(err[1], STDERR_FILENO);
        if (launch.extra >= 0)
            ::dup2(launch.extra, 3);
        ::close(out[0]);
        ::close(err[0]);
        if (launch.boundMemory) {
            // Under AddressSanitizer the address space is its shadow; the
            // peak resident size below still bounds the memory.
            if (!kAddressSanitizer) {
                const rlimit limit{256 << 20, 256 << 20};
                ::setrlimit(RLIMIT_AS, &limit);
            }
            ::alarm(20);  // an endless read ends here rather than never
        }
        std::vector<std::string> environment = launch.environment;
        for (std::string& setting : environment)
            ::putenv(setting.data());
        std::vector<char*> argv{const_cast<char*>(launch.program)};
        for (std::string& a : arguments)
            argv.push_back(a.data());
        argv.push_back(nullptr);
        ::execv(launch.program, argv.data());
        ::_exit(127);
    }
    ::close(out[1]);
    ::close(err[1]);
    Ran ran;
    ran.out = ReadToEnd(out[0]);  // small enough for the other pipe to wait
    ran.err = ReadToEnd(err[0]);
    ::close(out[0]);
    ::close(err[0]);
    int status = 0;
    rusage usage{};
    ::wait4(pid, &status, 0, &usage);
    ran.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    ran.peakKiB = usage.ru_maxrss;
    return ran;
}

// Links met by a save.
using Links = Streams;

}  // namespace faults

// What the fault tests share: files, korvane-cli and the window's saves run
// as child processes, failing calls, ACLs and the errors' texts.
#pragma once

#include "../sanitizer.h"

#include "Classes.h"
#include "SysUtils.h"
#include "composer.h"
#include "lists.h"
#include "reader.h"
#include "commands.h"
#include "tablefile.h"
#include "tableerror.h"
#include "textfile.h"

#include <gtest/gtest.h>

#include <sys/types.h>

#include <cstdint>
#include <filesystem>
#include <system_error>
#include <initializer_list>
#include <optional>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

namespace fault_support {

constexpr uid_t kNobody = 65534;

bool IsRoot();

std::string Slurp(const std::string& path);
void Spit(const std::string& path, const std::string& bytes, mode_t mode = 0644);
platform::TStringList Lines(std::initializer_list<const char*> lines);
// Everything a descriptor gives until its end.
std::string ReadToEnd(int fd);
// The names in a folder, sorted.
std::vector<std::string> Names(const std::string& folder);

using ::kAddressSanitizer;

struct Ran {
    int status = -1;
    std::string out, err;
    long peakKiB = 0;
};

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
    unsigned alarmSeconds = 0;  // a child that hangs dies of SIGALRM then
    bool asNobody = false;      // run as nobody when the tests run as root
};

// Waits for the child, whatever it did; safe to call from several threads.
Ran Cli(std::vector<std::string> arguments, const Launch& launch = Launch());

// Preloads the shim that makes the nth call of the kind named fail with error.
Launch Failing(const char* call, int error, const char* program = KORVANE_CLI, long nth = 1);

// An access or default ACL as the kernel stores it: a version, then entries
// of a tag, permissions and an id, in the order of their tags.
std::string Acl(std::initializer_list<std::tuple<std::uint16_t, std::uint16_t, std::uint32_t>> entries);
constexpr std::uint32_t kNoId = 0xFFFFFFFF;
enum : std::uint16_t { kOwner = 0x01, kUser = 0x02, kGroup = 0x04, kMask = 0x10, kOthers = 0x20 };

// An attribute's bytes, or nullopt when the file has none of that name.
std::optional<std::string> Attribute(const std::string& path, const char* name);
bool SetAttribute(const std::string& path, const char* name, const std::string& value);

// The window's text and korvane-cli's for error: the class library's, for
// the errors it has a code for; its own words for every other, in the
// language that the test and korvane-cli share.
std::pair<std::string, std::string> TextsOf(int error);

// The streams, bounds and races that a save or a read meets outside the
// matrix of fault_test.cpp: each runs in a scratch folder of its own.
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
        loaded = korvane::LoadList(korvane::TableBytes(table));
        loadedText = loaded.Text();
    }
    void TearDown() override
    {
        std::error_code ignored;
        std::filesystem::remove_all(root, ignored);
    }

    std::string root, examplePath, tablePath, table, loadedText;
    platform::TStringList lines;
};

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

// The same, for the links a save meets.
using Links = Streams;

}  // namespace fault_support

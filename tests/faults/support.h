// What the fault tests share: files, korvane-cli and the window's saves run
// as child processes, failing calls, ACLs and the errors' texts.
#pragma once

#include "Classes.h"

#include <sys/types.h>

#include <cstdint>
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
// The names in a folder, sorted.
std::vector<std::string> Names(const std::string& folder);

// Peak memory means nothing under AddressSanitizer, whose shadow holds
// hundreds of MiB of its own.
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
// the errors it has a code for; the system's words for every other.
std::pair<std::string, std::string> TextsOf(int error);

}  // namespace fault_support

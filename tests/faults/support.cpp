/*
 * Runs programs as child processes under chosen faults and gathers what they leave: output, exit
 * status, peak memory, files and extended attributes. A Launch, filled by hand or by Failing, says
 * how the child starts; Cli forks, drains both pipes and returns a Ran. It merges the environment
 * before the fork with EnvironmentWith and reads the pipes after it with ReadToEnd. A launch that
 * fails in the parent shows as a status left at -1. TextsOf supplies the message expected for an
 * errno, for comparison with that output.
 */
#include "support.h"

#include "SysUtils.h"

#include <fcntl.h>
#include <grp.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>

extern char** environ;

namespace fault_support {

namespace fs = std::filesystem;

bool IsRoot() { return ::geteuid() == 0; }

// A file that cannot be opened gives an empty string, just as an empty file does.
std::string Slurp(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

void Spit(const std::string& path, const std::string& bytes, mode_t mode)
{
    // The unnamed stream is closed at the end of this statement, so the bytes are out before
    // chmod, which sets the mode whatever the umask.
    std::ofstream(path, std::ios::binary | std::ios::trunc).write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    ::chmod(path.c_str(), mode);
}

platform::TStringList Lines(std::initializer_list<const char*> lines)
{
    platform::TStringList list;
    for (const char* line : lines)
        list.Append(line);
    return list;
}

std::vector<std::string> Names(const std::string& folder)
{
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder))
        names.push_back(entry.path().filename().string());
    // directory_iterator gives no fixed order; sorting makes two listings comparable.
    std::sort(names.begin(), names.end());
    return names;
}

std::string ReadToEnd(int fd)
{
    std::string bytes;
    char buffer[4096];
    for (ssize_t n; (n = ::read(fd, buffer, sizeof buffer)) != 0;) {
        if (n < 0 && errno == EINTR)
            continue;
        // Any other error ends the reading, and the bytes gathered so far are returned.
        if (n < 0)
            break;
        bytes.append(buffer, static_cast<std::size_t>(n));
    }
    return bytes;
}

namespace {

// The test's environment with the settings added, a setting replacing one
// of the same name.
std::vector<std::string> EnvironmentWith(const std::vector<std::string>& settings)
{
    std::vector<std::string> all;
    for (char** entry = environ; *entry; ++entry) {
        const std::string text = *entry;
        const std::string name = text.substr(0, text.find('='));
        // Comparing the name with its "=" keeps longer names apart: "LD=x" stays when LD_PRELOAD
        // is set, since "LD_" is not "LD=".
        if (std::none_of(settings.begin(), settings.end(),
                         [&](const std::string& s) { return s.compare(0, name.size() + 1, name + "=") == 0; }))
            all.push_back(text);
    }
    all.insert(all.end(), settings.begin(), settings.end());
    return all;
}

}  // namespace

Ran Cli(std::vector<std::string> arguments, const Launch& launch)
{
    // Everything the child needs is made before the fork: other threads may
    // hold locks that the child would wait on for ever.
    std::vector<std::string> environment = EnvironmentWith(launch.environment);
    // These pointers lead into the strings of environment, and argv's into arguments: neither may
    // change before execve.
    std::vector<char*> envp;
    for (std::string& setting : environment)
        envp.push_back(setting.data());
    envp.push_back(nullptr);
    std::vector<char*> argv{const_cast<char*>(launch.program)};
    for (std::string& a : arguments)
        argv.push_back(a.data());
    argv.push_back(nullptr);

    // Close-on-exec, so that another thread's child keeps no end open.
    int out[2], err[2];
    if (::pipe2(out, O_CLOEXEC) != 0)
        return {};
    if (::pipe2(err, O_CLOEXEC) != 0) {
        ::close(out[0]);
        ::close(out[1]);
        return {};
    }
    const pid_t pid = ::fork();
    if (pid == 0) {
        // dup2 leaves close-on-exec off the copy, so the standard descriptors outlive execve while
        // the pipes' own ends close there.
        if (!launch.input.empty()) {
            const int in = ::open(launch.input.c_str(), O_RDONLY);
            ::dup2(in, STDIN_FILENO);
        }
        ::dup2(launch.output >= 0 ? launch.output : out[1], STDOUT_FILENO);
        ::dup2(err[1], STDERR_FILENO);
        if (launch.extra >= 0)
            ::dup2(launch.extra, 3);
        if (launch.boundMemory) {
            // Under AddressSanitizer the address space is its shadow; the
            // peak resident size below still bounds the memory.
            if (!kAddressSanitizer) {
                const rlimit limit{256 << 20, 256 << 20};
                ::setrlimit(RLIMIT_AS, &limit);
            }
            ::alarm(20);  // an endless read ends here rather than never
        }
        // A process has one alarm, kept across execve: this one replaces the 20 seconds set above.
        if (launch.alarmSeconds)
            ::alarm(launch.alarmSeconds);
        // Groups go first, then the group id, then the user id: once setuid succeeds, the right to
        // change the others is gone. A failure exits with 126 rather than run as root.
        if (launch.asNobody && ::geteuid() == 0
            && (::setgroups(0, nullptr) != 0 || ::setgid(kNobody) != 0 || ::setuid(kNobody) != 0))
            ::_exit(126);
        ::execve(launch.program, argv.data(), envp.data());
        ::_exit(127);
    }
    ::close(out[1]);
    ::close(err[1]);
    // With the parent's write ends closed, the reads below can meet the end of each pipe; one left
    // open would make them wait for ever.
    Ran ran;
    if (pid > 0) {
        ran.out = ReadToEnd(out[0]);  // small enough for the other pipe to wait
        ran.err = ReadToEnd(err[0]);
    }
    ::close(out[0]);
    ::close(err[0]);
    if (pid < 0)
        return ran;
    int status = 0;
    rusage usage{};
    while (::wait4(pid, &status, 0, &usage) < 0 && errno == EINTR) {
    }
    // A death by signal becomes 128 plus its number, as in a shell: SIGALRM, 14 on Linux, gives
    // 142.
    ran.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    ran.peakKiB = usage.ru_maxrss;
    return ran;
}

Launch Failing(const char* call, int error, const char* program, long nth)
{
    Launch launch;
    launch.environment = {std::string("LD_PRELOAD=") + KORVANE_FAIL_CALLS, std::string("KORVANE_FAIL_CALL=") + call,
                          "KORVANE_FAIL_ERRNO=" + std::to_string(error), "KORVANE_FAIL_NTH=" + std::to_string(nth),
                          "ASAN_OPTIONS=verify_asan_link_order=0:detect_leaks=0"};
    launch.program = program;
    return launch;
}

std::string Acl(std::initializer_list<std::tuple<std::uint16_t, std::uint16_t, std::uint32_t>> entries)
{
    std::string bytes;
    // Appends a value's raw bytes, so the width comes from its type: 4 for the version, then 2 + 2
    // + 4 an entry. Three entries make 28 bytes.
    auto put = [&](auto value) { bytes.append(reinterpret_cast<const char*>(&value), sizeof value); };
    put(std::uint32_t{2});
    for (const auto& [tag, permissions, id] : entries) {
        put(tag);
        put(permissions);
        put(id);
    }
    return bytes;
}

std::optional<std::string> Attribute(const std::string& path, const char* name)
{
    std::string value(4096, '\0');
    const ssize_t size = ::getxattr(path.c_str(), name, value.data(), value.size());
    // An attribute that exists but is empty gives an empty string, not nullopt.
    if (size < 0)
        return std::nullopt;
    value.resize(static_cast<std::size_t>(size));
    return value;
}

bool SetAttribute(const std::string& path, const char* name, const std::string& value)
{
    return ::setxattr(path.c_str(), name, value.data(), value.size(), 0) == 0;
}

namespace {

// One errno with the text of each front end; the two differ for ENOTDIR alone.
struct KnownError { int error; const char* window; const char* cli; };
const KnownError kKnownErrors[] = {
    {ENOENT, "Fichier introuvable", "Fichier introuvable"},
    {ENOTDIR, "Nom de fichier incorrect", "Dossier introuvable"},
    {ENAMETOOLONG, "Nom de fichier incorrect", "Nom de fichier incorrect"},
    {EMFILE, "Trop de fichiers ouverts", "Trop de fichiers ouverts"},
    {ENFILE, "Trop de fichiers ouverts", "Trop de fichiers ouverts"},
    {EACCES, "Accès au fichier refusé", "Accès au fichier refusé"},
    {EPERM, "Accès au fichier refusé", "Accès au fichier refusé"},
    {EISDIR, "Accès au fichier refusé", "Accès au fichier refusé"},
    {ETXTBSY, "Accès au fichier refusé", "Accès au fichier refusé"},
    {EROFS, "Système de fichiers en lecture seule", "Système de fichiers en lecture seule"},
    {ENOSPC, "Disque plein", "Disque plein"},
    {EDQUOT, "Disque plein", "Disque plein"},
    {EFBIG, "Disque plein", "Disque plein"},
};

}  // namespace

std::pair<std::string, std::string> TextsOf(int error)
{
    for (const KnownError& known : kKnownErrors)
        if (known.error == error)
            return {known.window, known.cli};
    // An errno outside the table, such as EIO, gives both front ends the same text.
    const std::string own = "Erreur E/S : " + platform::SystemErrorText(error);
    return {own, own};
}

}  // namespace fault_support

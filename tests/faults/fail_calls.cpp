// Preloaded into a program under test: one call of the kind named by
// KORVANE_FAIL_CALL fails with the errno in KORVANE_FAIL_ERRNO, as a failing
// disk or file system would make it fail; it is the KORVANE_FAIL_NTH-th call
// of that kind (the first unless set), and every other call goes through.
//
// The kinds, and the functions each covers (what glibc 2.36 exports):
//   open        open, open64, openat, openat64, __open_2, ... when the call
//               creates a file (O_CREAT or O_TMPFILE)
//   openat      the same functions for every other open
//   access      access, faccessat, euidaccess, eaccess (glibc exports no
//               faccessat2)
//   stat        stat, lstat, fstat, fstatat, statx, their 64 spellings and
//               the old __xstat family (glibc exports no newfstatat)
//   write       write, except on standard error, which carries the message
//   fsync       fsync, fdatasync
//   rename      rename, renameat, renameat2
//   linkat      linkat, link
//   fsetxattr   fsetxattr
//   read        read, __read_chk
//   readlinkat  readlinkat, readlink and their _chk spellings
//   fchown      fchown
// Calls that glibc makes inside itself (fopen's open, stdio's write, the
// loader's opens) never reach a shim, so they are neither failed nor counted.
//
// KORVANE_FAIL_SIGNAL=N raises signal N in the failing call, just before it
// fails, as a Ctrl-C or a kill would arrive at the worst moment.
//
// KORVANE_FAIL_COUNT=FILE writes, at exit, "KIND COUNT" for every kind the
// process called, so that a test can fail each of its calls in turn. Calls
// made before this library's constructor ran are not counted nor failed:
// they belong to the loader and to other libraries' set-up, not to the
// program (korvane-cli and window_saves make none today).
//
// KORVANE_FAIL_REPORT=FILE writes, when the call fails, "FUNCTION WHAT": the
// path the call named, joined to its folder descriptor's path, or the path
// of the descriptor it was given, so that a test knows which file failed.
#undef _FORTIFY_SOURCE  // its inline open would stand in for ours
#include <dlfcn.h>
#include <fcntl.h>
#include <limits.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <sys/types.h>

extern "C" {

namespace {

#define NEXT(name, type) (reinterpret_cast<type>(dlsym(RTLD_NEXT, name)))

enum Kind { kOpen, kOpenAt, kAccess, kStat, kWrite, kFsync, kRename, kLinkAt, kFsetxattr, kRead, kReadLinkAt, kFchown,
            kKinds };
const char* const kKindNames[kKinds] = {"open",   "openat", "access", "stat", "write",      "fsync",
                                        "rename", "linkat", "fsetxattr", "read", "readlinkat", "fchown"};

std::atomic<bool> ready{false};
int failing = -1;  // the kind to fail, or -1
long failingNth = 1;
int failingErrno = 0;
int failingSignal = 0;
const char* countFile = nullptr;
const char* reportFile = nullptr;
std::atomic<long> calls[kKinds];

__attribute__((constructor)) void ReadSettings()
{
    const char* named = getenv("KORVANE_FAIL_CALL");
    const char* error = getenv("KORVANE_FAIL_ERRNO");
    const char* nth = getenv("KORVANE_FAIL_NTH");
    for (int kind = 0; named && error && kind < kKinds; ++kind)
        if (strcmp(named, kKindNames[kind]) == 0)
            failing = kind;
    failingErrno = error ? atoi(error) : 0;
    failingNth = nth ? atol(nth) : 1;
    const char* signal = getenv("KORVANE_FAIL_SIGNAL");
    failingSignal = signal ? atoi(signal) : 0;
    countFile = getenv("KORVANE_FAIL_COUNT");
    reportFile = getenv("KORVANE_FAIL_REPORT");
    ready = true;
}

__attribute__((destructor)) void WriteCounts()
{
    if (!countFile)
        return;
    char text[64 * kKinds];
    int length = 0;
    for (int kind = 0; kind < kKinds; ++kind)
        if (const long n = calls[kind].load())
            length += snprintf(text + length, sizeof text - static_cast<std::size_t>(length), "%s %ld\n",
                               kKindNames[kind], n);
    const int fd = NEXT("open", int (*)(const char*, int, ...))(countFile, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd >= 0) {
        NEXT("write", ssize_t (*)(int, const void*, size_t))(fd, text, static_cast<size_t>(length));
        NEXT("close", int (*)(int))(fd);
    }
}

// What a descriptor stands for, through /proc, without counting the look.
void DescriptorPath(int fd, char* out, size_t size)
{
    char link[64];
    snprintf(link, sizeof link, "/proc/self/fd/%d", fd);
    const ssize_t n = NEXT("readlink", ssize_t (*)(const char*, char*, size_t))(link, out, size - 1);
    out[n > 0 ? n : 0] = '\0';
}

void Report(const char* function, int folder, const char* path, int fd)
{
    if (!reportFile)
        return;
    char what[2 * PATH_MAX + 8] = "";
    if (path && (path[0] == '/' || folder == AT_FDCWD)) {
        snprintf(what, sizeof what, "%s", path);
    } else if (path && path[0] == '\0') {
        DescriptorPath(folder, what, sizeof what);  // AT_EMPTY_PATH: the descriptor itself
    } else if (path) {
        char base[PATH_MAX];
        DescriptorPath(folder, base, sizeof base);
        snprintf(what, sizeof what, "%s/%s", base, path);
    } else {
        DescriptorPath(fd, what, sizeof what);
    }
    char line[sizeof what + 64];
    const int length = snprintf(line, sizeof line, "%s %s\n", function, what);
    const int out = NEXT("open", int (*)(const char*, int, ...))(reportFile, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (out >= 0) {
        NEXT("write", ssize_t (*)(int, const void*, size_t))(out, line, static_cast<size_t>(length));
        NEXT("close", int (*)(int))(out);
    }
}

// Counts the call; true, with errno set, when it is the one to fail. The
// call names path in folder, or the descriptor fd when path is null.
bool Fails(Kind kind, const char* function, int folder, const char* path, int fd = -1)
{
    if (!ready)
        return false;
    const long n = ++calls[kind];
    if (kind != failing || n != failingNth)
        return false;
    Report(function, folder, path, fd);
    if (failingSignal)
        raise(failingSignal);
    errno = failingErrno;
    return true;
}

bool FailsOn(Kind kind, const char* function, int fd) { return Fails(kind, function, AT_FDCWD, nullptr, fd); }

// A new file: a temporary one, named or not.
bool Creates(int flags)
{
    return (flags & O_CREAT) != 0 || (flags & O_TMPFILE) == O_TMPFILE;
}

Kind OpenKind(int flags) { return Creates(flags) ? kOpen : kOpenAt; }

}  // namespace

// Calls of one shape, made of the first arguments, that fail as kind does.
#define FAILING(kind, result, name, parameters, arguments, folder, path, fd)                     \
    result name parameters                                                                      \
    {                                                                                           \
        if (Fails(kind, #name, folder, path, fd))                                               \
            return -1;                                                                          \
        return NEXT(#name, result (*) parameters) arguments;                                    \
    }

// open and openat, in their two spellings each: the mode comes last.
#define FAILING_OPEN(name, parameters, folder, ...)                                            \
    int name parameters                                                                         \
    {                                                                                           \
        va_list rest;                                                                           \
        va_start(rest, flags);                                                                  \
        const mode_t mode = va_arg(rest, mode_t);                                               \
        va_end(rest);                                                                           \
        if (Fails(OpenKind(flags), #name, folder, path))                                        \
            return -1;                                                                          \
        return NEXT(#name, int (*) parameters)(__VA_ARGS__, flags, mode);                       \
    }
FAILING_OPEN(open, (const char* path, int flags, ...), AT_FDCWD, path)
FAILING_OPEN(open64, (const char* path, int flags, ...), AT_FDCWD, path)
FAILING_OPEN(openat, (int folder, const char* path, int flags, ...), folder, folder, path)
FAILING_OPEN(openat64, (int folder, const char* path, int flags, ...), folder, folder, path)
// What _FORTIFY_SOURCE's inline open calls.
FAILING(OpenKind(flags), int, __open_2, (const char* path, int flags), (path, flags), AT_FDCWD, path, -1)
FAILING(OpenKind(flags), int, __open64_2, (const char* path, int flags), (path, flags), AT_FDCWD, path, -1)
FAILING(OpenKind(flags), int, __openat_2, (int folder, const char* path, int flags), (folder, path, flags), folder, path, -1)
FAILING(OpenKind(flags), int, __openat64_2, (int folder, const char* path, int flags), (folder, path, flags), folder,
        path, -1)

FAILING(kAccess, int, access, (const char* path, int how), (path, how), AT_FDCWD, path, -1)
FAILING(kAccess, int, euidaccess, (const char* path, int how), (path, how), AT_FDCWD, path, -1)
FAILING(kAccess, int, eaccess, (const char* path, int how), (path, how), AT_FDCWD, path, -1)
FAILING(kAccess, int, faccessat, (int folder, const char* path, int how, int flags), (folder, path, how, flags), folder,
        path, -1)

FAILING(kStat, int, stat, (const char* path, struct stat* st), (path, st), AT_FDCWD, path, -1)
FAILING(kStat, int, stat64, (const char* path, struct stat64* st), (path, st), AT_FDCWD, path, -1)
FAILING(kStat, int, lstat, (const char* path, struct stat* st), (path, st), AT_FDCWD, path, -1)
FAILING(kStat, int, lstat64, (const char* path, struct stat64* st), (path, st), AT_FDCWD, path, -1)
FAILING(kStat, int, fstat, (int fd, struct stat* st), (fd, st), AT_FDCWD, nullptr, fd)
FAILING(kStat, int, fstat64, (int fd, struct stat64* st), (fd, st), AT_FDCWD, nullptr, fd)
FAILING(kStat, int, fstatat, (int folder, const char* path, struct stat* st, int flags), (folder, path, st, flags),
        folder, path, -1)
FAILING(kStat, int, fstatat64, (int folder, const char* path, struct stat64* st, int flags), (folder, path, st, flags),
        folder, path, -1)
FAILING(kStat, int, statx, (int folder, const char* path, int flags, unsigned mask, struct statx* st),
        (folder, path, flags, mask, st), folder, path, -1)
FAILING(kStat, int, __xstat, (int version, const char* path, struct stat* st), (version, path, st), AT_FDCWD, path, -1)
FAILING(kStat, int, __xstat64, (int version, const char* path, struct stat64* st), (version, path, st), AT_FDCWD, path,
        -1)
FAILING(kStat, int, __lxstat, (int version, const char* path, struct stat* st), (version, path, st), AT_FDCWD, path, -1)
FAILING(kStat, int, __lxstat64, (int version, const char* path, struct stat64* st), (version, path, st), AT_FDCWD,
        path, -1)
FAILING(kStat, int, __fxstat, (int version, int fd, struct stat* st), (version, fd, st), AT_FDCWD, nullptr, fd)
FAILING(kStat, int, __fxstat64, (int version, int fd, struct stat64* st), (version, fd, st), AT_FDCWD, nullptr, fd)
FAILING(kStat, int, __fxstatat, (int version, int folder, const char* path, struct stat* st, int flags),
        (version, folder, path, st, flags), folder, path, -1)
FAILING(kStat, int, __fxstatat64, (int version, int folder, const char* path, struct stat64* st, int flags),
        (version, folder, path, st, flags), folder, path, -1)

ssize_t write(int fd, const void* buffer, size_t count)
{
    if (fd != STDERR_FILENO && FailsOn(kWrite, "write", fd))
        return -1;
    return NEXT("write", ssize_t (*)(int, const void*, size_t))(fd, buffer, count);
}

FAILING(kFsync, int, fsync, (int fd), (fd), AT_FDCWD, nullptr, fd)
FAILING(kFsync, int, fdatasync, (int fd), (fd), AT_FDCWD, nullptr, fd)

FAILING(kRename, int, rename, (const char* from, const char* to), (from, to), AT_FDCWD, from, -1)
FAILING(kRename, int, renameat, (int fromFolder, const char* from, int toFolder, const char* to),
        (fromFolder, from, toFolder, to), fromFolder, from, -1)
FAILING(kRename, int, renameat2, (int fromFolder, const char* from, int toFolder, const char* to, unsigned flags),
        (fromFolder, from, toFolder, to, flags), fromFolder, from, -1)

FAILING(kLinkAt, int, link, (const char* from, const char* to), (from, to), AT_FDCWD, to, -1)
FAILING(kLinkAt, int, linkat, (int fromFolder, const char* from, int toFolder, const char* to, int flags),
        (fromFolder, from, toFolder, to, flags), toFolder, to, -1)

FAILING(kFsetxattr, int, fsetxattr, (int fd, const char* name, const void* value, size_t size, int flags),
        (fd, name, value, size, flags), AT_FDCWD, nullptr, fd)

FAILING(kFchown, int, fchown, (int fd, uid_t owner, gid_t group), (fd, owner, group), AT_FDCWD, nullptr, fd)

FAILING(kRead, ssize_t, read, (int fd, void* buffer, size_t count), (fd, buffer, count), AT_FDCWD, nullptr, fd)
FAILING(kRead, ssize_t, __read_chk, (int fd, void* buffer, size_t count, size_t room), (fd, buffer, count, room),
        AT_FDCWD, nullptr, fd)

FAILING(kReadLinkAt, ssize_t, readlink, (const char* path, char* buffer, size_t size), (path, buffer, size), AT_FDCWD,
        path, -1)
FAILING(kReadLinkAt, ssize_t, readlinkat, (int folder, const char* path, char* buffer, size_t size),
        (folder, path, buffer, size), folder, path, -1)
FAILING(kReadLinkAt, ssize_t, __readlink_chk, (const char* path, char* buffer, size_t size, size_t room),
        (path, buffer, size, room), AT_FDCWD, path, -1)
FAILING(kReadLinkAt, ssize_t, __readlinkat_chk, (int folder, const char* path, char* buffer, size_t size, size_t room),
        (folder, path, buffer, size, room), folder, path, -1)

}  // extern "C"

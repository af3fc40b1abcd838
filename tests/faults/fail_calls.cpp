// Preloaded into a program under test: the first call of the kind named by
// KORVANE_FAIL_CALL (fsync, write, rename, open, fsetxattr) fails with the
// errno in KORVANE_FAIL_ERRNO, as a failing disk or file system would make
// it fail; later calls go through. write fails only past the standard
// streams, open only when it would create a file, fsetxattr only for an
// access ACL.
#undef _FORTIFY_SOURCE  // its inline open would stand in for ours
#include <dlfcn.h>
#include <fcntl.h>

#include <cerrno>
#include <cstdarg>
#include <cstdlib>
#include <cstring>
#include <sys/types.h>

extern "C" {

namespace {

int failed;

int Fails(const char* call)
{
    const char* named = getenv("KORVANE_FAIL_CALL");
    const char* error = getenv("KORVANE_FAIL_ERRNO");
    if (failed || !named || !error || strcmp(named, call) != 0)
        return 0;
    failed = 1;
    errno = atoi(error);
    return 1;
}

// A new file: a temporary one, named or not.
int Creates(int flags)
{
    return (flags & O_CREAT) != 0 || (flags & O_TMPFILE) == O_TMPFILE;
}

}  // namespace

#define NEXT(name, type) (reinterpret_cast<type>(dlsym(RTLD_NEXT, name)))

int fsync(int fd)
{
    return Fails("fsync") ? -1 : NEXT("fsync", int (*)(int))(fd);
}

ssize_t write(int fd, const void* buffer, size_t count)
{
    if (fd > 2 && Fails("write"))
        return -1;
    return NEXT("write", ssize_t (*)(int, const void*, size_t))(fd, buffer, count);
}

int rename(const char* from, const char* to)
{
    return Fails("rename") ? -1 : NEXT("rename", int (*)(const char*, const char*))(from, to);
}

int renameat(int fromFolder, const char* from, int toFolder, const char* to)
{
    if (Fails("rename"))
        return -1;
    return NEXT("renameat", int (*)(int, const char*, int, const char*))(fromFolder, from, toFolder, to);
}

int fsetxattr(int fd, const char* name, const void* value, size_t size, int flags)
{
    if (strcmp(name, "system.posix_acl_access") == 0 && Fails("fsetxattr"))
        return -1;
    return NEXT("fsetxattr", int (*)(int, const char*, const void*, size_t, int))(fd, name, value, size, flags);
}

// open and openat, in their two spellings each: the mode comes last.
#define FAILING_OPEN(name, parameters, ...)                                         \
    int name parameters                                                             \
    {                                                                               \
        va_list rest;                                                               \
        va_start(rest, flags);                                                      \
        const mode_t mode = va_arg(rest, mode_t);                                   \
        va_end(rest);                                                               \
        if (Creates(flags) && Fails("open"))                                        \
            return -1;                                                              \
        return NEXT(#name, int (*) parameters)(__VA_ARGS__, flags, mode);           \
    }
FAILING_OPEN(open, (const char* path, int flags, ...), path)
FAILING_OPEN(open64, (const char* path, int flags, ...), path)
FAILING_OPEN(openat, (int folder, const char* path, int flags, ...), folder, path)
FAILING_OPEN(openat64, (int folder, const char* path, int flags, ...), folder, path)

}  // extern "C"

// Descriptors: opened, read, written and closed, again where interrupted;
// and how paths are spelt.
#include "FileSystem.h"
#include "Posix.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform::native {

// Never returns an empty string, which InFolder relies on: "a/b" gives "a", "b" gives "." and "/b"
// gives "/".
std::string FolderOf(const std::string& path)
{
    const auto slash = path.find_last_of('/');
    if (slash == std::string::npos)
        return ".";
    if (slash == 0)
        return "/";
    return path.substr(0, slash);
}

// What follows the last slash, so "a/b" gives "b" and a path ending in a slash gives an empty
// name.
std::string NameOf(const std::string& path)
{
    const auto slash = path.find_last_of('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// The folder must not be empty, since back() is undefined on an empty string. "/" gets no second
// slash.
std::string InFolder(const std::string& folder, const std::string& name)
{
    return folder.back() == '/' ? folder + name : folder + "/" + name;
}

unsigned long ProcessId()
{
    return static_cast<unsigned long>(::getpid());
}

int OpenFile(const std::string& path, int flags, unsigned mode)
{
    int fd;
    // A signal may interrupt the open before it is done, so EINTR tries again. O_CLOEXEC keeps the
    // descriptor from leaking into programs this process starts.
    do
        fd = ::open(path.c_str(), flags | O_CLOEXEC, static_cast<mode_t>(mode));
    while (fd < 0 && errno == EINTR);
    return fd;
}

int OpenAt(int folder, const std::string& name, int flags, unsigned mode)
{
    int fd;
    do
        fd = ::openat(folder, name.c_str(), flags | O_CLOEXEC, static_cast<mode_t>(mode));
    while (fd < 0 && errno == EINTR);
    return fd;
}

Handle OpenToRead(const std::string& path, int& error)
{
    const int fd = OpenFile(path, O_RDONLY);
    error = fd < 0 ? errno : 0;
    return fd < 0 ? kClosed : fd;
}

Handle OpenToLook(const std::string& path, int& error)
{
    // O_NONBLOCK keeps the open of a pipe without a writer from waiting, and O_NOCTTY keeps a
    // terminal from becoming the controlling one.
    const int fd = OpenFile(path, O_RDONLY | O_NONBLOCK | O_NOCTTY);
    error = fd < 0 ? errno : 0;
    return fd < 0 ? kClosed : fd;
}

bool IsRegular(Handle handle)
{
    struct stat st;
    return ::fstat(static_cast<int>(handle), &st) == 0 && S_ISREG(st.st_mode);
}

bool IsFolder(Handle handle)
{
    struct stat st;
    return ::fstat(static_cast<int>(handle), &st) == 0 && S_ISDIR(st.st_mode);
}

// Zero stands for an empty file, for anything that is not a regular file and for a failed fstat
// alike, so it does not prove that there is nothing to read.
std::size_t RegularSize(Handle handle)
{
    struct stat st;
    if (::fstat(static_cast<int>(handle), &st) == 0 && S_ISREG(st.st_mode) && st.st_size > 0)
        return static_cast<std::size_t>(st.st_size);
    return 0;
}

// Returns what one read gave, which may be less than size; 0 is the end of the input. error is
// written only when -1 is returned.
std::ptrdiff_t ReadSome(Handle handle, char* buffer, std::size_t size, int& error)
{
    for (;;) {
        const ssize_t got = ::read(static_cast<int>(handle), buffer, size);
        if (got >= 0)
            return got;
        if (errno != EINTR) {
            error = errno;
            return -1;
        }
    }
}

int WriteAll(Handle handle, const void* buffer, std::size_t count)
{
    auto p = static_cast<const char*>(buffer);
    while (count > 0) {
        const ssize_t written = ::write(static_cast<int>(handle), p, count);
        if (written < 0) {
            if (errno == EINTR)
                continue;
            return errno;
        }
        // Without this, a write that takes nothing would loop forever; it is reported as a full
        // disk.
        if (written == 0)
            return ENOSPC;
        // A write may take only part: of 10 bytes with 4 written, the next turn starts at the
        // fifth with 6 left.
        p += written;
        count -= static_cast<std::size_t>(written);
    }
    return 0;
}

// An interrupted close has closed the descriptor all the same, on Linux.
int Close(Handle handle)
{
    return ::close(static_cast<int>(handle)) == 0 || errno == EINTR ? 0 : errno;
}

Handle StandardInput() { return STDIN_FILENO; }
Handle StandardOutput() { return STDOUT_FILENO; }

}  // namespace platform::native

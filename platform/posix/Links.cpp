// Symbolic links and the names of the process's own descriptors.
#include "FileSystem.h"
#include "Posix.h"

#include <cerrno>
#include <climits>
#include <sys/stat.h>
#include <unistd.h>

namespace platform::native {

namespace {

constexpr int kMostHops = 40;  // as the kernel's ELOOP

// The descriptor that a path stands for, as /dev/stdout or /dev/fd/3 do, or
// -1. Opened again by its path, it would get an offset of its own and lose
// O_APPEND, so that a shell's ">>" would be overwritten.
int DescriptorNamed(const std::string& path)
{
    if (path == "/dev/stdin")
        return STDIN_FILENO;
    if (path == "/dev/stdout")
        return STDOUT_FILENO;
    if (path == "/dev/stderr")
        return STDERR_FILENO;
    for (const std::string& prefix : {std::string("/dev/fd/"), std::string("/proc/self/fd/"),
                                      "/proc/" + std::to_string(::getpid()) + "/fd/"}) {
        if (path.size() <= prefix.size() || path.size() > prefix.size() + 9 || path.compare(0, prefix.size(), prefix) != 0)
            continue;
        int fd = 0;
        for (std::size_t i = prefix.size(); i < path.size(); ++i) {
            if (path[i] < '0' || path[i] > '9')
                return -1;
            fd = fd * 10 + (path[i] - '0');
        }
        return fd;
    }
    return -1;
}

// Where the symbolic link current leads, or "" when it is none.
std::string NextHop(const std::string& current, struct stat& st)
{
    if (::lstat(current.c_str(), &st) != 0 || !S_ISLNK(st.st_mode))
        return {};
    std::string link(PATH_MAX, '\0');
    const ssize_t length = ::readlink(current.c_str(), link.data(), link.size());
    if (length <= 0)
        return {};
    link.resize(static_cast<std::size_t>(length));
    return link[0] == '/' ? link : InFolder(FolderOf(current), link);
}

// The kernel's protected_symlinks rule, applied whatever the sysctl says: in
// a sticky folder that anyone may write to, a link is followed only when it
// belongs to the user who follows it or to the folder's owner, so that no
// one can plant a link there that makes a save write another user's file.
bool MayFollow(const struct stat& link, const std::string& folder)
{
    struct stat st;
    if (::stat(folder.c_str(), &st) != 0)
        return true;  // then the link itself cannot be read either
    const bool shared = (st.st_mode & S_ISVTX) && (st.st_mode & S_IWOTH);
    return !shared || link.st_uid == ::geteuid() || link.st_uid == st.st_uid;
}

}  // namespace

std::string FollowLinks(const std::string& path, int& descriptor)
{
    std::string current = path;
    for (int hops = 0; hops < kMostHops; ++hops) {
        descriptor = DescriptorNamed(current);
        if (descriptor >= 0)
            return current;
        struct stat st;
        std::string next = NextHop(current, st);
        if (next.empty())
            return current;
        if (!MayFollow(st, FolderOf(current)))
            throw ELinkRefusedError(path, current);
        current = std::move(next);
    }
    throw EInOutError(FaultFor(ELOOP, path));
}

std::string LinkEnd(const std::string& path)
{
    std::string current = path;
    struct stat st;
    for (int hops = 0; hops < kMostHops; ++hops) {
        std::string next = NextHop(current, st);
        if (next.empty())
            break;
        current = std::move(next);
    }
    return current;
}

}  // namespace platform::native

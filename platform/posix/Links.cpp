// A save's path, walked one part at a time from folder descriptors, so that
// every symbolic link on the way is met, judged and followed by us, never by
// the kernel; and the names of the process's own descriptors.
#include "FileSystem.h"
#include "Posix.h"

#include <cerrno>
#include <climits>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#if defined(__linux__)
#include <linux/magic.h>
#include <sys/vfs.h>
#endif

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

#if defined(__linux__)
bool SameNode(const struct stat& a, const struct stat& b) { return a.st_dev == b.st_dev && a.st_ino == b.st_ino; }

// Whether folder is this process's own descriptor folder, by whichever name
// it was reached (/proc/self/fd, /proc/thread-self/fd, /proc/PID/fd ...).
bool IsOwnDescriptorFolder(const struct stat& folder)
{
    struct stat own;
    for (const char* path : {"/proc/self/fd", "/proc/thread-self/fd"})
        if (::stat(path, &own) == 0 && SameNode(own, folder))
            return true;
    return false;
}
#endif

// Where the symbolic link current leads, or "" when it is none.
std::string NextHop(const std::string& current)
{
    struct stat st;
    if (::lstat(current.c_str(), &st) != 0 || !S_ISLNK(st.st_mode))
        return {};
    std::string link(PATH_MAX, '\0');
    const ssize_t length = ::readlink(current.c_str(), link.data(), link.size());
    if (length <= 0)
        return {};
    link.resize(static_cast<std::size_t>(length));
    return link[0] == '/' ? link : InFolder(FolderOf(current), link);
}

// The parts of a path, a final "/" being a last part "." (the folder itself).
void PushParts(std::deque<std::string>& parts, const std::string& text)
{
    std::deque<std::string> added;
    for (std::size_t at = 0; at < text.size();) {
        const std::size_t slash = std::min(text.find('/', at), text.size());
        if (slash > at)
            added.push_back(text.substr(at, slash - at));
        at = slash + 1;
    }
    if (text.back() == '/')
        added.push_back(".");
    parts.insert(parts.begin(), added.begin(), added.end());
}

[[noreturn]] void Raise(int error, const std::string& path, PathCause cause = PathCause::Unknown)
{
    throw EInOutError(FaultAt(error, path, cause));
}

}  // namespace

PathWalk::PathWalk(const std::string& path) : given_(path)
{
    if (path.empty())
        Raise(ENOENT, path, PathCause::MissingFile);
    PushParts(parts_, path);
    StartAt(path[0] == '/' ? "/" : "");
}

PathWalk::~PathWalk()
{
    if (folder_ >= 0)
        ::close(folder_);
}

void PathWalk::StartAt(const std::string& shown)
{
    const int fd = OpenFile(shown.empty() ? "." : shown, O_PATH | O_DIRECTORY);
    if (fd < 0)
        Raise(errno, given_);
    if (folder_ >= 0)
        ::close(folder_);
    folder_ = fd;
    shown_ = shown;
    named_ = false;
}

std::string PathWalk::Join(const std::string& name) const
{
    if (shown_.empty())
        return name;
    return shown_ == "/" ? "/" + name : shown_ + "/" + name;
}

std::string PathWalk::Text() const
{
    std::string text = shown_;
    for (const std::string& part : parts_)
        text = text.empty() ? part : text == "/" ? "/" + part : text + "/" + part;
    return text;
}

bool PathWalk::ToLastPart()
{
    for (;;) {
        if (!named_) {
            named_ = true;
            descriptor_ = DescriptorNamed(Text());
            if (descriptor_ >= 0)
                return false;
        }
        if (parts_.size() == 1)
            break;
        const std::string part = parts_.front();
        parts_.pop_front();
        const std::string shown = Join(part);
        const int fd = OpenAt(folder_, part, O_PATH | O_NOFOLLOW);
        if (fd < 0) {
            const int error = errno;
            const bool missing = error == ENOENT || error == ENOTDIR;
            Raise(error, shown, missing ? PathCause::MissingFolder
                              : error == EACCES || error == EPERM ? PathCause::FolderDenied : PathCause::Unknown);
        }
        struct stat st;
        if (::fstat(fd, &st) != 0) {
            const int error = errno;
            ::close(fd);
            Raise(error, shown);
        }
        if (S_ISLNK(st.st_mode)) {
            Follow(fd, st, part);
            continue;
        }
        if (!S_ISDIR(st.st_mode)) {
            ::close(fd);
            Raise(ENOTDIR, shown, PathCause::MissingFolder);  // a file where a folder should be
        }
        ::close(folder_);
        folder_ = fd;
        shown_ = shown;
    }
    name_ = parts_.front();
    parts_.pop_front();
    return true;
}

bool PathWalk::FollowLast()
{
    const int fd = OpenAt(folder_, name_, O_PATH | O_NOFOLLOW);
    struct stat st;
    const bool link = fd >= 0 && ::fstat(fd, &st) == 0 && S_ISLNK(st.st_mode);
    if (!link) {
        if (fd >= 0)
            ::close(fd);
        // Gone or changed since it was met: met again, no more often than
        // links are followed.
        if (++hops_ > kMostHops)
            Raise(ELOOP, given_);
        parts_.push_front(name_);
        return false;
    }
    Follow(fd, st, name_);
    return true;
}

// The kernel's protected_symlinks rule, applied whatever the sysctl says: in
// a sticky folder that anyone may write to, a link is followed only when it
// belongs to the user who follows it or to the folder's owner, so that no
// one can plant a link there that makes a save write another user's file.
void PathWalk::Follow(int link, const struct stat& st, const std::string& name)
{
    struct Closing {
        int fd;
        ~Closing() { ::close(fd); }
    } closing{link};
    if (++hops_ > kMostHops)
        Raise(ELOOP, given_);
    struct stat folder;
    if (::fstat(folder_, &folder) != 0)
        Raise(errno, Join(name));
    // A link of /proc below its top (a descriptor, a process's folder or
    // program) stands for what a process has open; its text may name another
    // file, or none, so it is never followed by its text. On the way, the
    // folder it stands for is the kernel's to open. At the end, one of this
    // process's descriptors is taken as such, by its one name; any other is
    // not followed.
#if defined(__linux__)
    struct statfs system;
    constexpr ino_t kProcTop = 1;
    if (::fstatfs(folder_, &system) == 0 && system.f_type == PROC_SUPER_MAGIC && folder.st_ino != kProcTop) {
        if (!parts_.empty()) {
            const int opened = OpenAt(folder_, name, O_PATH | O_DIRECTORY);
            if (opened < 0) {
                const int error = errno;
                Raise(error, Join(name), error == ENOENT || error == ENOTDIR ? PathCause::MissingFolder
                                                                           : PathCause::Unknown);
            }
            ::close(folder_);
            folder_ = opened;
            shown_ = Join(name);
            return;
        }
        const bool number = !name.empty() && name.size() <= 9 && name.find_first_not_of("0123456789") == std::string::npos;
        if (!number || !IsOwnDescriptorFolder(folder))
            throw EProcessLinkError(given_, Join(name));
        PushParts(parts_, "/dev/fd/" + name);
        StartAt("/");
        return;
    }
#endif
    const bool shared = (folder.st_mode & S_ISVTX) && (folder.st_mode & S_IWOTH);
    if (shared && st.st_uid != ::geteuid() && st.st_uid != folder.st_uid)
        throw ELinkRefusedError(given_, Join(name));
    std::string text(PATH_MAX, '\0');
    const ssize_t length = ::readlinkat(link, "", text.data(), text.size());
    if (length < 0)
        Raise(errno, Join(name));
    if (length == 0)
        Raise(ENOENT, Join(name), PathCause::MissingFile);
    text.resize(static_cast<std::size_t>(length));
    PushParts(parts_, text);
    if (text[0] == '/')
        StartAt("/");
    named_ = false;
}

std::string LinkEnd(const std::string& path)
{
    std::string current = path;
    for (int hops = 0; hops < kMostHops; ++hops) {
        std::string next = NextHop(current);
        if (next.empty())
            break;
        current = std::move(next);
    }
    return current;
}

}  // namespace platform::native

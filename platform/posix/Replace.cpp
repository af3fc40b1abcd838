// The replacing write's POSIX steps: what the target is, found by one open
// of it, what the new file keeps of it, and the flushes that make the rename
// last.
#include "FileSystem.h"
#include "Posix.h"

#include <cerrno>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace platform::native {

namespace {

[[noreturn]] void Raise(int error, const std::string& path, PathCause cause = PathCause::Unknown)
{
    throw EInOutError(FaultAt(error, path, cause));
}

// What the target's one open found, decided on its descriptor alone.
void Decide(int fd, Target& target)
{
    struct stat st;
    if (::fstat(fd, &st) != 0) {
        const int error = errno;
        ::close(fd);
        Raise(error, target.path);
    }
    if (S_ISREG(st.st_mode)) {
        if ((st.st_mode & 0222) == 0) {
            ::close(fd);  // read-only, though root may write it
            target.found = Found::ReadOnlyFile;
            return;
        }
        target.found = Found::File;
        target.existing = fd;  // read for its attributes, never written
        target.mode = st.st_mode & 07777;
        target.owner = st.st_uid;
        target.group = st.st_gid;
        return;
    }
    if (S_ISFIFO(st.st_mode) || S_ISSOCK(st.st_mode) || S_ISDIR(st.st_mode)) {
        ::close(fd);
        target.found = S_ISDIR(st.st_mode) ? Found::Folder : Found::NotRegular;
        return;
    }
    // A device, written where it stands; it was opened without waiting.
    const int flags = ::fcntl(fd, F_GETFL);
    if (flags < 0 || ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) != 0) {
        const int error = errno;
        ::close(fd);
        Raise(error, target.path);
    }
    target.found = Found::Stream;
    target.stream = fd;
    target.terminal = ::isatty(fd) == 1;
}

// The descriptor a path names, with its offset and its O_APPEND.
void TakeDescriptor(int descriptor, Target& target)
{
    const int fd = ::fcntl(descriptor, F_DUPFD_CLOEXEC, 0);
    if (fd < 0) {
        const int error = errno;
        if (error == EBADF)
            Raise(ENOENT, target.path, PathCause::MissingFile);
        Raise(error, target.path);
    }
    target.found = Found::Stream;
    target.stream = fd;
    target.terminal = ::isatty(fd) == 1;
}

}  // namespace

// The last part is opened once, for writing, without following a link and
// without waiting on a pipe: what it is then decides everything, so nothing
// can be swapped in between. What refuses that open is told apart by
// looking at the name in its folder, and only to word the refusal.
Target FindTarget(const std::string& path)
{
    PathWalk walk(path);
    Target target;
    for (;;) {
        if (!walk.ToLastPart()) {
            target.path = walk.Text();
            TakeDescriptor(walk.Descriptor(), target);
            return target;
        }
        target.path = walk.Shown();
        // A pipe or a socket is refused unopened: an open of a pipe with a
        // reader would end that reader's input. What the look cannot tell,
        // the open does.
        struct stat seen;
        if (::fstatat(walk.Folder(), walk.Name().c_str(), &seen, AT_SYMLINK_NOFOLLOW) == 0
            && (S_ISFIFO(seen.st_mode) || S_ISSOCK(seen.st_mode))) {
            target.found = Found::NotRegular;
            break;
        }
        const int fd = OpenAt(walk.Folder(), walk.Name(), O_WRONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY);
        if (fd >= 0) {
            Decide(fd, target);
            break;
        }
        const int error = errno;
        if (error == ELOOP) {
            walk.FollowLast();
            continue;
        }
        if (error == ENOENT)
            break;  // new
        if (error == EISDIR) {
            target.found = Found::Folder;
            break;
        }
        if (error != ENXIO && error != EACCES && error != EPERM)
            Raise(error, target.path);
        struct stat st;
        if (::fstatat(walk.Folder(), walk.Name().c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) {
            // The folder may not be searched; or the name went away, and the
            // open's own error is the cause.
            const bool folder = errno == EACCES;
            Raise(error, target.path, folder ? PathCause::FolderDenied : PathCause::Unknown);
        }
        if (S_ISLNK(st.st_mode)) {
            walk.FollowLast();  // a link now, where there was none
            continue;
        }
        if (S_ISFIFO(st.st_mode) || S_ISSOCK(st.st_mode)) {
            target.found = Found::NotRegular;  // a pipe with no reader, or a socket
            break;
        }
        if (error == ENXIO)
            Raise(error, target.path);
        target.found = Found::ReadOnlyFile;  // refused to this user
        break;
    }
    target.name = walk.Name();
    target.folder = walk.TakeFolder();
    return target;
}

namespace {

bool SameFile(int fd, const struct stat& st)
{
    struct stat again;
    return ::fstat(fd, &again) == 0 && again.st_dev == st.st_dev && again.st_ino == st.st_ino;
}

// A reading open of the regular file fd is open on (for writing only,
// perhaps), through the kernel's name for the descriptor itself, which no
// one can swap; where there is no /proc, the name in its folder, opened only
// while it still is that file, and kept only if it was. Why the file could
// not be opened goes to error where one is given.
int OpenForLook(int fd, int folder, const std::string& name, int* error = nullptr)
{
    struct stat st;
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode))
        return -1;
    const std::string self = "/proc/self/fd/" + std::to_string(fd);
    int look = ::open(self.c_str(), O_RDONLY | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    struct stat there;
    if (look < 0 && errno == ENOENT && folder >= 0
        && ::fstatat(folder, name.c_str(), &there, AT_SYMLINK_NOFOLLOW) == 0 && there.st_dev == st.st_dev
        && there.st_ino == st.st_ino)
        look = OpenAt(folder, name, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY);
    if (look < 0 && error && errno != ENOENT)
        *error = errno;
    if (look >= 0 && !SameFile(look, st)) {
        ::close(look);
        look = -1;
    }
    return look;
}

}  // namespace

Handle OpenOldToLook(const Target& target, int& error)
{
    int look = -1;
    error = 0;
    if (target.found == Found::File) {
        look = OpenForLook(static_cast<int>(target.existing), static_cast<int>(target.folder), target.name, &error);
    } else if (target.found == Found::Stream) {
        look = OpenForLook(static_cast<int>(target.stream), -1, {});
    }
    return look < 0 ? kClosed : look;
}

Handle StandardOutputToLook()
{
    const int look = OpenForLook(STDOUT_FILENO, -1, {});
    return look < 0 ? kClosed : look;
}

int ReplaceRefused(const Target& target)
{
#ifdef STATX_ATTR_APPEND
    // Asked of the folder's descriptor; a folder that cannot tell leaves it
    // to the rename.
    struct statx st;
    if (::statx(static_cast<int>(target.folder), "", AT_EMPTY_PATH | AT_STATX_DONT_SYNC, STATX_TYPE, &st) == 0
        && (st.stx_attributes_mask & st.stx_attributes & STATX_ATTR_APPEND) != 0)
        return EPERM;
#else
    (void)target;
#endif
    return 0;
}

void Release(Target& target) noexcept
{
    for (Handle* handle : {&target.folder, &target.existing}) {
        if (*handle != kClosed)
            ::close(static_cast<int>(*handle));
        *handle = kClosed;
    }
}

int KeepAttributes(Handle handle, const Target& target)
{
    const int fd = static_cast<int>(handle);
    // Only the owner's group may be kept by an ordinary user; the file then
    // belongs to whoever replaced it, as with any editor's save. A set-user
    // or set-group bit goes with the owner or group it was for, as cp -p
    // drops it: kept, it would run as someone the file never was.
    mode_t mode = static_cast<mode_t>(target.mode);
    if (::fchown(fd, target.owner, target.group) != 0) {
        // The group alone, then what the file holds now decides each bit.
        const bool group = ::fchown(fd, static_cast<uid_t>(-1), target.group) == 0;
        struct stat now;
        const bool seen = ::fstat(fd, &now) == 0;
        if (!seen || now.st_uid != target.owner)
            mode &= ~S_ISUID;
        if (!group && (!seen || now.st_gid != target.group))
            mode &= ~S_ISGID;
    }
    // After fchown, which clears the set-user and set-group bits.
    if (::fchmod(fd, mode) != 0)
        return errno;
    // After fchmod, which would narrow an ACL's mask to the group's bits.
    return CopyAttributes(static_cast<int>(target.existing), fd);
}

int Flush(Handle handle)
{
    return ::fsync(static_cast<int>(handle)) == 0 ? 0 : errno;
}

int SyncFolder(const Target& target)
{
    const int fd = OpenAt(static_cast<int>(target.folder), ".", O_RDONLY | O_DIRECTORY);
    if (fd < 0)
        return errno == EACCES ? 0 : errno;  // a folder that may not be read cannot be flushed by us
    const int result = ::fsync(fd) == 0 || errno == EINVAL || errno == EROFS ? 0 : errno;
    ::close(fd);
    return result;
}

}  // namespace platform::native

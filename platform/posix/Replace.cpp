// The replacing write's POSIX steps: what the target is, what the new file
// keeps of it, and the flushes that make the rename last.
#include "FileSystem.h"
#include "Posix.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform::native {

Target FindTarget(const std::string& path)
{
    Target target;
    int descriptor = -1;
    target.path = FollowLinks(path, descriptor);
    if (descriptor >= 0) {
        // The descriptor itself, with its offset and its O_APPEND.
        const int fd = ::fcntl(descriptor, F_DUPFD_CLOEXEC, 0);
        if (fd < 0)
            throw EInOutError(FaultFor(errno == EBADF ? ENOENT : errno, target.path));
        target.found = Found::Stream;
        target.stream = fd;
        return target;
    }
    struct stat st;
    if (::stat(target.path.c_str(), &st) != 0) {
        const int error = errno;
        if (error != ENOENT)
            throw EInOutError(FaultFor(error, target.path));
        struct stat folder;
        if (::stat(FolderOf(target.path).c_str(), &folder) != 0 || !S_ISDIR(folder.st_mode))
            throw EInOutError(FaultFor(ENOENT, target.path));
        return target;  // new
    }
    if (S_ISDIR(st.st_mode)) {
        target.found = Found::Folder;
    } else if (!S_ISREG(st.st_mode)) {
        const int fd = OpenFile(target.path, O_WRONLY);
        if (fd < 0)
            throw EInOutError(FaultFor(errno, target.path));
        target.found = Found::Stream;
        target.stream = fd;
    } else if ((st.st_mode & 0222) == 0 || ::access(target.path.c_str(), W_OK) != 0) {
        target.found = Found::ReadOnlyFile;
    } else {
        target.found = Found::File;
        target.mode = st.st_mode & 07777;
        target.owner = st.st_uid;
        target.group = st.st_gid;
    }
    return target;
}

int KeepAttributes(Handle handle, const Target& target)
{
    const int fd = static_cast<int>(handle);
    // Only the owner's group may be kept by an ordinary user; the file then
    // belongs to whoever replaced it, as with any editor's save.
    if (::fchown(fd, target.owner, target.group) != 0 && ::fchown(fd, static_cast<uid_t>(-1), target.group) != 0) {
    }
    // After fchown, which clears the set-user and set-group bits.
    if (::fchmod(fd, static_cast<mode_t>(target.mode)) != 0)
        return errno;
    // After fchmod, which would narrow an ACL's mask to the group's bits.
    return CopyAttributes(target.path, fd);
}

int Flush(Handle handle)
{
    return ::fsync(static_cast<int>(handle)) == 0 ? 0 : errno;
}

int SyncFolder(const std::string& folder)
{
    const int fd = OpenFile(folder, O_RDONLY | O_DIRECTORY);
    if (fd < 0)
        return 0;  // a folder that may not be read cannot be flushed by us
    const int result = ::fsync(fd) == 0 || errno == EINVAL || errno == EROFS ? 0 : errno;
    ::close(fd);
    return result;
}

}  // namespace platform::native

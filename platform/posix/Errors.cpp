// errno, classified once, where the call returned.
#include "ErrnoTexts.h"
#include "FileSystem.h"
#include "Posix.h"

#include <cerrno>
#include <sys/stat.h>

namespace platform::native {

namespace {

bool IsFolderAt(const std::string& path, int& error)
{
    struct stat st;
    error = ::stat(path.c_str(), &st) == 0 ? 0 : errno;
    return error == 0 && S_ISDIR(st.st_mode);
}

// What a path is, asked after a step on it was refused.
PathCause RefusedPathCause(const std::string& path)
{
    struct stat st;
    if (::stat(path.c_str(), &st) == 0)
        return S_ISDIR(st.st_mode) ? PathCause::IsFolder : PathCause::FileDenied;
    if (errno == EACCES)
        return PathCause::FolderDenied;
    if (errno != ENOENT)
        return PathCause::Unknown;
    // Missing: it was its folder that refused a new file.
    int error = 0;
    return IsFolderAt(FolderOf(LinkEnd(path)), error) ? PathCause::FolderDenied : PathCause::MissingFolder;
}

// The class library's code where one fits, else the error itself, told in
// its own words (ErrnoTexts.h).
int CodeOf(int error, PathCause cause)
{
    switch (error) {
    case ENOENT: return cause == PathCause::MissingFile ? iocode::kFileNotFound : iocode::kPathNotFound;
    case ENOTDIR:
    case ENAMETOOLONG: return iocode::kPathNotFound;
    case EMFILE:
    case ENFILE: return iocode::kTooManyOpenFiles;
    case EACCES:
    case EPERM:
    case EISDIR:
    case ETXTBSY: return iocode::kAccessDenied;
    case EROFS: return iocode::kWriteProtected;
    case ENOSPC:
    case EDQUOT:
    case EFBIG: return iocode::kDiskFull;
    default: return iocode::kSystemError;
    }
}

}  // namespace

FileFault FaultAt(int error, const std::string& path, PathCause cause)
{
    return FileFault{CodeOf(error, cause), error, path, cause};
}

// ENOENT names the file the step was on; ENOTDIR, a folder on its way.
FileFault StepFault(int error, const std::string& path)
{
    const PathCause cause = error == ENOENT ? PathCause::MissingFile
        : error == ENOTDIR                  ? PathCause::MissingFolder
                                            : PathCause::Unknown;
    return FaultAt(error, path, cause);
}

FileFault CreateFault(int error, const std::string& path)
{
    if (error == EACCES || error == EPERM)
        return FaultAt(error, path, PathCause::FolderDenied);
    return StepFault(error, path);
}

FileFault StreamFault(int error)
{
    return FaultAt(error, "", error == EISDIR ? PathCause::IsFolder : PathCause::Unknown);
}

// A read's failure, whose path is looked at again to say what it was.
FileFault FaultFor(int error, const std::string& path)
{
    PathCause cause = PathCause::Unknown;
    switch (error) {
    case ENOENT: {
        int folderError = 0;
        if (IsFolderAt(FolderOf(LinkEnd(path)), folderError))
            cause = PathCause::MissingFile;
        else
            cause = folderError == EACCES ? PathCause::FolderDenied : PathCause::MissingFolder;
        break;
    }
    case ENOTDIR: cause = PathCause::MissingFolder; break;  // a file where a folder should be
    case EACCES:
    case EPERM:
    case EISDIR:
    case ETXTBSY: cause = RefusedPathCause(path); break;
    default: break;
    }
    return FaultAt(error, path, cause);
}

}  // namespace platform::native

namespace platform {

// Not strerror, whose words are the C library's locale's, never this
// process's language.
std::string SystemErrorText(int native)
{
    return ErrnoText(native);
}

}  // namespace platform

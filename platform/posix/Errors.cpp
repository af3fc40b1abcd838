// errno, classified once, where the call returned.
#include "FileSystem.h"
#include "Posix.h"

#include <cerrno>
#include <cstring>
#include <sys/stat.h>

namespace platform::native {

namespace {

// glibc's strerror_r returns its text; the POSIX one fills the buffer.
[[maybe_unused]] const char* ErrorTextOf(int result, const char* buffer) { return result == 0 ? buffer : nullptr; }
[[maybe_unused]] const char* ErrorTextOf(const char* result, const char*) { return result; }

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

}  // namespace

// The class library's code where one fits, else the error itself, told in
// the system's words.
FileFault FaultFor(int error, const std::string& path)
{
    FileFault fault{iocode::kSystemError, error, path, PathCause::Unknown};
    switch (error) {
    case ENOENT: {
        int folderError = 0;
        if (IsFolderAt(FolderOf(LinkEnd(path)), folderError)) {
            fault.code = iocode::kFileNotFound;
            fault.cause = PathCause::MissingFile;
        } else {
            fault.code = iocode::kPathNotFound;
            fault.cause = folderError == EACCES ? PathCause::FolderDenied : PathCause::MissingFolder;
        }
        break;
    }
    case ENOTDIR:
        fault.code = iocode::kPathNotFound;
        fault.cause = PathCause::MissingFolder;  // a file where a folder should be
        break;
    case ENAMETOOLONG:
        fault.code = iocode::kPathNotFound;
        break;
    case EMFILE:
    case ENFILE:
        fault.code = iocode::kTooManyOpenFiles;
        break;
    case EACCES:
    case EPERM:
    case EISDIR:
    case ETXTBSY:
        fault.code = iocode::kAccessDenied;
        fault.cause = RefusedPathCause(path);
        break;
    case EROFS:
        fault.code = iocode::kWriteProtected;
        break;
    case ENOSPC:
    case EDQUOT:
    case EFBIG:
        fault.code = iocode::kDiskFull;
        break;
    default:
        break;
    }
    return fault;
}

}  // namespace platform::native

namespace platform {

std::string SystemErrorText(int native)
{
    char buffer[256] = "";
    const char* text = native::ErrorTextOf(::strerror_r(native, buffer, sizeof buffer), buffer);
    return text && *text ? text : "error " + std::to_string(native);
}

}  // namespace platform

// Handles: opened, read, written and closed; how paths are spelt; and the
// system's errors, classified once, where the call returned.
#include "ErrnoTexts.h"
#include "FileSystem.h"
#include "Language.h"
#include "Windows.h"

#include <cstdint>

namespace platform::native {

std::wstring Wide(std::string_view path)
{
    if (path.empty())
        return {};
    const int length = ::MultiByteToWideChar(CP_UTF8, 0, path.data(), static_cast<int>(path.size()), nullptr, 0);
    std::wstring wide(static_cast<std::size_t>(length), L'\0');
    ::MultiByteToWideChar(CP_UTF8, 0, path.data(), static_cast<int>(path.size()), wide.data(), length);
    return wide;
}

std::string Utf8(std::wstring_view wide)
{
    if (wide.empty())
        return {};
    const int length = ::WideCharToMultiByte(CP_UTF8, 0, wide.data(), static_cast<int>(wide.size()), nullptr, 0,
                                             nullptr, nullptr);
    std::string bytes(static_cast<std::size_t>(length), '\0');
    ::WideCharToMultiByte(CP_UTF8, 0, wide.data(), static_cast<int>(wide.size()), bytes.data(), length, nullptr,
                          nullptr);
    return bytes;
}

std::wstring FullPath(const std::wstring& name)
{
    const DWORD length = ::GetFullPathNameW(name.c_str(), 0, nullptr, nullptr);
    if (length == 0)
        return name;
    std::wstring full(length, L'\0');
    const DWORD written = ::GetFullPathNameW(name.c_str(), length, full.data(), nullptr);
    if (written == 0 || written >= length)
        return name;
    full.resize(written);
    return full;
}

std::wstring LongForm(const std::wstring& full)
{
    if (full.size() < MAX_PATH || full.rfind(L"\\\\?\\", 0) == 0 || full.rfind(L"\\\\.\\", 0) == 0)
        return full;
    if (full.rfind(L"\\\\", 0) == 0)
        return L"\\\\?\\UNC\\" + full.substr(2);  // \\server\share
    return L"\\\\?\\" + full;
}

std::wstring SystemPath(const std::string& path)
{
    const std::wstring wide = Wide(path);
    const std::wstring full = FullPath(wide);
    return full.size() < MAX_PATH ? wide : LongForm(full);
}

namespace {

// What a path is, asked after a step on it was refused.
PathCause RefusedPathCause(const std::string& path)
{
    const DWORD attributes = ::GetFileAttributesW(SystemPath(path).c_str());
    if (attributes != INVALID_FILE_ATTRIBUTES)
        return attributes & FILE_ATTRIBUTE_DIRECTORY ? PathCause::IsFolder : PathCause::FileDenied;
    switch (::GetLastError()) {
    case ERROR_FILE_NOT_FOUND:
    case ERROR_ACCESS_DENIED: return PathCause::FolderDenied;
    case ERROR_PATH_NOT_FOUND: return PathCause::MissingFolder;
    default: return PathCause::Unknown;
    }
}

}  // namespace

// The system's error, classified once, where the call returned: Win32's
// codes 2, 3, 4 and 5 are the class library's own; other codes it has are
// mapped, and every other error keeps its identity, told in its own words.
FileFault CreateFault(int error, const std::string& path) { return FaultFor(error, path); }

FileFault StepFault(int error, const std::string& path) { return FaultFor(error, path); }

FileFault StreamFault(int error)
{
    if (static_cast<DWORD>(error) == ERROR_ACCESS_DENIED)
        return FileFault{iocode::kAccessDenied, error, "", PathCause::Unknown};
    FileFault fault = FaultFor(error, "");
    fault.cause = PathCause::Unknown;
    return fault;
}

FileFault FaultFor(int error, const std::string& path)
{
    FileFault fault{iocode::kSystemError, error, path, PathCause::Unknown};
    switch (static_cast<DWORD>(error)) {
    case ERROR_FILE_NOT_FOUND:
        fault.code = iocode::kFileNotFound;
        fault.cause = PathCause::MissingFile;
        break;
    case ERROR_PATH_NOT_FOUND:
        fault.code = iocode::kPathNotFound;
        fault.cause = PathCause::MissingFolder;
        break;
    case ERROR_INVALID_NAME:
    case ERROR_BAD_PATHNAME:
    case ERROR_DIRECTORY:
    case ERROR_FILENAME_EXCED_RANGE:
        fault.code = iocode::kPathNotFound;
        break;
    case ERROR_TOO_MANY_OPEN_FILES:
        fault.code = iocode::kTooManyOpenFiles;
        break;
    case ERROR_ACCESS_DENIED:
        fault.code = iocode::kAccessDenied;
        fault.cause = RefusedPathCause(path);
        break;
    case ERROR_WRITE_PROTECT:
        fault.code = iocode::kWriteProtected;
        break;
    case ERROR_DISK_FULL:
    case ERROR_HANDLE_DISK_FULL:
        fault.code = iocode::kDiskFull;
        break;
    default:
        break;
    }
    return fault;
}

std::string FolderOf(const std::string& path)
{
    const auto slash = path.find_last_of("/\\");
    if (slash == std::string::npos)
        return path.size() >= 2 && path[1] == ':' ? path.substr(0, 2) : ".";  // "C:t.hp"
    if (slash == 0 || (slash == 2 && path[1] == ':'))
        return path.substr(0, slash + 1);  // the root, "\\" or "C:\\"
    return path.substr(0, slash);
}

std::string NameOf(const std::string& path)
{
    const auto slash = path.find_last_of("/\\");
    if (slash != std::string::npos)
        return path.substr(slash + 1);
    return path.size() >= 2 && path[1] == ':' ? path.substr(2) : path;
}

std::string InFolder(const std::string& folder, const std::string& name)
{
    const char last = folder.back();
    return last == '\\' || last == '/' || last == ':' ? folder + name : folder + "\\" + name;
}

unsigned long ProcessId()
{
    return ::GetCurrentProcessId();
}

Handle OpenHandle(const std::string& path, DWORD access, DWORD disposition, int& error)
{
    const HANDLE handle = ::CreateFileW(SystemPath(path).c_str(), access, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                        disposition, FILE_ATTRIBUTE_NORMAL, nullptr);
    error = handle == INVALID_HANDLE_VALUE ? static_cast<int>(::GetLastError()) : 0;
    return handle == INVALID_HANDLE_VALUE ? kClosed : reinterpret_cast<Handle>(handle);
}

Handle OpenToRead(const std::string& path, int& error)
{
    const Handle handle = OpenHandle(path, GENERIC_READ, OPEN_EXISTING, error);
    // No file has * or ? in its name: a pattern that matched nothing names
    // a missing file, as it would elsewhere.
    if (handle == kClosed && error == ERROR_INVALID_NAME
        && NameOf(path).find_first_of("*?") != std::string::npos)
        error = ERROR_FILE_NOT_FOUND;
    return handle;
}

// A folder cannot be opened for reading here: CreateFileW refuses it.
bool IsFolder(Handle) { return false; }

// A pipe with no server fails to open at once; nothing here waits.
Handle OpenToLook(const std::string& path, int& error)
{
    return OpenToRead(path, error);
}

bool IsRegular(Handle handle)
{
    return ::GetFileType(HandleOf(handle)) == FILE_TYPE_DISK;
}

std::size_t RegularSize(Handle handle)
{
    LARGE_INTEGER size;
    if (::GetFileType(HandleOf(handle)) == FILE_TYPE_DISK && ::GetFileSizeEx(HandleOf(handle), &size) && size.QuadPart > 0)
        return static_cast<std::size_t>(size.QuadPart);
    return 0;
}

std::ptrdiff_t ReadSome(Handle handle, char* buffer, std::size_t size, int& error)
{
    DWORD got = 0;
    const DWORD chunk = size > 0x40000000 ? 0x40000000 : static_cast<DWORD>(size);
    if (::ReadFile(HandleOf(handle), buffer, chunk, &got, nullptr))
        return got;
    const DWORD failed = ::GetLastError();
    if (failed == ERROR_BROKEN_PIPE)
        return 0;  // the writing end of a pipe has closed
    error = static_cast<int>(failed);
    return -1;
}

int WriteAll(Handle handle, const void* buffer, std::size_t count)
{
    auto p = static_cast<const char*>(buffer);
    while (count > 0) {
        const DWORD chunk = count > 0x40000000 ? 0x40000000 : static_cast<DWORD>(count);
        DWORD written = 0;
        if (!::WriteFile(HandleOf(handle), p, chunk, &written, nullptr))
            return static_cast<int>(::GetLastError());
        if (written == 0)
            return ERROR_DISK_FULL;
        p += written;
        count -= written;
    }
    return 0;
}

int Close(Handle handle)
{
    return ::CloseHandle(HandleOf(handle)) ? 0 : static_cast<int>(::GetLastError());
}

Handle StandardInput() { return reinterpret_cast<Handle>(::GetStdHandle(STD_INPUT_HANDLE)); }
Handle StandardOutput() { return reinterpret_cast<Handle>(::GetStdHandle(STD_OUTPUT_HANDLE)); }

}  // namespace platform::native

namespace platform {

namespace {

// The codes a file's steps meet that stand for an error of Linux, told in
// its words, so that both builds say the same; FormatMessageW's would be
// the system's own, and in the system's language unless asked another.
struct LinuxError {
    DWORD code;
    int error;  // Linux's number (ErrnoTexts.h)
};
constexpr LinuxError kLinuxErrors[] = {
    {ERROR_FILE_NOT_FOUND, 2},         // ENOENT
    {ERROR_PATH_NOT_FOUND, 2},         // ENOENT
    {ERROR_TOO_MANY_OPEN_FILES, 24},   // EMFILE
    {ERROR_ACCESS_DENIED, 13},         // EACCES
    {ERROR_INVALID_HANDLE, 9},         // EBADF: a closed standard stream
    {ERROR_NOT_ENOUGH_MEMORY, 12},     // ENOMEM
    {ERROR_OUTOFMEMORY, 12},           // ENOMEM
    {ERROR_INVALID_DRIVE, 19},         // ENODEV
    {ERROR_NOT_SAME_DEVICE, 18},       // EXDEV
    {ERROR_WRITE_PROTECT, 30},         // EROFS
    {ERROR_NOT_READY, 123},            // ENOMEDIUM
    {ERROR_NO_MEDIA_IN_DRIVE, 123},    // ENOMEDIUM
    {ERROR_CRC, 5},                    // EIO
    {ERROR_SEEK, 5},                   // EIO
    {ERROR_SECTOR_NOT_FOUND, 5},       // EIO
    {ERROR_WRITE_FAULT, 5},            // EIO
    {ERROR_READ_FAULT, 5},             // EIO
    {ERROR_GEN_FAILURE, 5},            // EIO
    {ERROR_IO_DEVICE, 5},              // EIO
    {ERROR_SHARING_VIOLATION, 16},     // EBUSY
    {ERROR_LOCK_VIOLATION, 16},        // EBUSY
    {ERROR_BUSY, 16},                  // EBUSY
    {ERROR_PIPE_BUSY, 16},             // EBUSY
    {ERROR_HANDLE_DISK_FULL, 28},      // ENOSPC
    {ERROR_DISK_FULL, 28},             // ENOSPC
    {ERROR_NOT_SUPPORTED, 95},         // EOPNOTSUPP
    {ERROR_FILE_EXISTS, 17},           // EEXIST
    {ERROR_ALREADY_EXISTS, 17},        // EEXIST
    {ERROR_INVALID_PARAMETER, 22},     // EINVAL
    {ERROR_NEGATIVE_SEEK, 22},         // EINVAL
    {ERROR_BROKEN_PIPE, 32},           // EPIPE
    {ERROR_NO_DATA, 32},               // EPIPE: the reader has gone
    {ERROR_PIPE_NOT_CONNECTED, 32},    // EPIPE
    {ERROR_DIR_NOT_EMPTY, 39},         // ENOTEMPTY
    {ERROR_FILENAME_EXCED_RANGE, 36},  // ENAMETOOLONG
    {ERROR_FILE_TOO_LARGE, 27},        // EFBIG
    {ERROR_DIRECTORY, 20},             // ENOTDIR
    {ERROR_OPERATION_ABORTED, 125},    // ECANCELED
    {ERROR_CANT_RESOLVE_FILENAME, 40}, // ELOOP: a loop of links
};

// The system's own words, in the process's language where it has them.
std::wstring FormattedMessage(DWORD code)
{
    const WORD language = CurrentLanguage() == Language::English ? MAKELANGID(LANG_ENGLISH, SUBLANG_ENGLISH_US)
                                                                 : MAKELANGID(LANG_FRENCH, SUBLANG_FRENCH);
    for (const DWORD asked : {static_cast<DWORD>(language), DWORD{0}}) {
        wchar_t* text = nullptr;
        const DWORD length = ::FormatMessageW(
            FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr,
            code, asked, reinterpret_cast<wchar_t*>(&text), 0, nullptr);
        std::wstring said(text ? text : L"", length);
        ::LocalFree(text);
        while (!said.empty() && (said.back() == L'\r' || said.back() == L'\n' || said.back() == L' '))
            said.pop_back();
        if (!said.empty())
            return said;
    }
    return {};
}

}  // namespace

std::string SystemErrorText(int native)
{
    const DWORD code = static_cast<DWORD>(native);
    for (const LinuxError& known : kLinuxErrors)
        if (known.code == code)
            return ErrnoText(known.error);
    const std::wstring said = FormattedMessage(code);
    return said.empty() ? SystemErrorNumberText(native) : native::Utf8(said);
}

}  // namespace platform

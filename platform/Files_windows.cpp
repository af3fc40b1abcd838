// The file layer on Windows.
#include "Files.h"
#include "SysUtils.h"

#define WIN32_LEAN_AND_MEAN
#include <windows.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <new>

namespace platform {

namespace {

std::wstring Wide(const std::string& path)
{
    if (path.empty())
        return {};
    const int length = ::MultiByteToWideChar(CP_UTF8, 0, path.data(), static_cast<int>(path.size()), nullptr, 0);
    std::wstring wide(static_cast<std::size_t>(length), L'\0');
    ::MultiByteToWideChar(CP_UTF8, 0, path.data(), static_cast<int>(path.size()), wide.data(), length);
    return wide;
}

// The whole path of a name, for calls that take the folder from it: Wine's
// ReplaceFile finds no folder in a bare "t.hp". The name itself when the
// system cannot say.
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

std::string Utf8(const std::wstring& wide)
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

// The file that a save must replace: where path is a symbolic link, the file
// it leads to, so the link stays a link; else path itself, as given.
std::string FinalTarget(const std::string& path)
{
    const HANDLE handle = ::CreateFileW(Wide(path).c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                        nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (handle == INVALID_HANDLE_VALUE)
        return path;  // nothing there yet, or nothing a link leads to
    std::wstring final(32768, L'\0');
    const DWORD length = ::GetFinalPathNameByHandleW(handle, final.data(), static_cast<DWORD>(final.size()),
                                                     FILE_NAME_NORMALIZED | VOLUME_NAME_DOS);
    ::CloseHandle(handle);
    if (length == 0 || length >= final.size())
        return path;
    final.resize(length);
    if (final.rfind(L"\\\\?\\UNC\\", 0) == 0)
        final = L"\\" + final.substr(8);
    else if (final.rfind(L"\\\\?\\", 0) == 0)
        final = final.substr(4);
    // The name as given, unless it leads elsewhere: messages then name it.
    if (::CompareStringOrdinal(final.c_str(), -1, FullPath(Wide(path)).c_str(), -1, TRUE) == CSTR_EQUAL)
        return path;
    return Utf8(final);
}

// What a path is, asked after a step on it was refused.
PathCause RefusedPathCause(const std::string& path)
{
    const DWORD attributes = ::GetFileAttributesW(Wide(path).c_str());
    if (attributes != INVALID_FILE_ATTRIBUTES)
        return attributes & FILE_ATTRIBUTE_DIRECTORY ? PathCause::IsFolder : PathCause::FileDenied;
    switch (::GetLastError()) {
    case ERROR_FILE_NOT_FOUND:
    case ERROR_ACCESS_DENIED: return PathCause::FolderDenied;
    case ERROR_PATH_NOT_FOUND: return PathCause::MissingFolder;
    default: return PathCause::Unknown;
    }
}

// The system's error, classified once, where the call returned: Win32's
// codes 2, 3, 4 and 5 are the class library's own; other codes it has are
// mapped, and every other error keeps its identity, told in its own words.
FileFault FaultFor(DWORD error, const std::string& path)
{
    FileFault fault{iocode::kSystemError, static_cast<int>(error), path, PathCause::Unknown};
    switch (error) {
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

[[noreturn]] void Fail(DWORD error, const std::string& path)
{
    throw EInOutError(FaultFor(error, path));
}

[[noreturn]] void Fail(const std::string& path)
{
    Fail(::GetLastError(), path);
}

// A step refused by the file layer itself, for what the path is.
[[noreturn]] void Refuse(PathCause cause, const std::string& path)
{
    const int code = cause == PathCause::MissingFolder ? iocode::kPathNotFound : iocode::kAccessDenied;
    throw EInOutError(FileFault{code, 0, path, cause});
}

HANDLE Handle(std::intptr_t fd)
{
    return reinterpret_cast<HANDLE>(fd);
}

std::intptr_t Descriptor(HANDLE handle)
{
    return reinterpret_cast<std::intptr_t>(handle);
}

HANDLE OpenHandle(const std::string& path, DWORD access, DWORD disposition)
{
    return ::CreateFileW(Wide(path).c_str(), access, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, disposition,
                         FILE_ATTRIBUTE_NORMAL, nullptr);
}

// 0 on success, else the system's error.
DWORD WriteAll(HANDLE handle, const void* buffer, std::size_t count)
{
    auto p = static_cast<const char*>(buffer);
    while (count > 0) {
        const DWORD chunk = count > 0x40000000 ? 0x40000000 : static_cast<DWORD>(count);
        DWORD written = 0;
        if (!::WriteFile(handle, p, chunk, &written, nullptr))
            return ::GetLastError();
        if (written == 0)
            return ERROR_DISK_FULL;
        p += written;
        count -= written;
    }
    return 0;
}

constexpr std::size_t kPieceSize = 64 * 1024;

// Reads one piece; false when the end has come (a closed pipe ends too).
// The system's error otherwise, through error.
bool ReadPiece(HANDLE handle, char* buffer, std::size_t size, DWORD& got, DWORD& error)
{
    got = 0;
    error = 0;
    if (!::ReadFile(handle, buffer, static_cast<DWORD>(size), &got, nullptr)) {
        error = ::GetLastError();
        if (error == ERROR_BROKEN_PIPE)
            error = 0;  // the writing end of a pipe has closed
        return false;
    }
    return got > 0;
}

// At most limit + 1 bytes, so a caller can refuse what is too long unread;
// 0, or the system's error.
DWORD ReadUpToLimit(HANDLE handle, std::size_t limit, std::string& bytes)
{
    const std::size_t most = limit < SIZE_MAX ? limit + 1 : limit;
    const std::unique_ptr<char[]> chunk(new char[kPieceSize]);
    DWORD got, error = 0;
    while (bytes.size() < most &&
           ReadPiece(handle, chunk.get(), std::min(kPieceSize, most - bytes.size()), got, error))
        bytes.append(chunk.get(), got);
    return error;
}

// Hands piece the text up to its first NUL, a piece at a time, and adds its
// length to length; raises EReadError when the handle cannot be read.
void ForEachTextPiece(HANDLE handle, const std::function<void(std::string_view)>& piece, std::size_t& length)
{
    const std::unique_ptr<char[]> chunk(new char[kPieceSize]);
    DWORD got, error;
    while (ReadPiece(handle, chunk.get(), kPieceSize, got, error)) {
        const std::string_view bytes(chunk.get(), got);
        const std::string_view text = UpToNul(bytes);
        length += text.size();
        if (!text.empty())
            piece(text);
        if (text.size() < bytes.size())
            return;
    }
    if (error)
        throw EReadError();
}

// Closes a handle when the scope ends.
class Closing {
public:
    explicit Closing(HANDLE handle) : handle_(handle) {}
    ~Closing() { ::CloseHandle(handle_); }
    Closing(const Closing&) = delete;
    Closing& operator=(const Closing&) = delete;

private:
    HANDLE handle_;
};

std::string Folder(const std::string& path)
{
    const auto slash = path.find_last_of("/\\");
    if (slash == std::string::npos)
        return path.size() >= 2 && path[1] == ':' ? path.substr(0, 2) : ".";  // "C:t.hp"
    if (slash == 0 || (slash == 2 && path[1] == ':'))
        return path.substr(0, slash + 1);  // the root, "\\" or "C:\\"
    return path.substr(0, slash);
}

std::string BaseName(const std::string& path)
{
    const auto slash = path.find_last_of("/\\");
    if (slash != std::string::npos)
        return path.substr(slash + 1);
    return path.size() >= 2 && path[1] == ':' ? path.substr(2) : path;
}

}  // namespace

std::string SystemErrorText(int native)
{
    wchar_t* text = nullptr;
    const DWORD length = ::FormatMessageW(
        FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr,
        static_cast<DWORD>(native), 0, reinterpret_cast<wchar_t*>(&text), 0, nullptr);
    std::wstring said(text ? text : L"", length);
    ::LocalFree(text);
    while (!said.empty() && (said.back() == L'\r' || said.back() == L'\n' || said.back() == L' '))
        said.pop_back();
    return said.empty() ? "error " + std::to_string(native) : Utf8(said);
}

// fd_ holds the file's HANDLE; -1 is closed.

TUntypedFile::~TUntypedFile()
{
    if (fd_ >= 0)
        ::CloseHandle(Handle(fd_));
}

void TUntypedFile::Reset(Mode mode)
{
    if (fd_ >= 0)
        Close();
    const DWORD access = mode == Mode::ReadOnly ? GENERIC_READ : GENERIC_READ | GENERIC_WRITE;
    const HANDLE handle = OpenHandle(path_, access, OPEN_EXISTING);
    if (handle == INVALID_HANDLE_VALUE)
        Fail(path_);
    fd_ = Descriptor(handle);
}

void TUntypedFile::Rewrite()
{
    if (fd_ >= 0)
        Close();
    const HANDLE handle = OpenHandle(path_, GENERIC_READ | GENERIC_WRITE, CREATE_ALWAYS);
    if (handle == INVALID_HANDLE_VALUE)
        Fail(path_);
    fd_ = Descriptor(handle);
}

void TUntypedFile::BlockRead(void* buffer, std::size_t count)
{
    if (fd_ < 0)
        throw EInOutError(iocode::kFileNotOpen);
    auto p = static_cast<char*>(buffer);
    while (count > 0) {
        DWORD got = 0;
        const DWORD chunk = count > 0x40000000 ? 0x40000000 : static_cast<DWORD>(count);
        if (!::ReadFile(Handle(fd_), p, chunk, &got, nullptr))
            Fail(path_);
        if (got == 0)
            throw EInOutError(iocode::kReadPastEnd);
        p += got;
        count -= got;
    }
}

void TUntypedFile::BlockWrite(const void* buffer, std::size_t count)
{
    if (fd_ < 0)
        throw EInOutError(iocode::kFileNotOpen);
    if (const DWORD error = WriteAll(Handle(fd_), buffer, count))
        Fail(error, path_);
}

std::int64_t TUntypedFile::FileSize()
{
    if (fd_ < 0)
        throw EInOutError(iocode::kFileNotOpen);
    LARGE_INTEGER size;
    if (!::GetFileSizeEx(Handle(fd_), &size))
        Fail(path_);
    return size.QuadPart;
}

void TUntypedFile::Close()
{
    if (fd_ < 0)
        throw EInOutError(iocode::kFileNotOpen);
    const HANDLE handle = Handle(fd_);
    fd_ = -1;
    if (!::CloseHandle(handle))
        Fail(path_);
}

TReplacingFile::TReplacingFile(std::string path) : path_(std::move(path)) {}

TReplacingFile::~TReplacingFile()
{
    Discard();
}

void TReplacingFile::Discard() noexcept
{
    if (fd_ >= 0) {
        ::CloseHandle(Handle(fd_));
        fd_ = -1;
    }
    if (!temporary_.empty()) {
        ::DeleteFileW(Wide(temporary_).c_str());
        temporary_.clear();
    }
}

void TReplacingFile::Open()
{
    Discard();
    target_ = FinalTarget(path_);
    const std::wstring target = Wide(target_);
    const DWORD attributes = ::GetFileAttributesW(target.c_str());
    const bool exists = attributes != INVALID_FILE_ATTRIBUTES;
    if (!exists && ::GetLastError() != ERROR_FILE_NOT_FOUND)
        Fail(target_);
    if (exists && (attributes & FILE_ATTRIBUTE_DIRECTORY))
        Refuse(PathCause::IsFolder, target_);
    if (exists && (attributes & FILE_ATTRIBUTE_READONLY))
        Refuse(PathCause::FileDenied, target_);
    if (!exists) {
        const DWORD folder = ::GetFileAttributesW(Wide(Folder(target_)).c_str());
        if (folder == INVALID_FILE_ATTRIBUTES || !(folder & FILE_ATTRIBUTE_DIRECTORY))
            Refuse(PathCause::MissingFolder, target_);
    }

    if (exists) {
        const HANDLE probe = OpenHandle(target_, GENERIC_WRITE, OPEN_EXISTING);
        if (probe == INVALID_HANDLE_VALUE)
            Fail(target_);
        if (::GetFileType(probe) != FILE_TYPE_DISK) {
            fd_ = Descriptor(probe);  // a device or a pipe: written in place
            return;
        }
        ::CloseHandle(probe);
    }

    // Named after the target, as on other systems, so a stray one says
    // whose it was. When none can be made the write is refused: writing the
    // target in place would lose it to any failure on the way.
    std::string stem = Folder(target_);
    if (stem.back() != '\\' && stem.back() != '/' && stem.back() != ':')
        stem += '\\';
    stem += '.';
    stem += BaseName(target_);
    stem += '.';
    for (int attempt = 0;; ++attempt) {
        LARGE_INTEGER tick;
        ::QueryPerformanceCounter(&tick);
        char suffix[24];
        std::snprintf(suffix, sizeof suffix, "%06lx", static_cast<unsigned long>(
            (tick.QuadPart ^ (static_cast<LONGLONG>(::GetCurrentProcessId()) << 20)) + attempt * 7919) & 0xFFFFFF);
        const std::string candidate = stem + suffix;
        const HANDLE handle = OpenHandle(candidate, GENERIC_WRITE, CREATE_NEW);
        if (handle != INVALID_HANDLE_VALUE) {
            temporary_ = candidate;
            fd_ = Descriptor(handle);
            break;
        }
        const DWORD error = ::GetLastError();
        if ((error == ERROR_FILE_EXISTS || error == ERROR_ALREADY_EXISTS) && attempt < 100)
            continue;
        if (exists)
            throw EFolderCreateError(Folder(target_), FaultFor(error, target_));
        Fail(error, target_);
    }
    keepMode_ = exists;
}

void TReplacingFile::Write(const void* buffer, std::size_t count)
{
    if (fd_ < 0)
        throw EInOutError(iocode::kFileNotOpen);
    if (const DWORD error = WriteAll(Handle(fd_), buffer, count)) {
        Discard();
        Fail(error, target_);
    }
}

void TReplacingFile::Commit()
{
    if (fd_ < 0)
        throw EInOutError(iocode::kFileNotOpen);
    const HANDLE handle = Handle(fd_);
    // On disk before it takes the target's name, so a power loss leaves the
    // old file or the new one, never a named but empty one.
    if (!temporary_.empty() && !::FlushFileBuffers(handle)) {
        const DWORD error = ::GetLastError();
        Discard();
        Fail(error, target_);
    }
    fd_ = -1;
    if (!::CloseHandle(handle)) {
        const DWORD error = ::GetLastError();
        Discard();
        Fail(error, target_);
    }
    if (temporary_.empty())
        return;
    // ReplaceFile keeps the replaced file's attributes, security and
    // creation time; a new file is moved into place, written through.
    const std::wstring from = FullPath(Wide(temporary_)), to = FullPath(Wide(target_));
    const BOOL replaced = keepMode_
        ? ::ReplaceFileW(to.c_str(), from.c_str(), nullptr, REPLACEFILE_IGNORE_MERGE_ERRORS, nullptr, nullptr)
        : ::MoveFileExW(from.c_str(), to.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH);
    if (!replaced) {
        const DWORD error = ::GetLastError();
        Discard();
        Fail(error, target_);
    }
    temporary_.clear();
}

std::string ReadFileUpTo(const std::string& path, std::size_t limit)
{
    const HANDLE handle = OpenHandle(path, GENERIC_READ, OPEN_EXISTING);
    if (handle == INVALID_HANDLE_VALUE)
        Fail(path);  // a folder is refused here too, as access denied
    const Closing closing(handle);
    std::string bytes;
    if (const DWORD error = ReadUpToLimit(handle, limit, bytes))
        Fail(error, path);
    return bytes;
}

std::string ReadTextFile(const std::string& path)
{
    std::string text;
    ReadTextFilePieces(path, [&](std::string_view piece) { text += piece; });
    return text;
}

std::size_t ReadTextFilePieces(const std::string& path, const std::function<void(std::string_view)>& piece)
{
    const HANDLE handle = OpenHandle(path, GENERIC_READ, OPEN_EXISTING);
    if (handle == INVALID_HANDLE_VALUE)
        throw EFOpenError(path, FaultFor(::GetLastError(), path));
    const Closing closing(handle);
    std::size_t length = 0;
    ForEachTextPiece(handle, piece, length);
    return length;
}

std::string ReadStandardInput(std::size_t limit)
{
    std::string bytes;
    if (ReadUpToLimit(::GetStdHandle(STD_INPUT_HANDLE), limit, bytes) != 0)
        throw EReadError();
    return bytes;
}

void ReadStandardInputPieces(const std::function<void(std::string_view)>& piece)
{
    std::size_t length = 0;
    ForEachTextPiece(::GetStdHandle(STD_INPUT_HANDLE), piece, length);
}

void WriteStandardOutput(const std::string& bytes)
{
    if (WriteAll(::GetStdHandle(STD_OUTPUT_HANDLE), bytes.data(), bytes.size()) != 0)
        throw EWriteError();
}

}  // namespace platform

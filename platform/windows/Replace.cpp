// The replacing write's Windows steps: the file a link leads to, a named
// temporary file, and ReplaceFile or MoveFileEx to put it in place.
#include "FileSystem.h"
#include "Windows.h"

namespace platform::native {

namespace {

// The file that a save must replace: where path is a symbolic link, the file
// it leads to, so the link stays a link; else path itself, as given.
std::string FinalTarget(const std::string& path)
{
    const HANDLE handle = ::CreateFileW(SystemPath(path).c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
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

// What the system's full path spells as a device ("\\.\NUL") or a pipe
// ("\\.\pipe\x"): NUL's final path is Wine's /dev/null, which has no
// attributes, so these are told by their name, as KindOf tells them.
bool IsDeviceName(const std::string& path)
{
    const std::wstring full = FullPath(Wide(path));
    if (full.size() <= 4 || (full.rfind(L"\\\\.\\", 0) != 0 && full.rfind(L"\\\\?\\", 0) != 0))
        return false;
    const std::wstring_view rest = std::wstring_view(full).substr(4);
    return rest.find(L'\\') == std::wstring_view::npos
        || (rest.size() > 5 && ::CompareStringOrdinal(rest.data(), 5, L"pipe\\", 5, TRUE) == CSTR_EQUAL);
}

// The console, by any of its names: a terminal, as /dev/tty is.
bool IsConsoleName(const std::string& path)
{
    const std::wstring full = FullPath(Wide(path));
    return ::CompareStringOrdinal(full.c_str(), -1, L"\\\\.\\CON", -1, TRUE) == CSTR_EQUAL
        || ::CompareStringOrdinal(full.c_str(), -1, L"\\\\.\\CONOUT$", -1, TRUE) == CSTR_EQUAL;
}

// Opened for writing where it stands: a device, a pipe, or what the system
// gives no attributes for (Wine's Unix devices); nothing if it is a file.
bool OpenStream(Target& target, const std::string& path)
{
    int error = 0;
    const Handle stream = OpenHandle(path, GENERIC_WRITE, OPEN_EXISTING, error);
    if (stream == kClosed)
        throw EInOutError(FaultFor(error, path));
    if (::GetFileType(HandleOf(stream)) == FILE_TYPE_DISK) {
        Close(stream);
        return false;
    }
    target.path = path;
    target.found = Found::Stream;
    target.stream = stream;
    target.terminal = IsConsoleName(path);
    return true;
}

}  // namespace

Target FindTarget(const std::string& path)
{
    Target target;
    if (IsDeviceName(path) && OpenStream(target, path))
        return target;
    target.path = FinalTarget(path);
    const DWORD attributes = ::GetFileAttributesW(SystemPath(target.path).c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES) {
        const DWORD error = ::GetLastError();
        if (error == ERROR_INVALID_PARAMETER && OpenStream(target, target.path))
            return target;
        if (error != ERROR_FILE_NOT_FOUND)
            throw EInOutError(FaultFor(static_cast<int>(error), target.path));
        const DWORD folder = ::GetFileAttributesW(SystemPath(FolderOf(target.path)).c_str());
        if (folder == INVALID_FILE_ATTRIBUTES || !(folder & FILE_ATTRIBUTE_DIRECTORY))
            throw EInOutError(FaultFor(ERROR_PATH_NOT_FOUND, target.path));
        return target;  // new
    }
    if (attributes & FILE_ATTRIBUTE_DIRECTORY) {
        target.found = Found::Folder;
        return target;
    }
    if (attributes & FILE_ATTRIBUTE_READONLY) {
        target.found = Found::ReadOnlyFile;
        return target;
    }
    int error = 0;
    const Handle probe = OpenHandle(target.path, GENERIC_WRITE, OPEN_EXISTING, error);
    if (probe == kClosed)
        throw EInOutError(FaultFor(error, target.path));
    if (::GetFileType(HandleOf(probe)) != FILE_TYPE_DISK) {
        target.found = Found::Stream;  // a device or a pipe: written in place
        target.stream = probe;
        target.terminal = IsConsoleName(target.path);
        return target;
    }
    Close(probe);
    target.found = Found::File;
    return target;
}

// A file's look opens it again by its name: a stream here is never a file.
// One gone meanwhile has nothing to look at.
Handle OpenOldToLook(const Target& target, int& error)
{
    error = 0;
    if (target.found != Found::File)
        return kClosed;
    const Handle look = OpenToLook(target.path, error);
    if (error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND)
        error = 0;
    return look;
}

Handle StandardOutputToLook()
{
    const HANDLE out = ::GetStdHandle(STD_OUTPUT_HANDLE);
    if (out == nullptr || out == INVALID_HANDLE_VALUE || ::GetFileType(out) != FILE_TYPE_DISK)
        return kClosed;
    const HANDLE look = ::ReOpenFile(out, GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, 0);
    return look == INVALID_HANDLE_VALUE ? kClosed : reinterpret_cast<Handle>(look);
}

int ReplaceRefused(const Target&) { return 0; }

Handle CreateUnnamed(const Target&, int& error)
{
    error = ERROR_NOT_SUPPORTED;
    return kClosed;
}

bool NoUnnamedFiles(int error) { return error == ERROR_NOT_SUPPORTED; }

bool AlreadyExists(int error) { return error == ERROR_FILE_EXISTS || error == ERROR_ALREADY_EXISTS; }

Handle CreateNamed(const std::string& name, const Target& target, int&, int& error)
{
    return OpenHandle(InFolder(FolderOf(target.path), name), GENERIC_WRITE, CREATE_NEW, error);
}

void RemoveTemporary(const std::string& name, const Target& target, int&) noexcept
{
    ::DeleteFileW(SystemPath(InFolder(FolderOf(target.path), name)).c_str());
}

void Release(Target&) noexcept {}

// ReplaceFile keeps the replaced file's attributes, security and creation
// time itself.
int KeepAttributes(Handle, const Target&) { return 0; }

int Flush(Handle handle)
{
    return ::FlushFileBuffers(HandleOf(handle)) ? 0 : static_cast<int>(::GetLastError());
}

int PutInPlace(Handle& handle, std::string& temporary, int&, const Target& target,
               const std::function<std::string()>&)
{
    const Handle closing = handle;
    handle = kClosed;
    if (const int error = Close(closing))
        return error;
    // A new file is moved into place, written through.
    const std::wstring from = LongForm(FullPath(Wide(InFolder(FolderOf(target.path), temporary))));
    const std::wstring to = LongForm(FullPath(Wide(target.path)));
    const BOOL replaced = target.found == Found::File
        ? ::ReplaceFileW(to.c_str(), from.c_str(), nullptr, REPLACEFILE_IGNORE_MERGE_ERRORS, nullptr, nullptr)
        : ::MoveFileExW(from.c_str(), to.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH);
    if (!replaced)
        return static_cast<int>(::GetLastError());
    temporary.clear();
    return 0;
}

// MoveFileEx's MOVEFILE_WRITE_THROUGH has made the move last already.
int SyncFolder(const Target&) { return 0; }

}  // namespace platform::native

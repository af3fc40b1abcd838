// The questions of Paths.h that Windows answers from a handle rather than
// from std::filesystem: libstdc++ asks _wstat, which Wine answers for a
// Unix pipe or device with ERROR_INVALID_PARAMETER, taken for a missing
// file, which calls NUL missing too, and which stops at MAX_PATH.
#include "Paths.h"
#include "Windows.h"

#include <string_view>

namespace platform {

namespace {

bool StartsWith(std::wstring_view text, std::wstring_view start)
{
    return text.size() >= start.size()
        && ::CompareStringOrdinal(text.data(), static_cast<int>(start.size()), start.data(),
                                  static_cast<int>(start.size()), TRUE) == CSTR_EQUAL;
}

// Opened with no access at all, which reads and writes nothing, so that no
// pipe is waited on and no device touched; a folder opens too.
HANDLE Look(const std::string& path)
{
    return ::CreateFileW(native::SystemPath(path).c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                         nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
}

}  // namespace

PathKind KindOf(const std::string& path)
{
    // Device names are told by name: opening a pipe's would connect to its
    // server. The system's full path shows them, "NUL" as "\\.\NUL".
    const std::wstring full = native::FullPath(native::Wide(path));
    if (StartsWith(full, L"\\\\.\\") || StartsWith(full, L"\\\\?\\")) {
        const std::wstring_view rest = std::wstring_view(full).substr(4);
        if (StartsWith(rest, L"pipe\\"))
            return PathKind::PipeOrSocket;
        if (rest.find(L'\\') == std::wstring_view::npos)
            return PathKind::Other;  // CON, NUL, COM1, a volume
    }
    const HANDLE handle = Look(path);
    if (handle == INVALID_HANDLE_VALUE) {
        // Wine opens no Unix socket even so, and gives no attributes for it.
        if (::GetFileAttributesW(native::SystemPath(path).c_str()) == INVALID_FILE_ATTRIBUTES
            && ::GetLastError() == ERROR_INVALID_PARAMETER)
            return PathKind::PipeOrSocket;
        return PathKind::Missing;  // or out of reach: the file step says why
    }
    const DWORD type = ::GetFileType(handle);
    FILE_ATTRIBUTE_TAG_INFO tag{};
    const bool folder = type == FILE_TYPE_DISK
        && ::GetFileInformationByHandleEx(handle, FileAttributeTagInfo, &tag, sizeof tag)
        && (tag.FileAttributes & FILE_ATTRIBUTE_DIRECTORY);
    ::CloseHandle(handle);
    switch (type) {
    case FILE_TYPE_DISK: return folder ? PathKind::Other : PathKind::Regular;
    case FILE_TYPE_PIPE: return PathKind::PipeOrSocket;  // Wine's view of a Unix pipe too
    default: return PathKind::Other;                     // a console, NUL, a Unix device
    }
}

bool IsRegularFile(const std::string& path)
{
    return KindOf(path) == PathKind::Regular;
}

// The system's own full path, as the file dialogs give: std::filesystem
// makes "\\.\pipe\x" a path on the current drive.
std::string AbsolutePath(const std::string& path)
{
    return native::Utf8(native::FullPath(native::Wide(path)));
}

// The same volume and file index, as std::filesystem compares, but past
// MAX_PATH too.
bool SameFile(const std::string& a, const std::string& b)
{
    BY_HANDLE_FILE_INFORMATION info[2]{};
    const std::string* paths[2] = {&a, &b};
    for (int i = 0; i < 2; ++i) {
        const HANDLE handle = paths[i]->empty() ? INVALID_HANDLE_VALUE : Look(*paths[i]);
        if (handle == INVALID_HANDLE_VALUE)
            return false;
        const BOOL known = ::GetFileInformationByHandle(handle, &info[i]);
        ::CloseHandle(handle);
        if (!known)
            return false;
    }
    return info[0].dwVolumeSerialNumber == info[1].dwVolumeSerialNumber
        && info[0].nFileIndexHigh == info[1].nFileIndexHigh && info[0].nFileIndexLow == info[1].nFileIndexLow;
}

}  // namespace platform

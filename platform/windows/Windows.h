// What the Windows files of the file layer share among themselves.
#pragma once

#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>

#include <cstdint>
#include <string>
#include <string_view>

namespace platform::native {

// Paths are UTF-8 in the code and UTF-16 at the system.
std::wstring Wide(std::string_view utf8);
std::string Utf8(std::wstring_view wide);
// The whole path of a name, for calls that take the folder from it: Wine's
// ReplaceFile finds no folder in a bare "t.hp". The name itself when the
// system cannot say.
std::wstring FullPath(const std::wstring& name);
// A whole path as the system's calls take it: behind "\\?\" once it is
// MAX_PATH long or more, which they refuse in a plain path. "\\?\" takes a
// path as it stands: FullPath has cleaned it up already.
std::wstring LongForm(const std::wstring& full);
// A path for the system's calls: as given while its whole path is short,
// so that NUL or a relative name mean what they always did; else LongForm.
std::wstring SystemPath(const std::string& path);

inline HANDLE HandleOf(std::intptr_t handle) { return reinterpret_cast<HANDLE>(handle); }

// CreateFileW on a file, pipe or device, shared for reading and writing as
// every open of the file layer is: the handle, or kClosed with error.
std::intptr_t OpenHandle(const std::string& path, DWORD access, DWORD disposition, int& error);

}  // namespace platform::native

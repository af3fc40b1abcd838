// What the Windows files of the file layer share among themselves.
#pragma once

#define WIN32_LEAN_AND_MEAN
#include <windows.h>

#include <string>

namespace platform::native {

// Paths are UTF-8 in the code and UTF-16 at the system.
std::wstring Wide(const std::string& path);
std::string Utf8(const std::wstring& wide);
// The whole path of a name, for calls that take the folder from it: Wine's
// ReplaceFile finds no folder in a bare "t.hp". The name itself when the
// system cannot say.
std::wstring FullPath(const std::wstring& name);

inline HANDLE HandleOf(std::intptr_t handle) { return reinterpret_cast<HANDLE>(handle); }

}  // namespace platform::native

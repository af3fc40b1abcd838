// The few questions about files and the terminal that a front end asks
// before it touches anything. Portable, but for what a path names, which
// Windows tells from a handle (windows/Paths.cpp).
#pragma once

#include <string>

namespace platform {

// True for a regular file (after symbolic links): one that may be read
// without waiting on a pipe or a device.
bool IsRegularFile(const std::string& path);

// What a path names, after symbolic links, as far as opening it goes: a
// pipe or a socket may block whoever opens it. On Windows, device names
// such as NUL and CON are Other, and \\.\pipe\ names PipeOrSocket.
enum class PathKind { Missing, Regular, PipeOrSocket, Other };
PathKind KindOf(const std::string& path);

// path made absolute against the current folder; path itself when it
// cannot be.
std::string AbsolutePath(const std::string& path);

// True when both paths name one file (same device and inode); false when
// either cannot be looked at.
bool SameFile(const std::string& a, const std::string& b);

// The paths that stand for the standard streams, where the system has them.
std::string StandardInputPath();
std::string StandardOutputPath();

bool StandardOutputIsTerminal();

}  // namespace platform

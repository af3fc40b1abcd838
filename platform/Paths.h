// The few questions about files and the terminal that a front end asks
// before it touches anything. Portable: the same code serves every system.
#pragma once

#include <string>

namespace platform {

// True for a regular file (after symbolic links): one that may be read
// without waiting on a pipe or a device.
bool IsRegularFile(const std::string& path);

// True when both paths name one file (same device and inode); false when
// either cannot be looked at.
bool SameFile(const std::string& a, const std::string& b);

// The paths that stand for the standard streams, where the system has them.
std::string StandardInputPath();
std::string StandardOutputPath();

bool StandardOutputIsTerminal();

}  // namespace platform

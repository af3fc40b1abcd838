// What a path names, for messages that say why a file could not be used,
// and the few questions about files and the terminal that a front end asks
// before it touches anything. Portable: the same code serves every system.
#pragma once

#include <string>

namespace platform {

enum class PathState {
    File,           // something that is not a folder: a file, a device, a pipe
    Folder,
    Missing,        // its folder exists, the path does not
    MissingFolder,  // a folder on the way does not exist, or is not a folder
    Unreachable,    // a folder on the way may not be searched
};

PathState InspectPath(const std::string& path);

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

#include "Paths.h"

#ifdef _WIN32
#include <io.h>
#include <stdio.h>
#else
#include <cerrno>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace platform {

// Windows answers these from a handle: windows/Paths.cpp. Here stat(2)
// answers them as std::filesystem did (its status, absolute and
// equivalent), without it: std::filesystem links the C++ locale into
// korvane-cli, whose tables are relocated at every start. With the
// streams gone from korvane-cli too, --version took 78 minor faults
// instead of 100, and the program 0.7 MB instead of 1.6 MB.
#ifndef _WIN32
namespace {

bool StatOf(const std::string& path, struct stat& st)
{
    return ::stat(path.c_str(), &st) == 0;
}

}  // namespace

bool IsRegularFile(const std::string& path)
{
    struct stat st;
    return StatOf(path, st) && S_ISREG(st.st_mode);
}

PathKind KindOf(const std::string& path)
{
    struct stat st;
    if (!StatOf(path, st))
        return PathKind::Missing;
    if (S_ISREG(st.st_mode))
        return PathKind::Regular;
    if (S_ISFIFO(st.st_mode) || S_ISSOCK(st.st_mode))
        return PathKind::PipeOrSocket;
    return PathKind::Other;
}

// A relative path after the working folder, as it stands: nothing is
// resolved or tidied. The path itself when there is no working folder.
std::string AbsolutePath(const std::string& path)
{
    if (path.empty() || path[0] == '/')
        return path;
    std::string folder(256, '\0');
    while (::getcwd(folder.data(), folder.size()) == nullptr) {
        if (errno != ERANGE)
            return path;
        folder.resize(folder.size() * 2);
    }
    folder.resize(folder.find('\0'));
    if (folder.empty() || folder.back() != '/')
        folder += '/';
    return folder + path;
}

// One file by both names: both found, neither a device, pipe or socket
// (which std::filesystem::equivalent would not compare), one inode.
bool SameFile(const std::string& a, const std::string& b)
{
    struct stat sa, sb;
    if (a.empty() || b.empty() || !StatOf(a, sa) || !StatOf(b, sb))
        return false;
    const auto compared = [](const struct stat& st) { return S_ISREG(st.st_mode) || S_ISDIR(st.st_mode); };
    return compared(sa) && compared(sb) && sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino;
}
#endif

#ifdef _WIN32
// The console names are not the redirected streams: there is no path to compare.
std::string StandardInputPath() { return {}; }
std::string StandardOutputPath() { return {}; }
bool StandardOutputIsTerminal() { return ::_isatty(::_fileno(stdout)) != 0; }
#else
std::string StandardInputPath() { return "/dev/stdin"; }
std::string StandardOutputPath() { return "/dev/stdout"; }
bool StandardOutputIsTerminal() { return ::isatty(STDOUT_FILENO) == 1; }
#endif

}  // namespace platform

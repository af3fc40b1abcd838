#include "Paths.h"

#include <filesystem>
#include <system_error>

#ifdef _WIN32
#include <io.h>
#include <stdio.h>
#else
#include <unistd.h>
#endif

namespace platform {

namespace fs = std::filesystem;

PathState InspectPath(const std::string& path)
{
    std::error_code error;
    const fs::file_status status = fs::status(path, error);
    if (status.type() == fs::file_type::directory)
        return PathState::Folder;
    if (status.type() != fs::file_type::not_found && status.type() != fs::file_type::none)
        return PathState::File;
    if (error == std::errc::permission_denied)
        return PathState::Unreachable;
    if (error && error != std::errc::no_such_file_or_directory)
        return PathState::MissingFolder;  // a file where a folder should be
    fs::path parent = fs::path(path).parent_path();
    if (parent.empty())
        return PathState::Missing;
    const fs::file_status folder = fs::status(parent, error);
    if (folder.type() == fs::file_type::directory)
        return PathState::Missing;
    if (error == std::errc::permission_denied)
        return PathState::Unreachable;
    return PathState::MissingFolder;
}

bool IsRegularFile(const std::string& path)
{
    std::error_code error;
    return fs::is_regular_file(path, error);
}

bool SameFile(const std::string& a, const std::string& b)
{
    std::error_code error;
    return fs::equivalent(a, b, error) && !error;
}

#ifdef _WIN32
std::string StandardInputPath() { return "CONIN$"; }
std::string StandardOutputPath() { return "CONOUT$"; }
bool StandardOutputIsTerminal() { return ::_isatty(::_fileno(stdout)) != 0; }
#else
std::string StandardInputPath() { return "/dev/stdin"; }
std::string StandardOutputPath() { return "/dev/stdout"; }
bool StandardOutputIsTerminal() { return ::isatty(STDOUT_FILENO) == 1; }
#endif

}  // namespace platform

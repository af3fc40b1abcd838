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

namespace {

// Paths are UTF-8 everywhere; a plain string would be read in the ANSI code
// page on Windows.
fs::path Utf8Path(const std::string& path)
{
    return fs::path(std::u8string(path.begin(), path.end()));
}

}  // namespace

PathState InspectPath(const std::string& path)
{
    std::error_code error;
    const fs::file_status status = fs::status(Utf8Path(path), error);
    if (status.type() == fs::file_type::directory)
        return PathState::Folder;
    if (status.type() != fs::file_type::not_found && status.type() != fs::file_type::none)
        return PathState::File;
    if (error == std::errc::permission_denied)
        return PathState::Unreachable;
    if (error && error != std::errc::no_such_file_or_directory)
        return PathState::MissingFolder;  // a file where a folder should be
    fs::path parent = Utf8Path(path).parent_path();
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
    return fs::is_regular_file(Utf8Path(path), error);
}

bool SameFile(const std::string& a, const std::string& b)
{
    std::error_code error;
    return !a.empty() && !b.empty() && fs::equivalent(Utf8Path(a), Utf8Path(b), error) && !error;
}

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

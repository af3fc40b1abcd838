#include "Paths.h"

#ifdef _WIN32
#include <io.h>
#include <stdio.h>
#else
#include <filesystem>
#include <system_error>
#include <unistd.h>
#endif

namespace platform {

// Windows answers these from a handle: windows/Paths.cpp.
#ifndef _WIN32
namespace fs = std::filesystem;

namespace {

// Paths are UTF-8 everywhere.
fs::path Utf8Path(const std::string& path)
{
    return fs::path(std::u8string(path.begin(), path.end()));
}

}  // namespace

bool IsRegularFile(const std::string& path)
{
    std::error_code error;
    return fs::is_regular_file(Utf8Path(path), error);
}

PathKind KindOf(const std::string& path)
{
    std::error_code error;
    switch (fs::status(Utf8Path(path), error).type()) {
    case fs::file_type::none:
    case fs::file_type::not_found: return PathKind::Missing;
    case fs::file_type::regular: return PathKind::Regular;
    case fs::file_type::fifo:
    case fs::file_type::socket: return PathKind::PipeOrSocket;
    default: return PathKind::Other;
    }
}

std::string AbsolutePath(const std::string& path)
{
    std::error_code error;
    const fs::path full = fs::absolute(Utf8Path(path), error);
    if (error)
        return path;
    const std::u8string bytes = full.u8string();
    return std::string(bytes.begin(), bytes.end());
}

bool SameFile(const std::string& a, const std::string& b)
{
    std::error_code error;
    return !a.empty() && !b.empty() && fs::equivalent(Utf8Path(a), Utf8Path(b), error) && !error;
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

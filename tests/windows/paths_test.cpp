// What a path names, as the window asks before it opens anything: Windows'
// device names and pipes, and, under Wine, Unix pipes, sockets and devices,
// which must never pass for regular files nor be opened to find out.
#include "Paths.h"

#define WIN32_LEAN_AND_MEAN
#include <windows.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

namespace {

namespace fs = std::filesystem;
using platform::PathKind;

std::string U8(const fs::path& path)
{
    const std::u8string bytes = path.u8string();
    return std::string(bytes.begin(), bytes.end());
}

const char* KindName(PathKind kind)
{
    switch (kind) {
    case PathKind::Missing: return "Missing";
    case PathKind::Regular: return "Regular";
    case PathKind::PipeOrSocket: return "PipeOrSocket";
    case PathKind::Other: return "Other";
    }
    return "?";
}

void ExpectKind(const std::string& path, PathKind kind)
{
    EXPECT_STREQ(KindName(platform::KindOf(path)), KindName(kind)) << path;
    EXPECT_EQ(platform::IsRegularFile(path), kind == PathKind::Regular) << path;
}

TEST(PathKinds, FilesFoldersAndDeviceNames)
{
    const fs::path folder = fs::temp_directory_path() / ("korvane-kinds-" + std::to_string(::GetCurrentProcessId()));
    fs::create_directories(folder);
    std::ofstream(folder / "t.hp") << "x";
    const struct {
        std::string path;
        PathKind kind;
    } cases[] = {
        {U8(folder / "t.hp"), PathKind::Regular},
        {U8(folder), PathKind::Other},
        {U8(folder / "missing.hp"), PathKind::Missing},
        {U8(folder / "none" / "t.hp"), PathKind::Missing},
        {"NUL", PathKind::Other},
        {"con", PathKind::Other},
        {"\\\\.\\NUL", PathKind::Other},
        {"COM1", PathKind::Other},
        {"\\\\.\\pipe\\korvane-no-such-pipe", PathKind::PipeOrSocket},
        {"//./pipe/korvane-no-such-pipe", PathKind::PipeOrSocket},
    };
    for (const auto& c : cases)
        ExpectKind(c.path, c.kind);
    std::error_code ignored;
    fs::remove_all(folder, ignored);
}

// A pipe that is there is told by its name: opened, it would take the
// server's one instance, which would then see a client come and go.
TEST(PathKinds, ALivePipeIsNotConnectedTo)
{
    const std::wstring name = L"\\\\.\\pipe\\korvane-kinds-" + std::to_wstring(::GetCurrentProcessId());
    const HANDLE server = ::CreateNamedPipeW(name.c_str(), PIPE_ACCESS_INBOUND | FILE_FLAG_OVERLAPPED,
                                             PIPE_TYPE_BYTE | PIPE_WAIT, 1, 0, 0, 0, nullptr);
    ASSERT_NE(server, INVALID_HANDLE_VALUE);
    ExpectKind(platform::AbsolutePath("\\\\.\\pipe\\korvane-kinds-" + std::to_string(::GetCurrentProcessId())),
               PathKind::PipeOrSocket);
    OVERLAPPED waiting{};
    waiting.hEvent = ::CreateEventW(nullptr, TRUE, FALSE, nullptr);
    const BOOL connected = ::ConnectNamedPipe(server, &waiting);
    const DWORD error = ::GetLastError();
    EXPECT_FALSE(connected);
    EXPECT_EQ(error, static_cast<DWORD>(ERROR_IO_PENDING)) << "a client has been and gone";
    ::CancelIo(server);
    ::CloseHandle(waiting.hEvent);
    ::CloseHandle(server);
}

// Made on the host's side by the harness, which Wine shows through Z:.
TEST(PathKinds, UnixPipesSocketsAndDevices)
{
    const char* folder = std::getenv("KORVANE_UNIX_FOLDER");
    if (!folder || !*folder)
        GTEST_SKIP() << "KORVANE_UNIX_FOLDER names no folder of Unix files";
    const std::string unix = std::string(folder) + "\\";
    ExpectKind(unix + "fifo", PathKind::PipeOrSocket);
    ExpectKind(unix + "socket", PathKind::PipeOrSocket);
    ExpectKind(unix + "zero", PathKind::Other);
    ExpectKind(unix + "regular", PathKind::Regular);
    ExpectKind(unix + "dangling", PathKind::Missing);
}

}  // namespace

#include "Files.h"
#include "SysUtils.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <memory>
#include <new>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {

namespace {

std::string ParentFolder(const std::string& path)
{
    const auto slash = path.find_last_of('/');
    if (slash == std::string::npos)
        return ".";
    if (slash == 0)
        return "/";
    return path.substr(0, slash);
}

std::string BaseName(const std::string& path)
{
    const auto slash = path.find_last_of('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// The class library's codes for the system's errors.
int ErrorCodeFor(int error, const std::string& path)
{
    switch (error) {
    case ENOENT: {
        struct stat st;
        return ::stat(ParentFolder(path).c_str(), &st) == 0 && S_ISDIR(st.st_mode) ? 2 : 3;
    }
    case ENOTDIR:
    case ENAMETOOLONG:
    case ELOOP:
        return 3;
    case EMFILE:
    case ENFILE:
        return 4;
    case EACCES:
    case EPERM:
    case EROFS:
    case EISDIR:
    case ETXTBSY:
        return 5;
    case ENOSPC:
    case EDQUOT:
    case EFBIG:
        return 101;
    default:
        return error;
    }
}

[[noreturn]] void Fail(int error, const std::string& path)
{
    throw EInOutError(ErrorCodeFor(error, path));
}

int OpenFile(const std::string& path, int flags, mode_t mode = 0666)
{
    int fd;
    do
        fd = ::open(path.c_str(), flags | O_CLOEXEC, mode);
    while (fd < 0 && errno == EINTR);
    return fd;
}

// 0 on success, else the error (ENOSPC for a short write that set none).
int WriteAll(int fd, const void* buffer, std::size_t count)
{
    auto p = static_cast<const char*>(buffer);
    while (count > 0) {
        const ssize_t written = ::write(fd, p, count);
        if (written < 0) {
            if (errno == EINTR)
                continue;
            return errno;
        }
        if (written == 0)
            return ENOSPC;
        p += written;
        count -= static_cast<std::size_t>(written);
    }
    return 0;
}

// Reads up to count bytes; returns how many, or -1 with errno set.
ssize_t ReadUpTo(int fd, void* buffer, std::size_t count)
{
    auto p = static_cast<char*>(buffer);
    std::size_t done = 0;
    while (done < count) {
        const ssize_t got = ::read(fd, p + done, count - done);
        if (got < 0) {
            if (errno == EINTR)
                continue;
            return -1;
        }
        if (got == 0)
            break;
        done += static_cast<std::size_t>(got);
    }
    return static_cast<ssize_t>(done);
}

// Follows symbolic links to the file that a write must replace.
std::string FollowLinks(const std::string& path)
{
    std::string current = path;
    for (int hops = 0; hops < 40; ++hops) {
        struct stat st;
        if (::lstat(current.c_str(), &st) != 0 || !S_ISLNK(st.st_mode))
            return current;
        std::string link(PATH_MAX, '\0');
        const ssize_t len = ::readlink(current.c_str(), link.data(), link.size());
        if (len < 0)
            return current;
        link.resize(static_cast<std::size_t>(len));
        current = (!link.empty() && link[0] == '/') ? link : ParentFolder(current) + "/" + link;
    }
    return current;
}

unsigned DefaultFileMode()
{
    const mode_t mask = ::umask(0);
    ::umask(mask);
    return 0666u & ~static_cast<unsigned>(mask);
}

// The kernel copies into a buffer several times slower when the buffer does
// not start on a cache line (seen at 8x), and malloc's blocks start 16 bytes
// past one; so reads go to a buffer aligned to one.
constexpr std::size_t kCacheLine = 64;

// Small enough to stay in the cache between the read and what follows, and
// below malloc's threshold for a mapping of its own.
constexpr std::size_t kPieceSize = 64 * 1024;

// Calls f(bytes) for each piece read until the end, or until f returns false.
template <class F>
void ForEachPiece(int fd, F&& f)
{
    struct FreeAligned {
        void operator()(char* p) const { ::operator delete[](p, std::align_val_t{kCacheLine}); }
    };
    const std::unique_ptr<char[], FreeAligned> buffer(
        static_cast<char*>(::operator new[](kPieceSize, std::align_val_t{kCacheLine})));
    for (;;) {
        const ssize_t got = ::read(fd, buffer.get(), kPieceSize);
        if (got < 0) {
            if (errno == EINTR)
                continue;
            throw EReadError();
        }
        if (got == 0 || !f(std::string_view(buffer.get(), static_cast<std::size_t>(got))))
            return;
    }
}

// Through the cached piece buffer rather than straight into the string:
// that spares zero-filling the string first, a pass over all of it.
std::string ReadAll(int fd)
{
    std::string bytes;
    struct stat st;
    if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_size > 0)
        bytes.reserve(static_cast<std::size_t>(st.st_size));
    ForEachPiece(fd, [&](std::string_view piece) {
        bytes += piece;
        return true;
    });
    return bytes;
}

int OpenTextFile(const std::string& path)
{
    const int fd = OpenFile(path, O_RDONLY);
    if (fd < 0)
        throw EFOpenError(path);
    struct stat st;
    if (::fstat(fd, &st) == 0 && S_ISDIR(st.st_mode)) {
        ::close(fd);
        throw EFOpenError(path);
    }
    return fd;
}

}  // namespace

TUntypedFile::~TUntypedFile()
{
    if (fd_ >= 0)
        ::close(fd_);
}

void TUntypedFile::Reset(Mode mode)
{
    if (fd_ >= 0)
        Close();
    const int fd = OpenFile(path_, mode == Mode::ReadOnly ? O_RDONLY : O_RDWR);
    if (fd < 0)
        Fail(errno, path_);
    struct stat st;
    if (::fstat(fd, &st) == 0 && S_ISDIR(st.st_mode)) {
        ::close(fd);
        throw EInOutError(5);
    }
    fd_ = fd;
}

void TUntypedFile::Rewrite()
{
    if (fd_ >= 0)
        Close();
    const int fd = OpenFile(path_, O_RDWR | O_CREAT | O_TRUNC);
    if (fd < 0)
        Fail(errno, path_);
    fd_ = fd;
}

void TUntypedFile::BlockRead(void* buffer, std::size_t count)
{
    if (fd_ < 0)
        throw EInOutError(103);
    const ssize_t got = ReadUpTo(fd_, buffer, count);
    if (got < 0)
        Fail(errno, path_);
    if (static_cast<std::size_t>(got) < count)
        throw EInOutError(100);
}

void TUntypedFile::BlockWrite(const void* buffer, std::size_t count)
{
    if (fd_ < 0)
        throw EInOutError(103);
    if (const int error = WriteAll(fd_, buffer, count))
        Fail(error, path_);
}

std::int64_t TUntypedFile::FileSize()
{
    if (fd_ < 0)
        throw EInOutError(103);
    struct stat st;
    if (::fstat(fd_, &st) != 0)
        Fail(errno, path_);
    return static_cast<std::int64_t>(st.st_size);
}

void TUntypedFile::Close()
{
    if (fd_ < 0)
        throw EInOutError(103);
    const int fd = fd_;
    fd_ = -1;
    if (::close(fd) != 0 && errno != EINTR)
        Fail(errno, path_);
}

TReplacingFile::TReplacingFile(std::string path) : path_(std::move(path)) {}

TReplacingFile::~TReplacingFile()
{
    Discard();
}

void TReplacingFile::Discard() noexcept
{
    if (fd_ >= 0) {
        ::close(fd_);
        fd_ = -1;
    }
    if (!temporary_.empty()) {
        ::unlink(temporary_.c_str());
        temporary_.clear();
    }
}

void TReplacingFile::Open()
{
    Discard();
    target_ = FollowLinks(path_);
    struct stat st;
    const bool exists = ::stat(target_.c_str(), &st) == 0;
    if (!exists && errno != ENOENT)
        Fail(errno, target_);
    if (!exists) {
        struct stat folder;
        if (::stat(ParentFolder(target_).c_str(), &folder) != 0 || !S_ISDIR(folder.st_mode))
            throw EInOutError(3);
    }
    if (exists && S_ISDIR(st.st_mode))
        throw EInOutError(5);
    if (exists && !S_ISREG(st.st_mode)) {
        // A device or a pipe: there is nothing to replace, only to write to.
        fd_ = OpenFile(target_, O_WRONLY | O_TRUNC);
        if (fd_ < 0)
            Fail(errno, target_);
        return;
    }
    // A read-only file is refused, not replaced, even for root.
    if (exists && ((st.st_mode & 0222) == 0 || ::access(target_.c_str(), W_OK) != 0))
        throw EInOutError(5);

    std::string pattern = ParentFolder(target_) + "/." + BaseName(target_) + ".XXXXXX";
    const int fd = ::mkstemp(pattern.data());
    if (fd < 0) {
        const int error = errno;
        if (exists && (error == EACCES || error == EPERM || error == EROFS)) {
            // The folder takes no new file, but the file itself may be written.
            fd_ = OpenFile(target_, O_WRONLY | O_TRUNC);
            if (fd_ < 0)
                Fail(errno, target_);
            return;
        }
        Fail(error, target_);
    }
    ::fcntl(fd, F_SETFD, FD_CLOEXEC);
    fd_ = fd;
    temporary_ = pattern;
    keepMode_ = exists;
    mode_ = exists ? (st.st_mode & 07777) : DefaultFileMode();
    if (exists && ::fchown(fd, st.st_uid, st.st_gid) != 0) {
        // Only the owner's group may be kept by an ordinary user; the file
        // then belongs to whoever replaced it, as with any editor's save.
    }
}

void TReplacingFile::Write(const void* buffer, std::size_t count)
{
    if (fd_ < 0)
        throw EInOutError(103);
    if (const int error = WriteAll(fd_, buffer, count)) {
        Discard();
        Fail(error, target_);
    }
}

void TReplacingFile::Commit()
{
    if (fd_ < 0)
        throw EInOutError(103);
    if (!temporary_.empty() && ::fchmod(fd_, mode_) != 0) {
        const int error = errno;
        Discard();
        Fail(error, target_);
    }
    const int fd = fd_;
    fd_ = -1;
    if (::close(fd) != 0 && errno != EINTR) {
        const int error = errno;
        Discard();
        Fail(error, target_);
    }
    if (!temporary_.empty()) {
        if (::rename(temporary_.c_str(), target_.c_str()) != 0) {
            const int error = errno;
            Discard();
            Fail(error, target_);
        }
        temporary_.clear();
    }
}

std::string ReadTextFile(const std::string& path)
{
    const int fd = OpenTextFile(path);
    std::string text;
    try {
        text = ReadAll(fd);
    } catch (...) {
        ::close(fd);
        throw;
    }
    ::close(fd);
    text.resize(UpToNul(text).size());
    return text;
}

std::size_t ReadTextFilePieces(const std::string& path, const std::function<void(std::string_view)>& piece)
{
    const int fd = OpenTextFile(path);
    std::size_t length = 0;
    try {
        ForEachPiece(fd, [&](std::string_view bytes) {
            const std::string_view text = UpToNul(bytes);
            length += text.size();
            if (!text.empty())
                piece(text);
            return text.size() == bytes.size();
        });
    } catch (...) {
        ::close(fd);
        throw;
    }
    ::close(fd);
    return length;
}

std::string ReadStandardInput()
{
    return ReadAll(STDIN_FILENO);
}


void WriteStandardOutput(const std::string& bytes)
{
    if (WriteAll(STDOUT_FILENO, bytes.data(), bytes.size()) != 0)
        throw EWriteError();
}

}  // namespace platform

namespace platform {

void ReadStandardInputPieces(const std::function<void(std::string_view)>& piece)
{
    ForEachPiece(STDIN_FILENO, [&](std::string_view bytes) {
        piece(bytes);
        return true;
    });
}

}  // namespace platform

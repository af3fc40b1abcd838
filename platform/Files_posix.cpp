#include "Files.h"
#include "SysUtils.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <climits>
#include <csignal>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <mutex>
#include <new>
#include <string_view>
#include <vector>
#include <fcntl.h>
#include <pthread.h>
#include <sys/stat.h>
#include <sys/xattr.h>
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

constexpr int kMostHops = 40;  // as the kernel's ELOOP

// Where the symbolic link current leads, or "" when it is none.
std::string NextHop(const std::string& current, struct stat& st)
{
    if (::lstat(current.c_str(), &st) != 0 || !S_ISLNK(st.st_mode))
        return {};
    std::string link(PATH_MAX, '\0');
    const ssize_t length = ::readlink(current.c_str(), link.data(), link.size());
    if (length <= 0)
        return {};
    link.resize(static_cast<std::size_t>(length));
    return link[0] == '/' ? link : ParentFolder(current) + "/" + link;
}

// The name that path's links lead to at last: what is missing, when it is.
std::string LinkEnd(const std::string& path)
{
    std::string current = path;
    struct stat st;
    for (int hops = 0; hops < kMostHops; ++hops) {
        std::string next = NextHop(current, st);
        if (next.empty())
            break;
        current = std::move(next);
    }
    return current;
}

// glibc's strerror_r returns its text; the POSIX one fills the buffer.
[[maybe_unused]] const char* ErrorTextOf(int result, const char* buffer) { return result == 0 ? buffer : nullptr; }
[[maybe_unused]] const char* ErrorTextOf(const char* result, const char*) { return result; }

// What a path is, asked after a step on it was refused.
PathCause RefusedPathCause(const std::string& path)
{
    struct stat st;
    if (::stat(path.c_str(), &st) == 0)
        return S_ISDIR(st.st_mode) ? PathCause::IsFolder : PathCause::FileDenied;
    if (errno == EACCES)
        return PathCause::FolderDenied;
    if (errno != ENOENT)
        return PathCause::Unknown;
    // Missing: it was its folder that refused a new file.
    return ::stat(ParentFolder(LinkEnd(path)).c_str(), &st) == 0 && S_ISDIR(st.st_mode) ? PathCause::FolderDenied
                                                                              : PathCause::MissingFolder;
}

// The system's error, classified once, where the call returned: the class
// library's code where one fits, else the error itself, in its own words.
FileFault FaultFor(int error, const std::string& path)
{
    FileFault fault{iocode::kSystemError, error, path, PathCause::Unknown};
    switch (error) {
    case ENOENT: {
        struct stat st;
        const int folder = ::stat(ParentFolder(LinkEnd(path)).c_str(), &st) == 0 ? 0 : errno;
        if (folder == 0 && S_ISDIR(st.st_mode)) {
            fault.code = iocode::kFileNotFound;
            fault.cause = PathCause::MissingFile;
        } else {
            fault.code = iocode::kPathNotFound;
            fault.cause = folder == EACCES ? PathCause::FolderDenied : PathCause::MissingFolder;
        }
        break;
    }
    case ENOTDIR:
        fault.code = iocode::kPathNotFound;
        fault.cause = PathCause::MissingFolder;  // a file where a folder should be
        break;
    case ENAMETOOLONG:
        fault.code = iocode::kPathNotFound;
        break;
    case EMFILE:
    case ENFILE:
        fault.code = iocode::kTooManyOpenFiles;
        break;
    case EACCES:
    case EPERM:
    case EISDIR:
    case ETXTBSY:
        fault.code = iocode::kAccessDenied;
        fault.cause = RefusedPathCause(path);
        break;
    case EROFS:
        fault.code = iocode::kWriteProtected;
        break;
    case ENOSPC:
    case EDQUOT:
    case EFBIG:
        fault.code = iocode::kDiskFull;
        break;
    default:
        break;
    }
    return fault;
}

[[noreturn]] void Fail(int error, const std::string& path)
{
    throw EInOutError(FaultFor(error, path));
}

// A step refused by the file layer itself, for what the path is.
[[noreturn]] void Refuse(PathCause cause, const std::string& path)
{
    const int code = cause == PathCause::MissingFolder ? iocode::kPathNotFound : iocode::kAccessDenied;
    throw EInOutError(FileFault{code, 0, path, cause});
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

// The descriptor that a path stands for, as /dev/stdout or /dev/fd/3 do, or
// -1. Opened again by its path, it would get an offset of its own and lose
// O_APPEND, so that a shell's ">>" would be overwritten.
int DescriptorNamed(const std::string& path)
{
    if (path == "/dev/stdin")
        return STDIN_FILENO;
    if (path == "/dev/stdout")
        return STDOUT_FILENO;
    if (path == "/dev/stderr")
        return STDERR_FILENO;
    for (const std::string& prefix : {std::string("/dev/fd/"), std::string("/proc/self/fd/"),
                                      "/proc/" + std::to_string(::getpid()) + "/fd/"}) {
        if (path.size() <= prefix.size() || path.size() > prefix.size() + 9 || path.compare(0, prefix.size(), prefix) != 0)
            continue;
        int fd = 0;
        for (std::size_t i = prefix.size(); i < path.size(); ++i) {
            if (path[i] < '0' || path[i] > '9')
                return -1;
            fd = fd * 10 + (path[i] - '0');
        }
        return fd;
    }
    return -1;
}

// The kernel's protected_symlinks rule, applied whatever the sysctl says: in
// a sticky folder that anyone may write to, a link is followed only when it
// belongs to the user who follows it or to the folder's owner, so that no
// one can plant a link there that makes a save write another user's file.
bool MayFollow(const struct stat& link, const std::string& folder)
{
    struct stat st;
    if (::stat(folder.c_str(), &st) != 0)
        return true;  // then the link itself cannot be read either
    const bool shared = (st.st_mode & S_ISVTX) && (st.st_mode & S_IWOTH);
    return !shared || link.st_uid == ::geteuid() || link.st_uid == st.st_uid;
}

// Follows symbolic links to the file that a write must replace; stops at a
// name that stands for one of the process's descriptors, and gives it.
std::string FollowLinks(const std::string& path, int& descriptor)
{
    std::string current = path;
    for (int hops = 0; hops < kMostHops; ++hops) {
        descriptor = DescriptorNamed(current);
        if (descriptor >= 0)
            return current;
        struct stat st;
        std::string next = NextHop(current, st);
        if (next.empty())
            return current;
        if (!MayFollow(st, ParentFolder(current)))
            throw ELinkRefusedError(current);
        current = std::move(next);
    }
    Fail(ELOOP, path);
}

constexpr char kLetters[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
constexpr std::size_t kRandomLetters = 6;

// A name no file is likely to have: the target's, hidden, and six letters.
std::string TemporaryName(const std::string& target)
{
    static std::atomic<std::uint64_t> counter{0};
    std::uint64_t x = counter.fetch_add(1) ^ (static_cast<std::uint64_t>(::getpid()) << 40)
        ^ static_cast<std::uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count());
    // splitmix64, so that nearby inputs give unrelated names
    x += 0x9E3779B97F4A7C15ull;
    x = (x ^ (x >> 30)) * 0xBF58476D1CE4E5B9ull;
    x = (x ^ (x >> 27)) * 0x94D049BB133111EBull;
    x ^= x >> 31;
    std::string name = ParentFolder(target) + "/." + BaseName(target) + ".";
    for (std::size_t i = 0; i < kRandomLetters; ++i, x /= 62)
        name += kLetters[x % 62];
    return name;
}

// Named temporary files that SIGINT, SIGTERM or SIGHUP remove before the
// program ends, since no destructor runs then.
struct CleanupSlot {
    std::atomic<bool> claimed{false};  // by one writer
    std::atomic<bool> used{false};     // path is whole
    char path[PATH_MAX];
};
static_assert(std::atomic<bool>::is_always_lock_free, "read from a signal handler");
CleanupSlot gCleanup[8];
std::atomic<bool> gPreferNamed{false};

extern "C" void RemoveTemporariesAndRaise(int signal)
{
    for (CleanupSlot& slot : gCleanup)
        if (slot.used.load(std::memory_order_acquire))
            ::unlink(slot.path);
    // The default action, once this handler returns and unblocks the signal.
    ::signal(signal, SIG_DFL);
    ::raise(signal);
}

// Where the program left a signal at its default action, the handler
// removes the temporary files first; a signal that the program ignores or
// handles itself is left to it.
void InstallCleanupHandlers()
{
    static std::once_flag once;
    std::call_once(once, [] {
        for (const int signal : {SIGINT, SIGTERM, SIGHUP}) {
            struct sigaction old {};
            if (::sigaction(signal, nullptr, &old) != 0 || (old.sa_flags & SA_SIGINFO) || old.sa_handler != SIG_DFL)
                continue;
            struct sigaction action {};
            action.sa_handler = RemoveTemporariesAndRaise;
            sigemptyset(&action.sa_mask);
            ::sigaction(signal, &action, nullptr);
        }
    });
}

// A slot for the handlers, or -1 when all are taken (the file is then only
// removed by Discard).
int RegisterTemporary(const std::string& path)
{
    if (path.size() >= PATH_MAX)
        return -1;
    for (int i = 0; i < static_cast<int>(std::size(gCleanup)); ++i) {
        CleanupSlot& slot = gCleanup[i];
        if (slot.claimed.exchange(true))
            continue;
        std::memcpy(slot.path, path.c_str(), path.size() + 1);
        slot.used.store(true, std::memory_order_release);
        return i;
    }
    return -1;
}

void UnregisterTemporary(int& index)
{
    if (index < 0)
        return;
    gCleanup[index].used.store(false, std::memory_order_release);
    gCleanup[index].claimed.store(false, std::memory_order_release);
    index = -1;
}

// Holds SIGINT, SIGTERM and SIGHUP while a temporary file gets or loses its
// name, so that none arrives between the step and its record.
class SignalsHeld {
public:
    SignalsHeld()
    {
        sigset_t held;
        sigemptyset(&held);
        for (const int signal : {SIGINT, SIGTERM, SIGHUP})
            sigaddset(&held, signal);
        ::pthread_sigmask(SIG_BLOCK, &held, &previous_);
    }
    ~SignalsHeld() { ::pthread_sigmask(SIG_SETMASK, &previous_, nullptr); }
    SignalsHeld(const SignalsHeld&) = delete;
    SignalsHeld& operator=(const SignalsHeld&) = delete;

private:
    sigset_t previous_;
};

// The kernel copies into a buffer several times slower when the buffer does
// not start on a cache line (seen at 8x), and malloc's blocks start 16 bytes
// past one; so reads go to a buffer aligned to one.
constexpr std::size_t kCacheLine = 64;

// Small enough to stay in the cache between the read and what follows, and
// below malloc's threshold for a mapping of its own.
constexpr std::size_t kPieceSize = 64 * 1024;

// Calls f(bytes) for each piece read until the end, until f returns false,
// or until most bytes were read, reading nothing beyond them (what follows
// on a stream is left for the next reader); 0, or the error of the read
// that failed.
template <class F>
int ForEachPiece(int fd, F&& f, std::size_t most = SIZE_MAX)
{
    struct FreeAligned {
        void operator()(char* p) const { ::operator delete[](p, std::align_val_t{kCacheLine}); }
    };
    const std::unique_ptr<char[], FreeAligned> buffer(
        static_cast<char*>(::operator new[](kPieceSize, std::align_val_t{kCacheLine})));
    for (std::size_t done = 0; done < most;) {
        const ssize_t got = ::read(fd, buffer.get(), std::min(kPieceSize, most - done));
        if (got < 0) {
            if (errno == EINTR)
                continue;
            return errno;
        }
        done += static_cast<std::size_t>(got);
        if (got == 0 || !f(std::string_view(buffer.get(), static_cast<std::size_t>(got))))
            return 0;
    }
    return 0;
}

// At most limit + 1 bytes. Through the cached piece buffer rather than
// straight into the string: that spares zero-filling the string first.
int ReadUpToLimit(int fd, std::size_t limit, std::string& bytes)
{
    const std::size_t most = limit < SIZE_MAX ? limit + 1 : limit;
    struct stat st;
    if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_size > 0)
        bytes.reserve(std::min(static_cast<std::size_t>(st.st_size), most));
    return ForEachPiece(fd, [&](std::string_view piece) {
        bytes += piece;
        return true;
    }, most);
}

// A text's pieces up to its first NUL; false when the read failed.
bool ForEachTextPiece(int fd, const std::function<void(std::string_view)>& piece, std::size_t& length)
{
    return ForEachPiece(fd, [&](std::string_view bytes) {
        const std::string_view text = UpToNul(bytes);
        length += text.size();
        if (!text.empty())
            piece(text);
        return text.size() == bytes.size();
    }) == 0;
}

int OpenTextFile(const std::string& path)
{
    const int fd = OpenFile(path, O_RDONLY);
    if (fd < 0)
        throw EFOpenError(path, FaultFor(errno, path));
    struct stat st;
    if (::fstat(fd, &st) == 0 && S_ISDIR(st.st_mode)) {
        ::close(fd);
        throw EFOpenError(path, FileFault{iocode::kAccessDenied, EISDIR, path, PathCause::IsFolder});
    }
    return fd;
}

// Closes a descriptor when the scope ends, however it ends.
class Closing {
public:
    explicit Closing(int fd) : fd_(fd) {}
    ~Closing()
    {
        if (fd_ >= 0)
            ::close(fd_);
    }
    Closing(const Closing&) = delete;
    Closing& operator=(const Closing&) = delete;

private:
    int fd_;
};

bool UnnamedUnsupported(int error) { return error == EOPNOTSUPP || error == EISDIR || error == EINVAL; }

// A file in folder that has no name until it is linked; -1 with errno set.
int OpenUnnamed(const std::string& folder, mode_t mode)
{
#ifdef O_TMPFILE
    if (!gPreferNamed.load(std::memory_order_relaxed))
        return OpenFile(folder, O_TMPFILE | O_WRONLY, mode);
#endif
    (void)folder;
    (void)mode;
    errno = EOPNOTSUPP;
    return -1;
}

// Gives the unnamed file fd the name name, in place of none: through its
// descriptor where the kernel lets us (faster, so the name stands for less
// time), else through /proc.
int LinkUnnamed(int fd, const std::string& name)
{
#ifdef AT_EMPTY_PATH
    if (::linkat(fd, "", AT_FDCWD, name.c_str(), AT_EMPTY_PATH) == 0)
        return 0;
    if (errno != ENOENT && errno != EPERM)
        return errno;
#endif
    const std::string self = "/proc/self/fd/" + std::to_string(fd);
    return ::linkat(AT_FDCWD, self.c_str(), AT_FDCWD, name.c_str(), AT_SYMLINK_FOLLOW) == 0 ? 0 : errno;
}

// Flushes a folder's entries, so that a rename in it survives a power loss.
int SyncFolder(const std::string& folder)
{
    const int fd = OpenFile(folder, O_RDONLY | O_DIRECTORY);
    if (fd < 0)
        return 0;  // a folder that may not be read cannot be flushed by us
    const int result = ::fsync(fd) == 0 || errno == EINVAL || errno == EROFS ? 0 : errno;
    ::close(fd);
    return result;
}

// A list or a value of extended attributes, read again while it grows.
template <class Get>
int ReadGrowing(std::vector<char>& bytes, Get&& get)
{
    for (;;) {
        const ssize_t size = get(nullptr, 0);
        if (size < 0)
            return errno;
        bytes.resize(static_cast<std::size_t>(size));
        const ssize_t got = size == 0 ? 0 : get(bytes.data(), bytes.size());
        if (got >= 0) {
            bytes.resize(static_cast<std::size_t>(got));
            return 0;
        }
        if (errno != ERANGE)
            return errno;
    }
}

bool Unsupported(int error) { return error == ENOTSUP || error == EOPNOTSUPP; }

// Gives the new file fd the access ACL and the extended attributes of the
// file it replaces, before it takes its place: 0, or why the save must be
// refused. An ACL that did not come along would widen access to the file, and
// a user.* attribute is the user's data; security.* and the rest come along
// where the system lets this process set them.
int CopyAttributes(const std::string& from, int fd)
{
    // What the folder's default ACL gave the new file goes, as the old file
    // had none or has its own.
    if (::fremovexattr(fd, "system.posix_acl_access") != 0 && errno != ENODATA && !Unsupported(errno))
        return errno;
    std::vector<char> names;
    if (const int error = ReadGrowing(names, [&](char* p, std::size_t n) { return ::listxattr(from.c_str(), p, n); }))
        return Unsupported(error) ? 0 : error;
    for (std::size_t at = 0; at < names.size(); at += std::strlen(names.data() + at) + 1) {
        const std::string_view name(names.data() + at);
        if (name == "system.posix_acl_default")
            continue;  // a folder's, for its new files
        const bool kept = name == "system.posix_acl_access" || name.substr(0, 5) == "user.";
        std::vector<char> value;
        int error = ReadGrowing(value, [&](char* p, std::size_t n) { return ::getxattr(from.c_str(), name.data(), p, n); });
        if (error == ENODATA)
            continue;  // removed since the list was read
        if (!error && ::fsetxattr(fd, name.data(), value.data(), value.size(), 0) != 0)
            error = errno;
        if (error && kept)
            return error;
    }
    return 0;
}

}  // namespace

std::string SystemErrorText(int native)
{
    char buffer[256] = "";
    const char* text = ErrorTextOf(::strerror_r(native, buffer, sizeof buffer), buffer);
    return text && *text ? text : "error " + std::to_string(native);
}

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
        Refuse(PathCause::IsFolder, path_);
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
        throw EInOutError(iocode::kFileNotOpen);
    const ssize_t got = ReadUpTo(fd_, buffer, count);
    if (got < 0)
        Fail(errno, path_);
    if (static_cast<std::size_t>(got) < count)
        throw EInOutError(iocode::kReadPastEnd);
}

void TUntypedFile::BlockWrite(const void* buffer, std::size_t count)
{
    if (fd_ < 0)
        throw EInOutError(iocode::kFileNotOpen);
    if (const int error = WriteAll(fd_, buffer, count))
        Fail(error, path_);
}

std::int64_t TUntypedFile::FileSize()
{
    if (fd_ < 0)
        throw EInOutError(iocode::kFileNotOpen);
    struct stat st;
    if (::fstat(fd_, &st) != 0)
        Fail(errno, path_);
    return static_cast<std::int64_t>(st.st_size);
}

void TUntypedFile::Close()
{
    if (fd_ < 0)
        throw EInOutError(iocode::kFileNotOpen);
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
        ::close(static_cast<int>(fd_));
        fd_ = -1;
    }
    if (!temporary_.empty()) {
        SignalsHeld held;
        ::unlink(temporary_.c_str());
        UnregisterTemporary(cleanupSlot_);
        temporary_.clear();
    }
    stream_ = false;
}

void TReplacingFile::Open()
{
    Discard();
    int descriptor = -1;
    target_ = FollowLinks(path_, descriptor);
    if (descriptor >= 0) {
        // The descriptor itself, with its offset and its O_APPEND.
        const int fd = ::fcntl(descriptor, F_DUPFD_CLOEXEC, 0);
        if (fd < 0)
            Fail(errno == EBADF ? ENOENT : errno, target_);
        fd_ = fd;
        stream_ = true;
        return;
    }
    struct stat st;
    const bool exists = ::stat(target_.c_str(), &st) == 0;
    if (!exists && errno != ENOENT)
        Fail(errno, target_);
    const std::string folder = ParentFolder(target_);
    if (!exists) {
        struct stat parent;
        if (::stat(folder.c_str(), &parent) != 0 || !S_ISDIR(parent.st_mode))
            Fail(ENOENT, target_);
    }
    if (exists && S_ISDIR(st.st_mode))
        Refuse(PathCause::IsFolder, target_);
    if (exists && !S_ISREG(st.st_mode)) {
        // A device or a pipe: there is nothing to replace, only to write to.
        const int fd = OpenFile(target_, O_WRONLY);
        if (fd < 0)
            Fail(errno, target_);
        fd_ = fd;
        stream_ = true;
        return;
    }
    // A read-only file is refused, not replaced, even for root.
    if (exists && ((st.st_mode & 0222) == 0 || ::access(target_.c_str(), W_OK) != 0))
        Refuse(PathCause::FileDenied, target_);

    // A new file takes what the umask leaves of 0666, applied by the kernel;
    // a replacing one stays private until it takes the old file's mode.
    const mode_t mode = exists ? 0600 : 0666;
    int fd = OpenUnnamed(folder, mode);
    int error = fd < 0 ? errno : 0;
    if (fd < 0 && UnnamedUnsupported(error)) {
        InstallCleanupHandlers();
        for (int attempt = 0; attempt < 100 && fd < 0 && (attempt == 0 || error == EEXIST); ++attempt) {
            const std::string name = TemporaryName(target_);
            SignalsHeld held;
            fd = OpenFile(name, O_WRONLY | O_CREAT | O_EXCL, mode);
            error = fd < 0 ? errno : 0;
            if (fd < 0)
                continue;
            temporary_ = name;
            cleanupSlot_ = RegisterTemporary(name);
        }
    }
    if (fd < 0) {
        // Never written in place: a failure there would destroy the file.
        if (exists)
            throw EFolderCreateError(folder, FaultFor(error, target_));
        Fail(error, target_);
    }
    fd_ = fd;
    replaces_ = exists;
    mode_ = exists ? (st.st_mode & 07777) : 0;
    owner_ = exists ? st.st_uid : 0;
    group_ = exists ? st.st_gid : 0;
}

void TReplacingFile::Write(const void* buffer, std::size_t count)
{
    if (fd_ < 0)
        throw EInOutError(iocode::kFileNotOpen);
    if (const int error = WriteAll(static_cast<int>(fd_), buffer, count)) {
        Discard();
        Fail(error, target_);
    }
}

void TReplacingFile::Commit()
{
    if (fd_ < 0)
        throw EInOutError(iocode::kFileNotOpen);
    const int fd = static_cast<int>(fd_);
    auto failWith = [this](int error) {
        Discard();
        Fail(error, target_);
    };
    if (stream_) {
        fd_ = -1;
        stream_ = false;
        if (::close(fd) != 0 && errno != EINTR)
            Fail(errno, target_);
        return;
    }
    if (replaces_) {
        // Only the owner's group may be kept by an ordinary user; the file
        // then belongs to whoever replaced it, as with any editor's save.
        if (::fchown(fd, owner_, group_) != 0 && ::fchown(fd, static_cast<uid_t>(-1), group_) != 0) {
        }
        // After fchown, which clears the set-user and set-group bits.
        if (::fchmod(fd, mode_) != 0)
            failWith(errno);
        // After fchmod, which would narrow an ACL's mask to the group's bits.
        if (const int error = CopyAttributes(target_, fd))
            failWith(error);
    }
    if (::fsync(fd) != 0)
        failWith(errno);
    {
        SignalsHeld held;
        if (temporary_.empty()) {
            // linkat cannot replace a file: a name of its own, then the rename.
            std::string name;
            int error = EEXIST;
            for (int attempt = 0; attempt < 100 && error == EEXIST; ++attempt) {
                name = TemporaryName(target_);
                error = LinkUnnamed(fd, name);
            }
            if (error)
                failWith(error);
            temporary_ = name;
        }
        fd_ = -1;
        if (::close(fd) != 0 && errno != EINTR)
            failWith(errno);
        if (::rename(temporary_.c_str(), target_.c_str()) != 0)
            failWith(errno);
        UnregisterTemporary(cleanupSlot_);
        temporary_.clear();
    }
    if (const int error = SyncFolder(ParentFolder(target_)))
        Fail(error, target_);
}

std::string ReadFileUpTo(const std::string& path, std::size_t limit)
{
    const int fd = OpenFile(path, O_RDONLY);
    if (fd < 0)
        Fail(errno, path);
    const Closing closing(fd);
    struct stat st;
    if (::fstat(fd, &st) != 0)
        Fail(errno, path);
    if (S_ISDIR(st.st_mode))
        Refuse(PathCause::IsFolder, path);
    std::string bytes;
    if (const int error = ReadUpToLimit(fd, limit, bytes))
        Fail(error, path);
    return bytes;
}

std::string ReadTextFile(const std::string& path)
{
    const int fd = OpenTextFile(path);
    const Closing closing(fd);
    std::string text;
    struct stat st;
    if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_size > 0)
        text.reserve(static_cast<std::size_t>(st.st_size));
    std::size_t length = 0;
    if (!ForEachTextPiece(fd, [&](std::string_view piece) { text += piece; }, length))
        throw EReadError();
    return text;
}

std::size_t ReadTextFilePieces(const std::string& path, const std::function<void(std::string_view)>& piece)
{
    const int fd = OpenTextFile(path);
    const Closing closing(fd);
    std::size_t length = 0;
    if (!ForEachTextPiece(fd, piece, length))
        throw EReadError();
    return length;
}

std::string ReadStandardInput(std::size_t limit)
{
    std::string bytes;
    if (ReadUpToLimit(STDIN_FILENO, limit, bytes) != 0)
        throw EReadError();
    return bytes;
}

void ReadStandardInputPieces(const std::function<void(std::string_view)>& piece)
{
    std::size_t length = 0;
    if (!ForEachTextPiece(STDIN_FILENO, piece, length))
        throw EReadError();
}

void WriteStandardOutput(const std::string& bytes)
{
    if (WriteAll(STDOUT_FILENO, bytes.data(), bytes.size()) != 0)
        throw EWriteError();
}

void PreferNamedTemporaryFiles(bool named)
{
    gPreferNamed.store(named, std::memory_order_relaxed);
}

}  // namespace platform

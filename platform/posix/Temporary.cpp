// Temporary files: unnamed where the system has them; named ones are
// removed by the signal handlers here when SIGINT, SIGTERM or SIGHUP ends
// the program first.
#include "FileSystem.h"
#include "Files.h"
#include "Posix.h"

#include <atomic>
#include <cerrno>
#include <climits>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <iterator>
#include <mutex>
#include <pthread.h>
#include <unistd.h>

namespace platform::native {

namespace {

// Named temporary files that SIGINT, SIGTERM or SIGHUP remove before the
// program ends, since no destructor runs then.
// All zeros, so the slots stand in zeroed memory with no initialiser
// writing them at start (folder is read only once used is set).
struct CleanupSlot {
    std::atomic<bool> claimed{false};  // by one writer
    std::atomic<bool> used{false};     // folder and name are whole
    int folder = 0;
    char name[NAME_MAX + 1] = {};
};
static_assert(std::atomic<bool>::is_always_lock_free, "read from a signal handler");
constinit CleanupSlot gCleanup[8];
std::atomic<bool> gPreferNamed{false};

extern "C" void RemoveTemporariesAndRaise(int signal)
{
    for (CleanupSlot& slot : gCleanup)
        if (slot.used.load(std::memory_order_acquire))
            ::unlinkat(slot.folder, slot.name, 0);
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
int RegisterTemporary(int folder, const std::string& name)
{
    if (name.size() > NAME_MAX)
        return -1;
    for (int i = 0; i < static_cast<int>(std::size(gCleanup)); ++i) {
        CleanupSlot& slot = gCleanup[i];
        if (slot.claimed.exchange(true))
            continue;
        slot.folder = folder;
        std::memcpy(slot.name, name.c_str(), name.size() + 1);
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

}  // namespace

bool NoUnnamedFiles(int error) { return error == EOPNOTSUPP || error == EISDIR || error == EINVAL; }

bool AlreadyExists(int error) { return error == EEXIST; }

namespace {

// A new file takes what the umask leaves of 0666, applied by the kernel; a
// replacing one stays private until it takes the old file's mode.
mode_t ModeFor(const Target& target)
{
    return target.found == Found::File ? 0600 : 0666;
}

// Gives the unnamed file fd the name name, in place of none: through its
// descriptor where the kernel lets us (faster, so the name stands for less
// time), else through /proc.
int LinkUnnamed(int fd, int folder, const std::string& name)
{
#ifdef AT_EMPTY_PATH
    if (::linkat(fd, "", folder, name.c_str(), AT_EMPTY_PATH) == 0)
        return 0;
    if (errno != ENOENT && errno != EPERM)
        return errno;
#endif
    const std::string self = "/proc/self/fd/" + std::to_string(fd);
    return ::linkat(AT_FDCWD, self.c_str(), folder, name.c_str(), AT_SYMLINK_FOLLOW) == 0 ? 0 : errno;
}

// A rename that fails rather than replace a file that came to the name
// meanwhile, where the file system can tell (RENAME_NOREPLACE).
int RenameNew(int folder, const std::string& from, const std::string& to)
{
#ifdef RENAME_NOREPLACE
    if (::renameat2(folder, from.c_str(), folder, to.c_str(), RENAME_NOREPLACE) == 0)
        return 0;
    if (errno != EINVAL && errno != ENOSYS)
        return -1;
#endif
    return ::renameat(folder, from.c_str(), folder, to.c_str());
}

}  // namespace

Handle CreateUnnamed(const Target& target, int& error)
{
#ifdef O_TMPFILE
    if (!gPreferNamed.load(std::memory_order_relaxed)) {
        const int fd = OpenAt(static_cast<int>(target.folder), ".", O_TMPFILE | O_WRONLY, ModeFor(target));
        error = fd < 0 ? errno : 0;
        return fd < 0 ? kClosed : fd;
    }
#endif
    (void)target;
    error = EOPNOTSUPP;
    return kClosed;
}

Handle CreateNamed(const std::string& name, const Target& target, int& slot, int& error)
{
    InstallCleanupHandlers();
    SignalsHeld held;
    const int folder = static_cast<int>(target.folder);
    const int fd = OpenAt(folder, name, O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW, ModeFor(target));
    error = fd < 0 ? errno : 0;
    if (fd < 0)
        return kClosed;
    slot = RegisterTemporary(folder, name);
    return fd;
}

void RemoveTemporary(const std::string& name, const Target& target, int& slot) noexcept
{
    SignalsHeld held;
    ::unlinkat(static_cast<int>(target.folder), name.c_str(), 0);
    UnregisterTemporary(slot);
}

int PutInPlace(Handle& handle, std::string& temporary, int& slot, const Target& target,
               const std::function<std::string()>& newName)
{
    SignalsHeld held;
    const int fd = static_cast<int>(handle);
    const int folder = static_cast<int>(target.folder);
    if (temporary.empty() && target.found == Found::New) {
        // Straight to its name, which fails rather than replace a file that
        // came there meanwhile, and leaves nothing where a folder keeps its
        // names (append-only).
        if (const int error = LinkUnnamed(fd, folder, target.name))
            return error;
        handle = kClosed;
        return Close(fd);
    }
    if (temporary.empty()) {
        // linkat cannot replace a file: a name of its own, then the rename.
        // Named, it is the handlers' to remove like any named temporary: a
        // signal held meanwhile arrives as soon as a failure returns, before
        // Discard could.
        InstallCleanupHandlers();
        std::string name;
        int error = EEXIST;
        for (int attempt = 0; attempt < kMostNameAttempts && error == EEXIST; ++attempt) {
            name = newName();
            error = LinkUnnamed(fd, static_cast<int>(target.folder), name);
        }
        if (error)
            return error;
        temporary = name;
        slot = RegisterTemporary(folder, name);
    }
    handle = kClosed;
    if (const int error = Close(fd))
        return error;
    if (target.found == Found::New ? RenameNew(folder, temporary, target.name) != 0
                                   : ::renameat(folder, temporary.c_str(), folder, target.name.c_str()) != 0)
        return errno;
    UnregisterTemporary(slot);
    temporary.clear();
    return 0;
}

}  // namespace platform::native

namespace platform {

void PreferNamedTemporaryFiles(bool named)
{
    native::gPreferNamed.store(named, std::memory_order_relaxed);
}

}  // namespace platform

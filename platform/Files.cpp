// The file layer's rules for a save, the same on every system: what a save
// replaces and refuses, and how its temporary file is named. Reads are in
// Reads.cpp; the native calls in platform/posix/ and platform/windows/.
#include "Files.h"
#include "FileSystem.h"
#include "SysUtils.h"

#include <atomic>
#include <chrono>
#include <cstdint>
#include <memory>

namespace platform {

namespace {

// A step refused by the rules here, for what the path is.
[[noreturn]] void Refuse(PathCause cause, const std::string& path)
{
    throw EInOutError(FileFault{iocode::kAccessDenied, 0, path, cause});
}

constexpr char kLetters[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
constexpr std::size_t kRandomLetters = 6;
// The longest name a folder entry takes, in bytes on Linux and in UTF-16
// units on Windows: a name this many bytes long fits both.
constexpr std::size_t kMostNameBytes = 255;

// As much of a target's name as leaves room for the dots and the letters,
// cut before a UTF-8 character rather than through it.
std::string_view NamePrefix(std::string_view name)
{
    const std::size_t room = kMostNameBytes - 2 - kRandomLetters;
    if (name.size() <= room)
        return name;
    std::size_t end = room;
    while (end > 0 && (static_cast<unsigned char>(name[end]) & 0xC0) == 0x80)
        --end;
    return name.substr(0, end);
}

// A name no file is likely to have, in the target's folder, which says whose
// it is: the target's (its start, when it is long), hidden, and six letters.
std::string TemporaryName(const std::string& target)
{
    static std::atomic<std::uint64_t> counter{0};
    std::uint64_t x = counter.fetch_add(1) ^ (static_cast<std::uint64_t>(native::ProcessId()) << 40)
        ^ static_cast<std::uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count());
    // splitmix64, so that nearby inputs give unrelated names
    x += 0x9E3779B97F4A7C15ull;
    x = (x ^ (x >> 30)) * 0xBF58476D1CE4E5B9ull;
    x = (x ^ (x >> 27)) * 0x94D049BB133111EBull;
    x ^= x >> 31;
    std::string name(1, '.');
    name += NamePrefix(native::NameOf(target));
    name += '.';
    for (std::size_t i = 0; i < kRandomLetters; ++i, x /= 62)
        name += kLetters[x % 62];
    return name;
}

}  // namespace

struct TReplacingFile::State {
    ~State() { native::Release(target); }
    native::Target target;
    native::Handle handle = native::kClosed;
    std::string temporary;  // a named temporary file; empty for an unnamed one or a stream
    int slot = -1;          // POSIX: where the signal handlers find temporary
};

TReplacingFile::TReplacingFile(std::string path) : path_(std::move(path)) {}

TReplacingFile::~TReplacingFile()
{
    Discard();
}

void TReplacingFile::Discard() noexcept
{
    if (!state_)
        return;
    if (state_->handle != native::kClosed)
        native::Close(state_->handle);
    if (!state_->temporary.empty())
        native::RemoveTemporary(state_->temporary, state_->target, state_->slot);
    state_.reset();
}

void TReplacingFile::Open()
{
    Discard();
    auto state = std::make_unique<State>();
    state->target = native::FindTarget(path_);
    const native::Target& target = state->target;
    switch (target.found) {
    case native::Found::Folder: Refuse(PathCause::IsFolder, target.path);
    // A read-only file is refused, not replaced, even for root.
    case native::Found::ReadOnlyFile: Refuse(PathCause::FileDenied, target.path);
    // A pipe would block the save or take the table in place of a file.
    case native::Found::NotRegular: throw ENotRegularFileError(target.path);
    // A device, a pipe or a descriptor: nothing to replace, only to write to.
    case native::Found::Stream:
        state->handle = target.stream;
        state_ = std::move(state);
        return;
    case native::Found::New: break;
    case native::Found::File:
        // Checked before anything is made, which such a folder would keep.
        if (const int error = native::ReplaceRefused(target))
            throw EInOutError(native::StepFault(error, target.path));
        break;
    }
    int error = 0;
    native::Handle handle = native::CreateUnnamed(target, error);
    // A named temporary would be kept by such a folder too, for a new file.
    if (handle == native::kClosed && native::NoUnnamedFiles(error) && target.found == native::Found::New)
        if (const int refused = native::ReplaceRefused(target))
            throw EInOutError(native::StepFault(refused, target.path));
    for (int attempt = 0; handle == native::kClosed && attempt < native::kMostNameAttempts
         && (attempt == 0 ? native::NoUnnamedFiles(error) : native::AlreadyExists(error)); ++attempt) {
        const std::string name = TemporaryName(target.path);
        handle = native::CreateNamed(name, target, state->slot, error);
        if (handle != native::kClosed)
            state->temporary = name;
    }
    if (handle == native::kClosed) {
        // Never written in place: a failure there would destroy the file.
        if (target.found == native::Found::File)
            throw EFolderCreateError(native::FolderOf(target.path), native::CreateFault(error, target.path));
        throw EInOutError(native::CreateFault(error, target.path));
    }
    state->handle = handle;
    state_ = std::move(state);
}

bool TReplacingFile::IsTerminal() const
{
    return state_ && state_->target.terminal;
}

bool TReplacingFile::LookAtOld(const TextPiece& piece, std::size_t limit) const
{
    if (!state_)
        return false;
    int error = 0;
    const native::Handle look = native::OpenOldToLook(state_->target, error);
    const bool looked = native::LookThrough(look, limit, piece, &error);
    // A file that cannot be read cannot be told apart from one the save must
    // not replace: refused, as its cause.
    if (error && state_->target.found == native::Found::File)
        throw EInOutError(native::StepFault(error, state_->target.path));
    return looked;
}

void TReplacingFile::Write(const void* buffer, std::size_t count)
{
    if (!state_)
        throw EInOutError(iocode::kFileNotOpen);
    if (const int error = native::WriteAll(state_->handle, buffer, count)) {
        const std::string target = state_->target.path;
        Discard();
        throw EInOutError(native::StepFault(error, target));
    }
}

void TReplacingFile::Commit()
{
    if (!state_)
        throw EInOutError(iocode::kFileNotOpen);
    State& state = *state_;
    const std::string target = state.target.path;
    auto failWith = [&](int error) {
        Discard();
        throw EInOutError(native::StepFault(error, target));
    };
    if (state.target.found == native::Found::Stream) {
        const native::Handle handle = state.handle;
        state.handle = native::kClosed;
        Discard();
        if (const int error = native::Close(handle))
            throw EInOutError(native::StepFault(error, target));
        return;
    }
    if (state.target.found == native::Found::File) {
        if (const int error = native::KeepAttributes(state.handle, state.target))
            failWith(error);
    }
    // On disk before it takes the target's name, so a power loss leaves the
    // old file or the new one, never a named but empty one.
    if (const int error = native::Flush(state.handle))
        failWith(error);
    if (const int error = native::PutInPlace(state.handle, state.temporary, state.slot, state.target,
                                             [&] { return TemporaryName(target); }))
        failWith(error);
    const int error = native::SyncFolder(state.target);
    const bool replaced = state.target.found == native::Found::File;
    Discard();
    // Too late to keep the old file: say that the new one stands.
    if (error)
        throw EFolderNotSyncedError(native::StepFault(error, target), replaced);
}


void SaveTextFile(const std::string& path, const std::string& text, const std::function<void(const TReplacingFile&)>& opened)
{
    TReplacingFile file(path);
    try {
        file.Open();
    } catch (const EFolderCreateError&) {
        throw;  // it says why, and which folder
    } catch (const ELinkRefusedError&) {
        throw;  // it names the link
    } catch (const EProcessLinkError&) {
        throw;
    } catch (const EInOutError& e) {
        throw EFCreateError(path, e.Fault() ? *e.Fault() : FileFault{e.ErrorCode(), 0, path, PathCause::Unknown});
    }
    if (opened)
        opened(file);
    try {
        file.Write(text.data(), text.size());
        file.Commit();
    } catch (const EFolderNotSyncedError&) {
        throw;  // the text is saved: only its folder may not be on disk yet
    } catch (const EInOutError&) {
        throw EWriteError();
    }
}


}  // namespace platform

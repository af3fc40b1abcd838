// The file layer's rules, the same on every system: what a save replaces
// and refuses, how its temporary file is named, how far a read goes and
// where a text ends. The native calls are in platform/posix/ and
// platform/windows/.
#include "Files.h"
#include "FileSystem.h"
#include "SysUtils.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <memory>
#include <new>

namespace platform {

namespace {

[[noreturn]] void Fail(int error, const std::string& path)
{
    throw EInOutError(native::FaultFor(error, path));
}

// A step refused by the rules here, for what the path is.
FileFault Refusal(PathCause cause, const std::string& path)
{
    return FileFault{iocode::kAccessDenied, 0, path, cause};
}

[[noreturn]] void Refuse(PathCause cause, const std::string& path)
{
    throw EInOutError(Refusal(cause, path));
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
int ForEachPiece(native::Handle handle, F&& f, std::size_t most = SIZE_MAX)
{
    struct FreeAligned {
        void operator()(char* p) const { ::operator delete[](p, std::align_val_t{kCacheLine}); }
    };
    const std::unique_ptr<char[], FreeAligned> buffer(
        static_cast<char*>(::operator new[](kPieceSize, std::align_val_t{kCacheLine})));
    for (std::size_t done = 0; done < most;) {
        int error = 0;
        const std::ptrdiff_t got = native::ReadSome(handle, buffer.get(), std::min(kPieceSize, most - done), error);
        if (got < 0)
            return error;
        done += static_cast<std::size_t>(got);
        if (got == 0 || !f(std::string_view(buffer.get(), static_cast<std::size_t>(got))))
            return 0;
    }
    return 0;
}

// At most limit + 1 bytes, so a caller can refuse what is too long unread.
// Through the cached piece buffer rather than straight into the string:
// that spares zero-filling the string first.
int ReadUpToLimit(native::Handle handle, std::size_t limit, std::string& bytes)
{
    const std::size_t most = limit < SIZE_MAX ? limit + 1 : limit;
    bytes.reserve(std::min(native::RegularSize(handle), most));
    return ForEachPiece(handle, [&](std::string_view piece) {
        bytes += piece;
        return true;
    }, most);
}

// A text's pieces up to its first NUL or until piece says stop, then those
// from that NUL on until afterNul, when given, says stop; the text's length
// handed on. EReadError, with why, when the read of path (nullptr for
// standard input) fails.
std::size_t ForEachTextPiece(native::Handle handle, const std::string* path, const TextPiece& piece,
                             const TextPiece& afterNul)
{
    TextSplit split(piece, afterNul);
    if (const int error = ForEachPiece(handle, split))
        throw EReadError(path ? native::FaultFor(error, *path) : native::StreamFault(error));
    return split.TextLength();
}

// Bytes in memory in the pieces a file's reads give, so that what they feed
// cannot tell them from the file.
template <class F>
void ForEachPieceOf(std::string_view bytes, F&& f)
{
    for (std::size_t at = 0; at < bytes.size(); at += kPieceSize)
        if (!f(bytes.substr(at, kPieceSize)))
            return;
}

// A file, pipe or device opened for reading, never a folder; raise throws
// what went wrong as the caller's exception.
template <class Raise>
native::Handle OpenToRead(const std::string& path, Raise&& raise)
{
    int error = 0;
    const native::Handle handle = native::OpenToRead(path, error);
    if (handle == native::kClosed)
        raise(native::FaultFor(error, path));
    if (native::IsFolder(handle)) {
        native::Close(handle);
        raise(Refusal(PathCause::IsFolder, path));
    }
    return handle;
}

native::Handle OpenTextFile(const std::string& path)
{
    return OpenToRead(path, [&](const FileFault& fault) { throw EFOpenError(path, fault); });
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
    case native::Found::New:
    case native::Found::File: break;
    }
    int error = 0;
    native::Handle handle = native::CreateUnnamed(target, error);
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
    Discard();
    // Too late to keep the old file: say that the new one stands.
    if (error)
        throw EFolderNotSyncedError(native::StepFault(error, target));
}

TReadingFile::TReadingFile(const std::string& path)
    : path_(path), handle_(native::kClosed), owned_(path != "-")
{
    handle_ = owned_ ? OpenToRead(path, [](const FileFault& fault) { throw EInOutError(fault); })
                     : native::StandardInput();
}

TReadingFile::~TReadingFile()
{
    if (owned_)
        native::Close(handle_);
}

void TReadingFile::Fail(int error) const
{
    if (!owned_)
        throw EReadError(native::StreamFault(error));
    platform::Fail(error, path_);
}

std::string TReadingFile::ReadUpTo(std::size_t limit)
{
    std::string bytes;
    if (const int error = ReadUpToLimit(handle_, limit, bytes))
        Fail(error);
    return bytes;
}

std::size_t TReadingFile::ReadPieces(const TextPiece& piece)
{
    std::size_t length = 0;
    if (const int error = ForEachPiece(handle_, [&](std::string_view bytes) {
            length += bytes.size();
            return piece(bytes);
        }))
        Fail(error);
    return length;
}

std::string_view UpToNul(std::string_view bytes)
{
    return bytes.substr(0, bytes.find('\0'));
}

TextSplit::TextSplit(TextPiece piece, TextPiece afterNul) : piece_(std::move(piece)), afterNul_(std::move(afterNul)) {}

bool TextSplit::operator()(std::string_view bytes)
{
    if (ended_)
        return afterNul_(bytes);
    const std::string_view text = UpToNul(bytes);
    length_ += text.size();
    if (!text.empty() && !piece_(text))
        return false;
    if (text.size() == bytes.size())
        return true;
    ended_ = true;
    return afterNul_ && afterNul_(bytes.substr(text.size()));
}

std::size_t ReadPieces(std::string_view bytes, const TextPiece& piece)
{
    std::size_t length = 0;
    ForEachPieceOf(bytes, [&](std::string_view some) {
        length += some.size();
        return piece(some);
    });
    return length;
}

std::size_t ReadTextPieces(std::string_view bytes, const TextPiece& piece, const TextPiece& afterNul)
{
    TextSplit split(piece, afterNul);
    ForEachPieceOf(bytes, split);
    return split.TextLength();
}

std::string ReadFileUpTo(const std::string& path, std::size_t limit)
{
    return TReadingFile(path).ReadUpTo(limit);
}

std::optional<std::string> ReadRegularFileUpTo(const std::string& path, std::size_t limit)
{
    int error = 0;
    const native::File file(native::OpenToLook(path, error));
    if (file.Get() == native::kClosed || !native::IsRegular(file.Get()))
        return std::nullopt;
    std::string bytes;
    if (ReadUpToLimit(file.Get(), limit, bytes) != 0)
        return std::nullopt;
    return bytes;
}

std::string ReadTextFile(const std::string& path)
{
    const native::File file(OpenTextFile(path));
    std::string text;
    text.reserve(native::RegularSize(file.Get()));
    ForEachTextPiece(file.Get(), &path, [&](std::string_view piece) {
        text += piece;
        return true;
    }, {});
    return text;
}

std::size_t ReadTextFilePieces(const std::string& path, const TextPiece& piece, const TextPiece& afterNul)
{
    const native::File file(OpenTextFile(path));
    return ForEachTextPiece(file.Get(), &path, piece, afterNul);
}

std::string ReadStandardInput(std::size_t limit)
{
    return TReadingFile("-").ReadUpTo(limit);
}

void ReadStandardInputTextPieces(const TextPiece& piece, const TextPiece& afterNul)
{
    ForEachTextPiece(native::StandardInput(), nullptr, piece, afterNul);
}

void SaveTextFile(const std::string& path, const std::string& text)
{
    TReplacingFile file(path);
    try {
        file.Open();
    } catch (const EFolderCreateError&) {
        throw;  // it says why, and which folder
    } catch (const ELinkRefusedError&) {
        throw;  // it names the link
    } catch (const EInOutError& e) {
        throw EFCreateError(path, e.Fault() ? *e.Fault() : FileFault{e.ErrorCode(), 0, path, PathCause::Unknown});
    }
    try {
        file.Write(text.data(), text.size());
        file.Commit();
    } catch (const EFolderNotSyncedError&) {
        throw;  // the text is saved: only its folder may not be on disk yet
    } catch (const EInOutError&) {
        throw EWriteError();
    }
}

void WriteStandardOutput(const std::string& bytes)
{
    if (const int error = native::WriteAll(native::StandardOutput(), bytes.data(), bytes.size()))
        throw EWriteError(native::StreamFault(error));
}

}  // namespace platform

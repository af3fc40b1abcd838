// The file layer's reads, the same on every system: how far a read goes,
// where a text ends, and what standard input and output report.
#include "Files.h"
#include "FileSystem.h"
#include "SysUtils.h"

#include <algorithm>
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
// Straight into the string, sized from the file's size with a byte to spare
// for the read that finds the end: through the piece buffer, each byte
// landed twice, on 16 fresh pages more for a 64 KB table (load of the
// largest table: 168 minor faults, 147 so; /usr/bin/time -f %R).
int ReadUpToLimit(native::Handle handle, std::size_t limit, std::string& bytes)
{
    const std::size_t most = limit < SIZE_MAX ? limit + 1 : limit;
    const std::size_t size = native::RegularSize(handle);
    bytes.resize(std::min(size < SIZE_MAX ? size + 1 : size, most));
    std::size_t done = 0;
    while (done < most) {
        if (done == bytes.size())
            bytes.resize(std::min(most, done + std::max(done, kPieceSize)));
        int error = 0;
        const std::ptrdiff_t got = native::ReadSome(handle, bytes.data() + done, bytes.size() - done, error);
        if (got < 0) {
            bytes.clear();
            return error;
        }
        if (got == 0)
            break;
        done += static_cast<std::size_t>(got);
    }
    bytes.resize(done);
    return 0;
}

// A text's pieces up to its first NUL or until piece says stop, then those
// from that NUL on until afterNul, when given, says stop; the text's length
// handed on. EReadError, with why, when the read of path (nullptr for
// standard input) fails.
std::size_t ForEachTextPiece(native::Handle handle, const std::string* path, const TextPiece& piece,
                             const TextPiece& afterNul, NulFinder finder)
{
    TextSplit split(piece, afterNul, finder);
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

TextSplit::TextSplit(TextPiece piece, TextPiece afterNul, NulFinder finder)
    : piece_(std::move(piece)), afterNul_(std::move(afterNul)), finder_(finder)
{
}

bool TextSplit::operator()(std::string_view bytes)
{
    if (ended_)
        return afterNul_(bytes);
    std::string_view text;
    if (finder_ == NulFinder::Piece) {
        // A search of every piece here cost convert of the 1M-line text 4.6M
        // of its 28.8M instructions (callgrind).
        const bool more = piece_(bytes);
        text = more ? bytes : UpToNul(bytes);
        length_ += text.size();
        if (!more && text.size() == bytes.size())
            return false;
    } else {
        text = UpToNul(bytes);
        length_ += text.size();
        if (!text.empty() && !piece_(text))
            return false;
    }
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

std::size_t ReadTextPieces(std::string_view bytes, const TextPiece& piece, const TextPiece& afterNul,
                           NulFinder finder)
{
    TextSplit split(piece, afterNul, finder);
    ForEachPieceOf(bytes, split);
    return split.TextLength();
}

std::string ReadFileUpTo(const std::string& path, std::size_t limit)
{
    return TReadingFile(path).ReadUpTo(limit);
}

bool LookAtRegularFile(const std::string& path, std::size_t limit, const TextPiece& piece)
{
    int error = 0;
    return native::LookThrough(native::OpenToLook(path, error), limit, piece);
}

bool LookAtStandardOutput(const TextPiece& piece, std::size_t limit)
{
    return native::LookThrough(native::StandardOutputToLook(), limit, piece);
}

namespace native {

bool LookThrough(Handle handle, std::size_t limit, const std::function<bool(std::string_view)>& piece,
                 int* readError)
{
    const File file(handle);
    if (file.Get() == kClosed || !IsRegular(file.Get()))
        return false;
    // A look costs no memory of the file's length: a text of 92 KB read whole
    // took 23 fresh pages of a load over it (/usr/bin/time -f %R).
    char buffer[16384];
    int error = 0;
    for (std::size_t done = 0; done < limit;) {
        const std::ptrdiff_t got = ReadSome(file.Get(), buffer, std::min(sizeof buffer, limit - done), error);
        if (got < 0) {
            if (readError)
                *readError = error;
            return false;
        }
        if (got == 0 || !piece(std::string_view(buffer, static_cast<std::size_t>(got))))
            break;
        done += static_cast<std::size_t>(got);
    }
    return true;
}

}  // namespace native

std::string ReadTextFile(const std::string& path)
{
    const native::File file(OpenTextFile(path));
    std::string text;
    text.reserve(native::RegularSize(file.Get()));
    ForEachTextPiece(file.Get(), &path, [&](std::string_view piece) {
        text += piece;
        return true;
    }, {}, NulFinder::Read);
    return text;
}

std::size_t ReadTextFilePieces(const std::string& path, const TextPiece& piece, const TextPiece& afterNul,
                               NulFinder finder)
{
    const native::File file(OpenTextFile(path));
    return ForEachTextPiece(file.Get(), &path, piece, afterNul, finder);
}

std::string ReadStandardInput(std::size_t limit)
{
    return TReadingFile("-").ReadUpTo(limit);
}

void ReadStandardInputTextPieces(const TextPiece& piece, const TextPiece& afterNul, NulFinder finder)
{
    ForEachTextPiece(native::StandardInput(), nullptr, piece, afterNul, finder);
}


void WriteStandardOutput(std::string_view bytes)
{
    if (const int error = native::WriteAll(native::StandardOutput(), bytes.data(), bytes.size()))
        throw EWriteError(native::StreamFault(error));
}


}  // namespace platform

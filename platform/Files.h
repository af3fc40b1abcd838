// Whole-file replacement and the reads of tables and texts. Every system
// call of the tool lives behind these functions: Files.cpp and Reads.cpp hold the rules,
// platform/posix/ and platform/windows/ the native calls.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

namespace platform {

// Takes the next piece of a file or a text; false stops the read there.
using TextPiece = std::function<bool(std::string_view)>;

// Writes a file as a whole: the new content goes to a temporary file in the
// target's folder (unnamed where the system allows, so a killed process
// leaves nothing behind), is flushed to the disk, and only then replaces the
// target, keeping its mode, its ACL and extended attributes and, where
// allowed, its owner and group (an ACL that cannot be kept refuses the
// save). A symbolic link is followed as the kernel's protected_symlinks rule
// would, or refused with ELinkRefusedError. A failure leaves the earlier
// file as it was and no temporary file behind. A killed save may leave its
// temporary file, which stays: a save removes no file it did not create,
// whatever its name. When the folder takes no new file, an existing target
// is refused with EFolderCreateError and never written in place. Devices,
// and /dev/stdout, /dev/stderr, /dev/fd/N, which mean the descriptor itself,
// are written where they are, never truncated; a pipe or a socket reached by
// its name is refused with ENotRegularFileError. Steps raise EInOutError.
class TReplacingFile {
public:
    explicit TReplacingFile(std::string path);
    ~TReplacingFile();  // without Commit, the target stays as it was
    TReplacingFile(const TReplacingFile&) = delete;
    TReplacingFile& operator=(const TReplacingFile&) = delete;

    void Open();
    // After Open: whether the bytes go to a terminal, by whatever name.
    bool IsTerminal() const;
    // After Open: the bytes of the regular file the save would replace, or
    // that a descriptor it writes to stands for, from its start, handed to
    // piece from one small buffer until it says stop. Read through what
    // Open opened, never by the name again, so they are the bytes of the
    // file that the save replaces; false when there is none, or it cannot
    // be read. At most limit bytes are read.
    bool LookAtOld(const TextPiece& piece, std::size_t limit = SIZE_MAX) const;
    const std::string& Path() const { return path_; }
    void Write(const void* buffer, std::size_t count);
    // A failure once the new file has taken the old one's place raises
    // EFolderNotSyncedError.
    void Commit();

private:
    void Discard() noexcept;

    struct State;  // the system's handle and names, in Files.cpp
    std::string path_;  // as given
    std::unique_ptr<State> state_;
};

#ifndef _WIN32
// Tests: make the replacing write use named temporary files, as on file
// systems that have no unnamed ones.
void PreferNamedTemporaryFiles(bool named);
#endif

// A file, a pipe, a device or standard input ("-") opened once for reading,
// so that what is read first and what follows come from the one handle,
// whatever it is: a pipe cannot be opened again. Opening raises EInOutError
// (a folder too); a failing read raises EInOutError for a file, and
// EReadError for standard input.
class TReadingFile {
public:
    explicit TReadingFile(const std::string& path);
    ~TReadingFile();
    TReadingFile(const TReadingFile&) = delete;
    TReadingFile& operator=(const TReadingFile&) = delete;

    // At most limit + 1 more bytes, so that the caller can refuse what is
    // too long without reading on.
    std::string ReadUpTo(std::size_t limit);
    // The bytes that follow, NULs and all, handed to piece in order until
    // the end or until piece says stop; how many were handed on.
    std::size_t ReadPieces(const TextPiece& piece);

private:
    [[noreturn]] void Fail(int error) const;

    std::string path_;
    std::intptr_t handle_;
    bool owned_;
};

// The bytes of a file, a pipe or a device, as a table is read: at most
// limit + 1 of them, so that the caller can refuse what is too long without
// reading on. Steps raise EInOutError.
std::string ReadFileUpTo(const std::string& path, std::size_t limit);

// The first bytes of a regular file, at most limit of them, opened without
// waiting on a pipe or a device, handed to piece from one small buffer until
// piece says stop; false for anything else, or for a file that cannot be
// opened or read. For a look at what a file holds.
bool LookAtRegularFile(const std::string& path, std::size_t limit, const TextPiece& piece);

// The same look at the regular file that standard output was sent to.
bool LookAtStandardOutput(const TextPiece& piece, std::size_t limit = SIZE_MAX);

// The bytes of a text file up to its first NUL; EFOpenError when it cannot
// be opened, EReadError when it cannot be read.
std::string ReadTextFile(const std::string& path);
// Who finds the NUL that ends a text read in pieces: the read, which hands
// the piece the text alone, or the piece, which is handed the bytes as they
// come and says stop at the latest with the bytes that hold the NUL. The
// read then looks for it in those bytes alone, so that no byte is searched
// twice; where they hold none, the stop ends the read.
enum class NulFinder { Read, Piece };
// The same bytes handed to piece in order, a buffer's worth at a time, so a
// large file costs no memory of its size, until the text ends or piece says
// stop; returns how many were handed on. Then, when afterNul is given, the
// bytes from the text's first NUL on, NULs and all, until it says stop.
std::size_t ReadTextFilePieces(const std::string& path, const TextPiece& piece, const TextPiece& afterNul = {},
                               NulFinder finder = NulFinder::Read);
// What the reads of a text hand on of its bytes, for bytes that come in
// pieces of any size: the text up to its first NUL to piece, then what
// follows to afterNul, when given, each until it says stop.
class TextSplit {
public:
    TextSplit(TextPiece piece, TextPiece afterNul = {}, NulFinder finder = NulFinder::Read);
    // False once the reading should stop.
    bool operator()(std::string_view bytes);
    // Of the text handed on.
    std::size_t TextLength() const { return length_; }

private:
    TextPiece piece_;
    TextPiece afterNul_;
    NulFinder finder_;
    std::size_t length_ = 0;
    bool ended_ = false;
};
// A file's bytes already in memory, handed on as ReadPieces and
// ReadTextFilePieces hand on the file's, in the same pieces.
std::size_t ReadPieces(std::string_view bytes, const TextPiece& piece);
std::size_t ReadTextPieces(std::string_view bytes, const TextPiece& piece, const TextPiece& afterNul = {},
                           NulFinder finder = NulFinder::Read);
// Standard input until it ends or until more than limit bytes came: at most
// limit + 1 bytes, so that the caller can refuse the rest unread.
// EReadError when it cannot be read.
std::string ReadStandardInput(std::size_t limit);
// The same as a text: up to its first NUL, then to afterNul as above.
void ReadStandardInputTextPieces(const TextPiece& piece, const TextPiece& afterNul = {},
                                 NulFinder finder = NulFinder::Read);
// A text ends at its first NUL.
std::string_view UpToNul(std::string_view bytes);
// Saves text, replacing the file as a whole: EFCreateError when it cannot be
// created, EWriteError when it cannot be written. opened, when given, is
// shown the save once it is open, before a byte is written, and may refuse
// it by raising.
void SaveTextFile(const std::string& path, const std::string& text,
                  const std::function<void(const TReplacingFile&)>& opened = {});
// Writes bytes to standard output; EWriteError when they do not all go out.
void WriteStandardOutput(std::string_view bytes);

}  // namespace platform

// Untyped files with record size 1, whole-file replacement, and text files.
// Every system call of the tool lives behind these functions, one source
// file per operating system.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

namespace platform {

// Every step raises EInOutError at once when it fails.
class TUntypedFile {
public:
    enum class Mode { ReadOnly, ReadWrite };

    TUntypedFile() = default;
    ~TUntypedFile();
    TUntypedFile(const TUntypedFile&) = delete;
    TUntypedFile& operator=(const TUntypedFile&) = delete;

    void Assign(const std::string& path) { path_ = path; }
    const std::string& Path() const { return path_; }
    bool IsOpen() const { return fd_ >= 0; }

    // Opens an existing file.
    void Reset(Mode mode = Mode::ReadWrite);
    // Creates the file, or empties it if it exists; opened for reading and writing.
    void Rewrite();
    // Reads exactly count bytes (100 when the file ends first).
    void BlockRead(void* buffer, std::size_t count);
    // Writes exactly count bytes (101 when fewer are written).
    void BlockWrite(const void* buffer, std::size_t count);
    std::int64_t FileSize();
    void Close();

private:
    std::string path_;
    std::intptr_t fd_ = -1;  // a descriptor, or a handle on Windows
};

// Writes a file as a whole: the new content goes to a temporary file beside
// the target, which replaces the target only once it is complete, so a
// failure leaves the earlier file as it was and no temporary file behind.
// Devices and pipes, and targets in folders that refuse a new file but whose
// file may be written, are written in place. Steps raise EInOutError.
class TReplacingFile {
public:
    explicit TReplacingFile(std::string path);
    ~TReplacingFile();  // without Commit, the target stays as it was
    TReplacingFile(const TReplacingFile&) = delete;
    TReplacingFile& operator=(const TReplacingFile&) = delete;

    void Open();
    void Write(const void* buffer, std::size_t count);
    void Commit();

private:
    void Discard() noexcept;

    std::string path_;      // as given
    std::string target_;    // after following symbolic links
    std::string temporary_; // empty when writing in place
    std::intptr_t fd_ = -1;  // a descriptor, or a handle on Windows
    bool keepMode_ = false;
    unsigned mode_ = 0;
};

// The bytes of a text file up to its first NUL; EFOpenError when it cannot
// be opened, EReadError when it cannot be read.
std::string ReadTextFile(const std::string& path);
// The same bytes handed to piece in order, a buffer's worth at a time, so a
// large file costs no memory of its size; returns how many there were.
std::size_t ReadTextFilePieces(const std::string& path, const std::function<void(std::string_view)>& piece);
// All of standard input, as it comes.
std::string ReadStandardInput();
// Standard input handed to piece a buffer's worth at a time, until it ends
// or piece throws.
void ReadStandardInputPieces(const std::function<void(std::string_view)>& piece);
// A text ends at its first NUL.
std::string_view UpToNul(std::string_view bytes);
// Saves text, replacing the file as a whole: EFCreateError when it cannot be
// created, EWriteError when it cannot be written.
void SaveTextFile(const std::string& path, const std::string& text);
// Writes bytes to standard output; EWriteError when they do not all go out.
void WriteStandardOutput(const std::string& bytes);

}  // namespace platform

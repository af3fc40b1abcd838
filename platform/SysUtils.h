// Exceptions of the class library the tool is written against, with their
// messages in the process's language (Translate.h); every failure the user
// sees is one of these.
#pragma once

#include <optional>
#include <stdexcept>
#include <string>

namespace platform {

// The class library's input/output error codes.
namespace iocode {
inline constexpr int kFileNotFound = 2;
inline constexpr int kPathNotFound = 3;
inline constexpr int kTooManyOpenFiles = 4;
inline constexpr int kAccessDenied = 5;
inline constexpr int kWriteProtected = 19;  // a read-only file system or medium
inline constexpr int kReadPastEnd = 100;
inline constexpr int kDiskFull = 101;
inline constexpr int kFileNotOpen = 103;
inline constexpr int kInvalidNumericInput = 106;
// A system error that none of the codes fits: it keeps its own number, as
// the fault's native error, and is told in its own words (SystemErrorText).
inline constexpr int kSystemError = -1;
}  // namespace iocode

// What the path of a failed step turned out to be, found by the file layer
// where the step failed, for a front end that says more than the code.
// ForeignLink: the path is a symbolic link another user planted in a shared
// folder (ELinkRefusedError). ProcessLink: a link of /proc to what a process
// has open (EProcessLinkError). NotRegular: a pipe or a socket, which a save
// refuses. NotSynced: the file was replaced, but its folder could not be
// flushed; NewNotSynced, the same for a new file.
enum class PathCause {
    Unknown, IsFolder, MissingFolder, FolderDenied, MissingFile, FileDenied, ForeignLink, ProcessLink, NotRegular,
    NotSynced, NewNotSynced
};

// A failed file step: its code, the system's own error (0 for none), the path
// and what the path was.
struct FileFault {
    int code = iocode::kSystemError;
    int native = 0;
    std::string path;
    PathCause cause = PathCause::Unknown;
};

class Exception : public std::exception {
public:
    explicit Exception(std::string message) : message_(std::move(message)) {}
    const std::string& Message() const noexcept { return message_; }
    const char* what() const noexcept override { return message_.c_str(); }
    // The file step that failed, when the failure was one.
    const FileFault* Fault() const noexcept { return fault_ ? &*fault_ : nullptr; }

protected:
    Exception(std::string message, std::optional<FileFault> fault)
        : message_(std::move(message)), fault_(std::move(fault)) {}

private:
    std::string message_;
    std::optional<FileFault> fault_;
};

// A file step failed; ErrorCode is one of iocode's.
class EInOutError : public Exception {
public:
    explicit EInOutError(int code);
    explicit EInOutError(FileFault fault);
    int ErrorCode() const noexcept { return code_; }

protected:
    EInOutError(int code, std::string message, std::optional<FileFault> fault = std::nullopt)
        : Exception(std::move(message), std::move(fault)), code_(code) {}

private:
    int code_;
};

// A file could not be replaced because its folder takes no new file, so
// nothing was written; ErrorCode says why, as for any other file step.
class EFolderCreateError : public EInOutError {
public:
    EFolderCreateError(const std::string& folder, int code);
    EFolderCreateError(const std::string& folder, const FileFault& why);
};

// A save of path was asked to follow a symbolic link, path itself or one it
// leads to, that another user planted in a folder open to all; nothing was
// written. The message names the link; a command line, which names path
// already, names it only when it is another (then the error has no fault).
class ELinkRefusedError : public EInOutError {
public:
    ELinkRefusedError(const std::string& path, const std::string& link);
};

// A save's path met a link of /proc that stands for what a process has open
// (a descriptor of another process, its folder, its program): its text may
// name another file than the one open, or none, so it is not followed, and
// nothing was written. Named as ELinkRefusedError names its link.
class EProcessLinkError : public EInOutError {
public:
    EProcessLinkError(const std::string& path, const std::string& link);
};

// A save was given a pipe or a socket by its name; nothing was written.
class ENotRegularFileError : public EInOutError {
public:
    explicit ENotRegularFileError(const std::string& path);
};

// The new file has replaced the old one, or taken a new name (replaced
// false), but flushing its folder failed, so that a power loss might still
// bring the old one back, or none.
class EFolderNotSyncedError : public EInOutError {
public:
    EFolderNotSyncedError(const FileFault& why, bool replaced);
};

class EStreamError : public Exception {
public:
    using Exception::Exception;
};

class EFOpenError : public EStreamError {
public:
    EFOpenError(const std::string& path, FileFault why);
};

class EFCreateError : public EStreamError {
public:
    EFCreateError(const std::string& path, FileFault why);
};

// The stream's words, for the window; why, when known, for a command line.
class EWriteError : public EStreamError {
public:
    EWriteError();
    explicit EWriteError(FileFault why);
};

class EReadError : public EStreamError {
public:
    EReadError();
    explicit EReadError(FileFault why);
};

class EInvalidOperation : public Exception {
public:
    using Exception::Exception;
};

// The class library's text for a code; a system error (native, with
// iocode::kSystemError) in its own words.
std::string InOutErrorMessage(int code, int native = 0);

// What one of the system's error numbers (errno, or a Windows error code)
// means, in the process's language.
std::string SystemErrorText(int native);

// How much a failure's text says: the window's box shows the class
// library's message; a command line says, where the file layer found it,
// what the path turned out to be ("Dossier introuvable").
enum class Detail { Window, Cause };

// The one text of a failure, for the window and for the command line.
std::string ErrorText(const Exception& e, Detail detail);

// The text an error box shows for a message: a final "." is added when the
// message ends in a character that sorts after it (letters, digits, accents).
std::string DisplayText(const std::string& message);

}  // namespace platform

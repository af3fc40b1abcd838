// Exceptions of the class library the tool is written against, with its
// French messages; every failure the user sees is one of these.
#pragma once

#include <stdexcept>
#include <string>

namespace platform {

class Exception : public std::exception {
public:
    explicit Exception(std::string message) : message_(std::move(message)) {}
    const std::string& Message() const noexcept { return message_; }
    const char* what() const noexcept override { return message_.c_str(); }

private:
    std::string message_;
};

// A file step failed; ErrorCode is the code the class library reports
// (2 file not found, 3 bad path, 5 access denied, 100 read past end,
// 101 disk full, or the system's own error number).
class EInOutError : public Exception {
public:
    explicit EInOutError(int code);
    int ErrorCode() const noexcept { return code_; }

protected:
    EInOutError(int code, std::string message) : Exception(std::move(message)), code_(code) {}

private:
    int code_;
};

// A file could not be replaced because its folder takes no new file, so
// nothing was written; ErrorCode says why, as for any other file step.
class EFolderCreateError : public EInOutError {
public:
    EFolderCreateError(const std::string& folder, int code);
};

// A save was asked to follow a symbolic link that another user planted in
// a folder open to all; nothing was written.
class ELinkRefusedError : public EInOutError {
public:
    explicit ELinkRefusedError(const std::string& link);
};

class EStreamError : public Exception {
public:
    using Exception::Exception;
};

class EFOpenError : public EStreamError {
public:
    explicit EFOpenError(const std::string& path);
};

class EFCreateError : public EStreamError {
public:
    explicit EFCreateError(const std::string& path);
};

class EWriteError : public EStreamError {
public:
    EWriteError();
};

class EReadError : public EStreamError {
public:
    EReadError();
};

class EInvalidOperation : public Exception {
public:
    using Exception::Exception;
};

std::string InOutErrorMessage(int code);

// The text an error box shows for a message: a final "." is added when the
// message ends in a character that sorts after it (letters, digits, accents).
std::string DisplayText(const std::string& message);

}  // namespace platform

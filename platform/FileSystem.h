// The native half of the file layer: the calls each system's files make,
// behind which Files.cpp and Reads.cpp state the rules once. Errors are the system's own
// numbers (errno, or GetLastError's), 0 for none; FaultFor classifies them,
// once, where the call returned. Internal to platform/.
#pragma once

#include "SysUtils.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>

namespace platform::native {

// How many fresh names a temporary file is given before its folder is
// taken to refuse new files.
inline constexpr int kMostNameAttempts = 100;

using Handle = std::intptr_t;  // a descriptor, or a HANDLE
inline constexpr Handle kClosed = -1;

FileFault FaultFor(int error, const std::string& path);
// The same error where the step already knows what the path is.
FileFault FaultAt(int error, const std::string& path, PathCause cause);
// A standard stream's failure: its code alone, with no path to look at.
FileFault StreamFault(int error);
// A save's steps, classified where they failed, without looking at the
// path again: a new file the folder would not take, and any later step.
FileFault CreateFault(int error, const std::string& path);
FileFault StepFault(int error, const std::string& path);

// A path's folder and last name, and a name in a folder, in the system's
// spelling of paths.
std::string FolderOf(const std::string& path);
std::string NameOf(const std::string& path);
std::string InFolder(const std::string& folder, const std::string& name);
unsigned long ProcessId();

// kClosed, with error, when the file, pipe or device cannot be opened.
Handle OpenToRead(const std::string& path, int& error);
bool IsFolder(Handle handle);
// The same open for a look that must not wait: a pipe with no writer or a
// device opens at once, to be told apart by IsRegular.
Handle OpenToLook(const std::string& path, int& error);
bool IsRegular(Handle handle);
// A regular file's size, to reserve room for it; 0 for anything else.
std::size_t RegularSize(Handle handle);
// At most size bytes, as they come: how many (0 at the end, which a closed
// pipe is too), or -1 with error. An interrupted call is made again.
std::ptrdiff_t ReadSome(Handle handle, char* buffer, std::size_t size, int& error);
// Every byte, or the error; a write that makes no progress is a full disk.
int WriteAll(Handle handle, const void* buffer, std::size_t count);
int Close(Handle handle);
Handle StandardInput();
Handle StandardOutput();

// Hands piece the bytes of handle, a regular file, from one small buffer,
// at most limit of them, until it says stop, then closes it; false for no
// handle, anything but a regular file, or a failing read, whose error goes
// to readError where one is given. For a look at what a file holds
// (Reads.cpp).
bool LookThrough(Handle handle, std::size_t limit, const std::function<bool(std::string_view)>& piece,
                 int* readError = nullptr);

// Closes its handle when the scope ends, however it ends.
class File {
public:
    explicit File(Handle handle) : handle_(handle) {}
    ~File()
    {
        if (handle_ != kClosed)
            Close(handle_);
    }
    File(const File&) = delete;
    File& operator=(const File&) = delete;
    Handle Get() const { return handle_; }

private:
    Handle handle_;
};

// The replacing write.
// NotRegular: a pipe or a socket reached by its name, which a save refuses
// rather than wait on or write into.
enum class Found { New, Folder, ReadOnlyFile, NotRegular, Stream, File };

struct Target {
    std::string path;        // the file to replace, after symbolic links
    Found found = Found::New;
    Handle stream = kClosed; // opened where it stands, for Found::Stream
    bool terminal = false;   // the stream is a terminal, whatever its name
    // POSIX: the folder the last part of path stands in, the part's name
    // there, and the file it names, opened once; every later step is taken
    // relative to the folder, never by path again.
    Handle folder = kClosed;
    std::string name;
    Handle existing = kClosed;
    // POSIX: what a replaced file keeps.
    std::uint32_t mode = 0, owner = 0, group = 0;
};

// What a save of path meets; raises the refusals of links and of a folder
// on the way that is missing or may not be searched, each with its cause.
Target FindTarget(const std::string& path);
// A new handle that reads from its start the regular file a save would
// replace, or that its stream is; taken from what FindTarget opened where
// the system allows, so no name is looked up again. kClosed for anything
// else, or for a file that cannot be read: for the file a save replaces,
// error then says why (a stream that cannot be read leaves it 0).
Handle OpenOldToLook(const Target& target, int& error);
// The same for the regular file that standard output was sent to.
Handle StandardOutputToLook();
// 0, or the error with which the target's folder would refuse a rename of a
// file of its own, which puts a named temporary in the target's place, and
// so the removal of the temporary too (an append-only folder): the save
// then creates nothing.
int ReplaceRefused(const Target& target);
// Closes what FindTarget opened, but for the stream.
void Release(Target& target) noexcept;
// A new file in the target's folder with no name until PutInPlace gives it
// one; kClosed with error, NoUnnamedFiles(error) where the system makes none.
Handle CreateUnnamed(const Target& target, int& error);
bool NoUnnamedFiles(int error);
// A new file of that name in the target's folder, never an existing one
// (AlreadyExists(error)); on POSIX, slot records it for the signal handlers
// that remove it.
Handle CreateNamed(const std::string& name, const Target& target, int& slot, int& error);
bool AlreadyExists(int error);
void RemoveTemporary(const std::string& name, const Target& target, int& slot) noexcept;
// Gives the new file what the replaced one had; 0 or why the save stops.
int KeepAttributes(Handle handle, const Target& target);
int Flush(Handle handle);
// Closes the new file and puts it in the target's place, giving an unnamed
// one a name first (newName, again while AlreadyExists); handle and
// temporary tell the caller what is left to remove on failure.
int PutInPlace(Handle& handle, std::string& temporary, int& slot, const Target& target,
               const std::function<std::string()>& newName);
// Makes the folder's entries last through a power loss; 0 or the error.
int SyncFolder(const Target& target);

}  // namespace platform::native

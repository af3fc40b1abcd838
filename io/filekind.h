// What kind of file a save would replace, so that no save puts a table in
// place of a definitions text, the user's own source, or a text in place of
// a table.
#pragma once

#include "Files.h"
#include "SysUtils.h"

#include <functional>

#include <string>

namespace korvane {

enum class FileKind { Other, Table, DefinitionText };

// A table: a regular file that begins with "HPHP48-". A definitions text: a
// regular file with at least one definition line (one that begins with "=",
// after blanks perhaps, and after a UTF-8 byte order mark for the first)
// and no NUL. Anything else is Other; a file that cannot be read is refused
// by the save's look at it, as its cause.
// look hands on the file's bytes from its start, at most limit of them,
// false when it cannot.
using FileLook = std::function<bool(const platform::TextPiece&, std::size_t limit)>;
FileKind KindOfFile(const FileLook& look);
// Whether the file look reads begins as every table file does; its first
// bytes alone are read.
bool StartsAsTableFile(const FileLook& look);

// A save of writing over path, which is of the other kind; nothing is written.
class EOtherKindError : public platform::Exception {
public:
    EOtherKindError(const std::string& path, FileKind found);
    FileKind Found() const { return found_; }

private:
    FileKind found_;
};

// Raises EOtherKindError when the file that an opened save would replace,
// read through what it opened, is of the other kind than writing; Other
// writes anything.
void RefuseOtherKind(const platform::TReplacingFile& file, FileKind writing);
// The same for the regular file that standard output was sent to, named "-".
void RefuseOtherKindOnStandardOutput(FileKind writing);

// What a line that names the file says of the refusal.
std::string OtherKindText(FileKind found);

}  // namespace korvane

// What kind of file a save would replace, so that no save puts a table in
// place of a definitions text, the user's own source, or a text in place of
// a table.
#pragma once

#include "SysUtils.h"

#include <string>

namespace korvane {

enum class FileKind { Other, Table, DefinitionText };

// A table: a regular file that begins with "HPHP48-". A definitions text: a
// regular file with at least one definition line (one that begins with "=")
// and no NUL in its first kMostLooked bytes. Anything else, and a file that
// cannot be read (its save then says why), is Other.
FileKind KindOfFile(const std::string& path);
inline constexpr std::size_t kMostLooked = 1 << 20;

// A save of writing over path, which is of the other kind; nothing is written.
class EOtherKindError : public platform::Exception {
public:
    EOtherKindError(const std::string& path, FileKind found);
    FileKind Found() const { return found_; }

private:
    FileKind found_;
};

// Raises EOtherKindError when path holds the other kind of file than writing.
void RefuseOtherKind(const std::string& path, FileKind writing);

// What a line that names the file says of the refusal.
std::string OtherKindText(FileKind found);

}  // namespace korvane

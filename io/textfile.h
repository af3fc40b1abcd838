// Definition texts on disk, for the window and korvane-cli: read in pieces
// through the definition filter, so that memory stays flat whatever the
// text's length.
#pragma once

#include "Classes.h"
#include "definitiontext.h"

#include <cstddef>
#include <limits>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace korvane {

// Where the kept lines of a text stood in its file, for warnings that name
// them as korvane-cli does.
struct KeptPlaces {
    std::vector<LinePlace> places;
    std::vector<std::size_t> indented;  // as DefinitionText has them
    std::size_t nulLine = 0;  // as DefinitionText has it
};

// The definition lines of a text file (EFOpenError when it cannot be opened),
// each with its line in the file as its attached integer; textLength, when
// given, receives the length of the whole text up to its first NUL. Reading
// stops as soon as the text passes limit: textLength is then past limit, and
// the lines are those of the text read so far. kept, when given, receives
// where each line stood.
platform::TStringList ReadDefinitionFile(const std::string& path, std::size_t* textLength = nullptr,
                                         std::size_t limit = std::numeric_limits<std::size_t>::max(),
                                         KeptPlaces* kept = nullptr);

// The kept lines of a text, each with its place, for korvane-cli.
struct DefinitionText {
    KeptLines lines;  // each with its number and whether it was cut
    std::string start;  // the text's first bytes, up to eight
    std::size_t nulLine = 0;  // the line of a NUL that more than NULs follow; 0 for none
    std::vector<std::size_t> indented;  // the lines dropped for blanks before their "=", in order
};

// Reads a text file or, for "-", standard input through the filter and keeps
// its lines with their places. It stops reading and raises ETableError at
// the first kept line that takes the table past the largest object the
// format holds, so no text can take more memory than one table's lines.
// Past the text's NUL it reads only what NulTail looks at.
DefinitionText ReadDefinitionText(const std::string& path);
// The same of a file's bytes already in memory, for the page.
DefinitionText DefinitionTextOf(std::string_view bytes);

// The same of a file's bytes fed a piece at a time, of any size, as they
// come to a reader that cannot wait for them inside a call (the page, as the
// browser reads the file). Feed raises ETableError where ReadDefinitionText
// would.
class DefinitionTextReader {
public:
    DefinitionTextReader();
    ~DefinitionTextReader();
    // False once nothing that follows can change the text.
    bool Feed(std::string_view bytes);
    DefinitionText Finish();

private:
    struct State;
    std::unique_ptr<State> state_;
};

}  // namespace korvane

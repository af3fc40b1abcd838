// The steps of convert, check and find that korvane-cli and the page both
// take: what each finds, in structured form, for each front end to show
// in its own way.
#pragma once

#include "composer.h"
#include "layout.h"
#include "textfile.h"
#include "verify.h"

#include "Files.h"
#include "SysUtils.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace korvane {

class TableLookup;

enum class NoticeKind {
    Misread,  // the text checker's finding of a line stored otherwise than it reads
    Cut,      // a line longer than the filter keeps
    Empty,    // no definition line: line 0
    Dropped,  // more than NULs after the NUL that ends the text, which is not read
};

// Lines, each followed by end, in one string sized once; escaped, no
// control byte of a name can take a terminal or a page over.
std::string Joined(std::span<const std::string> lines, const char* end, bool escaped);

// A line convert warns about, or refuses under --strict.
struct Notice {
    std::size_t line;  // 0 for the whole text
    NoticeKind kind;
    std::string warning;
    std::string error;  // the words of the refusal
};

// What follows the file's name in convert's line for a notice:
// ":LINE: Avertissement : …", or as a refusal ":LINE: …".
std::string Located(const Notice& n, bool refused);

struct Converted {
    ComposedTable table;
    std::size_t notices = 0;
};

// convert on a text read: ETableError for a table given as a text, each
// notice told as it is found, then the table composed (or its refusal).
Converted ConvertText(const DefinitionText& text, const std::function<void(const Notice&)>& tell);

// What the window tells of convert's warnings once it has saved a table from
// lines it kept of the file name: the first kShownWarnings, each worded as
// korvane-cli words it after the file's name, then how many more; empty
// when there is none.
inline constexpr std::size_t kShownWarnings = 20;
std::string WarningsText(const std::string& name, const platform::TStrings& lines, const KeptPlaces& kept);

// How much check reads of a file first: one byte past the largest table.
inline constexpr std::size_t kCheckHead = layout::kMaxTableFileSize;

// A check finding, of a table (where is a nibble) or of a text (a line).
struct CheckFinding {
    bool inTable;
    Finding finding;
};

// What follows the file's name in check's line for a finding:
// ": nibble N: …", ":LINE: …" or ": …".
std::string Located(const CheckFinding& f);

// Takes the next piece of a text; false once nothing more can change the
// findings, which stops the read.
using PieceFeed = platform::TextPiece;

// check on one input, opened once: its head is read up to kCheckHead and,
// when it is the start of a longer text that may still change the
// findings, the rest from the same handle, as it is (NULs too), so a pipe
// is checked as a file is. pieceDone follows each piece checked.
void CheckInput(platform::TReadingFile& input, const std::function<void(const CheckFinding&)>& report,
                const std::function<void()>& pieceDone);
// The same of a file's bytes already in memory, read as CheckInput reads the file.
void CheckBytes(std::string_view bytes, const std::function<void(const CheckFinding&)>& report,
                const std::function<void()>& pieceDone);

// "#2C5" or "2c5": up to eight hexadecimal digits.
std::optional<std::uint32_t> ParseValue(const std::string& text);
// The refusal of a value ParseValue does not take.
std::string NotAValue(const std::string& text);

// find's answer for one name or value: its definition lines, or why none.
struct FindAnswer {
    std::vector<std::string> lines;
    const char* missing = nullptr;  // set when lines is empty
};
FindAnswer FindByName(TableLookup& lookup, const std::string& name);
FindAnswer FindByValue(TableLookup& lookup, std::uint32_t value);

}  // namespace korvane

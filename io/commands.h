// The commands: convert, load, dump, fields, check, find and info, each over
// one input read once, each giving back a plain result: the bytes or lines
// to write or show, the notices with their lines in the file, the figures.
// korvane-cli, the window and the page only present what comes back. Each
// command is in a file of its name; io/shown.cpp words what they give.
#pragma once

#include "composer.h"
#include "fields.h"
#include "layout.h"
#include "reader.h"
#include "tablebytes.h"
#include "textfile.h"
#include "verify.h"

#include "Classes.h"
#include "Files.h"

#include <cstddef>
#include <cstdint>
#include <exception>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace korvane {

class TableLookup;

// Standard input or output, where a path is given.
inline constexpr const char* kStandard = "-";

// What a command reads: a file or standard input ("-"), or a file's bytes
// already in memory (the page), opened or read once.
struct Input {
    std::string path;
    std::optional<std::string_view> bytes;

    static Input File(std::string path) { return {std::move(path), std::nullopt}; }
    static Input Memory(std::string_view bytes) { return {{}, bytes}; }
    bool IsStandard() const { return !bytes && path == kStandard; }
};

// ---- convert (io/convert.cpp)

enum class NoticeKind {
    Misread,  // the text checker's finding of a line stored otherwise than it reads
    Cut,      // a line longer than the filter keeps
    Empty,    // no definition line: line 0
    Dropped,  // more than NULs after the NUL that ends the text, which is not read
};

// A line convert warns about, or refuses under --strict.
struct Notice {
    std::size_t line;  // 0 for the whole text
    NoticeKind kind;
    std::string warning;
    std::string error;  // the words of the refusal
};

struct Converted {
    std::vector<Notice> notices;  // in the order they are told
    ComposedTable table;          // unless refused
    std::exception_ptr refusal;   // an ETableError, told after the notices
};

// A definitions text read once (a table given as a text is refused), its
// notices and its table. A text that cannot be read raises.
Converted Convert(const Input& text);
Converted Convert(const DefinitionText& text);
// The lines of a list (the window's), numbered where kept tells, else by
// their attached line or their place.
Converted Convert(const platform::TStrings& lines, const KeptPlaces& kept);

// ---- the table commands: a table read once, then read as each needs

// A table file or standard input, up to one byte past the largest table;
// ENotATable when it is larger.
TableBytes ReadTableInput(const Input& table);

// load (io/load.cpp): the definition lines in value order, each followed by
// end; shown, each line as a terminal or a page shows it.
std::string Load(const TableBytes& table, std::string_view end, bool shown);
// The same lines checked whole, to be written once the output is open, in
// pieces (korvane-cli).
TableText LoadText(const TableBytes& table, std::string_view end);
// The same lines as a list.
platform::TStringList LoadList(const TableBytes& table);

// dump (io/dump.cpp): the listing, a line per listing line.
std::vector<std::string> Dump(const TableBytes& table);
// dump --fields: a line per field, as far as the fields can be read, then
// the refusal that stops them, if any.
struct FieldLines {
    std::string lines;
    std::exception_ptr refusal;
};
FieldLines Fields(const TableBytes& table, bool shown);

// info (io/info.cpp): the figures, as convert -v gives them.
TableFigures Info(const TableBytes& table);

// ---- check (io/check.cpp)

// How much check reads of a file first: one byte past the largest table.
inline constexpr std::size_t kCheckHead = layout::kMaxTableFileSize;

// A check finding, of a table (where is a nibble) or of a text (a line).
struct CheckFinding {
    bool inTable;
    Finding finding;
};

// check on one input, opened once: a table field by field, anything else
// as a text, its head and, when the head is the start of a longer text that
// may still change the findings, its rest from the same handle, NULs and
// all, so a pipe is checked as a file is. Findings go to report as they are
// found; pieceDone follows each piece checked, for output that shows them
// at once and costs no memory of their number.
void Check(const Input& input, const std::function<void(const CheckFinding&)>& report,
           const std::function<void()>& pieceDone = [] {});
// check of a table read already (the page's), its object expanded once for
// check and every other read of it.
void Check(const TableBytes& table, const std::function<void(const CheckFinding&)>& report);

// ---- find (io/find.cpp)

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

// ---- how the results read (io/shown.cpp)

// Lines, each followed by end, in one string sized once; escaped, no
// control byte of a name can take a terminal or a page over.
std::string Joined(std::span<const std::string> lines, std::string_view end, bool escaped);

// What follows the file's name in convert's line for a notice:
// ":LINE: Avertissement : …", or as a refusal ":LINE: …".
std::string Located(const Notice& n, bool refused);

// What follows the file's name in check's line for a finding:
// ": nibble N: …", ":LINE: …" or ": …".
std::string Located(const CheckFinding& f);

// What the window tells of convert's notices once it has saved a table from
// lines it kept of the file name: the first kShownWarnings, each worded as
// korvane-cli words it after the file's name, then how many more; empty
// when there is none.
inline constexpr std::size_t kShownWarnings = 20;
std::string WarningsText(const std::string& name, std::span<const Notice> notices);

}  // namespace korvane

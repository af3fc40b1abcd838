// Integrity checks, like a database's: one finding per line, each naming
// where (a nibble of a table's object, a line of a text) and what. A table
// is checked field by field against the layout, since neither the reader
// nor the calculator trusts anything but the fields; a text is checked for
// what convert would refuse or silently read as something else.
//
// Findings are handed on as they are found, so a check costs no memory of
// its input's size.
#pragma once

#include "definitionline.h"
#include "definitiontext.h"

#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace korvane {

class TableBytes;

// What a finding means for convert.
enum class FindingKind {
    Refused,  // the format cannot hold it: convert refuses the text
    Misread,  // convert stores something other than what the line plainly says
    Damaged,  // a table's field disagrees with the layout
};

struct Finding {
    // A nibble of the object, or a line of the text; 0 for a finding about
    // a whole text, which has no line.
    std::size_t where;
    std::string message;
    FindingKind kind = FindingKind::Damaged;
};

using FindingSink = std::function<void(Finding&&)>;

// The findings of a table file's bytes, the first of each kind only, in the
// order of the object; none for a sound table. Reads nothing outside the
// bytes.
void VerifyTable(std::string_view fileBytes, const FindingSink& sink);
// The same of a table read already.
void VerifyTable(const TableBytes& table, const FindingSink& sink);
std::vector<Finding> VerifyTable(std::string_view fileBytes);

// The findings of a kept line whose entry is not what it plainly says,
// each of kind Misread: an empty name, no "EQU #" (the value is then 0), a
// value not all hexadecimal digits, more than eight digits. None for a line
// that ReadsAsWritten.
void FindMisreadings(std::string_view line, std::string_view name, const ValueText& value, std::size_t number,
                     const FindingSink& sink);
// The finding's message for a name that an earlier line defines already.
std::string NameDefinedAgain(std::string_view name, std::size_t firstLine);

// The finding's words for a NUL that more than NULs follow, which ends the
// text before its file ends.
std::string NulBeforeTheEnd();
// The words of a line with blanks before its "=", which is dropped.
std::string IndentedDefinition();

// Checks a text's kept lines one by one, as the filter hands them on, and
// hands each finding on at once. Names are remembered, for duplicates, only
// until the text passes the largest table the format holds.
class TextChecker {
public:
    explicit TextChecker(FindingSink sink);
    void Check(std::string_view line, LinePlace place);
    // A line dropped for the blanks before its "=".
    void Indented(std::size_t line);
    // The size the whole table would have, when the format cannot hold it.
    void Finish();

private:
    FindingSink sink_;
    std::unordered_map<std::string, std::size_t> names_;  // first line of each name
    std::size_t length_;
    std::size_t overAt_ = 0;  // the line that took the table past its limit
};

// Checks a file's raw bytes as a definitions text, fed in pieces of any
// size: its lines as TextChecker does, and the whole text, which may be no
// text at all (a NUL before the end, or mostly bytes that no text holds) or
// hold no definition line. Line findings of a file that turns out to be no
// text are not handed on.
class TextCheck {
public:
    explicit TextCheck(FindingSink sink);
    ~TextCheck();
    // False once nothing more can change the findings: the file is no
    // text, or the NULs after its text have gone on for the largest
    // table's size, which is taken for padding.
    bool Feed(std::string_view piece);
    void Finish();

private:
    struct State;
    std::unique_ptr<State> state_;
};

}  // namespace korvane

// Integrity checks, like a database's: one finding per line, each naming
// where (a nibble of a table's object, a line of a text) and what. A table
// is checked field by field against the layout, since neither the reader
// nor the calculator trusts anything but the fields; a text is checked for
// what convert would refuse or silently read as something else.
#pragma once

#include "definitiontext.h"

#include <cstddef>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace korvane {

struct Finding {
    std::size_t where;  // a nibble of the object, or a line of the text
    std::string message;
};

// The findings of a table file's bytes, the first of each kind only; none
// for a sound table. Reads nothing outside the bytes.
std::vector<Finding> VerifyTable(std::string_view fileBytes);

// Checks a text's kept lines one by one, as the filter hands them on.
class TextChecker {
public:
    void Check(std::string_view line, LinePlace place);
    // The findings, after the size the whole table would have.
    std::vector<Finding> Finish();

private:
    std::vector<Finding> findings_;
    std::unordered_map<std::string, std::size_t> names_;  // first line of each name
    std::size_t length_;
    std::size_t overAt_ = 0;  // the line that took the table past its limit
public:
    TextChecker();
};

}  // namespace korvane

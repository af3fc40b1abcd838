// A table file field by field, as check counts positions: every field of
// the object in order, from nibble 0 to its length with no gap, each with
// its digits as stored and what they mean; and a table's figures, as
// convert -v gives them for the table it writes.
#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>

namespace korvane {

struct ComposedTable;
class TableBytes;

struct TableField {
    std::size_t offset;       // the nibble of the object where it starts
    std::string_view digits;  // as stored, least significant first
    std::string field;        // what it is: "prolog", "slot 13", "record 2 name" ...
    std::string meaning;      // its value, or a name's bytes as they are
};

using FieldSink = std::function<void(const TableField&)>;

// Hands on the fields of a table file's bytes in order. On bytes that the
// reader refuses it hands on those it can read, then raises the reader's
// ENotATable.
void ListFields(const TableBytes& table, const FieldSink& sink);

// A field as dump --fields prints it: OFFSET, DIGITS, FIELD and MEANING
// between TABs, the meaning with each TAB and line break of a name as \x09,
// \x0A or \x0D so that no name splits its line, and with escapeControls
// (for a terminal or a page) its control bytes as EscapeControlText gives
// them.
std::string FieldLine(const TableField& field, bool escapeControls);

struct TableFigures {
    std::size_t entries = 0;
    std::size_t nibbles = 0;  // the object's length
    std::size_t bytes = 0;    // of the file
    std::string buckets;      // entries per bucket, each count after a space (moyenne)
};

// The figures of a table; ENotATable where the
// reader refuses them.
TableFigures ReadFigures(const TableBytes& table);
// Those of a table just composed.
TableFigures FiguresOf(const ComposedTable& table);
// "entries: 35\nnibbles: 1554\nbytes: 786\nbuckets: 0 1 ...\n"
std::string FiguresText(const TableFigures& figures);

}  // namespace korvane

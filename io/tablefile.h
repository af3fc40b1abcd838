// Table files on disk, for the window and korvane-cli: written whole by
// replacing the file, and named in the window's refusals.
#pragma once

#include "Classes.h"
#include "tableerror.h"

#include <string>

namespace platform {
class TReplacingFile;
}

namespace korvane {

struct ComposedTable;

// The window's refusal of a file that is no table: "Le fichier PATH n'est
// pas une table de définitions valide".
ENotATable NotATable(const std::string& path);

// Runs step, naming path in a refusal of the table code.
template <class F>
auto NamingTable(const std::string& path, F&& step)
{
    try {
        return step();
    } catch (const ENotATable&) {
        throw NotATable(path);
    }
}

// True for a regular file whose first bytes begin as every table file does;
// false for anything else, and for a file that cannot be read, whose
// opening then says why.
bool FileStartsAsTable(const std::string& path);

// Writes a composed table as the file path, replacing any file of that
// name whole; EInOutError on a failing step. What convert does once the
// table is composed.
void WriteTableFile(const std::string& path, const ComposedTable& table);
// The same into a file already opened, for a caller that looks at what it
// opened first.
void WriteTable(platform::TReplacingFile& file, const ComposedTable& table);

// Reads the file for reading only and lists its structure.
platform::TStringList ReadStructure(const std::string& path);

}  // namespace korvane

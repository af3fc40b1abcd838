// The definition table of the HP48: its nibble encodings, definition lines,
// and the component that writes lines as a table file and reads them back.
#pragma once

#include "Classes.h"
#include "layout.h"
#include "SysUtils.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace korvane {

// Refusals of our own: tables the format cannot hold, files that are no table.
class ETableError : public platform::Exception {
public:
    using Exception::Exception;
};

// The layout's names, for the code that has not moved to layout:: yet.
using layout::kFileHeader;
using layout::kProlog;
using layout::kWorkingTextSize;
using layout::kMaxValue;
using layout::kMaxNameLength;
inline constexpr long kMaxObjectNibbles = static_cast<long>(layout::kMaxObjectNibbles);
inline constexpr std::int64_t kMaxTableFileSize = static_cast<std::int64_t>(layout::kMaxTableFileSize);
using layout::NibbleField;
using layout::FieldValue;
using layout::ExpandObject;
using layout::NameHash;

std::string DefName(std::string_view line);
std::uint32_t DefValue(std::string_view line);
// "=NAME<TAB>EQU #VVVVV *"
std::string DefLine(std::string_view name, std::uint32_t value);

// The two sort orders of a write. Entries are indexes into the names list of
// the write, whose lines are the names and whose objects are the values.
int CompareByValue(const platform::TStringList& names, std::intptr_t a, std::intptr_t b);
// The same orders on the values and names themselves. Within a bucket a
// name's place is given by its key: its length, then its reversed prefix.
int CompareValues(std::int32_t a, std::int32_t b);
int CompareNamesInBucket(std::string_view a, std::string_view b);
struct BucketKey {
    std::size_t length;
    std::uint64_t prefix;
};
BucketKey BucketKeyOf(std::string_view name);
int CompareBucketKeys(const BucketKey& a, const BucketKey& b);
int CompareInBucket(const platform::TStringList& names, std::intptr_t a, std::intptr_t b);

// The object's length in nibbles for these lines.
long ObjectLength(const platform::TStrings& lines);

// A table composed from definition lines, ready to be written.
struct ComposedTable {
    std::string bytes;    // file header and packed object
    int entries = 0;
    long length = 0;      // the object's length in nibbles
    std::string moyenne;  // entries per bucket, each count after a space
};

// Raises ETableError for the first line the format cannot hold, giving its
// number in lineNumbers when given, else its place in lines from 1.
ComposedTable ComposeTable(const platform::TStrings& lines, const std::vector<std::size_t>* lineNumbers = nullptr);

// Writes a composed table as the file path, replacing the file whole;
// EInOutError on a failing step.
void WriteTableFile(const std::string& path, const ComposedTable& table);

// Replaces lines with the definition lines of a table file's bytes, in value
// order; raises ETableError (naming path) and leaves lines alone when the
// bytes are not a readable table.
void ReadTable(std::string_view fileBytes, const std::string& path, platform::TStringList& lines);

// Reads a whole table file for reading only; EInOutError on a failing step,
// ETableError when it is too large to be a table.
std::string ReadTableFile(const std::string& path, std::int64_t maxSize);

// "Le fichier %s n'est pas une table de définitions valide"
ETableError NotATable(const std::string& path);

class TRPLKorvane : public platform::TComponent {
public:
    explicit TRPLKorvane(platform::TComponent* owner);
    ~TRPLKorvane() override;

    platform::TStrings& liste() const { return *fliste; }
    void setListe(const platform::TStrings& lines);
    // A list about to be dropped is taken over rather than copied.
    void setListe(platform::TStringList&& lines);

    const std::string& FileName() const { return fFileName; }
    void setFileName(const std::string& name) { fFileName = name; }

    // Actions: writing true runs them; they always read as false.
    bool convert() const { return fconvert; }
    void setConvert(bool value);
    bool load() const { return fload; }
    void setLoad(bool value);

    const std::string& moyenne() const { return fmoyenne; }
    void setMoyenne(const std::string& value) { fmoyenne = value; }

private:
    platform::TStringList* fliste;
    std::string fFileName;
    bool fconvert;
    bool fload;
    std::string fmoyenne;
};

}  // namespace korvane

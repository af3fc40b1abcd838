// The definition table of the HP48: its nibble encodings, definition lines,
// and the component that writes lines as a table file and reads them back.
#pragma once

#include "Classes.h"
#include "SysUtils.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace korvane {

// Refusals of our own: tables the format cannot hold, files that are no table.
class ETableError : public platform::Exception {
public:
    using Exception::Exception;
};

// Whole objects are composed and expanded in a working text of this size.
inline constexpr std::size_t kWorkingTextSize = 0x20000;
// Packing reads one or two nibbles past the object, so this is its limit.
inline constexpr long kMaxObjectNibbles = 131071;
inline constexpr std::uint32_t kMaxValue = 0xFFFFF;
inline constexpr std::size_t kMaxNameLength = 255;
// A table file larger than this does not fit the working text once its
// object is expanded; the largest table the writer makes (T = 131071) does.
inline constexpr std::int64_t kMaxTableFileSize = 8 + 65536;
inline constexpr std::string_view kFileHeader = "HPHP48-S";
inline constexpr std::string_view kProlog = "EEB20";

// Value in Width nibbles, least significant first.
std::string NibbleField(std::uint32_t value, int width);
// The number Width digits of a nibble text spell from Pos, least significant first.
std::uint32_t FieldValue(std::string_view text, std::size_t pos, int width);
// Expands the object of a table file, every byte after the header as its
// low and then its high digit, into text (kWorkingTextSize characters, which
// the caller has checked it fits); returns the digits.
std::string_view ExpandObject(std::string_view fileBytes, char* text);
// CRC-16/KERMIT of the name's bytes; its low six bits pick the bucket.
std::uint16_t NameHash(std::string_view name);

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
    long length = 0;      // the object's length in nibbles
    std::string moyenne;  // entries per bucket, each count after a space
};

// Raises ETableError for the first line the format cannot hold.
ComposedTable ComposeTable(const platform::TStrings& lines);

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

// Inputs for the benchmarks, made from a fixed seed so that every run and
// every machine measures the same bytes.
#pragma once

#include "Classes.h"

#include <cstddef>
#include <string>

namespace bench {

// The largest table the format holds with 10-character names:
// 593 + 37 n stays within 131071 nibbles.
inline constexpr int kMaxEntries = 3526;
inline constexpr int kNameLength = 10;

// n definition lines "=NAME<TAB>EQU #VVVVV *" with distinct random names.
platform::TStringList DefinitionLines(int n);

// A listing of lineCount LF-ended lines: the n definition lines spread
// evenly among comment, code and empty lines, about 45 bytes a line.
std::string ListingText(int n, std::size_t lineCount);

// Every line followed by CR LF, as a saved text file has it.
std::string JoinLines(const platform::TStrings& lines);

void WriteBytes(const std::string& path, const std::string& bytes);

// A fresh folder under the system's temporary folder, removed on destruction.
class TempFolder {
public:
    TempFolder();
    ~TempFolder();
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;
    std::string Path(const std::string& name) const { return root_ + "/" + name; }

private:
    std::string root_;
};

}  // namespace bench

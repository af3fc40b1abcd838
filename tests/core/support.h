// Shared helpers for the core tests: scratch folders, files, nibble views.
#pragma once

#include "../sanitizer.h"

#include "Classes.h"

#include <filesystem>
#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

namespace testing_support {

using ::kAddressSanitizer;

// A fresh folder, removed with everything in it when the test ends.
class ScratchFolder {
public:
    ScratchFolder();
    ~ScratchFolder();
    std::string Path(std::string_view name) const { return (root_ / name).string(); }
    const std::filesystem::path& Root() const { return root_; }
    // Names in the folder, for spotting stray temporary files.
    std::vector<std::string> Names() const;

private:
    std::filesystem::path root_;
};

std::string ReadFile(const std::string& path);
void WriteFile(const std::string& path, std::string_view bytes);

// The object's nibbles of a table file, one hex digit each, low nibble first.
std::string ObjectNibbles(std::string_view fileBytes);

platform::TStringList Lines(std::initializer_list<std::string_view> lines);
std::vector<std::string> ToVector(const platform::TStrings& lines);

// Table file bytes from a list of definition lines.
std::string TableFrom(std::initializer_list<std::string_view> lines);

}  // namespace testing_support

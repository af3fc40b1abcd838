// The table functions over the platform's string lists, in which the
// component, the window and korvane-cli hold their lines.
#pragma once

#include "Classes.h"
#include "composer.h"

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace korvane {

platform::TStringList ToList(std::vector<std::string>&& lines);

ComposedTable ComposeTable(const platform::TStringList& lines, const std::vector<std::size_t>* lineNumbers = nullptr,
                           LineNotes* notes = nullptr);
long ObjectLength(const platform::TStringList& lines);
// Lines of any other list, copied once.
ComposedTable ComposeTable(const platform::TStrings& lines);

// Appends the definition lines of text.
void KeepDefinitionLines(std::string_view text, platform::TStringList& lines);

}  // namespace korvane

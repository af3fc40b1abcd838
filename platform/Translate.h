// The texts a user sees, in the process's language (Language.h). Every text
// is written in French in the code, as it is shown in French; po/en.po
// gives each its English, and the build compiles that catalog in.
//
//   Tr("Disque plein")                                  "Disk full" in English
//   TrFormat("Ne peut ouvrir le fichier %s", {path})    "Cannot open the file t.hp"
//   TrFormat("Ligne %1$s : %2$s", {line, what})         "Line 3: ..."
//
// Rules, which tests/catalog holds the sources and po/en.po to:
//  - each argument of Tr, TrFormat and TrNoop is one string literal (or
//    adjacent ones), the French text exactly as shown, and po/en.po has an
//    entry of it;
//  - a sentence is one text, with %s where its parts go: never glue
//    translated words together, since another language orders them its
//    own way. With more than one part, number them (%1$s, %2$s) so that a
//    translation may reorder them; "%%" is a "%".
//  - a text that a table holds before the language is known is marked
//    with TrNoop where it stands, and given to Tr where it is shown.
#pragma once

#include <initializer_list>
#include <string>
#include <string_view>

namespace platform {

// The English of french when the language is English and the catalog has
// it; else french itself.
const char* Tr(const char* french);

// Tr of the template, then each %s replaced by the next argument, each
// %N$s by the Nth, and %% by %.
std::string TrFormat(const char* frenchTemplate, std::initializer_list<std::string_view> args);

// Marks a text for the catalog, unchanged: Tr translates it later.
constexpr const char* TrNoop(const char* french) { return french; }

}  // namespace platform

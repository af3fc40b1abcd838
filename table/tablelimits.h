// What the format cannot hold, and the one wording of each refusal: values
// above #FFFFF (five nibbles), names over 255 bytes (two nibbles), objects
// over 131071 nibbles (the working text). The writer, the text reader, the
// checker and the fuzz targets word them through these.
#pragma once

#include "layout.h"

#include <cstddef>
#include <cstdint>
#include <string>

namespace korvane::limits {

using layout::kMaxNameLength;
using layout::kMaxObjectNibbles;
using layout::kMaxValue;

// "la valeur #123456 dépasse #FFFFF"
std::string ValueTooLarge(std::uint32_t value);
// "le nom dépasse 255 caractères (256)"
std::string NameTooLong(std::size_t length);
// "la table dépasse 131071 quartets", with " (length)" when it is known
std::string TableTooLong();
std::string TableTooLong(std::size_t length);
// "la table dépasserait 131071 quartets (length)", of a text not converted
std::string TableWouldBeTooLong(std::size_t length);

// "Ligne 3 : what", a refusal of one line of a text
std::string OnLine(std::size_t line, const std::string& what);
// what as a message of its own, its first letter in capitals
std::string Sentence(std::string what);

}  // namespace korvane::limits

// The refusals of the table code: tables the format cannot hold, files that
// are no table.
#pragma once

#include "SysUtils.h"

#include <string>

namespace korvane {

class ETableError : public platform::Exception {
public:
    using Exception::Exception;
};

// The bytes of a file are no table that can be read.
class ENotATable : public ETableError {
public:
    using ETableError::ETableError;
};

// What the table code raises for bytes that are no table; the file's name
// is the caller's to add.
ENotATable NotATable();

}  // namespace korvane

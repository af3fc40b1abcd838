// The refusals of the table code: tables the format cannot hold, files that
// are no table.
#pragma once

#include "SysUtils.h"

namespace korvane {

class ETableError : public platform::Exception {
public:
    using Exception::Exception;
};

}  // namespace korvane

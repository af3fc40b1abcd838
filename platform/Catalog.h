// The compiled catalog: po/en.po as a table sorted by its French texts, in
// the byte order of strcmp, made by cmake/Catalog.cmake. Internal to
// platform/ and its tests.
#pragma once

#include <cstddef>

namespace platform::catalog {

struct Entry {
    const char* french;
    const char* english;
};

extern const Entry kEntries[];
extern const std::size_t kCount;

}  // namespace platform::catalog

// The structure listing on any file's bytes: it either lists the file or
// refuses it with its message; it never reads outside the data.
#include "fuzz_check.h"
#include "structuredump.h"
#include "tablebytes.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    try {
        const std::vector<std::string> listing = korvane::ListStructure(korvane::TableBytes(std::string(bytes)));
        // Header, slots, buckets and at least the (possibly empty) index line.
        FUZZ_CHECK(listing.size() >= 18);
        FUZZ_CHECK(listing[0].size() == 16);
        for (std::size_t i = 1; i <= 8; ++i)
            FUZZ_CHECK(listing[i].size() == 40);
    } catch (const korvane::ETableError& e) {
        FUZZ_CHECK(e.Message() == korvane::NotATable().Message());
    }
    return 0;
}

// Writes the inputs that bench/compare times the tools on into a folder.
#include "composer.h"
#include "inputs.h"
#include "lists.h"

#include <cstdio>
#include <exception>

// FOLDER must already exist, since WriteBytes creates files but no folders. A failure ends with
// status 1 and leaves the files written before it.
int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: korvane-bench-inputs FOLDER\n");
        return 2;
    }
    const std::string folder = argv[1];
    try {
        const platform::TStringList max = bench::DefinitionLines(bench::kMaxEntries);
        bench::WriteBytes(folder + "/max.txt", bench::JoinLines(max));
        // Composed from the same list as max.txt, so text and table describe the same entries.
        bench::WriteBytes(folder + "/max.hp", korvane::ComposeTable(max).bytes);
        bench::WriteBytes(folder + "/big.txt", bench::ListingText(bench::kMaxEntries, 1000000));
        // 352 definitions in 100000 lines, about one in 284, nearly the density of big.txt.
        bench::WriteBytes(folder + "/big100k.txt", bench::ListingText(bench::kMaxEntries / 10, 100000));
        bench::WriteBytes(folder + "/text200k.txt", bench::ListingText(bench::kMaxEntries, 200000));
    } catch (const std::exception& e) {
        std::fprintf(stderr, "korvane-bench-inputs: %s\n", e.what());
        return 1;
    }
    return 0;
}

// Times the table write at 10n entries against n, in one process,
// alternately; prints "pair A B" in seconds for bench/compare.
//   korvane-bench-growth WARMUP_PAIRS PAIRS
// or writes the table of N lines once, for callgrind to count:
//   korvane-bench-growth --once N
#include "composer.h"
#include "inputs.h"
#include "lists.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string_view>

#ifdef __GLIBC__
#include <malloc.h>
#endif

namespace {

double Seconds(const platform::TStringList& lines)
{
    const auto start = std::chrono::steady_clock::now();
    const korvane::ComposedTable table = korvane::ComposeTable(lines);
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    if (table.length <= 0)
        std::abort();
    return seconds;
}

}  // namespace

int main(int argc, char* argv[])
{
    if (argc == 3 && std::string_view(argv[1]) == "--once")
        return Seconds(bench::DefinitionLines(std::atoi(argv[2]))) < 0;
    if (argc != 3) {
        std::fprintf(stderr, "usage: korvane-bench-growth WARMUP_PAIRS PAIRS\n");
        return 2;
    }
#ifdef __GLIBC__
    // Whether glibc hands the freed heap back to the system between two
    // writes, so that the next one faults its pages in again, hangs on where
    // an unrelated block (stdout's buffer) landed; the row times the write.
    ::mallopt(M_TRIM_THRESHOLD, 64 << 20);
    ::mallopt(M_MMAP_THRESHOLD, 64 << 20);
#endif
    const int warmup = std::atoi(argv[1]);
    const int pairs = std::atoi(argv[2]);
    const platform::TStringList large = bench::DefinitionLines(bench::kMaxEntries);
    const platform::TStringList small = bench::DefinitionLines(bench::kMaxEntries / 10);
    for (int i = 0; i < warmup + pairs; ++i) {
        const double a = Seconds(large);
        const double b = Seconds(small);
        if (i >= warmup)
            std::printf("pair %.9f %.9f\n", a, b);
    }
    return 0;
}

// Times the table write at 10n entries against n, in one process,
// alternately; prints "pair A B" in seconds for bench/compare.
//   korvane-bench-growth WARMUP_PAIRS PAIRS
#include "composer.h"
#include "inputs.h"
#include "lists.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>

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
    if (argc != 3) {
        std::fprintf(stderr, "usage: korvane-bench-growth WARMUP_PAIRS PAIRS\n");
        return 2;
    }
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

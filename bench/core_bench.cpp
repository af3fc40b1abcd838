// The table operations in-process: text filter, writer, reader and dump, at
// 10, 100, 1000 entries and the largest table the format holds.
#include "composer.h"
#include "definitiontext.h"
#include "inputs.h"
#include "reader.h"
#include "rplkorvane.h"
#include "structuredump.h"
#include "tablefile.h"
#include "textfile.h"
#include "lists.h"
#include "verify.h"

#include <benchmark/benchmark.h>

#include <map>
#include <memory>

namespace {

// Lines of comment around each definition in the per-size texts, as in the
// million-line listing.
constexpr std::size_t kLinesPerDefinition = 1000000 / bench::kMaxEntries;

// Made on first use and kept as a function-local static, so paths under it stay usable for the
// whole run and the folder is removed at normal exit.
bench::TempFolder& Folder()
{
    static bench::TempFolder folder;
    return folder;
}

// try_emplace puts an empty list under n and says whether it is new; a new one alone is filled.
// Google Benchmark may run a function several times to settle its iteration count, and the cache
// spares making the lines again each time. A std::map does not move its elements, so a returned
// reference stays valid while other sizes are added.
const platform::TStringList& Lines(int n)
{
    static std::map<int, platform::TStringList> cache;
    auto [it, fresh] = cache.try_emplace(n);
    if (fresh)
        it->second = bench::DefinitionLines(n);
    return it->second;
}

// The key holds both numbers because one n is used with different line counts: 3526 entries come
// with 283 * 3526 = 997858 lines in BM_KeepDefinitionLines and with 1000000 in
// BM_ReadDefinitionFile.
const std::string& Listing(int n, std::size_t lineCount)
{
    static std::map<std::pair<int, std::size_t>, std::string> cache;
    auto [it, fresh] = cache.try_emplace({n, lineCount});
    if (fresh)
        it->second = bench::ListingText(n, lineCount);
    return it->second;
}

// Composes the table from Lines(n) at the first request for n. The reading benchmarks call this
// before their loops, so composing is not in their times.
const std::string& TableBytes(int n)
{
    static std::map<int, std::string> cache;
    auto [it, fresh] = cache.try_emplace(n);
    if (fresh)
        it->second = korvane::ComposeTable(Lines(n)).bytes;
    return it->second;
}

// Writes over a file of the same name, so repeated runs of one benchmark leave a single file.
// Benchmarks that must not disturb each other need different names.
std::string FileWith(const std::string& name, const std::string& bytes)
{
    const std::string path = Folder().Path(name);
    bench::WriteBytes(path, bytes);
    return path;
}

// Passed to Apply, which calls it once at registration; each Arg becomes a separate run that reads
// its size from state.range(0).
void SizeArgs(benchmark::internal::Benchmark* b)
{
    for (const int n : {10, 100, 1000, bench::kMaxEntries})
        b->Arg(n);
}

void BM_KeepDefinitionLines(benchmark::State& state)
{
    const int n = static_cast<int>(state.range(0));
    // Taken before the loop so that building the text is not timed. With n = 10 it has 283 * 10 =
    // 2830 lines.
    const std::string& text = Listing(n, kLinesPerDefinition * static_cast<std::size_t>(n));
    for (auto _ : state) {
        // A new list for each iteration, so that none starts with the lines of the one before; its
        // destruction is timed as well.
        platform::TStringList lines;
        korvane::KeepDefinitionLines(text, lines);
        benchmark::DoNotOptimize(lines.Count());
    }
    // Total bytes over all iterations, from which the library derives a rate that can be compared
    // between sizes.
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
}
BENCHMARK(BM_KeepDefinitionLines)->Apply(SizeArgs)->Unit(benchmark::kMicrosecond);

void BM_ReadDefinitionFile(benchmark::State& state)
{
    const int n = static_cast<int>(state.range(0));
    // A second argument of 0 means the count follows from n, so 100 entries get 28300 lines. The
    // largest size names 1000000 itself, since the integer division behind 283 would leave it 2142
    // lines short.
    const std::size_t lineCount = state.range(1) ? static_cast<std::size_t>(state.range(1))
                                                 : kLinesPerDefinition * static_cast<std::size_t>(n);
    const std::string& text = Listing(n, lineCount);
    const std::string path = FileWith("listing.txt", text);
    for (auto _ : state)
        benchmark::DoNotOptimize(korvane::ReadDefinitionFile(path).Count());
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
}
BENCHMARK(BM_ReadDefinitionFile)
    ->Args({10, 0})->Args({100, 0})->Args({1000, 0})->Args({bench::kMaxEntries, 1000000})
    ->ArgNames({"entries", "lines"})->Unit(benchmark::kMicrosecond);

void BM_ComposeTable(benchmark::State& state)
{
    const platform::TStringList& lines = Lines(static_cast<int>(state.range(0)));
    for (auto _ : state)
        benchmark::DoNotOptimize(korvane::ComposeTable(lines).length);
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_ComposeTable)->Apply(SizeArgs)->Unit(benchmark::kMicrosecond);

// What convert's warnings add to a write: the writer notes the lines that
// do not read as written and the repeated names as it composes.
void BM_ComposeTableNoted(benchmark::State& state)
{
    // The same input as BM_ComposeTable, so the difference between the two times is the cost of
    // the notes.
    const platform::TStringList& lines = Lines(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        korvane::LineNotes notes;
        benchmark::DoNotOptimize(korvane::ComposeTable(lines, nullptr, &notes).length);
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_ComposeTableNoted)->Apply(SizeArgs)->Unit(benchmark::kMicrosecond);

// check's reading of a text's kept lines, which convert's warnings once
// took too.
void BM_CheckLines(benchmark::State& state)
{
    const platform::TStringList& lines = Lines(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        std::size_t findings = 0;
        // The callback only counts, so no finding is stored or printed. The checker is built
        // inside the loop: every pass begins with a new one, and its construction is part of the
        // time.
        korvane::TextChecker checker([&](korvane::Finding&&) { ++findings; });
        for (int i = 0; i < lines.Count(); ++i)
            checker.Check(lines.Strings(i), {static_cast<std::size_t>(i) + 1, false});
        benchmark::DoNotOptimize(findings);
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_CheckLines)->Apply(SizeArgs)->Unit(benchmark::kMicrosecond);

// Times the component's route from list to file. The list and the name are set once; the loop
// assigns true again without a false between, so it relies on each assignment starting a
// conversion.
void BM_Convert(benchmark::State& state)
{
    korvane::TRPLKorvane component(nullptr);
    component.setListe(Lines(static_cast<int>(state.range(0))));
    component.setFileName(Folder().Path("convert.hp"));
    for (auto _ : state)
        component.setConvert(true);
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_Convert)->Apply(SizeArgs)->Unit(benchmark::kMicrosecond);

void BM_ReadTable(benchmark::State& state)
{
    const std::string& bytes = TableBytes(static_cast<int>(state.range(0)));
    // Declared outside the loop, so each assignment also gives up the previous iteration's list
    // within the timed part.
    platform::TStringList lines;
    for (auto _ : state) {
        lines = korvane::LoadList(korvane::TableBytes(bytes));
        benchmark::DoNotOptimize(lines.Count());
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_ReadTable)->Apply(SizeArgs)->Unit(benchmark::kMicrosecond);

// The file counterpart of BM_ReadTable: the table is written once before the loop, and each
// iteration loads it again into the same component.
void BM_Load(benchmark::State& state)
{
    const int n = static_cast<int>(state.range(0));
    korvane::TRPLKorvane component(nullptr);
    component.setFileName(FileWith("load.hp", TableBytes(n)));
    for (auto _ : state) {
        component.setLoad(true);
        benchmark::DoNotOptimize(component.liste().Count());
    }
    state.SetItemsProcessed(state.iterations() * n);
}
BENCHMARK(BM_Load)->Apply(SizeArgs)->Unit(benchmark::kMicrosecond);

void BM_ListStructure(benchmark::State& state)
{
    const std::string& bytes = TableBytes(static_cast<int>(state.range(0)));
    for (auto _ : state)
        benchmark::DoNotOptimize(korvane::ListStructure(korvane::TableBytes(bytes)).size());
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_ListStructure)->Apply(SizeArgs)->Unit(benchmark::kMicrosecond);

// Differs from BM_ListStructure in starting from a path instead of bytes in memory, so comparing
// the two shows what the file access adds.
void BM_ReadStructure(benchmark::State& state)
{
    const int n = static_cast<int>(state.range(0));
    const std::string path = FileWith("dump.hp", TableBytes(n));
    for (auto _ : state)
        benchmark::DoNotOptimize(korvane::ReadStructure(path).Count());
    state.SetItemsProcessed(state.iterations() * n);
}
BENCHMARK(BM_ReadStructure)->Apply(SizeArgs)->Unit(benchmark::kMicrosecond);

}  // namespace

// Defines main, so it has to stand outside the unnamed namespace. The BENCHMARK lines above have
// registered their functions during static initialization, before main runs.
BENCHMARK_MAIN();

// The window's file commands in-process on the offscreen platform, after
// their dialogs: "Open Text File", "Load HP48 File" and the structure dump.
#include "composer.h"
#include "inputs.h"
#include "window_steps.h"
#include "lists.h"

#include <benchmark/benchmark.h>

#include <memory>

namespace {

constexpr std::size_t kLinesPerDefinition = 1000000 / bench::kMaxEntries;

bench::TempFolder& Folder()
{
    static bench::TempFolder folder;
    return folder;
}

// The form is allocated once and never deleted. A static object would be destroyed after main
// returns, when the TApplication local to main is already gone, and widgets must not outlive it.
TForm1& Form()
{
    static TForm1* form = [] {
        auto* f = new TForm1;
        f->show();
        QApplication::processEvents();
        return f;
    }();
    return *form;
}

// Every call writes over the same table.hp, so a path from an earlier call then leads to the newer
// table.
std::string TableFile(int n)
{
    const std::string path = Folder().Path("table.hp");
    bench::WriteBytes(path, korvane::ComposeTable(bench::DefinitionLines(n)).bytes);
    return path;
}

void SizeArgs(benchmark::internal::Benchmark* b)
{
    for (const int n : {10, 100, 1000, bench::kMaxEntries})
        b->Arg(n);
}

void BM_WindowOpenTextFile(benchmark::State& state)
{
    const int n = static_cast<int>(state.range(0));
    // 0 derives the count from n, as 283 lines for each definition; other values are taken as they
    // are.
    const std::size_t lines = state.range(1) ? static_cast<std::size_t>(state.range(1))
                                             : kLinesPerDefinition * static_cast<std::size_t>(n);
    const std::string path = Folder().Path("listing.txt");
    bench::WriteBytes(path, bench::ListingText(n, lines));
    for (auto _ : state) {
        Form().OpenTextFile(path);
        // Work the command leaves to the event loop, such as repainting, is done here and so
        // counts in the iteration.
        QApplication::processEvents();
    }
}
BENCHMARK(BM_WindowOpenTextFile)
    ->Args({10, 0})->Args({100, 0})->Args({1000, 0})->Args({bench::kMaxEntries, 200000})
    ->Args({bench::kMaxEntries, 1000000})->ArgNames({"entries", "lines"})->Unit(benchmark::kMillisecond);

void BM_WindowLoadTableFile(benchmark::State& state)
{
    const std::string path = TableFile(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        Form().LoadTableFile(path);
        QApplication::processEvents();
    }
}
BENCHMARK(BM_WindowLoadTableFile)->Apply(SizeArgs)->Unit(benchmark::kMillisecond);

void BM_WindowDumpStructure(benchmark::State& state)
{
    const std::string path = TableFile(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        Form().DumpStructure(path);
        QApplication::processEvents();
    }
}
BENCHMARK(BM_WindowDumpStructure)->Apply(SizeArgs)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv)
{
    // Must come before the application is constructed, because Qt picks its platform plugin then.
    bench::UseOffscreenPlatform();
    // Qt is told of the program name alone, so the benchmark flags in argv are left for
    // benchmark::Initialize, which gets the real argc.
    int qtArgc = 1;
    platform::TApplication application(qtArgc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

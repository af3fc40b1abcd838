// Times "Open Text File" against setPlainText of the text it keeps, in one
// process, alternately; prints "pair A B" in seconds for bench/compare.
//   korvane-bench-open TEXT_FILE WARMUP_PAIRS PAIRS
#include "window_steps.h"

#include "Files.h"
#include "definitiontext.h"
#include "lists.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>

namespace {

double Seconds(const std::function<void()>& step)
{
    const auto start = std::chrono::steady_clock::now();
    step();
    QApplication::processEvents();  // what the memo defers is part of the step
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

}  // namespace

int main(int argc, char* argv[])
{
    if (argc != 4) {
        std::fprintf(stderr, "usage: korvane-bench-open TEXT_FILE WARMUP_PAIRS PAIRS\n");
        return 2;
    }
    const std::string path = argv[1];
    const int warmup = std::atoi(argv[2]);
    const int pairs = std::atoi(argv[3]);
    int qtArgc = 1;
    bench::UseOffscreenPlatform();
    platform::TApplication application(qtArgc, argv);
    TForm1 form;
    form.show();
    QApplication::processEvents();

    // The memo's text after the command, as the memo builds it.
    platform::TStringList kept;
    korvane::KeepDefinitionLines(platform::ReadTextFile(path), kept);
    QString keptText;
    for (int i = 0; i < kept.Count(); ++i)
        keptText += QString::fromLatin1(kept.Strings(i).data(), static_cast<qsizetype>(kept.Strings(i).size())) + u'\n';

    for (int i = 0; i < warmup + pairs; ++i) {
        const double a = Seconds([&] { form.OpenTextFile(path); });
        const double b = Seconds([&] { form.Memo1->setPlainText(keptText); });
        if (i >= warmup)
            std::printf("pair %.9f %.9f\n", a, b);
    }
    if (form.RPLKorvane1->liste().Count() != kept.Count() || form.Memo1->toPlainText() != keptText) {
        std::fprintf(stderr, "korvane-bench-open: the memo does not hold the kept lines\n");
        return 1;
    }
    return 0;
}

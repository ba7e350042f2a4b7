// Calculate, from the click to the list holding the new 19 lines, against a
// floor that puts 19 prepared strings into the same QListWidget. Runs on
// the offscreen platform and prints the ratio measured in one run.
#include "application.h"
#include "recording_reporter.h"
#include "serinit.h"
#include "serinit_listing.h"

#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QStringList>
#include <benchmark/benchmark.h>
#include <chrono>
#include <string>

namespace {

vantorel::TMainFrm* window = nullptr;

// Both benchmarks time only the step itself (manual timing, the same clock
// overhead on each side): Calculate alternates between two crystals, so that
// every click brings new lines, with the field's text set outside the timing.
template <typename Step> double TimeOnce(Step&& step) {
    const auto start = std::chrono::steady_clock::now();
    step();
    const auto end = std::chrono::steady_clock::now();
    return std::chrono::duration<double>(end - start).count();
}

void BM_Calculate(benchmark::State& state) {
    const QString crystals[] = {QStringLiteral("11059200"), QStringLiteral("12000000")};
    std::size_t next = 0;
    for (auto _ : state) {
        window->Crystal_Edit->setText(crystals[next]);
        next ^= 1;
        state.SetIterationTime(TimeOnce([] { window->CalBtn->click(); }));
    }
    if (window->Serinit_ASM_LST->count() != 19) {
        state.SkipWithError("the list does not hold 19 lines");
    }
}
BENCHMARK(BM_Calculate)->UseManualTime();

void BM_FloorFillList(benchmark::State& state) {
    QStringList prepared[2];
    for (int i = 0; i < 2; ++i) {
        for (std::string_view line :
             vantorel::BuildSerinitListing(i == 0 ? "11059200" : "12000000")) {
            prepared[i] << QString::fromLatin1(line.data(), static_cast<qsizetype>(line.size()));
        }
    }
    std::size_t next = 0;
    for (auto _ : state) {
        const QStringList& lines = prepared[next];
        next ^= 1;
        state.SetIterationTime(TimeOnce([&lines] {
            window->Serinit_ASM_LST->clear();
            window->Serinit_ASM_LST->addItems(lines);
        }));
    }
}
BENCHMARK(BM_FloorFillList)->UseManualTime();

} // namespace

int main(int argc, char** argv) {
    int qtArgc = 1;
    char* qtArgv[] = {argv[0], nullptr};
    vantorel::TApplication app(qtArgc, qtArgv);
    app.SetTitle(QStringLiteral("Vantorel"));
    window = &app.CreateForm();
    window->show();
    QCoreApplication::processEvents();

    benchmark::Initialize(&argc, argv);
    RecordingReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    PrintRatio(reporter, "BM_Calculate", "BM_FloorFillList", "Calculate / fill-list floor", 1.5);
    benchmark::Shutdown();
    return 0;
}

// Calculate, from the click to the list holding the new 19 lines, against a
// floor that puts 19 prepared strings into the same QListWidget. Runs on
// the offscreen platform and prints the ratio measured in one run.
//
// The two are timed in pairs, one right after the other in every iteration,
// on the same window and list, so that both see the same warm-up, the same
// list state and the same load; the ratio is the median of the pairs'
// ratios. Timed as two separate benchmarks, the floor alone swung from 5.2 to
// 9.1 us between runs while Calculate stayed near 10 us.
#include "application.h"
#include "paired_ratio.h"
#include "serinit.h"
#include "serinit_listing.h"

#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QStringList>
#include <benchmark/benchmark.h>
#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

namespace {

vantorel::TMainFrm* window = nullptr;
std::vector<double> calculateTimes;
std::vector<double> floorTimes;

template <typename Step> double TimeOnce(Step&& step) {
    const auto start = std::chrono::steady_clock::now();
    step();
    const auto end = std::chrono::steady_clock::now();
    return std::chrono::duration<double>(end - start).count();
}

// Each iteration: Calculate for one crystal (timed as the benchmark's own
// time), then the floor fills the list with the other crystal's prepared
// lines. The field's text is set outside the timing, and every step brings
// new lines into the list.
void BM_CalculateThenFloor(benchmark::State& state) {
    const QString crystals[] = {QStringLiteral("11059200"), QStringLiteral("12000000")};
    QStringList prepared[2];
    for (int i = 0; i < 2; ++i) {
        for (std::string_view line : vantorel::BuildSerinitListing(crystals[i].toStdString())) {
            prepared[i] << QString::fromLatin1(line.data(), static_cast<qsizetype>(line.size()));
        }
    }
    std::size_t next = 0;
    for (auto _ : state) {
        window->Crystal_Edit->setText(crystals[next]);
        const double calculate = TimeOnce([] { window->CalBtn->click(); });
        const QStringList& lines = prepared[next ^ 1];
        const double floor = TimeOnce([&lines] {
            window->Serinit_ASM_LST->clear();
            window->Serinit_ASM_LST->addItems(lines);
        });
        next ^= 1;
        calculateTimes.push_back(calculate);
        floorTimes.push_back(floor);
        state.SetIterationTime(calculate);
    }
    if (window->Serinit_ASM_LST->count() != 19) {
        state.SkipWithError("the list does not hold 19 lines");
    }
}
BENCHMARK(BM_CalculateThenFloor)->UseManualTime();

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
    benchmark::RunSpecifiedBenchmarks();
    if (!calculateTimes.empty()) {
        std::printf("Calculate %.0f ns, fill-list floor %.0f ns (medians of %zu pairs)\n",
                    bench::Median(calculateTimes) * 1e9, bench::Median(floorTimes) * 1e9,
                    calculateTimes.size());
        bench::PrintPairedRatio("Calculate / fill-list floor",
                                bench::PairedRatioOf(calculateTimes, floorTimes), 1.5);
    }
    benchmark::Shutdown();
    return 0;
}

#pragma once

#include <benchmark/benchmark.h>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

// Console output as usual, and each benchmark's time per iteration kept by
// function name, so that a benchmark binary can print its ratio to a floor.
class RecordingReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override {
        for (const Run& run : runs) {
            if (run.run_type == Run::RT_Iteration) {
                times[run.run_name.function_name] = run.GetAdjustedRealTime();
            }
        }
        ConsoleReporter::ReportRuns(runs);
    }
    std::map<std::string, double> times;
};

// Prints "ratio <label>: <time of `measured` / time of `floor`> (target <= <target>, met)"
// when both benchmarks ran ("NOT met" when above the target); a target of 0
// prints the ratio alone, for a floor that is shown for comparison only.
inline void PrintRatio(const RecordingReporter& reporter, const std::string& measured,
                       const std::string& floor, const char* label, double target) {
    const auto m = reporter.times.find(measured);
    const auto f = reporter.times.find(floor);
    if (m != reporter.times.end() && f != reporter.times.end() && f->second > 0) {
        const double ratio = m->second / f->second;
        std::printf("ratio %s: %.2f", label, ratio);
        if (target > 0) {
            std::printf(" (target <= %g, %s)", target, ratio <= target ? "met" : "NOT met");
        }
        std::printf("\n");
    }
}

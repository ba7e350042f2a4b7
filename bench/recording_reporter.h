#pragma once

#include <benchmark/benchmark.h>
#include <cstdio>
#include <map>
#include <string>
#include <unistd.h>
#include <vector>

// Console output as usual (colours only on a terminal), and each benchmark's
// time per iteration kept by function name, so that a benchmark binary can
// print its ratio to a floor. With --benchmark_repetitions, a benchmark's
// time is the median of its repetitions, which a burst of load from other
// processes moves less than any single repetition. A benchmark timed the
// default way counts its thread's CPU time, which leaves out the time the
// thread waited while other processes ran; one that sets its own time
// (UseManualTime, UseRealTime) counts that.
class RecordingReporter : public benchmark::ConsoleReporter {
public:
    RecordingReporter() : ConsoleReporter(isatty(STDOUT_FILENO) ? OO_Defaults : OO_Tabular) {}

    void ReportRuns(const std::vector<Run>& runs) override {
        for (const Run& run : runs) {
            const std::string& name = run.run_name.function_name;
            const double time = run.run_name.time_type.empty() ? run.GetAdjustedCPUTime()
                                                               : run.GetAdjustedRealTime();
            if (run.run_type == Run::RT_Iteration) {
                last_[name] = time;
            } else if (run.aggregate_name == "median") {
                median_[name] = time;
            }
        }
        ConsoleReporter::ReportRuns(runs);
    }

    // The median of the repetitions when there were several, else the one
    // run's time; 0 when the benchmark did not run.
    double Time(const std::string& name) const {
        if (const auto m = median_.find(name); m != median_.end()) {
            return m->second;
        }
        const auto l = last_.find(name);
        return l != last_.end() ? l->second : 0;
    }

private:
    std::map<std::string, double> last_;
    std::map<std::string, double> median_;
};

// Prints "ratio <label>: <time of `measured` / time of `floor`> (target <= <target>, met)"
// when both benchmarks ran ("NOT met" when above the target); a target of 0
// prints the ratio alone, for a floor that is shown for comparison only.
inline void PrintRatio(const RecordingReporter& reporter, const std::string& measured,
                       const std::string& floor, const char* label, double target) {
    const double m = reporter.Time(measured);
    const double f = reporter.Time(floor);
    if (m > 0 && f > 0) {
        const double ratio = m / f;
        std::printf("ratio %s: %.2f", label, ratio);
        if (target > 0) {
            std::printf(" (target <= %g, %s)", target, ratio <= target ? "met" : "NOT met");
        }
        std::printf("\n");
    }
}

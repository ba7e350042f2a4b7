// BuildSerinitListing against a floor that copies the same 19 lines' bytes
// into fresh storage; prints the ratio of the two, measured in one run.
#include "recording_reporter.h"
#include "serinit_listing.h"

#include <benchmark/benchmark.h>
#include <string>
#include <string_view>
#include <vector>

namespace {

const char* const kCrystal = "11059200";

void BM_BuildSerinitListing(benchmark::State& state) {
    for (auto _ : state) {
        vantorel::SerinitListing listing = vantorel::BuildSerinitListing(kCrystal);
        benchmark::DoNotOptimize(listing);
    }
}
BENCHMARK(BM_BuildSerinitListing);

void BM_FloorCopyLines(benchmark::State& state) {
    const vantorel::SerinitListing reference = vantorel::BuildSerinitListing(kCrystal);
    const std::vector<std::string_view> lines(reference.begin(), reference.end());
    std::size_t total = 0;
    for (std::string_view line : lines) {
        total += line.size();
    }
    for (auto _ : state) {
        std::string copy;
        copy.reserve(total);
        for (std::string_view line : lines) {
            copy.append(line);
        }
        benchmark::DoNotOptimize(copy.data());
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_FloorCopyLines);

} // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    RecordingReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    PrintRatio(reporter, "BM_BuildSerinitListing", "BM_FloorCopyLines",
               "BuildSerinitListing / copy floor", 5);
    benchmark::Shutdown();
    return 0;
}

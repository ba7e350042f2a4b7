// BuildSerinitListing against the physical floor of producing its bytes: one
// allocation and one copy of the whole listing, already joined. A second
// floor, copying the 19 lines one by one, is shown for comparison only.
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

// The same bytes the listing holds: its lines back to back, no terminators.
std::string ListingBytes() {
    std::string bytes;
    for (std::string_view line : vantorel::BuildSerinitListing(kCrystal)) {
        bytes += line;
    }
    return bytes;
}

void BM_FloorOneCopy(benchmark::State& state) {
    const std::string bytes = ListingBytes();
    state.SetLabel(std::to_string(bytes.size()) + " bytes");
    for (auto _ : state) {
        std::string copy = bytes;
        benchmark::DoNotOptimize(copy.data());
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_FloorOneCopy);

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
    PrintRatio(reporter, "BM_BuildSerinitListing", "BM_FloorOneCopy",
               "BuildSerinitListing / one-copy floor", 3);
    PrintRatio(reporter, "BM_BuildSerinitListing", "BM_FloorCopyLines",
               "BuildSerinitListing / per-line copy (informative)", 0);
    benchmark::Shutdown();
    return 0;
}

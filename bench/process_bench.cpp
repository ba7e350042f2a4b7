// Runs two commands alternately and compares them, pair by pair: each run of
// the program against the run of the floor right after it. Prints each
// side's median time (and peak memory with --reported) and the median of
// the pairs' ratios with their spread.
//
//   process_bench [--runs N] [--reported] [--target-time R] [--target-memory R]
//                 -- PROGRAM [ARGS...] --vs FLOOR [ARGS...]
//
// What a run's time and memory are is RunOnce's (spawn.h): without
// --reported, from starting the program to its exit; with --reported, to
// the instant the program itself prints, with the peak memory it prints.
// Built for Linux and, cross-built, for Windows, where it runs under wine.
#include "paired_ratio.h"
#include "spawn.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <string>
#include <vector>

int main(int argc, char** argv) {
    int runs = 31;
    bool reported = false;
    double target_time = 0;
    double target_memory = 0;
    std::vector<std::string> program;
    std::vector<std::string> floor;
    int i = 1;
    for (; i < argc && std::string(argv[i]) != "--"; ++i) {
        const std::string arg = argv[i];
        if (arg == "--runs" && i + 1 < argc) {
            runs = std::atoi(argv[++i]);
        } else if (arg == "--reported") {
            reported = true;
        } else if (arg == "--target-time" && i + 1 < argc) {
            target_time = std::atof(argv[++i]);
        } else if (arg == "--target-memory" && i + 1 < argc) {
            target_memory = std::atof(argv[++i]);
        } else {
            std::fprintf(stderr, "process_bench: unknown option %s\n", arg.c_str());
            return 2;
        }
    }
    std::vector<std::string>* current = &program;
    for (++i; i < argc; ++i) {
        if (std::string(argv[i]) == "--vs") {
            current = &floor;
        } else {
            current->emplace_back(argv[i]);
        }
    }
    if (program.empty() || floor.empty() || runs < 1) {
        std::fprintf(stderr, "usage: process_bench [options] -- PROGRAM... --vs FLOOR...\n");
        return 2;
    }

    try {
        // One warm-up each, so that both start from a warm page cache.
        bench::RunOnce(program, reported);
        bench::RunOnce(floor, reported);
        std::vector<double> program_ms, floor_ms, program_kib, floor_kib;
        for (int r = 0; r < runs; ++r) {
            const bench::Sample a = bench::RunOnce(program, reported);
            const bench::Sample b = bench::RunOnce(floor, reported);
            program_ms.push_back(a.ms);
            floor_ms.push_back(b.ms);
            program_kib.push_back(static_cast<double>(a.peak_kib));
            floor_kib.push_back(static_cast<double>(b.peak_kib));
        }
        // A program that reports its time alone gives no memory figure.
        const bool memory = reported && std::all_of(floor_kib.begin(), floor_kib.end(),
                                                    [](double kib) { return kib > 0; });
        const auto show = [memory](const char* label, const std::vector<double>& ms,
                                   const std::vector<double>& kib, const std::string& name) {
            std::printf("%-10s median %.3f ms", label, bench::Median(ms));
            if (memory) {
                std::printf(", peak memory %.0f KiB", bench::Median(kib));
            }
            std::printf("  (%s)\n", name.c_str());
        };
        show("program:", program_ms, program_kib, program[0]);
        show("floor:", floor_ms, floor_kib, floor[0]);
        bench::PrintPairedRatio("time", bench::PairedRatioOf(program_ms, floor_ms), target_time);
        if (memory) {
            bench::PrintPairedRatio("memory", bench::PairedRatioOf(program_kib, floor_kib),
                                    target_memory);
        }
        std::printf("(%d alternating runs each)\n", runs);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "process_bench: %s\n", e.what());
        return 1;
    }
    return 0;
}

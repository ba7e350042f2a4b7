#pragma once

#include <string>
#include <vector>

namespace bench {

struct Sample {
    double ms = 0;
    long peak_kib = 0; // 0 when the run gave no figure
};

// Runs `command` (the program, then its arguments) once and returns what it
// cost; throws std::runtime_error when it cannot start or does not exit with
// status 0.
//
// Without `reported`, its standard output goes to the null device and the
// time runs from starting it to its exit. With `reported`, the program
// prints on the first line of its standard output the instant it counts as
// done, as a count of the system's monotonic clock (CLOCK_MONOTONIC in
// nanoseconds on Linux, QueryPerformanceCounter's count on Windows), and
// optionally its own peak resident memory in KiB after it; the time runs
// from starting it to that instant.
Sample RunOnce(const std::vector<std::string>& command, bool reported);

} // namespace bench

#pragma once

// The ratio of a program's cost to its floor's, measured in pairs: each run
// of the program is divided by the run of the floor made right next to it,
// and the ratio reported is the median of those pair-by-pair ratios, with
// their spread. Load from other processes that comes and goes during a
// benchmark then falls on both sides of most pairs alike; the ratio of the
// two sides' medians, taken over runs far apart, moved from 0.80 to 1.21
// between runs of the same two programs.
#include <algorithm>
#include <cstddef>
#include <cstdio>
#include <stdexcept>
#include <vector>

namespace bench {

struct PairedRatio {
    double median = 0;
    double lower_quartile = 0; // the middle half of the pairs lies between the quartiles
    double upper_quartile = 0;
    double lowest = 0;
    double highest = 0;
    std::size_t pairs = 0;
};

// The value at `fraction` (0 to 1) of the sorted `values`, interpolated
// between neighbours; `values` must not be empty.
inline double Quantile(std::vector<double> values, double fraction) {
    std::sort(values.begin(), values.end());
    const double at = fraction * static_cast<double>(values.size() - 1);
    const auto below = static_cast<std::size_t>(at);
    const std::size_t above = std::min(below + 1, values.size() - 1);
    const double weight = at - static_cast<double>(below);
    return values[below] + (values[above] - values[below]) * weight;
}

inline double Median(const std::vector<double>& values) {
    return Quantile(values, 0.5);
}

// measured[i] / floor[i] for every pair, summarised; both must have the
// same, non-zero length and the floor's values must be positive.
inline PairedRatio PairedRatioOf(const std::vector<double>& measured,
                                 const std::vector<double>& floor) {
    if (measured.empty() || measured.size() != floor.size()) {
        throw std::invalid_argument("paired ratio: the two sides differ in length");
    }
    std::vector<double> ratios;
    ratios.reserve(measured.size());
    for (std::size_t i = 0; i < measured.size(); ++i) {
        if (!(floor[i] > 0)) {
            throw std::invalid_argument("paired ratio: a floor's value is not positive");
        }
        ratios.push_back(measured[i] / floor[i]);
    }
    const auto [lowest, highest] = std::minmax_element(ratios.begin(), ratios.end());
    return {Median(ratios), Quantile(ratios, 0.25), Quantile(ratios, 0.75), *lowest,
            *highest,       ratios.size()};
}

// Prints "ratio WHAT: R (middle half A to B, all C to D, of N pairs)" and,
// with a target above 0, whether the median R meets it.
inline void PrintPairedRatio(const char* what, const PairedRatio& ratio, double target) {
    std::printf("ratio %s: %.3f (middle half %.3f to %.3f, all %.3f to %.3f, of %zu pairs)", what,
                ratio.median, ratio.lower_quartile, ratio.upper_quartile, ratio.lowest,
                ratio.highest, ratio.pairs);
    if (target > 0) {
        std::printf(" (target <= %.2f, %s)", target, ratio.median <= target ? "met" : "NOT met");
    }
    std::printf("\n");
}

} // namespace bench

#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace vantorel {

// A standard crystal that serves every speed asked for.
struct CrystalMatch {
    std::int32_t crystal = 0;
    std::int32_t constant = 0;      // crystal / 384, as the listing loads it
    std::int32_t worst_speed = 0;   // the speed with the largest error
    double worst_error_percent = 0; // its error, rounded to two decimals, signed
};

// The usual HC-49 crystal frequencies in Hz, ascending, from 1 MHz up to the
// largest whose constant still fits the routine's 16 bits.
std::span<const std::int32_t> StandardCrystals();

// The standard crystals whose baud report (ComputeBaudReport) shows every
// one of `speeds` (each 1 to 65535, at least one) as "ok", best first: the
// smallest worst error before rounding, then the lower frequency.
std::vector<CrystalMatch> FindCrystals(const std::vector<std::int32_t>& speeds);

// The matches as an aligned text table, each line ended by "\n"; a line
// saying so when there are none.
std::string FormatCrystalMatches(const std::vector<std::int32_t>& speeds,
                                 const std::vector<CrystalMatch>& matches);

// The same as one JSON object (see the README for its shape), with "\n".
std::string FormatCrystalMatchesJson(const std::vector<std::int32_t>& speeds,
                                     const std::vector<CrystalMatch>& matches);

} // namespace vantorel

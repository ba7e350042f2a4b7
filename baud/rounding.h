#pragma once

#include <cstdint>

namespace vantorel {

// `x` rounded to the nearest whole number, halves away from zero, as
// std::round rounds, for |x| below 2^62. Written out because std::round is
// the one function that would make vantorel-cli load libm.so.6 at every
// start; the part after the point, x minus its whole part, is exact.
constexpr std::int64_t RoundHalfAwayFromZero(double x) noexcept {
    const auto whole = static_cast<std::int64_t>(x); // towards zero
    const double rest = x - static_cast<double>(whole);
    return rest >= 0.5 ? whole + 1 : rest <= -0.5 ? whole - 1 : whole;
}

} // namespace vantorel

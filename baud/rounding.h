#pragma once

#include <cmath>
#include <cstdint>

namespace vantorel {

// std::round for every double, except that a result of zero may come out
// as +0.0 where std::round gives -0.0. std::round lives in libm, a shared
// library that every start of vantorel-cli would otherwise load and
// relocate for this one function; fabs and the conversions are inline.
inline double RoundHalfAwayFromZero(double value) {
    constexpr double kAllWhole = 4503599627370496.0; // 2^52: from here on every double is whole
    if (!(std::fabs(value) < kAllWhole)) {
        return value; // whole already, or NaN or an infinity
    }
    const auto whole = static_cast<double>(static_cast<std::int64_t>(value)); // toward zero
    const double fraction = value - whole;                                    // exact
    if (fraction >= 0.5) {
        return whole + 1.0;
    }
    if (fraction <= -0.5) {
        return whole - 1.0;
    }
    return whole;
}

} // namespace vantorel

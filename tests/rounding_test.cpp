// The baud report rounds its error percentages without libm. The rounding
// must be round-half-away-from-zero for every double it can meet: glibc's
// std::round gives that, but the one the Windows build runs under wine
// rounds 0.49999999999999994 up to 1, so it cannot serve as the reference.
#include "rounding.h"

#include <cmath>
#include <cstdint>
#include <cstring>
#include <gtest/gtest.h>
#include <limits>
#include <random>

namespace {

constexpr double kTwo52 = 4503599627370496.0; // from here on every double is whole
constexpr double kInf = std::numeric_limits<double>::infinity();

TEST(RoundHalfAwayFromZero, TableOfValuesWhereRoundingGoesWrong) {
    struct Case {
        double value;
        double rounded;
    };
    const Case cases[] = {
        {0.0, 0.0},
        {0.5, 1.0},
        {-0.5, -1.0},
        {1.5, 2.0},
        {2.5, 3.0},
        {-2.5, -3.0},
        // just below a half, where floor(x + 0.5) gives 1
        {0.49999999999999994, 0.0},
        {-0.49999999999999994, 0.0},
        {std::nextafter(0.5, 1.0), 1.0},
        {std::nextafter(1.5, 1.0), 1.0},
        // error percentages times 100 near the report's 2% line
        {199.5, 200.0},
        {-199.5, -200.0},
        {200.49999999999997, 200.0},
        // where doubles stop having fractions, and the int64 cast's limits
        {kTwo52 - 0.5, kTwo52},
        {-(kTwo52 - 0.5), -kTwo52},
        {kTwo52 - 1.5, kTwo52 - 1.0},
        {kTwo52 + 1.0, kTwo52 + 1.0},
        {9.2233720368547758e18, 9.2233720368547758e18},
        {-9.2233720368547758e18, -9.2233720368547758e18},
        {1e300, 1e300},
        {std::numeric_limits<double>::denorm_min(), 0.0},
        {std::numeric_limits<double>::max(), std::numeric_limits<double>::max()},
        {std::numeric_limits<double>::lowest(), std::numeric_limits<double>::lowest()},
        {kInf, kInf},
        {-kInf, -kInf},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(vantorel::RoundHalfAwayFromZero(c.value), c.rounded) << "value " << c.value;
    }
    EXPECT_TRUE(std::isnan(vantorel::RoundHalfAwayFromZero(std::nan(""))));
}

// What defines the rounding, checked with exact arithmetic: a whole number
// at most a half away, and at a tie the one farther from zero.
::testing::AssertionResult RoundsHalfAwayFromZero(double value) {
    const double got = vantorel::RoundHalfAwayFromZero(value);
    if (std::isnan(value)) {
        return std::isnan(got) ? ::testing::AssertionSuccess()
                               : ::testing::AssertionFailure() << "NaN rounds to " << got;
    }
    if (std::isinf(value)) {
        return got == value ? ::testing::AssertionSuccess()
                            : ::testing::AssertionFailure() << value << " rounds to " << got;
    }
    // Exact when `got` is whole and within 1 of `value`; a wrong whole
    // number lies at least 1 away, which rounding cannot hide.
    const double distance = std::fabs(value - got);
    const bool whole = std::trunc(got) == got;
    const bool nearest = distance < 0.5 || (distance == 0.5 && std::fabs(got) > std::fabs(value));
    if (whole && nearest) {
        return ::testing::AssertionSuccess();
    }
    return ::testing::AssertionFailure() << value << " rounds to " << got;
}

TEST(RoundHalfAwayFromZero, RoundsRandomDoublesToTheNearestWholeNumber) {
    std::mt19937_64 random(20261216);
    std::uniform_real_distribution<double> percent(-1e6, 1e6);
    for (int i = 0; i < 200000; ++i) {
        ASSERT_TRUE(RoundsHalfAwayFromZero(percent(random)));
        const auto whole = static_cast<std::int64_t>(percent(random));
        ASSERT_TRUE(RoundsHalfAwayFromZero(static_cast<double>(whole) + 0.5)); // a tie
        // any bit pattern: every exponent, NaNs and infinities included
        const std::uint64_t bits = random();
        double value = 0;
        std::memcpy(&value, &bits, sizeof value);
        ASSERT_TRUE(RoundsHalfAwayFromZero(value));
    }
}

} // namespace

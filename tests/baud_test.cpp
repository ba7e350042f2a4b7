// The baud report and the crystal finder against figures worked out by hand
// from the routine's integer arithmetic: constant K = crystal / 384, divisor
// n = K / speed, TH1 = -n mod 256, actual = crystal / (384 x counts).
#include "baud_report.h"
#include "crystal_finder.h"
#include "report_text.h"
#include "rounding.h"
#include "sentences.h"
#include "serinit_listing.h"

#include <algorithm>
#include <cstdint>
#include <gtest/gtest.h>
#include <optional>
#include <span>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

using vantorel::Fraction;
using vantorel::SpeedStatus;

TEST(FormatDecimal, RoundsHalfAwayFromZeroFromTheExactValue) {
    struct Case {
        Fraction value;
        int decimals;
        std::string text;
    };
    const std::vector<Case> cases = {
        {{1, 8}, 2, "0.13"},          // 0.125: a tie, away from zero
        {{-1, 8}, 2, "-0.13"},        //
        {{1, 8}, 3, "0.125"},         //
        {{-1, 1000}, 2, "0.00"},      // never "-0.00"
        {{12003, 40}, 2, "300.08"},   // 300.075 exactly, which a double holds as 300.0749...
        {{-3, 200}, 2, "-0.02"},      // -0.015
        {{-1, 200}, 2, "-0.01"},      // -0.005
        {{-1, 201}, 2, "0.00"},       // -0.00497...
        {{28800, 1}, 2, "28800.00"},  //
        {{5, 4}, 1, "1.3"},           // one place: 1.25, a tie
        {{5, 1}, 0, "5"},             //
        {{7, 2}, 0, "4"},             //
        {{99999, 1000}, 2, "100.00"}, // 99.999: the carry reaches the whole part
        {{2147483647, 98304}, 2, "21845.33"},
        // Twenty digits, as many as the units of a 64-bit count can have.
        {{1'500'000'000'000'000'000, 1}, 1, "1500000000000000000.0"},
        {{-1'844'674'407'370'955'161, 1}, 1, "-1844674407370955161.0"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.value.numerator) + "/" + std::to_string(c.value.denominator));
        EXPECT_EQ(vantorel::FormatDecimal(c.value, c.decimals), c.text);
    }
}

// Halves away from zero, on the values where adding a half and cutting off
// goes wrong (the C library under wine rounds 0.49999999999999994 to 1 too),
// on halves either side of zero, and where a double holds no fraction.
TEST(RoundHalfAwayFromZero, RoundsHalvesAwayFromZero) {
    const struct {
        double x;
        std::int64_t rounded;
    } cases[] = {
        {0.0, 0},
        {0.49999999999999994, 0},
        {-0.49999999999999994, 0},
        {0.5, 1},
        {-0.5, -1},
        {1.5, 2},
        {2.5, 3},
        {-2.5, -3},
        {2.4999, 2},
        {-2.5001, -3},
        {287.0, 287},
        {4503599627370495.5, 4503599627370496},
        {-4503599627370495.5, -4503599627370496},
        {1e15 + 0.25, 1000000000000000},
        {9007199254740993.0, 9007199254740992},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(vantorel::RoundHalfAwayFromZero(c.x), c.rounded) << c.x;
    }
}

TEST(FormatErrorPercent, ShowsTheDigitsThatKeepFigureAndStatusApart) {
    const std::vector<std::pair<Fraction, std::string>> cases = {
        {{0, 1}, "0.00%"},
        {{1, 100000}, "0.00%"},          // +0.001%
        {{1, 4000}, "+0.03%"},           // +0.025%: a tie, away from zero
        {{-1, 4000}, "-0.03%"},          //
        {{2, 100}, "+2.00%"},            // the limit itself is ok: two places
        {{-2, 100}, "-2.00%"},           //
        {{307, 15318}, "+2.004%"},       // +2.00418%: beyond the limit, so not "+2.00%"
        {{20001, 1000000}, "+2.0001%"},  //
        {{-20001, 1000000}, "-2.0001%"}, //
        {{200000001, 10000000000}, "+2.00000001%"},
        {{21, 1000}, "+2.10%"},    // beyond it in two places already
        {{1, 2}, "+50.00%"},       //
        {{-997, 1000}, "-99.70%"}, //
    };
    for (const auto& [error, text] : cases) {
        SCOPED_TRACE(std::to_string(error.numerator) + "/" + std::to_string(error.denominator));
        EXPECT_EQ(vantorel::FormatErrorPercent(error), text);
    }
    // Beyond the limit by less than kMaxErrorDecimals can show (no figure of
    // the routine is): the places stop there rather than grow for ever.
    EXPECT_EQ(vantorel::FormatErrorPercent({200000000000001, 10000000000000000}),
              "+2.000000000000%");
    EXPECT_EQ(vantorel::ErrorPercentValue({307, 15318}), 2.004);
    EXPECT_EQ(vantorel::ErrorPercentValue({-1, 4000}), -0.03);
}

TEST(SpeedStatus, WhichRowsHaveARateAndWhichWantARemedy) {
    struct Case {
        SpeedStatus status;
        bool rate_is_usable;
        bool needs_remedy;
    };
    const std::vector<Case> cases = {
        {SpeedStatus::kOk, true, false},
        {SpeedStatus::kOff, true, true},
        {SpeedStatus::kUnreachable, false, true},
        {SpeedStatus::kUnreliable, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(vantorel::StatusWord(c.status)));
        EXPECT_EQ(vantorel::RateIsUsable(c.status), c.rate_is_usable);
        EXPECT_EQ(vantorel::NeedsRemedy(c.status), c.needs_remedy);
    }
}

struct Row {
    std::int32_t crystal;
    std::int32_t speed;
    std::int64_t divisor;
    std::string th1;
    std::string actual;
    std::string error;
    SpeedStatus status;
};

TEST(ComputeBaudReport, RowsWorkedOutByHand) {
    const std::vector<Row> rows = {
        // K = 28800: n = 3, TH1 = FD, 11059200 / 1152 = 9600 exactly.
        {11059200, 9600, 3, "FD (-3)", "9600.00", "0.00%", SpeedStatus::kOk},
        // n = 28800 / 19200 = 1: the timer gives 28800 baud.
        {11059200, 19200, 1, "FF (-1)", "28800.00", "+50.00%", SpeedStatus::kOff},
        // n = 0: TH1 = 00 counts 256, 11059200 / 98304 = 112.5.
        {11059200, 38400, 0, "00 (0)", "112.50", "-99.71%", SpeedStatus::kUnreachable},
        // K = 25600, n = 256: TH1 = 00 is a full 256-count reload, exactly 100 baud.
        {9830400, 100, 256, "00 (-256)", "100.00", "0.00%", SpeedStatus::kOk},
        // K = 25700, n = 257: more than TH1 holds; its low byte FF counts 1.
        {9868800, 100, 257, "FF (-257)", "25700.00", "+25600.00%", SpeedStatus::kUnreachable},
        // K = 29376, n = 3: 11280384 / 1152 = 9792, 2.00% exactly, the limit included.
        {11280384, 9600, 3, "FD (-3)", "9792.00", "+2.00%", SpeedStatus::kOk},
        // K = 2604, n = 3: 1000000 / 1152 = 868.0555..., +2.00418% is beyond the limit.
        {1000000, 851, 3, "FD (-3)", "868.06", "+2.004%", SpeedStatus::kOff},
        // K = 1500, n = 5: 576144 / 1920 = 300.075 exactly, +0.025%.
        {576144, 300, 5, "FB (-5)", "300.08", "+0.03%", SpeedStatus::kOk},
        // K = 31250, n = 13: 12000000 / 4992 = 2403.846..., +0.16%.
        {12000000, 2400, 13, "F3 (-13)", "2403.85", "+0.16%", SpeedStatus::kOk},
        // No rate without a positive crystal; TH1 and the divisor still come
        // from the bytes the listing carries.
        {0, 9600, 0, "00 (0)", "-", "-", SpeedStatus::kUnreliable},
        {-800, 1, 65534, "02 (-65534)", "-", "-", SpeedStatus::kUnreliable},   // K = -2
        {-384000, 300, 215, "29 (-215)", "-", "-", SpeedStatus::kUnreliable},  // K = -1000
        {-2147483648, 9600, 4, "FC (-4)", "-", "-", SpeedStatus::kUnreliable}, // K = -5592405
        // K = 0 with a positive crystal: figures, but nothing to divide;
        // 1 Hz is the smallest crystal with a rate.
        {383, 1, 0, "00 (0)", "0.00", "-99.61%", SpeedStatus::kUnreachable},
        {1, 9600, 0, "00 (0)", "0.00", "-100.00%", SpeedStatus::kUnreachable},
        // Constants beyond 16 bits are divided as their low 16 bits, unsigned.
        // K = 86400 carries 20864: n = 69, 33177600 / 26496 = 1252.17.
        {33177600, 300, 69, "BB (-69)", "1252.17", "+317.39%", SpeedStatus::kOff},
        // K = 85937 carries 20401: n = 2, 33000000 / 768 = 42968.75.
        {33000000, 9600, 2, "FE (-2)", "42968.75", "+347.59%", SpeedStatus::kOff},
        // K = 65536 carries 0: every divisor is 0, a full 256-count reload.
        {25165824, 300, 0, "00 (0)", "256.00", "-14.67%", SpeedStatus::kUnreachable},
        // The largest crystal: K = 5592405 carries 21845, TH1 = -21845 mod 256 = AB.
        {2147483647, 1, 21845, "AB (-21845)", "65793.00", "+6579200.39%",
         SpeedStatus::kUnreachable},
        // The largest constant, 65535, and the largest argument.
        {25165440, 65535, 1, "FF (-1)", "65535.00", "0.00%", SpeedStatus::kOk},
        // Above the largest argument no plain call asks for the speed: no
        // figures, however near a call comes.
        {25165440, 65536, 0, "-", "-", "-", SpeedStatus::kUnreachable},
        {22118400, 115200, 0, "-", "-", "-", SpeedStatus::kUnreachable},
        {0, 921600, 0, "-", "-", "-", SpeedStatus::kUnreliable},
        {1, 921600, 0, "-", "-", "-", SpeedStatus::kUnreachable},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(std::to_string(r.crystal) + " Hz at " + std::to_string(r.speed));
        const vantorel::BaudReport report = vantorel::ComputeBaudReport(r.crystal, {r.speed});
        ASSERT_EQ(report.speeds.size(), 1U);
        const vantorel::SpeedFigures& f = report.speeds.front();
        EXPECT_EQ(f.divisor, r.divisor);
        EXPECT_EQ(vantorel::FormatTh1(f), r.th1);
        EXPECT_EQ(vantorel::FormatActualRate(f), r.actual);
        EXPECT_EQ(vantorel::FormatSpeedError(f), r.error);
        EXPECT_EQ(vantorel::StatusWord(f.status), vantorel::StatusWord(r.status));
        EXPECT_EQ(f.has_call, r.speed <= 65535);
        EXPECT_EQ(vantorel::FormatDivisor(f), f.has_call ? std::to_string(r.divisor) : "-");
        EXPECT_EQ(vantorel::FormatStatus(f),
                  std::string(vantorel::StatusWord(r.status)) + (f.has_call ? "" : " (> 65535)"));
    }
}

TEST(ComputeBaudReport, RefusesSpeedsOutsideTheRoutinesRange) {
    for (const std::int32_t speed : {0, -1, 921601}) {
        EXPECT_THROW(vantorel::ComputeBaudReport(11059200, {9600, speed}), std::invalid_argument)
            << speed;
    }
    EXPECT_NO_THROW(vantorel::ComputeBaudReport(11059200, {1, 921600}));
}

TEST(FindRemedy, CallsWorkedOutByHand) {
    struct Remedy {
        std::int32_t argument;
        bool smod;
        std::int64_t divisor;
        std::string th1;
        std::string actual;
        std::string error;
    };
    struct Case {
        std::int32_t crystal;
        std::int32_t speed;
        std::optional<Remedy> remedy;
    };
    const std::vector<Case> cases = {
        // K = 28800: 19200 gives divisor 1 (28800 baud); divisor 3 with SMOD
        // halves 28800 / 3 to 19200 exactly, and serinit(9600) is the
        // argument of 7201..9600 nearest 19200.
        {11059200, 19200, Remedy{9600, true, 3, "FD (-3)", "19200.00", "0.00%"}},
        // 57600 is unreachable (divisor 0); divisor 1 with SMOD doubles 28800.
        {11059200, 57600, Remedy{28800, true, 1, "FF (-1)", "57600.00", "0.00%"}},
        // K = 26041, 1200 truncates to 21 (+3.34%). Divisor 22 gives -1.36%,
        // but 43 with SMOD gives 10000000 / 8256 = 1211.24, +0.94%, from
        // arguments 592..605.
        {10000000, 1200, Remedy{605, true, 43, "D5 (-43)", "1211.24", "+0.94%"}},
        // K = 13020, 1200 truncates to 10 (+8.51%). Divisor 11 (-1.36%) and
        // 22 with SMOD give the same rate: SMOD stays clear, and 1183 is
        // the argument of 1086..1183 nearest 1200.
        {5000000, 1200, Remedy{1183, false, 11, "F5 (-11)", "1183.71", "-1.36%"}},
        // K = 25600, 99 gives divisor 258, beyond TH1. Divisor 256, a full
        // reload from TH1 = 00, is the slowest rate: 100 baud, +1.01%, from
        // serinit(100) alone.
        {9830400, 99, Remedy{100, false, 256, "00 (-256)", "100.00", "+1.01%"}},
        // K = 86400 carries 20864: divisor 9 gives 9600 exactly, from
        // arguments 2087..2318.
        {33177600, 9600, Remedy{2318, false, 9, "F7 (-9)", "9600.00", "0.00%"}},
        // K = 66300 carries 764: serinit(30) (divisor 25) gives +1.96% and
        // serinit(29) (divisor 26) -1.96%, 1/51 either way; the argument
        // nearer the speed wins the tie.
        {25459200, 2601, Remedy{30, false, 25, "E7 (-25)", "2652.00", "+1.96%"}},
        // K = 65535, 255 gives divisor 257, beyond TH1. Divisor 256 has no
        // argument (65535 / 256 is 255); 255 gives +0.78% from 256 or 257,
        // and 256 is the argument nearer the speed.
        {25165440, 255, Remedy{256, false, 255, "01 (-255)", "257.00", "+0.78%"}},
        // K = 11: 2 baud truncates to divisor 5 (+10.00%). Only the last
        // divisor, 11, from serinit(1) alone, gives 2 baud exactly, with SMOD.
        {4224, 2, Remedy{1, true, 11, "F5 (-11)", "2.00", "0.00%"}},
        // K = 8287, 1250 truncates to 6 (+10.50%). Only 13 counts with SMOD
        // come within the limit, and exactly at it: 3182400 / 2496 = 1275,
        // +2.00%, from arguments 592..637.
        {3182400, 1250, Remedy{637, true, 13, "F3 (-13)", "1275.00", "+2.00%"}},
        // Nothing within the limit: 12 MHz gives 10416.67 (divisor 3) or
        // 7812.50 (4), 15625 or 13020.83 with SMOD; 110 baud needs more
        // than 256 counts even without SMOD.
        {12000000, 9600, std::nullopt},
        {11059200, 110, std::nullopt},
        {1000000, 57600, std::nullopt},
        // K = 673867 carries 18507: 2600 baud wants 259.2 counts, and the
        // counts within the limit that TH1 can hold, 255 and 256, have no
        // argument whose divisor TH1 holds (18507 / 72 is 257, / 73 is
        // 253). An argument above 18507 divides to 0, which TH1 = 00 runs
        // as 256 counts: serinit(18508), the nearest, +1.24%.
        {258765049, 2600, Remedy{18508, false, 0, "00 (0)", "2632.29", "+1.24%"}},
        // K = 66012 carries 476: serinit(300) divides to 1 (66012 baud);
        // serinit(1) divides to 476, whose low byte wraps TH1 to 24h, 220
        // counts: 300.06 baud. No divisor TH1 holds comes near: 300 baud
        // wants 220 counts, and divisors 216 to 224 have no argument.
        {25348974, 300, Remedy{1, false, 476, "24 (-476)", "300.06", "+0.02%"}},
        // Above 65535 only a remedy reaches a speed: serinit(57600) with
        // SMOD set gives 22118400 / 192 = 115200 exactly. 65536 comes
        // within 0.0016% of serinit(65535)'s 65535 baud.
        {22118400, 115200, Remedy{57600, true, 1, "FF (-1)", "115200.00", "0.00%"}},
        {25165440, 65536, Remedy{65535, false, 1, "FF (-1)", "65535.00", "0.00%"}},
        // The fastest call, one count with SMOD, is crystal / 192: 57600
        // with 11.0592 MHz.
        {11059200, 115200, std::nullopt},
        {22118400, 921600, std::nullopt},
        // The plain call is ok: nothing to remedy.
        {11059200, 9600, std::nullopt},
        {9830400, 100, std::nullopt},
        // No rate without a positive crystal, nor with K = 0.
        {0, 9600, std::nullopt},
        {-384000, 300, std::nullopt},
        {383, 1, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.crystal) + " Hz at " + std::to_string(c.speed));
        const std::optional<vantorel::SpeedFigures> found =
            vantorel::FindRemedy(c.crystal, c.speed);
        ASSERT_EQ(found.has_value(), c.remedy.has_value());
        if (!found) {
            continue;
        }
        EXPECT_EQ(found->speed, c.speed);
        EXPECT_EQ(found->argument, c.remedy->argument);
        EXPECT_EQ(found->smod, c.remedy->smod);
        EXPECT_EQ(found->divisor, c.remedy->divisor);
        EXPECT_EQ(vantorel::FormatTh1(*found), c.remedy->th1);
        EXPECT_EQ(vantorel::FormatActualRate(*found), c.remedy->actual);
        EXPECT_EQ(vantorel::FormatSpeedError(*found), c.remedy->error);
        EXPECT_EQ(found->status, SpeedStatus::kOk);
        EXPECT_EQ(found->wrapped, found->divisor == 0 || found->divisor > 256);
    }
    for (const std::int32_t speed : {0, 921601}) {
        EXPECT_THROW(vantorel::FindRemedy(11059200, speed), std::invalid_argument) << speed;
    }
}

// The same call's frame with SMOD: half the bit time, every edge exactly.
TEST(FindRemedy, ARemedysFrameIsSentAtItsOwnRate) {
    const auto remedy = vantorel::FindRemedy(11059200, 19200);
    ASSERT_TRUE(remedy.has_value());
    const auto frame = vantorel::SampleFrame(*remedy);
    ASSERT_TRUE(frame.has_value());
    EXPECT_EQ(frame->sampled_bits, (std::vector<int>{0, 1, 2, 3, 4, 5, 6, 7, 8, 9}));
    const auto plain =
        vantorel::SampleFrame(vantorel::ComputeBaudReport(11059200, {19200}).speeds.front());
    ASSERT_TRUE(plain.has_value());
    for (int edge = 0; edge <= 10; ++edge) {
        EXPECT_DOUBLE_EQ(frame->sender_edges[edge], edge) << edge;
        EXPECT_DOUBLE_EQ(plain->sender_edges[edge], edge * 2.0 / 3.0) << edge;
    }
}

TEST(FindCrystals, CrystalsWorkedOutByHand) {
    struct Match {
        std::int32_t crystal;
        std::int32_t worst_speed;
        std::string worst_error;
        int remedies = 0;
    };
    struct Case {
        std::vector<std::int32_t> speeds;
        std::vector<Match> matches; // best first
    };
    const std::vector<Case> cases = {
        // Only 14.7456 MHz divides exactly for all three (K = 38400: n = 4,
        // 2, 1). 7.3728 and 22.1184 MHz give 38400 with SMOD set, from
        // divisor 1 and 3 (serinit(19200)).
        {{9600, 19200, 38400},
         {{14745600, 9600, "0.00%"}, {7372800, 9600, "0.00%", 1}, {22118400, 9600, "0.00%", 1}}},
        // Plain calls first: the exact ones in ascending order, then 12 and
        // 24 MHz (+0.16%), 25 MHz (+0.47%), 6.5536 and 19.6608 MHz
        // (+1.59%); then those that need a remedy, best first.
        {{2400}, {{1843200, 2400, "0.00%"},      {3686400, 2400, "0.00%"},
                  {7372800, 2400, "0.00%"},      {11059200, 2400, "0.00%"},
                  {14745600, 2400, "0.00%"},     {18432000, 2400, "0.00%"},
                  {22118400, 2400, "0.00%"},     {12000000, 2400, "+0.16%"},
                  {24000000, 2400, "+0.16%"},    {25000000, 2400, "+0.47%"},
                  {6553600, 2400, "+1.59%"},     {19660800, 2400, "+1.59%"},
                  {5068800, 2400, "0.00%", 1},   {6000000, 2400, "+0.16%", 1},
                  {14318180, 2400, "+0.23%", 1}, {24576000, 2400, "+0.63%", 1},
                  {16000000, 2400, "-0.79%", 1}, {20000000, 2400, "+0.94%", 1},
                  {4194304, 2400, "+1.14%", 1},  {4096000, 2400, "-1.23%", 1},
                  {12288000, 2400, "-1.23%", 1}, {16384000, 2400, "-1.23%", 1},
                  {5000000, 2400, "-1.36%", 1},  {10000000, 2400, "-1.36%", 1},
                  {3276800, 2400, "+1.59%", 1},  {9830400, 2400, "+1.59%", 1}}},
        // The worst error is the first speed's when all are alike; fewer
        // remedies rank first whatever their errors.
        {{1200, 2400, 4800},
         {{1843200, 1200, "0.00%"},
          {3686400, 1200, "0.00%"},
          {7372800, 1200, "0.00%"},
          {11059200, 1200, "0.00%"},
          {14745600, 1200, "0.00%"},
          {18432000, 1200, "0.00%"},
          {22118400, 1200, "0.00%"},
          {24000000, 1200, "+0.16%"},
          {12000000, 1200, "+0.16%", 1},
          {25000000, 1200, "+0.47%", 1},
          {6553600, 1200, "+1.59%", 1},
          {19660800, 1200, "+1.59%", 1},
          {24576000, 4800, "-1.23%", 2},
          {20000000, 4800, "-1.36%", 2},
          {16384000, 1200, "+1.59%", 2},
          {10000000, 2400, "-1.36%", 3}}},
        // 6 MHz: serinit(15625) gives 15625 baud, doubled by SMOD.
        {{31250},
         {{12000000, 31250, "0.00%"}, {24000000, 31250, "0.00%"}, {6000000, 31250, "0.00%", 1}}},
        // 65535 only with 25 MHz, whose divisor 1 gives 65104.17 baud.
        {{300, 65535}, {{25000000, 65535, "-0.66%", 1}}},
        // 115200 baud only with SMOD and one count: crystal / 192.
        {{9600, 115200}, {{22118400, 9600, "0.00%", 1}}},
        {{300, 921600}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("speeds " + std::to_string(c.speeds.front()) + "...");
        const std::vector<vantorel::CrystalMatch> found = vantorel::FindCrystals(c.speeds);
        ASSERT_EQ(found.size(), c.matches.size());
        for (std::size_t i = 0; i < found.size(); ++i) {
            EXPECT_EQ(found[i].crystal, c.matches[i].crystal) << "row " << i;
            EXPECT_EQ(found[i].worst_speed, c.matches[i].worst_speed) << "row " << i;
            EXPECT_EQ(vantorel::FormatErrorPercent(found[i].worst_error), c.matches[i].worst_error)
                << "row " << i;
            EXPECT_EQ(found[i].remedies, c.matches[i].remedies) << "row " << i;
            // Each speed's call, in order: the plain one where it is ok,
            // else its remedy.
            ASSERT_EQ(found[i].calls.size(), c.speeds.size());
            int remedies = 0;
            for (std::size_t k = 0; k < c.speeds.size(); ++k) {
                const auto& [call, remedy] = found[i].calls[k];
                EXPECT_EQ(call.speed, c.speeds[k]);
                EXPECT_EQ(call.status, SpeedStatus::kOk);
                const auto plain = vantorel::ComputeBaudReport(found[i].crystal, {c.speeds[k]});
                EXPECT_EQ(remedy, plain.speeds.front().status != SpeedStatus::kOk);
                remedies += remedy ? 1 : 0;
            }
            EXPECT_EQ(remedies, found[i].remedies);
        }
    }
    EXPECT_THROW(vantorel::FindCrystals({}), std::invalid_argument);
}

TEST(FormatMegahertz, EveryCrystal) {
    const std::vector<std::pair<std::int32_t, std::string>> cases = {
        {14745600, "14.7456"},
        {1999999, "1.999999"}, // the whole part, not 2 from a divisor a little short
        {12000000, "12"},
        {3579545, "3.579545"},
        {1, "0.000001"},
        {0, "0"},
        {-1500000, "-1.5"},
        {2147483647, "2147.483647"},
        {-2147483648, "-2147.483648"},
    };
    for (const auto& [crystal, text] : cases) {
        EXPECT_EQ(vantorel::FormatMegahertz(crystal), text) << crystal;
    }
}

TEST(ReportText, EveryLineFitsTheTerminal) {
    const auto check = [](const std::string& text) {
        std::size_t start = 0;
        while (start < text.size()) {
            const std::size_t end = text.find('\n', start);
            EXPECT_LE(end - start, vantorel::kLineColumns) << text.substr(start, end - start);
            start = end + 1;
        }
    };
    check(vantorel::FormatBaudReport(vantorel::ComputeBaudReport(-2147483648, {1, 65535})));
    check(vantorel::FormatBaudReport(vantorel::ComputeBaudReport(1000000, {851})));
    const std::vector<std::int32_t> many = {300,   600,   1200,  2400,  4800,  9600,  14400,
                                            19200, 28800, 38400, 57600, 65535, 12345, 31250};
    check(vantorel::FormatCrystalMatches(many, vantorel::FindCrystals(many)));
    check(vantorel::FormatCrystalMatches({9600}, vantorel::FindCrystals({9600})));
    // 40 speeds no call serves: the finder's command is broken at a comma.
    std::vector<std::int32_t> unserved;
    for (std::int32_t speed = 30001; speed <= 30040; ++speed) {
        unserved.push_back(speed);
    }
    const std::string report =
        vantorel::FormatBaudReport(vantorel::ComputeBaudReport(11059200, unserved));
    check(report);
    EXPECT_NE(report.find("--crystals-for=30001,"), std::string::npos);
}

// The line on SMOD comes once where a remedy sets it, and only then.
TEST(ReportText, SmodIsSaidOnceWhereARemedySetsIt) {
    const std::string smod = "SMOD stays set";
    const auto count = [&](const std::string& text) {
        std::size_t n = 0;
        for (std::size_t at = text.find(smod); at != std::string::npos;
             at = text.find(smod, at + 1)) {
            ++n;
        }
        return n;
    };
    // 25 MHz serves 65535 with serinit(65104), SMOD clear.
    EXPECT_EQ(
        count(vantorel::FormatCrystalMatches({300, 65535}, vantorel::FindCrystals({300, 65535}))),
        0U);
    EXPECT_EQ(count(vantorel::FormatCrystalMatches({38400}, vantorel::FindCrystals({38400}))), 1U);
    EXPECT_EQ(count(vantorel::FormatBaudReport(vantorel::ComputeBaudReport(5000000, {1200}))), 0U);
    EXPECT_EQ(count(vantorel::FormatBaudReport(
                  vantorel::ComputeBaudReport(11059200, vantorel::DefaultSpeeds()))),
              1U);
}

// The finder's title fills a line up to column 79 and goes on, indented, on
// the next.
TEST(ReportText, FinderTitleWrapsAtTheSpeedThatPassesColumnSeventyNine) {
    struct Case {
        std::vector<std::int32_t> speeds;
        std::string title;
    };
    const Case cases[] = {
        {{10000, 10001, 10002, 10003, 10004, 1000, 1001, 1002, 100, 9600},
         "standard crystals for 10000, 10001, 10002, 10003, 10004, 1000, 1001, 1002, 100,\n"
         "  9600 baud\n"},
        {{10000, 10001, 10002, 10003, 10004, 1000, 1001, 1002, 1003, 9600},
         "standard crystals for 10000, 10001, 10002, 10003, 10004, 1000, 1001, 1002,\n"
         "  1003, 9600 baud\n"},
        {{9600}, "standard crystals for 9600 baud\n"},
    };
    for (const Case& c : cases) {
        const std::string text = vantorel::FormatCrystalMatches(c.speeds, {});
        EXPECT_EQ(text.substr(0, c.title.size()), c.title);
    }
}

} // namespace

TEST(ReadSpeedList, TheCommandLinesCommasAndATypedFieldsBlanks) {
    struct Case {
        std::string text;
        const vantorel::SpeedListSyntax* syntax;
        std::vector<std::int32_t> speeds; // read before the refused word, if any
        std::optional<std::string> refused;
    };
    const auto* comma = &vantorel::kCommaList;
    const auto* typed = &vantorel::kTypedList;
    const std::vector<Case> cases = {
        {"9600,19200", comma, {9600, 19200}, std::nullopt},
        {"9600,,19200", comma, {9600}, ""}, // every comma separates two speeds
        {",9600", comma, {}, ""},
        {"9600,", comma, {9600}, ""},
        {"9600 19200", comma, {}, "9600 19200"},
        {"9600,,19200", typed, {9600, 19200}, std::nullopt}, // runs count as one
        {"  9600 \t19200 ,", typed, {9600, 19200}, std::nullopt},
        {"", typed, {}, std::nullopt},
        {" , ", typed, {}, std::nullopt},
        {"1 96OO 2", typed, {1}, "96OO"},
        {"921600 921601", typed, {921600}, "921601"},
        {"0", typed, {}, "0"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("'" + c.text + "'");
        const vantorel::SpeedListReading reading = vantorel::ReadSpeedList(c.text, *c.syntax);
        EXPECT_EQ(reading.speeds, c.speeds);
        EXPECT_EQ(reading.refused, c.refused);
    }
    EXPECT_EQ(vantorel::SpeedRefusedSentence("96OO"),
              "'96OO' is no speed: speeds are whole numbers from 1 to 921600.");
    EXPECT_EQ(vantorel::AscendingSpeeds({19200, 300, 19200, 9600}),
              (std::vector<std::int32_t>{300, 9600, 19200}));
}

TEST(Sentences, WhatTheFrontEndsSay) {
    EXPECT_EQ(vantorel::OkLimitText(), "2.00%");
    EXPECT_EQ(vantorel::NoStandardCrystalWarning(),
              "none of the 36 standard crystals gives every speed within 2.00%, with "
              "serinit(speed) or a remedy");
    EXPECT_EQ(vantorel::ConstantSentence(11059200),
              "Crystal 11059200 Hz: constant 28800 (crystal / 384) in lines 10 and 11.");
    EXPECT_EQ(vantorel::ReportCaption(-800), "Crystal -800 Hz, constant -2: the common speeds");
    EXPECT_EQ(vantorel::ReportCaption(768, {}), "Crystal 768 Hz, constant 2: the common speeds");
    EXPECT_EQ(vantorel::ReportCaption(768, {31250, 62500, 110}),
              "Crystal 768 Hz, constant 2: the common speeds and 31250, 62500, 110");
    // The page's finder opens with the commonest speed chosen.
    EXPECT_EQ(vantorel::DefaultFinderSpeeds(), std::vector<std::int32_t>{9600});
    EXPECT_EQ(vantorel::FinderCaption({9600, 19200}),
              "Standard crystals for 9600, 19200 baud, best first");
    EXPECT_EQ(vantorel::FinderCaption({}), "Standard crystals for the speeds you choose");
    EXPECT_EQ(vantorel::FinderCountSentence(0, 0),
              "none: none of the 36 standard crystals gives every speed within 2.00%, with "
              "serinit(speed) or a remedy.");
    EXPECT_EQ(vantorel::FinderCountSentence(1, 0), "1 crystal gives every speed within 2.00%.");
    EXPECT_EQ(vantorel::FinderCountSentence(1, 1),
              "1 crystal gives every speed within 2.00%, with a remedy.");
    EXPECT_EQ(vantorel::FinderCountSentence(6, 2),
              "6 crystals give every speed within 2.00%, 2 of them with a remedy.");
    EXPECT_TRUE(vantorel::IsStandardCrystal(11059200));
    EXPECT_FALSE(vantorel::IsStandardCrystal(11059201));
}

// The finder chooses from the standard crystals and from nothing else:
// each one serves its own constant as a speed (divisor 1), and what the
// finder names for any speeds is among them.
TEST(FindCrystals, ChoosesFromTheStandardCrystals) {
    const std::span<const std::int32_t> standard = vantorel::StandardCrystals();
    ASSERT_FALSE(standard.empty());
    EXPECT_TRUE(std::is_sorted(standard.begin(), standard.end()));
    for (const std::int32_t crystal : standard) {
        SCOPED_TRACE(crystal);
        EXPECT_TRUE(vantorel::IsStandardCrystal(crystal));
        const auto matches = vantorel::FindCrystals({vantorel::CrystalConstant(crystal)});
        EXPECT_TRUE(std::any_of(matches.begin(), matches.end(),
                                [&](const auto& m) { return m.crystal == crystal; }));
    }
    for (const std::vector<std::int32_t>& speeds :
         {std::vector<std::int32_t>{9600}, {300, 1200}, {2400}, {100}}) {
        for (const vantorel::CrystalMatch& m : vantorel::FindCrystals(speeds)) {
            EXPECT_TRUE(std::find(standard.begin(), standard.end(), m.crystal) != standard.end())
                << m.crystal;
        }
    }
}

TEST(SampleFrame, WhereAnOffSpeedSamplesTheWrongBit) {
    struct Case {
        std::int32_t crystal;
        std::int32_t speed;
        std::vector<int> sampled; // the sender's bit under each sample
        double bit_time;          // the sender's bit in the receiver's bit times
        std::string sentence_end; // from the bits the samples fall in
    };
    const std::string own_bits = "start, D0, D1, D2, D3, D4, D5, D6, D7, stop. ";
    const std::vector<Case> cases = {
        // Exact: every sample in its own bit.
        {11059200,
         9600,
         {0, 1, 2, 3, 4, 5, 6, 7, 8, 9},
         1.0,
         own_bits + "Every sample reads its own bit."},
        // 28800 baud sent, 19200 read: each sample is 1.5 sender bits on.
        {11059200,
         19200,
         {0, 2, 3, 5, 6, 8, 9, 11, 12, 14},
         2.0 / 3.0,
         "start, D1, D2, D4, D5, D7, stop, after the frame, after the frame, after the frame. "
         "9 samples read the wrong bit."},
        // +2.00%, the limit: 9792 baud for 9600, still every sample in its own bit.
        {11280384,
         9600,
         {0, 1, 2, 3, 4, 5, 6, 7, 8, 9},
         50.0 / 51.0,
         own_bits + "Every sample reads its own bit."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.crystal) + " at " + std::to_string(c.speed));
        const auto report = vantorel::ComputeBaudReport(c.crystal, {c.speed});
        const auto frame = vantorel::SampleFrame(report.speeds.front());
        ASSERT_TRUE(frame.has_value());
        EXPECT_EQ(frame->sampled_bits, c.sampled);
        ASSERT_EQ(frame->sender_edges.size(), 11U);
        for (int edge = 0; edge <= 10; ++edge) {
            EXPECT_DOUBLE_EQ(frame->sender_edges[static_cast<std::size_t>(edge)], edge * c.bit_time)
                << "edge " << edge;
        }
        const std::string sentence = vantorel::FrameSentence(
            c.speed, vantorel::FormatActualRate(report.speeds.front()), *frame);
        EXPECT_TRUE(sentence.ends_with(c.sentence_end)) << sentence;
    }
    EXPECT_EQ(vantorel::SampleFrame(vantorel::ComputeBaudReport(0, {9600}).speeds.front()),
              std::nullopt);
    // One sample alone in the wrong bit, the last.
    vantorel::FrameSamples late;
    late.sampled_bits = {0, 1, 2, 3, 4, 5, 6, 7, 8, 10};
    EXPECT_TRUE(vantorel::FrameSentence(9600, "9500.00", late)
                    .ends_with("D7, after the frame. 1 sample reads the wrong bit."));
}

// What the page shows beside the report: each status and the remedy
// explained, and a remedy's call in short.
TEST(Sentences, ExplanationsAndShortCalls) {
    using vantorel::SpeedStatus;
    for (const SpeedStatus status : {SpeedStatus::kOk, SpeedStatus::kOff, SpeedStatus::kUnreachable,
                                     SpeedStatus::kUnreliable}) {
        const std::string word(vantorel::StatusWord(status));
        const std::string text = vantorel::StatusExplanation(status);
        EXPECT_TRUE(text.starts_with(word + ": ") && text.size() > word.size() + 20) << text;
    }
    EXPECT_EQ(vantorel::StatusExplanation(SpeedStatus::kUnreliable),
              "unreliable: the crystal is 0 Hz or below, so the timer has no rate.");
    EXPECT_TRUE(vantorel::RemedyExplanation().starts_with(
        "remedy: the call of the same routine that gives the speed within 2.00% "));
    EXPECT_EQ(vantorel::RemedyShortCall(*vantorel::FindRemedy(11059200, 19200)),
              "serinit(9600), SMOD set");
    EXPECT_EQ(vantorel::RemedyShortCall(*vantorel::FindRemedy(5000000, 1200)), "serinit(1183)");
}

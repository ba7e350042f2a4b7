// Properties of the baud report's figures for any crystal and any list of
// speeds: every figure agrees with the 16-bit division the routine does and
// with its status, every remedy is an ok call that beats the plain one, and
// nothing loops (libFuzzer's -timeout catches that). The input is a crystal
// (4 bytes, little-endian) followed by speeds (2 bytes each; 0 is skipped,
// as no speed is 0). The text and JSON made from a report have a target of
// their own (report_text_fuzzer.cpp), as formatting and parsing them costs
// far more than the figures; so has the crystal finder (finder_fuzzer.cpp),
// which reports on every standard crystal.
#include "baud_report.h"
#include "check.h"
#include "report_input.h"
#include "serinit_listing.h"

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>

namespace {

using vantorel::fuzz::Check;

// The number a formatted error shows ("+2.004%" -> 2.004), as a reader
// compares it with the limit: the decimal digits, not a rounded double.
bool ShownBeyondLimit(std::string_view error) {
    Check(error.size() > 1 && error.back() == '%', "an error without its %");
    std::string_view digits = error.substr(0, error.size() - 1);
    if (digits.front() == '+' || digits.front() == '-') {
        digits.remove_prefix(1);
    }
    const std::size_t point = digits.find('.');
    Check(point != std::string_view::npos, "an error without decimals");
    const std::string_view whole = digits.substr(0, point);
    const std::string_view fraction = digits.substr(point + 1);
    static const std::string limit = std::to_string(vantorel::kOkLimitPercent);
    if (whole.size() != limit.size()) {
        return whole.size() > limit.size();
    }
    if (whole != std::string_view(limit)) {
        return whole > std::string_view(limit);
    }
    return fraction.find_first_not_of('0') != std::string_view::npos;
}

// A remedy is serinit(argument) as the routine runs it, SMOD as it says,
// ok for the wanted speed and better than the plain call; there is none
// where the plain call is ok or has no rate.
// `plain_shown` is the plain call's error as shown.
void CheckRemedy(const vantorel::BaudReport& report, const vantorel::SpeedFigures& plain,
                 const std::string& plain_shown) {
    using vantorel::SpeedStatus;
    const std::optional<vantorel::SpeedFigures> remedy =
        vantorel::FindRemedy(report.crystal, plain.speed);
    if (plain.status == SpeedStatus::kOk || plain.status == SpeedStatus::kUnreliable) {
        Check(!remedy, "a remedy for a call that needs none, or has no rate");
        return;
    }
    if (!remedy) {
        return;
    }
    const vantorel::SpeedFigures& r = *remedy;
    Check(r.speed == plain.speed, "a remedy for another speed");
    Check(r.argument >= 1 && r.argument <= vantorel::kMaxSpeed, "a remedy's argument");
    Check(r.argument != plain.speed || r.smod, "a remedy that is the plain call");
    Check(r.divisor == report.dividend / r.argument, "a remedy's divisor");
    Check(r.divisor >= 1 && r.divisor <= 256, "a remedy's divisor beyond TH1");
    Check(r.th1 == static_cast<int>((65536 - r.divisor) % 256) &&
              r.counts == (r.th1 == 0 ? 256 : 256 - r.th1),
          "a remedy's TH1");
    Check(r.actual && r.actual->numerator == report.crystal &&
              r.actual->denominator == std::int64_t{r.smod ? 192 : 384} * r.counts,
          "a remedy's rate is not crystal / ((SMOD ? 192 : 384) x counts)");
    const std::string shown = vantorel::FormatSpeedError(r);
    Check(r.status == SpeedStatus::kOk && !ShownBeyondLimit(shown), "a remedy that is not ok");
    // As a reader compares them: the figures shown.
    Check(plain.status == SpeedStatus::kUnreachable ||
              std::abs(std::strtod(shown.c_str(), nullptr)) <
                  std::abs(std::strtod(plain_shown.c_str(), nullptr)),
          "a remedy no better than the plain call");
}

void CheckFigures(const vantorel::BaudReport& report) {
    using vantorel::SpeedStatus;
    Check(report.dividend ==
              static_cast<std::int32_t>(static_cast<std::uint32_t>(report.constant) & 0xFFFFU),
          "the dividend is not the constant's low 16 bits");
    Check(report.constant_fits_16_bits == (report.constant == report.dividend),
          "the constant fits but is not its own dividend, or the reverse");
    for (const vantorel::SpeedFigures& f : report.speeds) {
        const std::string shown = vantorel::FormatSpeedError(f);
        CheckRemedy(report, f, shown);
        Check(f.divisor == report.dividend / f.speed, "the divisor is not dividend / speed");
        Check(f.th1 == static_cast<int>((65536 - f.divisor) % 256), "TH1 is not -divisor");
        Check(f.counts == (f.th1 == 0 ? 256 : 256 - f.th1), "counts disagree with TH1");
        if (report.crystal <= 0) {
            Check(f.status == SpeedStatus::kUnreliable, "a rate judged without a crystal");
            Check(!f.actual && !f.error, "figures without a crystal");
            continue;
        }
        Check(f.actual && f.error, "a positive crystal without figures");
        Check(f.actual->numerator == report.crystal &&
                  f.actual->denominator == std::int64_t{384} * f.counts,
              "the actual rate is not crystal / (384 x counts)");
        const bool reachable = f.divisor >= 1 && f.divisor <= 256;
        const bool beyond = ShownBeyondLimit(shown);
        switch (f.status) {
        case SpeedStatus::kUnreachable:
            Check(!reachable, "unreachable with a divisor TH1 holds");
            break;
        case SpeedStatus::kOk:
            Check(reachable && !beyond, "ok with a figure beyond the limit");
            break;
        case SpeedStatus::kOff:
            Check(reachable && beyond, "off with a figure within the limit");
            break;
        case SpeedStatus::kUnreliable:
            Check(false, "unreliable with a positive crystal");
            break;
        }
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::optional<vantorel::fuzz::ReportInput> input =
        vantorel::fuzz::ReportInputFrom(data, size);
    if (!input) {
        return 0;
    }
    const vantorel::BaudReport report = vantorel::ComputeBaudReport(input->crystal, input->speeds);
    Check(report.constant == vantorel::CrystalConstant(input->crystal), "the constant");
    CheckFigures(report);
    return 0;
}

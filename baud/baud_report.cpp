#include "baud_report.h"

#include "rounding.h"
#include "serinit_listing.h"

#include <charconv>
#include <cmath>
#include <cstdio>

namespace vantorel {
namespace {

double RoundToHundredths(double value) {
    const double rounded = RoundHalfAwayFromZero(value * 100.0) / 100.0;
    return rounded == 0.0 ? 0.0 : rounded; // no "-0.00"
}

bool ConstantFits16Bits(std::int32_t constant) {
    return constant >= 0 && constant <= 65535;
}

// printf rather than {fmt}: the page in the browser links this library,
// and {fmt} alone would be most of its size. Both print the double's exact
// value correctly rounded, so the texts are the same.
std::string TwoDecimals(const char* format, double value) {
    char text[64];
    const int length = std::snprintf(text, sizeof text, format, value);
    return length > 0 ? std::string(text, static_cast<std::size_t>(length)) : std::string();
}

} // namespace

std::optional<std::int32_t> ParseSpeed(std::string_view text) {
    std::int32_t value = 0;
    const char* const end = text.data() + text.size();
    const auto [stop, ec] = std::from_chars(text.data(), end, value);
    if (text.empty() || ec != std::errc() || stop != end || value < 1 || value > 65535) {
        return std::nullopt;
    }
    return value;
}

const std::vector<std::int32_t>& DefaultSpeeds() {
    static const std::vector<std::int32_t> speeds = {300,   600,   1200,  2400,  4800, 9600,
                                                     14400, 19200, 28800, 38400, 57600};
    return speeds;
}

std::string FormatErrorPercent(double percent) {
    return percent == 0.0 ? std::string("0.00%") : TwoDecimals("%+.2f%%", percent);
}

std::string FormatTh1(const SpeedFigures& figures) {
    constexpr char kHex[] = "0123456789ABCDEF";
    std::string text{kHex[(figures.th1 >> 4) & 0xF], kHex[figures.th1 & 0xF]};
    return text + " (" + std::to_string(-figures.divisor) + ")";
}

std::string FormatActualRate(const SpeedFigures& figures) {
    return figures.actual ? TwoDecimals("%.2f", *figures.actual) : std::string("-");
}

std::string FormatSpeedError(const SpeedFigures& figures) {
    return figures.error_percent ? FormatErrorPercent(*figures.error_percent) : std::string("-");
}

BaudReport ComputeBaudReport(std::int32_t crystal, const std::vector<std::int32_t>& speeds) {
    BaudReport report;
    report.crystal = crystal;
    report.constant = CrystalConstant(crystal);
    report.constant_fits_16_bits = ConstantFits16Bits(report.constant);
    // A negative or zero crystal gives a "rate" that no timer runs at.
    const bool meaningful = report.constant_fits_16_bits && crystal > 0;

    for (const std::int32_t speed : speeds) {
        SpeedFigures f;
        f.speed = speed;
        f.divisor = static_cast<std::int64_t>(report.constant) / speed;
        f.th1 = static_cast<int>(((-f.divisor) % 256 + 256) % 256);
        f.counts = f.th1 == 0 ? 256 : 256 - f.th1;
        if (meaningful) {
            const double actual =
                static_cast<double>(crystal) / (static_cast<double>(kCrystalDivisor) * f.counts);
            f.actual = actual;
            f.error_percent = RoundToHundredths((actual / speed - 1.0) * 100.0);
        }
        if (!report.constant_fits_16_bits) {
            f.status = "unreliable";
        } else if (f.divisor == 0 || f.divisor > 256) {
            f.status = "unreachable";
        } else if (f.error_percent && std::fabs(*f.error_percent) <= kOkLimitPercent) {
            f.status = "ok";
        } else {
            f.status = "off";
        }
        report.speeds.push_back(std::move(f));
    }
    return report;
}

std::vector<std::string> CrystalWarnings(std::int32_t crystal) {
    std::vector<std::string> warnings;
    if (crystal <= 0) {
        warnings.push_back("the crystal " + std::to_string(crystal) +
                           " Hz is not a positive frequency");
    }
    const std::int32_t constant = CrystalConstant(crystal);
    if (!ConstantFits16Bits(constant)) {
        warnings.push_back("the constant " + std::to_string(constant) +
                           " (crystal / 384) does not fit the routine's 16 bits");
    }
    return warnings;
}

} // namespace vantorel

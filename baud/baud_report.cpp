#include "baud_report.h"

#include "rounding.h"
#include "serinit_listing.h"

#include <cmath>
#include <fmt/format.h>
#include <nlohmann/json.hpp>

namespace vantorel {
namespace {

double RoundToHundredths(double value) {
    const double rounded = RoundHalfAwayFromZero(value * 100.0) / 100.0;
    return rounded == 0.0 ? 0.0 : rounded; // no "-0.00"
}

bool ConstantFits16Bits(std::int32_t constant) {
    return constant >= 0 && constant <= 65535;
}

} // namespace

const std::vector<std::int32_t>& DefaultSpeeds() {
    static const std::vector<std::int32_t> speeds = {300,   600,   1200,  2400,  4800, 9600,
                                                     14400, 19200, 28800, 38400, 57600};
    return speeds;
}

std::string FormatErrorPercent(double percent) {
    return percent == 0.0 ? std::string("0.00%") : fmt::format("{:+.2f}%", percent);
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
        warnings.push_back(fmt::format("the crystal {} Hz is not a positive frequency", crystal));
    }
    const std::int32_t constant = CrystalConstant(crystal);
    if (!ConstantFits16Bits(constant)) {
        warnings.push_back(fmt::format(
            "the constant {} (crystal / 384) does not fit the routine's 16 bits", constant));
    }
    return warnings;
}

std::string FormatBaudReport(const BaudReport& report) {
    std::string out =
        fmt::format("crystal {} Hz, constant {} (crystal / 384); timer 1 in mode 2, SMOD 0\n",
                    report.crystal, report.constant);
    out += fmt::format("{:>7}  {:>7}  {:<11}  {:>12}  {:>8}  {}\n", "speed", "divisor", "TH1",
                       "actual", "error", "status");
    for (const SpeedFigures& f : report.speeds) {
        const std::string th1 = fmt::format("{:02X} ({})", f.th1, -f.divisor);
        const std::string actual = f.actual ? fmt::format("{:.2f}", *f.actual) : "-";
        const std::string error = f.error_percent ? FormatErrorPercent(*f.error_percent) : "-";
        out += fmt::format("{:>7}  {:>7}  {:<11}  {:>12}  {:>8}  {}\n", f.speed, f.divisor, th1,
                           actual, error, f.status);
    }
    return out;
}

std::string FormatBaudReportJson(const BaudReport& report) {
    const auto number_or_null = [](const std::optional<double>& value) {
        return value ? nlohmann::ordered_json(*value) : nlohmann::ordered_json(nullptr);
    };
    nlohmann::ordered_json speeds = nlohmann::ordered_json::array();
    for (const SpeedFigures& f : report.speeds) {
        speeds.push_back({{"speed", f.speed},
                          {"divisor", f.divisor},
                          {"th1", f.th1},
                          {"actual", number_or_null(f.actual)},
                          {"error_percent", number_or_null(f.error_percent)},
                          {"status", f.status}});
    }
    const nlohmann::ordered_json object = {{"crystal", report.crystal},
                                           {"constant", report.constant},
                                           {"constant_fits_16_bits", report.constant_fits_16_bits},
                                           {"speeds", std::move(speeds)}};
    return object.dump(2) + "\n";
}

} // namespace vantorel

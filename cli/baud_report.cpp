/*
 * Works out the timer 1 reload value for each requested serial speed from a crystal frequency, and
 * how far the resulting speed lies from the requested one. ComputeBaudReport does the arithmetic
 * and the grading; the two formatters only lay out the finished BaudReport, as a text table or as
 * JSON, so both show the same divisors and verdicts.
 */
#include "baud_report.h"

#include "serinit_listing.h"

#include <cmath>
#include <fmt/format.h>
#include <nlohmann/json.hpp>

namespace vantorel {
namespace {

constexpr double kOkLimitPercent = 2.0;

double RoundToHundredths(double value) {
    const double rounded = std::round(value * 100.0) / 100.0;
    return rounded == 0.0 ? 0.0 : rounded; // no "-0.00"
}

} // namespace

const std::vector<std::int32_t>& DefaultSpeeds() {
    static const std::vector<std::int32_t> speeds = {300,   600,   1200,  2400,  4800, 9600,
                                                     14400, 19200, 28800, 38400, 57600};
    return speeds;
}

BaudReport ComputeBaudReport(std::int32_t crystal, const std::vector<std::int32_t>& speeds) {
    BaudReport report;
    report.crystal = crystal;
    report.constant = CrystalConstant(crystal);
    report.constant_fits_16_bits = report.constant >= 0 && report.constant <= 65535;

    for (const std::int32_t speed : speeds) {
        SpeedFigures f;
        f.speed = speed;
        // The division drops the remainder: a constant of 28800 gives 3 for speed 9600, but 1
        // rather than 1.5 for 19200. A speed must not be zero.
        f.divisor = static_cast<std::int64_t>(report.constant) / speed;
        // The reload byte is the negated divisor modulo 256. In C++ the remainder keeps the minus
        // sign, so 256 is added before the second modulo: 3 gives 253, and 256 gives 0.
        f.th1 = static_cast<int>(((-f.divisor) % 256 + 256) % 256);
        // A reload of 0 runs the full 256 counts. Divisors above 256 wrap, 300 to 44 counts, so
        // the actual speed is that of the wrapped byte.
        f.counts = f.th1 == 0 ? 256 : 256 - f.th1;
        f.actual = static_cast<double>(crystal) / (static_cast<double>(kCrystalDivisor) * f.counts);
        f.error_percent = RoundToHundredths((f.actual / speed - 1.0) * 100.0);
        // The order matters: a constant outside 16 bits overrides the other verdicts, and an
        // unreachable divisor is never graded by its error, which describes the wrapped byte.
        if (!report.constant_fits_16_bits) {
            f.status = "unreliable";
        } else if (f.divisor == 0 || f.divisor > 256) {
            f.status = "unreachable";
        } else if (std::fabs(f.error_percent) <= kOkLimitPercent) {
            f.status = "ok";
        } else {
            f.status = "off";
        }
        report.speeds.push_back(std::move(f));
    }
    return report;
}

std::string FormatBaudReport(const BaudReport& report) {
    std::string out =
        fmt::format("crystal {} Hz, constant {} (crystal / 384); timer 1 in mode 2, SMOD 0\n",
                    report.crystal, report.constant);
    out += fmt::format("{:>7}  {:>7}  {:<11}  {:>12}  {:>8}  {}\n", "speed", "divisor", "TH1",
                       "actual", "error", "status");
    for (const SpeedFigures& f : report.speeds) {
        const std::string th1 = fmt::format("{:02X} ({})", f.th1, -f.divisor);
        const std::string error = f.error_percent == 0.0 ? std::string("0.00%")
                                                         : fmt::format("{:+.2f}%", f.error_percent);
        out += fmt::format("{:>7}  {:>7}  {:<11}  {:>12.2f}  {:>8}  {}\n", f.speed, f.divisor, th1,
                           f.actual, error, f.status);
    }
    return out;
}

std::string FormatBaudReportJson(const BaudReport& report) {
    // Starting from an explicit array makes an empty speed list come out as [] and not null.
    nlohmann::ordered_json speeds = nlohmann::ordered_json::array();
    for (const SpeedFigures& f : report.speeds) {
        speeds.push_back({{"speed", f.speed},
                          {"divisor", f.divisor},
                          {"th1", f.th1},
                          {"actual", f.actual},
                          {"error_percent", f.error_percent},
                          {"status", f.status}});
    }
    const nlohmann::ordered_json object = {{"crystal", report.crystal},
                                           {"constant", report.constant},
                                           {"constant_fits_16_bits", report.constant_fits_16_bits},
                                           {"speeds", std::move(speeds)}};
    return object.dump(2) + "\n";
}

} // namespace vantorel

#include "report_text.h"

#include <fmt/format.h>
#include <fmt/ranges.h>
#include <nlohmann/json.hpp>

namespace vantorel {

std::string FormatBaudReport(const BaudReport& report) {
    std::string out =
        fmt::format("crystal {} Hz, constant {} (crystal / 384); timer 1 in mode 2, SMOD 0\n",
                    report.crystal, report.constant);
    out += fmt::format("{:>7}  {:>7}  {:<11}  {:>12}  {:>8}  {}\n", "speed", "divisor", "TH1",
                       "actual", "error", "status");
    for (const SpeedFigures& f : report.speeds) {
        out += fmt::format("{:>7}  {:>7}  {:<11}  {:>12}  {:>8}  {}\n", f.speed, f.divisor,
                           FormatTh1(f), FormatActualRate(f), FormatSpeedError(f), f.status);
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

namespace {

std::string JoinSpeeds(const std::vector<std::int32_t>& speeds) {
    return fmt::format("{}", fmt::join(speeds, ", "));
}

} // namespace

std::string FormatCrystalMatches(const std::vector<std::int32_t>& speeds,
                                 const std::vector<CrystalMatch>& matches) {
    std::string out = fmt::format("standard crystals for {} baud within {:.2f}%, best first; "
                                  "timer 1 in mode 2, SMOD 0\n",
                                  JoinSpeeds(speeds), kOkLimitPercent);
    if (matches.empty()) {
        out += "none\n";
        return out;
    }
    out += fmt::format("{:>10}  {:>9}  {:>8}  {:>11}  {}\n", "crystal", "MHz", "constant",
                       "worst error", "at speed");
    for (const CrystalMatch& m : matches) {
        out +=
            fmt::format("{:>10}  {:>9}  {:>8}  {:>11}  {}\n", m.crystal, FormatMegahertz(m.crystal),
                        m.constant, FormatErrorPercent(m.worst_error_percent), m.worst_speed);
    }
    return out;
}

std::string FormatCrystalMatchesJson(const std::vector<std::int32_t>& speeds,
                                     const std::vector<CrystalMatch>& matches) {
    nlohmann::ordered_json crystals = nlohmann::ordered_json::array();
    for (const CrystalMatch& m : matches) {
        crystals.push_back({{"crystal", m.crystal},
                            {"constant", m.constant},
                            {"worst_speed", m.worst_speed},
                            {"worst_error_percent", m.worst_error_percent}});
    }
    const nlohmann::ordered_json object = {
        {"speeds", speeds}, {"limit_percent", kOkLimitPercent}, {"crystals", std::move(crystals)}};
    return object.dump(2) + "\n";
}

} // namespace vantorel

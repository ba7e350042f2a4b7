// Properties of the baud report for any crystal and any list of speeds:
// every figure agrees with the 16-bit division the routine does and with its
// status, every remedy is an ok call that beats the plain one, the text
// table and the JSON say the same, and nothing loops (libFuzzer's -timeout
// catches that). The input is a crystal (4 bytes, little-endian) followed by
// speeds (2 bytes each; 0 is skipped, as no speed is 0). The crystal finder,
// which reports on every standard crystal and so costs far more per input,
// has a target of its own (finder_fuzzer.cpp).
#include "baud_report.h"
#include "check.h"
#include "report_text.h"
#include "serinit_listing.h"

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <nlohmann/json.hpp>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

namespace {

using vantorel::fuzz::Check;

// The number a formatted error shows ("+2.004%" -> 2.004), as a reader
// compares it with the limit: the decimal digits, not a rounded double.
bool ShownBeyondLimit(const std::string& error) {
    Check(!error.empty() && error.back() == '%', "an error without its %");
    std::string digits = error.substr(0, error.size() - 1);
    if (digits.front() == '+' || digits.front() == '-') {
        digits.erase(0, 1);
    }
    const std::size_t point = digits.find('.');
    Check(point != std::string::npos, "an error without decimals");
    const std::string whole = digits.substr(0, point);
    const std::string fraction = digits.substr(point + 1);
    const std::string limit = std::to_string(vantorel::kOkLimitPercent);
    if (whole.size() != limit.size()) {
        return whole.size() > limit.size();
    }
    if (whole != limit) {
        return whole > limit;
    }
    return fraction.find_first_not_of('0') != std::string::npos;
}

// A remedy is serinit(argument) as the routine runs it, SMOD as it says,
// ok for the wanted speed and better than the plain call; there is none
// where the plain call is ok or has no rate.
void CheckRemedy(const vantorel::BaudReport& report, const vantorel::SpeedFigures& plain) {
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
    Check(r.status == SpeedStatus::kOk && !ShownBeyondLimit(vantorel::FormatSpeedError(r)),
          "a remedy that is not ok");
    // As a reader compares them: the figures shown.
    Check(plain.status == SpeedStatus::kUnreachable ||
              std::abs(vantorel::ErrorPercentValue(*r.error)) <
                  std::abs(vantorel::ErrorPercentValue(*plain.error)),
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
        CheckRemedy(report, f);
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
        const bool beyond = ShownBeyondLimit(vantorel::FormatSpeedError(f));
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

// The text table's rows, split at blanks, as the JSON's would read.
void CheckTextAndJson(const vantorel::BaudReport& report) {
    const nlohmann::json json = nlohmann::json::parse(vantorel::FormatBaudReportJson(report));
    Check(json["crystal"] == report.crystal && json["constant"] == report.constant &&
              json["dividend"] == report.dividend &&
              json["constant_fits_16_bits"] == report.constant_fits_16_bits,
          "the JSON's head");
    std::istringstream text(vantorel::FormatBaudReport(report));
    std::string line;
    while (std::getline(text, line) && line.find("status") == std::string::npos) {
    }
    Check(json["speeds"].size() == report.speeds.size(), "the JSON's row count");
    for (const nlohmann::json& row : json["speeds"]) {
        Check(static_cast<bool>(std::getline(text, line)), "a text row missing");
        std::istringstream cells(line);
        std::string speed, divisor, th1, held, actual, error, status;
        cells >> speed >> divisor >> th1 >> held >> actual >> error >> status;
        Check(speed == std::to_string(row["speed"].get<std::int32_t>()), "speed");
        Check(divisor == std::to_string(row["divisor"].get<std::int64_t>()), "divisor");
        Check(std::stoi(th1, nullptr, 16) == row["th1"].get<int>(), "TH1");
        Check(held == "(" + std::to_string(-row["divisor"].get<std::int64_t>()) + ")",
              "the divisor TH1 holds");
        Check(status == row["status"].get<std::string>(), "status");
        Check((actual == "-") == row["actual"].is_null(), "actual shown without JSON's");
        Check((error == "-") == row["error_percent"].is_null(), "error shown without JSON's");
        if (error != "-") {
            Check(std::strtod(error.c_str(), nullptr) == row["error_percent"].get<double>(),
                  "the error in text and JSON");
        }
    }
    // Then a remedy line for every row that is off or unreachable, in
    // order, which names the JSON's call.
    std::vector<std::string> remedies;
    if (std::getline(text, line)) {
        Check(line.empty(), "no blank line after the table");
        Check(std::getline(text, line) && line.find("the call of serinit") != std::string::npos,
              "the remedies' heading");
        while (std::getline(text, line)) {
            remedies.push_back(line);
        }
    }
    // A speed no call serves adds a last line that points to the finder.
    const bool pointer = !remedies.empty() && remedies.back().starts_with("where none is");
    if (pointer) {
        remedies.pop_back();
    }
    bool none = false;
    std::size_t next = 0;
    for (const nlohmann::json& row : json["speeds"]) {
        const std::string status = row["status"].get<std::string>();
        if (status != "off" && status != "unreachable") {
            Check(row["remedy"].is_null(), "a remedy in the JSON for a row that needs none");
            continue;
        }
        Check(next < remedies.size(), "a remedy line missing");
        const std::string& remedy = remedies[next++];
        Check(remedy.size() <= 80, "a remedy line wider than 80 columns");
        const std::string speed = std::to_string(row["speed"].get<std::int32_t>()) + ": ";
        Check(remedy.find(speed) != std::string::npos, "a remedy line for another speed");
        if (row["remedy"].is_null()) {
            Check(remedy.find("no call of serinit") != std::string::npos, "a remedy where none");
            none = true;
        } else {
            const std::string call =
                "serinit(" + std::to_string(row["remedy"]["argument"].get<std::int32_t>()) + ")";
            Check(remedy.find(call) != std::string::npos, "the remedy's call in text and JSON");
            Check((remedy.find("SMOD set") != std::string::npos) ==
                      row["remedy"]["smod"].get<bool>(),
                  "the remedy's SMOD in text and JSON");
        }
    }
    Check(next == remedies.size(), "a remedy line too many");
    Check(pointer == none, "the finder's pointer without a speed that needs it, or the reverse");
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 4) {
        return 0;
    }
    const std::uint32_t bits = std::uint32_t{data[0]} | std::uint32_t{data[1]} << 8 |
                               std::uint32_t{data[2]} << 16 | std::uint32_t{data[3]} << 24;
    const auto crystal = static_cast<std::int32_t>(bits);
    std::vector<std::int32_t> speeds = vantorel::fuzz::SpeedsFrom(data, size, 4);
    if (speeds.empty()) {
        speeds = vantorel::DefaultSpeeds();
    }
    const vantorel::BaudReport report = vantorel::ComputeBaudReport(crystal, speeds);
    Check(report.constant == vantorel::CrystalConstant(crystal), "the constant");
    CheckFigures(report);
    CheckTextAndJson(report);
    return 0;
}

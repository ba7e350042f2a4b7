// Properties of the crystal finder for any list of speeds: every crystal it
// names serves every speed, every standard crystal it leaves out fails one,
// and its text and JSON name as many. The input is speeds, 2 bytes each,
// little-endian; 0 is skipped, as no speed is 0. Each input reports on
// every standard crystal, which is why the finder has a target of its own
// rather than a share of every baud report's input.
#include "baud_report.h"
#include "check.h"
#include "crystal_finder.h"
#include "report_text.h"

#include <algorithm>
#include <cstdint>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

namespace {

using vantorel::fuzz::Check;

bool ServesEverySpeed(std::int32_t crystal, const std::vector<std::int32_t>& speeds) {
    const vantorel::BaudReport report = vantorel::ComputeBaudReport(crystal, speeds);
    return std::all_of(report.speeds.begin(), report.speeds.end(),
                       [](const auto& f) { return f.status == vantorel::SpeedStatus::kOk; });
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::vector<std::int32_t> speeds = vantorel::fuzz::SpeedsFrom(data, size, 0);
    if (speeds.empty()) {
        return 0;
    }
    const std::vector<vantorel::CrystalMatch> matches = vantorel::FindCrystals(speeds);
    std::size_t named = 0;
    for (const std::int32_t crystal : vantorel::StandardCrystals()) {
        const bool found = std::any_of(matches.begin(), matches.end(),
                                       [&](const auto& m) { return m.crystal == crystal; });
        named += found ? 1 : 0;
        Check(found == ServesEverySpeed(crystal, speeds),
              "a match with a speed not ok, or a crystal left out that serves them all");
    }
    Check(named == matches.size(), "a match that is no standard crystal, or named twice");
    const nlohmann::json json =
        nlohmann::json::parse(vantorel::FormatCrystalMatchesJson(speeds, matches));
    Check(json["crystals"].size() == matches.size(), "the finder's JSON count");
    const std::string text = vantorel::FormatCrystalMatches(speeds, matches);
    Check(matches.empty() == (text.find("\nnone\n") != std::string::npos),
          "the finder's text says none, or not");
    return 0;
}

#pragma once

#include "baud_report.h"
#include "crystal_finder.h"

#include <cstdint>
#include <string>
#include <vector>

namespace vantorel {

// The report as an aligned text table, each line ended by "\n"; figures
// that mean nothing are shown as "-".
std::string FormatBaudReport(const BaudReport& report);

// The report as one JSON object (see the README for its shape), with "\n";
// figures that mean nothing are null.
std::string FormatBaudReportJson(const BaudReport& report);

// The matches as an aligned text table, each line ended by "\n"; a line
// saying so when there are none.
std::string FormatCrystalMatches(const std::vector<std::int32_t>& speeds,
                                 const std::vector<CrystalMatch>& matches);

// The same as one JSON object (see the README for its shape), with "\n".
std::string FormatCrystalMatchesJson(const std::vector<std::int32_t>& speeds,
                                     const std::vector<CrystalMatch>& matches);

} // namespace vantorel

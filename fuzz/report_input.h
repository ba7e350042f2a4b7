#pragma once

#include "baud_report.h"
#include "check.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

namespace vantorel::fuzz {

// A baud report's input as the report's targets read it.
struct ReportInput {
    std::int32_t crystal = 0;
    std::vector<std::int32_t> speeds;
};

// A crystal (4 bytes, little-endian, as a signed 32-bit number) and the
// speeds after it (SpeedsFrom), the default speeds when there are none.
// Empty for fewer than 4 bytes.
inline std::optional<ReportInput> ReportInputFrom(const std::uint8_t* data, std::size_t size) {
    if (size < 4) {
        return std::nullopt;
    }
    const std::uint32_t bits = std::uint32_t{data[0]} | std::uint32_t{data[1]} << 8 |
                               std::uint32_t{data[2]} << 16 | std::uint32_t{data[3]} << 24;
    ReportInput input{static_cast<std::int32_t>(bits), SpeedsFrom(data, size, 4)};
    if (input.speeds.empty()) {
        input.speeds = DefaultSpeeds();
    }
    return input;
}

} // namespace vantorel::fuzz

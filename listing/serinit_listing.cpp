#include "serinit_listing.h"

#include <charconv>
#include <limits>

namespace vantorel {
namespace {

// 32-bit limits of the conversion; accumulation happens in 64 bits so that
// the largest intermediate value (2147483649) is representable.
constexpr std::uint64_t kDecimalMultiplyLimit = 214748364;
constexpr std::uint64_t kHexMultiplyLimit = 0x0FFFFFFF;
constexpr std::uint64_t kMaxPositive = 2147483647;
constexpr std::uint64_t kMaxNegativeMagnitude = 2147483648;

[[noreturn]] void ThrowNotAnInteger(std::string_view text) {
    std::string message;
    message.reserve(text.size() + 32);
    message += '\'';
    message += text;
    message += "' is not a valid integer value";
    throw EConvertError(message);
}

int HexDigitValue(char c) {
    if (c >= '0' && c <= '9') {
        return c - '0';
    }
    if (c >= 'A' && c <= 'F') {
        return c - 'A' + 10;
    }
    if (c >= 'a' && c <= 'f') {
        return c - 'a' + 10;
    }
    return -1;
}

bool ParseDecimal(std::string_view digits, bool negative, std::int32_t& out) {
    if (digits.empty()) {
        return false;
    }
    std::uint64_t value = 0;
    for (char c : digits) {
        if (c < '0' || c > '9') {
            return false;
        }
        if (value > kDecimalMultiplyLimit) {
            return false;
        }
        value = value * 10 + static_cast<std::uint64_t>(c - '0');
    }
    if (negative) {
        if (value > kMaxNegativeMagnitude) {
            return false;
        }
        out = static_cast<std::int32_t>(-static_cast<std::int64_t>(value));
    } else {
        if (value > kMaxPositive) {
            return false;
        }
        out = static_cast<std::int32_t>(value);
    }
    return true;
}

bool ParseHex(std::string_view digits, std::int32_t& out) {
    if (digits.empty()) {
        return false;
    }
    std::uint64_t value = 0;
    for (char c : digits) {
        const int digit = HexDigitValue(c);
        if (digit < 0) {
            return false;
        }
        if (value > kHexMultiplyLimit) {
            return false;
        }
        value = value * 16 + static_cast<std::uint64_t>(digit);
    }
    // At most eight significant digits got through, so value fits 32 bits;
    // the conversion to int32 is the two's-complement reading (C++20).
    out = static_cast<std::int32_t>(static_cast<std::uint32_t>(value));
    return true;
}

bool TryParse(std::string_view text, std::int32_t& out) {
    std::size_t pos = text.find_first_not_of(' ');
    if (pos == std::string_view::npos) {
        return false; // empty, or blanks only
    }
    const std::string_view rest = text.substr(pos);
    switch (rest.front()) {
    case '-':
        return ParseDecimal(rest.substr(1), true, out);
    case '+':
        return ParseDecimal(rest.substr(1), false, out);
    case '$':
    case 'x':
    case 'X':
        return ParseHex(rest.substr(1), out);
    case '0':
        if (rest.size() == 1) {
            out = 0;
            return true;
        }
        if (rest[1] == 'x' || rest[1] == 'X') {
            return ParseHex(rest.substr(2), out);
        }
        return ParseDecimal(rest.substr(1), false, out);
    default:
        return ParseDecimal(rest, false, out);
    }
}

// Fixed text of the listing; lines 10 and 11 (indices 9 and 10) are
// prefixes that the constant text completes.
constexpr std::array<std::string_view, SerinitListing::kLineCount> kLines = {
    "*",
    "* Filename Serinit.ASM",
    "* Set up the serial port: serinit(speed)",
    "*",
    "serinit      MOV     R0,#-5",
    "             LCALL   ?auto0",
    "             MOV     ?R3,[R0]",
    "             INC     R0",
    "             MOV     ?R4,[R0]",
    "             MOV     A,#",
    "             MOV     B,#=",
    "             LCALL   ?div",
    "             LCALL   ?neg",
    "             MOV     TMOD,#%00100000",
    "             MOV     TH1,A",
    "             MOV     TL1,A",
    "             MOV     TCON,#%01001001",
    "             MOV     SCON,#%01010010",
    "             RET",
};
constexpr std::size_t kFirstConstantLine = 9;
constexpr std::size_t kSecondConstantLine = 10;

constexpr std::size_t FixedLength() {
    std::size_t total = 0;
    for (auto line : kLines) {
        total += line.size();
    }
    return total;
}

// The constant in plain decimal, "-" only for a negative constant.
std::string CrystalConstantText(std::int32_t crystal) {
    // Signed division truncates toward zero, so -383 gives 0 and never "-0";
    // dividing INT32_MIN by 384 cannot overflow.
    const std::int32_t constant = CrystalConstant(crystal);
    std::array<char, 16> buffer{};
    const auto result = std::to_chars(buffer.data(), buffer.data() + buffer.size(), constant);
    return std::string(buffer.data(), result.ptr);
}

} // namespace

std::int32_t ParseCrystalText(std::string_view text) {
    std::int32_t value = 0;
    if (!TryParse(text, value)) {
        ThrowNotAnInteger(text);
    }
    return value;
}

SerinitListing BuildSerinitListing(std::string_view crystal_text) {
    const std::int32_t crystal = ParseCrystalText(crystal_text);

    // At most 8 characters: short-string storage, no extra allocation.
    const std::string constant = CrystalConstantText(crystal);

    SerinitListing listing;
    listing.text_.reserve(FixedLength() + 2 * constant.size());
    for (std::size_t i = 0; i < kLines.size(); ++i) {
        listing.starts_[i] = static_cast<std::uint16_t>(listing.text_.size());
        listing.text_ += kLines[i];
        if (i == kFirstConstantLine || i == kSecondConstantLine) {
            listing.text_ += constant;
        }
    }
    listing.starts_[kLines.size()] = static_cast<std::uint16_t>(listing.text_.size());
    return listing;
}

std::string SerinitListing::Join(std::string_view eol) const {
    std::string out;
    out.reserve(text_.size() + kLineCount * eol.size());
    for (auto line : *this) {
        out += line;
        out += eol;
    }
    return out;
}

} // namespace vantorel

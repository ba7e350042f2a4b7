#include "serinit_listing.h"

#include <charconv>
#include <limits>
#include <optional>

namespace vantorel {
namespace {

// 32-bit limits of the conversion; accumulation happens in 64 bits so that
// the largest intermediate value (2147483649) is representable.
constexpr std::uint64_t kDecimalMultiplyLimit = 214748364;
constexpr std::uint64_t kHexMultiplyLimit = 0x0FFFFFFF;
constexpr std::uint64_t kMaxPositive = 2147483647;
constexpr std::uint64_t kMaxNegativeMagnitude = 2147483648;

std::optional<int> HexDigitValue(char c) {
    if (c >= '0' && c <= '9') {
        return c - '0';
    }
    if (c >= 'A' && c <= 'F') {
        return c - 'A' + 10;
    }
    if (c >= 'a' && c <= 'f') {
        return c - 'a' + 10;
    }
    return std::nullopt;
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
        const std::optional<int> digit = HexDigitValue(c);
        if (!digit) {
            return false;
        }
        if (value > kHexMultiplyLimit) {
            return false;
        }
        value = value * 16 + static_cast<std::uint64_t>(*digit);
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
        if (rest.size() > 1 && (rest[1] == 'x' || rest[1] == 'X')) {
            return ParseHex(rest.substr(2), out);
        }
        return ParseDecimal(rest, false, out);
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

// Where each fixed line starts in the fixed lines written back to back; the
// last entry is their total length.
constexpr std::array<std::uint16_t, SerinitListing::kLineCount + 1> kFixedStarts = [] {
    std::array<std::uint16_t, SerinitListing::kLineCount + 1> starts{};
    for (std::size_t i = 0; i < kLines.size(); ++i) {
        starts[i + 1] = static_cast<std::uint16_t>(starts[i] + kLines[i].size());
    }
    return starts;
}();
constexpr std::size_t kFixedLength = kFixedStarts.back();

// The fixed lines back to back, so that a listing is three copies of this
// text around the two copies of the constant text, not 21 appends.
constexpr std::array<char, kFixedLength> kFixedText = [] {
    std::array<char, kFixedLength> text{};
    std::size_t pos = 0;
    for (std::string_view line : kLines) {
        for (char c : line) {
            text[pos++] = c;
        }
    }
    return text;
}();

// The constant text goes at the ends of lines 10 and 11.
constexpr std::size_t kFirstGap = kFixedStarts[kFirstConstantLine + 1];
constexpr std::size_t kSecondGap = kFixedStarts[kSecondConstantLine + 1];

// How many copies of the constant text precede the start of each line: a
// line start is its fixed start plus that many constant lengths.
constexpr std::array<std::uint16_t, SerinitListing::kLineCount + 1> kConstantsBefore = [] {
    std::array<std::uint16_t, SerinitListing::kLineCount + 1> count{};
    for (std::size_t i = kFirstConstantLine + 1; i < count.size(); ++i) {
        count[i] = i > kSecondConstantLine ? 2 : 1;
    }
    return count;
}();

// Every 32-bit crystal gives a constant of at most 8 characters ("-5592405"),
// so the offsets of the 16-bit line starts cannot overflow.
static_assert(kFixedLength + 2 * 8 <= std::numeric_limits<std::uint16_t>::max());

} // namespace

std::string ConversionFailureMessage(std::string_view text) {
    return std::string(kConversionMessageBefore).append(text).append(kConversionMessageAfter);
}

std::string MessageWithFullStop(std::string message) {
    if (!message.empty() && static_cast<unsigned char>(message.back()) > '.') {
        message += '.';
    }
    return message;
}

std::string ConversionFailureSentence(std::string_view text) {
    return MessageWithFullStop(ConversionFailureMessage(text));
}

std::optional<std::int32_t> TryParseCrystalText(std::string_view text) noexcept {
    std::int32_t value = 0;
    if (!TryParse(text, value)) {
        return std::nullopt;
    }
    return value;
}

std::int32_t ParseCrystalText(std::string_view text) {
    const std::optional<std::int32_t> value = TryParseCrystalText(text);
    if (!value) {
        throw EConvertError(ConversionFailureMessage(text));
    }
    return *value;
}

SerinitListing BuildSerinitListing(std::string_view crystal_text) {
    return SerinitListingFor(ParseCrystalText(crystal_text));
}

SerinitListing SerinitListingFor(std::int32_t crystal) {
    // Signed division truncates toward zero, so -383 gives 0 and never "-0";
    // dividing INT32_MIN by 384 cannot overflow.
    const std::int32_t constant = CrystalConstant(crystal);
    std::array<char, 16> buffer{};
    const auto converted = std::to_chars(buffer.data(), buffer.data() + buffer.size(), constant);
    const std::string_view digits(buffer.data(),
                                  static_cast<std::size_t>(converted.ptr - buffer.data()));
    const std::string_view fixed(kFixedText.data(), kFixedText.size());

    SerinitListing listing;
    listing.text_.reserve(kFixedLength + 2 * digits.size());
    listing.text_.append(fixed.substr(0, kFirstGap))
        .append(digits)
        .append(fixed.substr(kFirstGap, kSecondGap - kFirstGap))
        .append(digits)
        .append(fixed.substr(kSecondGap));
    const auto length = static_cast<std::uint16_t>(digits.size());
    for (std::size_t i = 0; i < listing.starts_.size(); ++i) {
        listing.starts_[i] =
            static_cast<std::uint16_t>(kFixedStarts[i] + kConstantsBefore[i] * length);
    }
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

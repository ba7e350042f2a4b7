/*
 * Converts the text of a crystal's frequency to a signed 32-bit number and writes the constant
 * derived from it into a fixed 19-line assembler routine. TryParse picks decimal or hexadecimal by
 * prefix; a failure travels up as false, then as an empty optional, and becomes an EConvertError
 * only in ParseCrystalText. BuildSerinitListing chains that conversion to SerinitListingFor, which
 * also takes a number directly. In a finished listing 17 lines are views of static text, while the
 * two with the constant look into the listing's own buffer, so copying needs code of its own.
 */
#include "serinit_listing.h"

#include <algorithm>
#include <charconv>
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

// Takes digits only, at least one, with the sign already removed; `out` is written only on
// success.
bool ParseDecimal(std::string_view digits, bool negative, std::int32_t& out) {
    if (digits.empty()) {
        return false;
    }
    std::uint64_t value = 0;
    for (char c : digits) {
        if (c < '0' || c > '9') {
            return false;
        }
        // Tested before the multiplication, so `value` never passes 2147483649. That number gets
        // through the loop and is turned down by the sign's own limit below; a further digit after
        // 214748365 fails here.
        if (value > kDecimalMultiplyLimit) {
            return false;
        }
        value = value * 10 + static_cast<std::uint64_t>(c - '0');
    }
    if (negative) {
        if (value > kMaxNegativeMagnitude) {
            return false;
        }
        // Negated in 64 bits, since 2147483648 is no int32 although -2147483648 is.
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
        // A value above the limit already has eight significant digits; leading zeros leave it at
        // 0 and do not count.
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

// Only leading blanks are skipped; a trailing one reaches the digit loops and fails. One prefix is
// taken, so a sign cannot precede a hexadecimal number: "-$10" goes to ParseDecimal as "$10" and
// is refused.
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

// Every 32-bit crystal gives a constant of at most 8 characters
// ("-5592405"), so both completed lines fit the listing's buffer.
static_assert(kLines[kFirstConstantLine].size() + kLines[kSecondConstantLine].size() + 2 * 8 <=
              SerinitListing::kBufferSize);

} // namespace

std::string ConversionFailureMessage(std::string_view text) {
    return std::string(kConversionMessageBefore).append(text).append(kConversionMessageAfter);
}

std::string MessageWithFullStop(std::string message) {
    // Compares byte values: a letter, a digit or a byte from 0x80 up gets the stop, while '.',
    // '!', ')' or a closing quote, all at or below '.', does not. The cast keeps high bytes from
    // comparing as negative.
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
    std::array<char, 12> digits{};
    const auto converted =
        std::to_chars(digits.data(), digits.data() + digits.size(), CrystalConstant(crystal));
    const std::string_view constant(digits.data(),
                                    static_cast<std::size_t>(converted.ptr - digits.data()));

    SerinitListing listing;
    // `out` runs on from one line to the next, so the second starts right where the first ends;
    // the copy assignment relies on that.
    char* out = listing.text_.data();
    for (const std::size_t i : {kFirstConstantLine, kSecondConstantLine}) {
        char* const start = out;
        out = std::copy(kLines[i].begin(), kLines[i].end(), out);
        out = std::copy(constant.begin(), constant.end(), out);
        listing.lines_[i] = std::string_view(start, static_cast<std::size_t>(out - start));
    }
    return listing;
}

SerinitListing::SerinitListing() : lines_(kLines) {}

// The fixed views point at static text and come from kLines; the assignment then replaces the two
// that must not look into `other`'s buffer.
SerinitListing::SerinitListing(const SerinitListing& other) : lines_(kLines) {
    *this = other;
}

SerinitListing& SerinitListing::operator=(const SerinitListing& other) {
    // The completed lines, back to back at the buffer's start, are copied
    // into this listing's own buffer and viewed there.
    const std::string_view first = other.lines_[kFirstConstantLine];
    const std::string_view second = other.lines_[kSecondConstantLine];
    // One copy covers both lines, as they adjoin. For 11059200 the first is 29 characters long, so
    // the second view starts at offset 29.
    std::copy(first.begin(), second.end(), text_.begin());
    lines_[kFirstConstantLine] = std::string_view(text_.data(), first.size());
    lines_[kSecondConstantLine] = std::string_view(text_.data() + first.size(), second.size());
    return *this;
}

// `eol` follows every line, the last included; the first pass sums the lengths so that the space
// is reserved in one go.
std::string SerinitListing::Join(std::string_view eol) const {
    std::string out;
    std::size_t length = 0;
    for (std::string_view line : lines_) {
        length += line.size() + eol.size();
    }
    out.reserve(length);
    for (std::string_view line : lines_) {
        out += line;
        out += eol;
    }
    return out;
}

} // namespace vantorel

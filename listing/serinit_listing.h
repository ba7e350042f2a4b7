#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>

namespace vantorel {

// A crystal text that is not a whole number. The message is
// "'<text>' is not a valid integer value", with no final full stop. what()
// gives it as a C string; message() gives it whole even when the text holds
// a NUL character.
class EConvertError : public std::runtime_error {
public:
    explicit EConvertError(const std::string& message)
        : std::runtime_error(message), message_(message) {}
    const std::string& message() const noexcept { return message_; }

private:
    std::string message_;
};

// The 19 lines of the serinit routine, in order, without terminators, as
// views that stay valid as long as the listing itself. The fixed lines are
// views of the routine's text; the two that the constant completes are
// views of the listing's own buffer, so a listing allocates nothing.
class SerinitListing {
public:
    static constexpr std::size_t kLineCount = 19;
    // Room for the two completed lines back to back.
    static constexpr std::size_t kBufferSize = 72;
    using const_iterator = std::array<std::string_view, kLineCount>::const_iterator;

    // A copy's completed lines are views of its own buffer; a move copies.
    SerinitListing(const SerinitListing& other);
    SerinitListing& operator=(const SerinitListing& other);
    ~SerinitListing() = default;

    // Line `i` (0-based) without terminator; `i` must be below size().
    std::string_view operator[](std::size_t i) const { return lines_[i]; }
    // Like operator[], but throws std::out_of_range for `i` >= size().
    std::string_view at(std::size_t i) const { return lines_.at(i); }
    static constexpr std::size_t size() noexcept { return kLineCount; }
    const_iterator begin() const noexcept { return lines_.begin(); }
    const_iterator end() const noexcept { return lines_.end(); }

    // The lines joined, each followed by `eol`: the text of serinit.asm.
    std::string Join(std::string_view eol = "\n") const;

    friend bool operator==(const SerinitListing& a, const SerinitListing& b) {
        return a.lines_ == b.lines_;
    }

private:
    friend SerinitListing SerinitListingFor(std::int32_t);
    SerinitListing(); // the fixed lines, the buffer still to be filled

    std::array<char, kBufferSize> text_; // the completed lines back to back
    std::array<std::string_view, kLineCount> lines_;
};

// Converts a crystal text to a signed 32-bit value: leading spaces skipped,
// then decimal with an optional sign, or hexadecimal after "$", "x", "X" or
// "0x"/"0X" (up to eight significant digits, read as two's complement).
// Throws EConvertError with "'<text>' is not a valid integer value" for
// anything else; the text is quoted exactly as given.
std::int32_t ParseCrystalText(std::string_view text);

// The same conversion without an exception: the value, or nothing where
// ParseCrystalText throws.
std::optional<std::int32_t> TryParseCrystalText(std::string_view text) noexcept;

// What stands before and after the quoted text in the conversion message.
inline constexpr std::string_view kConversionMessageBefore = "'";
inline constexpr std::string_view kConversionMessageAfter = "' is not a valid integer value";

// The message of the EConvertError for `text`:
// "'<text>' is not a valid integer value", the text quoted exactly.
std::string ConversionFailureMessage(std::string_view text);

// A message as the error display shows it: with a full stop appended when
// it is not empty and its last byte sorts after "." (UTF-8 text: every
// non-ASCII character ends in a byte above 0x7F and so gets one).
std::string MessageWithFullStop(std::string message);

// The conversion failure for `text` as every front end shows it: the
// message with the error display's full stop.
std::string ConversionFailureSentence(std::string_view text);

// The divisor of the crystal frequency in serinit: 12 oscillator periods per
// machine cycle times 32, timer 1's baud-rate divisor.
inline constexpr std::int32_t kCrystalDivisor = 384;

// The crystal constant of lines 10 and 11: the crystal value divided by 384,
// truncated toward zero (-383 gives 0). Defined for every 32-bit value.
constexpr std::int32_t CrystalConstant(std::int32_t crystal) noexcept {
    return crystal / kCrystalDivisor;
}

// Builds the whole 19-line listing for a crystal text, or throws the
// EConvertError of ParseCrystalText; no other failure, no side effects.
SerinitListing BuildSerinitListing(std::string_view crystal_text);

// The listing for a crystal value that has already been converted; the
// same lines as BuildSerinitListing of its text.
SerinitListing SerinitListingFor(std::int32_t crystal);

} // namespace vantorel

#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <iterator>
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

// The 19 lines of the serinit routine, in order, without terminators.
// All lines share one buffer, so a listing costs one allocation; lines are
// handed out as views that stay valid as long as the listing itself.
class SerinitListing {
public:
    static constexpr std::size_t kLineCount = 19;

    class const_iterator {
    public:
        using iterator_category = std::random_access_iterator_tag;
        using iterator_concept = std::random_access_iterator_tag;
        using value_type = std::string_view;
        using difference_type = std::ptrdiff_t;
        using reference = std::string_view;

        const_iterator() = default;
        std::string_view operator*() const { return (*owner_)[index_]; }
        std::string_view operator[](difference_type n) const {
            return (*owner_)[static_cast<std::size_t>(static_cast<difference_type>(index_) + n)];
        }
        const_iterator& operator++() {
            ++index_;
            return *this;
        }
        const_iterator operator++(int) {
            auto old = *this;
            ++index_;
            return old;
        }
        const_iterator& operator--() {
            --index_;
            return *this;
        }
        const_iterator operator--(int) {
            auto old = *this;
            --index_;
            return old;
        }
        const_iterator& operator+=(difference_type n) {
            index_ = static_cast<std::size_t>(static_cast<difference_type>(index_) + n);
            return *this;
        }
        const_iterator& operator-=(difference_type n) { return *this += -n; }
        friend const_iterator operator+(const_iterator it, difference_type n) { return it += n; }
        friend const_iterator operator+(difference_type n, const_iterator it) { return it += n; }
        friend const_iterator operator-(const_iterator it, difference_type n) { return it -= n; }
        friend difference_type operator-(const const_iterator& a, const const_iterator& b) {
            return static_cast<difference_type>(a.index_) - static_cast<difference_type>(b.index_);
        }
        friend bool operator==(const const_iterator& a, const const_iterator& b) {
            return a.index_ == b.index_;
        }
        friend auto operator<=>(const const_iterator& a, const const_iterator& b) {
            return a.index_ <=> b.index_;
        }

    private:
        friend class SerinitListing;
        const_iterator(const SerinitListing* owner, std::size_t index)
            : owner_(owner), index_(index) {}
        const SerinitListing* owner_ = nullptr;
        std::size_t index_ = 0;
    };

    // Line `i` (0-based) without terminator; `i` must be below size().
    std::string_view operator[](std::size_t i) const {
        return std::string_view(text_).substr(starts_[i], starts_[i + 1] - starts_[i]);
    }
    // Like operator[], but throws std::out_of_range for `i` >= size().
    std::string_view at(std::size_t i) const {
        if (i >= kLineCount) {
            throw std::out_of_range("SerinitListing::at: line index out of range");
        }
        return (*this)[i];
    }
    static constexpr std::size_t size() noexcept { return kLineCount; }
    const_iterator begin() const noexcept { return {this, 0}; }
    const_iterator end() const noexcept { return {this, kLineCount}; }

    // The lines joined, each followed by `eol`: the text of serinit.asm.
    std::string Join(std::string_view eol = "\n") const;

    friend bool operator==(const SerinitListing& a, const SerinitListing& b) {
        return a.text_ == b.text_;
    }

private:
    friend SerinitListing SerinitListingFor(std::int32_t);
    SerinitListing() = default;

    std::string text_;                                   // all lines back to back
    std::array<std::uint16_t, kLineCount + 1> starts_{}; // line i is [starts_[i], starts_[i+1])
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

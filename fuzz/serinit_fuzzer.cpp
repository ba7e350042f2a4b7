// Properties of the conversion and the listing that must hold for every
// input; libFuzzer with AddressSanitizer and UndefinedBehaviorSanitizer.
#include "serinit_listing.h"

#include <array>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace {

using vantorel::BuildSerinitListing;
using vantorel::EConvertError;
using vantorel::ParseCrystalText;

// The lines of the golden listing for 11059200 Hz, with lines 10 and 11
// cut before the constant 28800: the fixed lines, and prefixes of the two
// that carry the constant.
const std::array<std::string, 19>& Expected() {
    // The file is read once, at the first call, and kept for the run; a missing or short one
    // aborts before any line is compared.
    static const std::array<std::string, 19> lines = [] {
        std::array<std::string, 19> read;
        std::ifstream golden(VANTOREL_GOLDEN_DIR "/serinit_11059200.asm", std::ios::binary);
        for (std::string& line : read) {
            if (!std::getline(golden, line)) {
                std::fprintf(stderr, "cannot read 19 lines of the golden listing\n");
                std::abort();
            }
        }
        // std::ref makes the list hold references, so the resize below shortens the array's own
        // strings rather than copies.
        for (std::string& line : {std::ref(read[9]), std::ref(read[10])}) {
            if (!line.ends_with("28800")) {
                std::fprintf(stderr, "the golden listing's constant is not 28800\n");
                std::abort();
            }
            // Drops the five characters of 28800, which is 11059200 / 384; CheckText appends the
            // constant of its own input there.
            line.resize(line.size() - 5);
        }
        return read;
    }();
    return lines;
}

// `%.*s` stops at the first NUL in the text, so the byte count shows when more followed. It never
// returns, so callers need no path after a violation.
[[noreturn]] void Fail(const char* what, std::string_view text) {
    std::fprintf(stderr, "property violated: %s; text (%zu bytes): '%.*s'\n", what, text.size(),
                 static_cast<int>(text.size()), text.data());
    std::abort();
}

struct Outcome {
    std::optional<std::int32_t> value;
    std::string message;
};

// Turns EConvertError into data so that two conversions can be compared; another exception type is
// not caught here and ends the run.
Outcome Convert(std::string_view text) {
    try {
        return {ParseCrystalText(text), {}};
    } catch (const EConvertError& e) {
        return {std::nullopt, e.message()};
    }
}

// The constant as plain decimal, computed in 64 bits without the library.
std::string ExpectedConstant(std::int32_t value) {
    // Widened first, because the magnitude of -2147483648 does not fit 32 bits. Dividing the
    // magnitude and then restoring the sign truncates toward zero: -383 gives 0, and -2147483648
    // gives -5592405.
    const std::int64_t wide = value;
    const std::int64_t magnitude = (wide < 0 ? -wide : wide) / 384;
    const std::int64_t constant = wide < 0 ? -magnitude : magnitude;
    return std::to_string(constant);
}

// The throwing and non-throwing conversions must agree on value and message. After that, a text
// that fails must build no listing, and one that converts must give the golden lines with its own
// constant.
void CheckText(std::string_view text) {
    const Outcome first = Convert(text);
    const Outcome second = Convert(text);
    if (first.value != second.value || first.message != second.message) {
        Fail("two conversions disagree", text);
    }
    if (vantorel::TryParseCrystalText(text) != first.value) {
        Fail("the conversion without exceptions disagrees", text);
    }
    if (!first.value && vantorel::ConversionFailureMessage(text) != first.message) {
        Fail("the failure message without exceptions differs", text);
    }
    if (!first.value) {
        const std::string expected = "'" + std::string(text) + "' is not a valid integer value";
        if (first.message != expected) {
            Fail("wrong failure message", text);
        }
        try {
            (void)BuildSerinitListing(text);
            Fail("listing built although the conversion failed", text);
        } catch (const EConvertError& e) {
            if (e.message() != expected) {
                Fail("listing failure message differs", text);
            }
        }
        return;
    }

    const vantorel::SerinitListing listing = BuildSerinitListing(text);
    if (listing.size() != 19 || listing.end() - listing.begin() != 19) {
        Fail("listing is not 19 lines", text);
    }
    const std::string constant = ExpectedConstant(*first.value);
    for (std::size_t i = 0; i < Expected().size(); ++i) {
        std::string expected(Expected()[i]);
        if (i == 9 || i == 10) {
            expected += constant;
        }
        if (listing[i] != expected) {
            Fail("listing line differs", text);
        }
    }
    if (!(listing == BuildSerinitListing(text))) {
        Fail("same text, different listing", text);
    }
    if (!(listing == vantorel::SerinitListingFor(*first.value))) {
        Fail("the listing of the value differs from the listing of the text", text);
    }
}

// Any 32-bit pattern must survive being written as decimal, as decimal after blanks and as eight
// hexadecimal digits: 0xFFFFFFFF goes out as "-1" and "$FFFFFFFF", and both must read back as -1.
void CheckRoundTrips(std::uint32_t bits) {
    const auto v = static_cast<std::int32_t>(bits);
    std::array<char, 16> hex{};
    std::snprintf(hex.data(), hex.size(), "$%08X", bits);
    const std::string decimal = std::to_string(v);
    for (const std::string& text : {decimal, "   " + decimal, std::string(hex.data())}) {
        const Outcome o = Convert(text);
        if (!o.value || *o.value != v) {
            Fail("round trip lost the value", text);
        }
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    CheckText(text);
    // The same bytes serve twice, as text and as a number in the host's byte order; memcpy reads
    // them whatever the alignment of `data`.
    if (size >= 4) {
        std::uint32_t bits = 0;
        std::memcpy(&bits, data, sizeof bits);
        CheckRoundTrips(bits);
    }
    return 0;
}

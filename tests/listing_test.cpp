#include "serinit_listing.h"

#include <algorithm>
#include <cstdint>
#include <fstream>
#include <gtest/gtest.h>
#include <limits>
#include <optional>
#include <sstream>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

namespace {

using vantorel::BuildSerinitListing;
using vantorel::ConversionFailureMessage;
using vantorel::EConvertError;
using vantorel::ParseCrystalText;
using vantorel::SerinitListing;
using vantorel::SerinitListingFor;
using vantorel::TryParseCrystalText;

// Checks both the exception type and its exact message, the way the error
// display will show it.
template <typename F> void ExpectConvertError(F&& call, const std::string& expected_message) {
    try {
        call();
        ADD_FAILURE() << "expected EConvertError \"" << expected_message << "\"";
    } catch (const EConvertError& e) {
        EXPECT_EQ(e.message(), expected_message);
        // what() is the same text up to the first NUL, as a C string must be.
        EXPECT_EQ(std::string(e.what()), expected_message.substr(0, expected_message.find('\0')));
    } catch (const std::exception& e) {
        ADD_FAILURE() << "wrong exception type, message: " << e.what();
    }
}

std::string Message(const std::string& text) {
    return "'" + text + "' is not a valid integer value";
}

std::string ReadGolden(const std::string& name) {
    std::ifstream in(std::string(VANTOREL_GOLDEN_DIR) + "/" + name, std::ios::binary);
    EXPECT_TRUE(in) << "missing golden file " << name;
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

struct Accepted {
    std::string text;
    std::int32_t value;
};

// Texts the conversion must accept, grouped by the rule they exercise.
const std::vector<Accepted> kAccepted = {
    // plain decimal and the "0" cases
    {"0", 0},
    {"00", 0},
    {"0000", 0},
    {"05", 5},
    {"11059200", 11059200},
    {"384", 384},
    // decimal boundaries
    {"2147483647", 2147483647},
    {"-2147483648", std::numeric_limits<std::int32_t>::min()},
    {"+2147483647", 2147483647},
    {"000000000002147483647", 2147483647},
    {"214748364", 214748364},
    {"-0", 0},
    {"+0", 0},
    {"-00", 0},
    // signs
    {"-800", -800},
    {"+384", 384},
    {"-05", -5},
    // leading blanks, and only blanks, are skipped
    {" 1", 1},
    {"  768", 768},
    {"  -768", -768},
    {"  +768", 768},
    {"   $180", 384},
    {" 0x180", 384},
    {" 0", 0},
    // hexadecimal prefixes, both cases of digits and prefix letters
    {"$180", 384},
    {"x180", 384},
    {"X180", 384},
    {"0x180", 384},
    {"0X180", 384},
    {"$abcdef", 0xABCDEF},
    {"$ABCDEF", 0xABCDEF},
    {"$0", 0},
    {"0x0", 0},
    // hexadecimal boundaries and two's complement
    {"$7FFFFFFF", 2147483647},
    {"$80000000", std::numeric_limits<std::int32_t>::min()},
    {"$FFFFFFFF", -1},
    {"0xffffffff", -1},
    {"$FFFFFE80", -384},
    {"$0FFFFFFF", 0x0FFFFFFF},
    {"$000000000FFFFFFFF", -1},
    {"x10000000", 0x10000000},
};

TEST(ParseCrystalText, AcceptsTheDocumentedForms) {
    for (const auto& c : kAccepted) {
        SCOPED_TRACE("text: \"" + c.text + "\"");
        try {
            EXPECT_EQ(ParseCrystalText(c.text), c.value);
        } catch (const std::exception& e) {
            ADD_FAILURE() << "threw: " << e.what();
        }
    }
}

// Texts the conversion must refuse; each is quoted whole in the message.
const std::vector<std::string> kRejected = {
    // nothing to convert
    "",
    " ",
    "   ",
    "-",
    "+",
    "$",
    "x",
    "X",
    "0x",
    "0X",
    " -",
    "  $",
    // characters after or among the digits
    "12ab",
    "768 ",
    "0 ",
    "1 2",
    "12.0",
    "1e3",
    "$12G",
    "0x1g",
    "00x10",
    // blanks other than the space, and blanks after a sign or prefix
    "\t1",
    "\n1",
    "- 1",
    "$ 1",
    "0x 1",
    // signs do not combine with hexadecimal, nor with each other
    "-$10",
    "+0x10",
    "-x10",
    "+$10",
    "--1",
    "+-1",
    "-+1",
    "1-",
    // decimal overflow
    "2147483648",
    "2147483649",
    "-2147483649",
    "+2147483648",
    "9999999999",
    "21474836470",
    "99999999999999999999999",
    // hexadecimal overflow: more than eight significant digits
    "$100000000",
    "0x100000000",
    "$FFFFFFFFF",
    "x123456789",
    // 8-bit and embedded NUL characters
    "\xA1\xA2",
    "12\xB9",
    std::string("1\0"
                "2",
                3),
};

TEST(ParseCrystalText, RejectsWithTheExactMessage) {
    for (const auto& text : kRejected) {
        SCOPED_TRACE("text: \"" + text + "\"");
        ExpectConvertError([&] { ParseCrystalText(text); }, Message(text));
    }
}

// The conversion without exceptions (the page in the browser uses it) must
// accept and refuse exactly what the throwing one does, with the same
// message, and give the same listing.
TEST(TryParseCrystalText, AgreesWithTheThrowingConversion) {
    for (const auto& c : kAccepted) {
        SCOPED_TRACE("text: \"" + c.text + "\"");
        EXPECT_EQ(TryParseCrystalText(c.text), std::optional<std::int32_t>(c.value));
        EXPECT_EQ(SerinitListingFor(c.value), BuildSerinitListing(c.text));
    }
    for (const auto& text : kRejected) {
        SCOPED_TRACE("text: \"" + text + "\"");
        EXPECT_EQ(TryParseCrystalText(text), std::nullopt);
        EXPECT_EQ(ConversionFailureMessage(text), Message(text));
    }
}

// A text is a view: what follows it in memory is no part of it, however
// much it looks like one (a page's field or a command line's word is read
// in place).
TEST(TryParseCrystalText, ReadsNothingBeyondTheText) {
    std::vector<std::string> texts = kRejected;
    for (const auto& c : kAccepted) {
        texts.push_back(c.text);
    }
    for (const auto& text : texts) {
        SCOPED_TRACE("text: \"" + text + "\"");
        for (const std::string after : {"x5", "5", " "}) {
            const std::string buffer = text + after;
            EXPECT_EQ(TryParseCrystalText(std::string_view(buffer).substr(0, text.size())),
                      TryParseCrystalText(text))
                << "followed by \"" << after << "\"";
        }
    }
}

struct ConstantCase {
    std::string text;
    std::string constant;
};

TEST(BuildSerinitListing, ConstantIsTruncatedTowardZero) {
    const std::vector<ConstantCase> cases = {
        {"384", "1"},
        {"383", "0"},
        {"767", "1"},
        {"768", "2"},
        {"0", "0"},
        {"00", "0"},
        {"-383", "0"},
        {"-384", "-1"},
        {"-800", "-2"},
        {"$180", "1"},
        {"x180", "1"},
        {"0x180", "1"},
        {"  768", "2"},
        {"11059200", "28800"},
        {"12000000", "31250"},
        {"2147483647", "5592405"},
        {"-2147483648", "-5592405"},
        {"$80000000", "-5592405"},
        {"$FFFFFFFF", "0"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE("text: \"" + c.text + "\"");
        const SerinitListing listing = BuildSerinitListing(c.text);
        EXPECT_EQ(listing[9], "             MOV     A,#" + c.constant);
        EXPECT_EQ(listing[10], "             MOV     B,#=" + c.constant);
    }
}

TEST(BuildSerinitListing, MatchesGoldenFilesByteForByte) {
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"11059200", "serinit_11059200.asm"},
        {"-11059200", "serinit_minus_11059200.asm"},
    };
    for (const auto& [text, golden] : cases) {
        SCOPED_TRACE(golden);
        EXPECT_EQ(BuildSerinitListing(text).Join("\n"), ReadGolden(golden));
    }
}

TEST(BuildSerinitListing, FixedLinesNeverChange) {
    const SerinitListing reference = BuildSerinitListing("11059200");
    for (const std::string text : {"0", "-800", "$FFFFFFFF", "2147483647", "-2147483648", " 12"}) {
        SCOPED_TRACE(text);
        const SerinitListing listing = BuildSerinitListing(text);
        ASSERT_EQ(listing.size(), 19u);
        for (std::size_t i = 0; i < listing.size(); ++i) {
            if (i == 9 || i == 10) {
                continue;
            }
            EXPECT_EQ(listing[i], reference[i]) << "line " << i + 1;
        }
    }
}

TEST(BuildSerinitListing, LinesArePlainAsciiWithoutTerminatorsTabsOrTrailingBlanks) {
    for (const std::string text : {"11059200", "-2147483648"}) {
        const SerinitListing listing = BuildSerinitListing(text);
        for (std::string_view line : listing) {
            ASSERT_FALSE(line.empty());
            EXPECT_NE(line.back(), ' ') << line;
            EXPECT_TRUE(std::all_of(line.begin(), line.end(), [](char c) {
                return c >= 0x20 && c < 0x7F;
            })) << line;
        }
    }
}

TEST(BuildSerinitListing, FailureCarriesTheConversionMessage) {
    for (const std::string text : {"", "   ", "-", "12ab", "768 ", "-$10"}) {
        SCOPED_TRACE(text);
        ExpectConvertError([&] { BuildSerinitListing(text); }, Message(text));
    }
}

// A listing comes only from the generator, never empty.
static_assert(!std::is_default_constructible_v<SerinitListing>);

TEST(SerinitListing, IteratesAndIndexesTheSameLines) {
    const SerinitListing listing = BuildSerinitListing("768");
    const std::vector<std::string_view> via_iterator(listing.begin(), listing.end());
    ASSERT_EQ(via_iterator.size(), 19u);
    for (std::size_t i = 0; i < listing.size(); ++i) {
        EXPECT_EQ(via_iterator[i], listing[i]);
        EXPECT_EQ(listing.at(i), listing[i]);
    }
    EXPECT_THROW((void)listing.at(19), std::out_of_range);
}

// The lines are views into the listing's own buffer: a copy must have
// views into its copy, and a move must take the buffer with the views.
TEST(SerinitListing, CopiesAndMovesKeepTheirLinesAfterTheOriginalIsGone) {
    const std::string expected = BuildSerinitListing("768").Join();
    std::vector<SerinitListing> kept;
    {
        const SerinitListing original = BuildSerinitListing("768");
        kept.push_back(original); // copied
        SerinitListing assigned = BuildSerinitListing("0");
        assigned = original;
        kept.push_back(std::move(assigned));
        SerinitListing moved_into = BuildSerinitListing("0");
        moved_into = BuildSerinitListing("768");
        kept.push_back(std::move(moved_into));
    }
    for (std::size_t k = 0; k < 8; ++k) {
        kept.push_back(kept.front()); // the vector grows: every listing moves
    }
    for (const SerinitListing& listing : kept) {
        EXPECT_EQ(listing.Join(), expected);
        EXPECT_EQ(listing[10], "             MOV     B,#=2");
        EXPECT_EQ(listing, kept.front());
    }
    EXPECT_EQ(kept.front().Join("\r\n").substr(0, 3), "*\r\n");
}

} // namespace

// The rules both windows apply, tested once, without a toolkit.
#include "serinit_listing.h"
#include "window_rules.h"

#include <gtest/gtest.h>
#include <stdexcept>
#include <string>

namespace wr = vantorel::window_rules;

TEST(KeyFilter, KeepsDigitsAndBackspaceOnlyAndCalculatesOnCarriageReturn) {
    struct Case {
        char32_t key;
        bool calculates;
        char32_t kept;
    };
    const Case cases[] = {
        {U'0', false, U'0'}, {U'5', false, U'5'}, {U'9', false, U'9'}, {8, false, 8}, // backspace
        {13, true, 0},    // Enter calculates, then is dropped
        {10, false, 0},   // Ctrl+Enter's line feed
        {U'/', false, 0}, // just below '0'
        {U':', false, 0}, // just above '9'
        {U' ', false, 0},    {U'-', false, 0},    {U'+', false, 0},    {U'$', false, 0},
        {U'x', false, 0},    {U'A', false, 0},    {1, false, 0}, // Ctrl+A
        {3, false, 0},                                           // Ctrl+C
        {22, false, 0},                                          // Ctrl+V
        {27, false, 0},                                          // Escape
        {127, false, 0},                                         // Ctrl+Backspace
        {0x0E01, false, 0},                                      // Thai ko kai
        {0x0E51, false, 0},  // Thai digit one: not a digit 0 to 9
        {0xFF10, false, 0},  // fullwidth digit zero
        {0x1F600, false, 0}, // outside the basic plane
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<unsigned long long>(c.key));
        EXPECT_EQ(wr::RunsCalculate(c.key), c.calculates);
        EXPECT_EQ(wr::FilteredKey(c.key), c.kept);
    }
}

TEST(ErrorText, FullStopOnlyAfterACharacterThatSortsAfterIt) {
    struct Case {
        std::string message;
        std::string shown;
    };
    const Case cases[] = {
        {"", ""},
        {"'' is not a valid integer value", "'' is not a valid integer value."},
        {"done.", "done."},
        {"a-", "a-"},  // '-' sorts before '.'
        {"a,", "a,"},  // ',' too
        {"a/", "a/."}, // '/' sorts after '.'
        {"a!", "a!"},  // '!' before
        {"'\xE0\xB8\x81' is", "'\xE0\xB8\x81' is."},
        {"ends in Thai \xE0\xB8\x81", "ends in Thai \xE0\xB8\x81."}, // bytes above 0x7F sort after
        {std::string("nul\0", 4), std::string("nul\0", 4)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.message);
        EXPECT_EQ(wr::MessageWithFullStop(c.message), c.shown);
    }
}

TEST(ErrorText, EscapedFailureKeepsTheWholeConversionMessage) {
    const std::string crystal("1\0"
                              "2",
                              3);
    try {
        vantorel::ParseCrystalText(crystal);
        FAIL() << "no failure";
    } catch (...) {
        EXPECT_EQ(wr::EscapedFailureText(std::current_exception()),
                  "'" + crystal + "' is not a valid integer value");
    }
    EXPECT_EQ(wr::EscapedFailureText(std::make_exception_ptr(std::runtime_error("disk full"))),
              "disk full");
    EXPECT_EQ(wr::EscapedFailureText(std::make_exception_ptr(42)), "Unknown failure");
}

TEST(Layout, ScaleFollowsTallerTextAndNeverShrinks) {
    EXPECT_EQ(wr::TextHeightScale(12), 1.0); // a stand-in font shorter than the design's
    EXPECT_EQ(wr::TextHeightScale(14), 1.0);
    EXPECT_EQ(wr::TextHeightScale(21), 1.5);
    EXPECT_EQ(wr::FontPixels(96), 11);
    EXPECT_EQ(wr::FontPixels(144), 17); // 16.5 rounds up
    EXPECT_EQ(wr::Scaled(wr::kClientWidth, 1.5), 632);
    EXPECT_EQ(wr::Scaled(wr::kClientHeight, 1.5), 413);
}

TEST(Layout, EveryControlLiesInsideTheClientAreaAtEveryScale) {
    for (const double scale : {1.0, 1.25, 1.5, 2.0, 20.0 / 14.0}) {
        const int width = wr::Scaled(wr::kClientWidth, scale);
        const int height = wr::Scaled(wr::kClientHeight, scale);
        for (const auto& control : wr::kControls) {
            SCOPED_TRACE(std::string(control.name) + " at " + std::to_string(scale));
            const wr::Rect r = wr::Scaled(control.rect, scale);
            EXPECT_GE(r.left, 0);
            EXPECT_GE(r.top, 0);
            EXPECT_LE(r.left + r.width, width);
            EXPECT_LE(r.top + r.height, height);
        }
    }
}

TEST(Layout, AcceleratorsComeFromTheCaptions) {
    EXPECT_EQ(wr::AcceleratorKey("&Calculate"), 'c');
    EXPECT_EQ(wr::AcceleratorKey("E&xit"), 'x');
    EXPECT_EQ(wr::AcceleratorKey("Crystal frequency  [Hz] :"), 0);
    EXPECT_EQ(wr::AcceleratorKey("ends in &"), 0);
}

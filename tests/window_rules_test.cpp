// The rules both windows apply, tested once, without a toolkit.
#include "serinit_listing.h"
#include "window_rules.h"

#include <algorithm>
#include <array>
#include <gtest/gtest.h>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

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
        // Only carriage return calls Calculate, and the field gets what the
        // filter kept.
        int calls = 0;
        const char32_t kept = wr::KeyPress(c.key, [&] { ++calls; });
        EXPECT_EQ(calls, c.calculates ? 1 : 0);
        EXPECT_EQ(kept, c.kept);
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

// Whatever a handler throws stops at the boundary and reaches the one error
// box as its text; a handler that finishes shows nothing.
TEST(ErrorText, AHandlersFailureReachesTheErrorBox) {
    struct Boxes : wr::ErrorDisplay {
        std::vector<std::string> shown;
        void ShowErrorBox(const std::string& text) noexcept override { shown.push_back(text); }
    } boxes;
    EXPECT_TRUE(wr::RunHandler(boxes, [] {}));
    EXPECT_TRUE(boxes.shown.empty());
    EXPECT_FALSE(wr::RunHandler(boxes, [] { throw std::runtime_error("disk full"); }));
    EXPECT_FALSE(wr::RunHandler(boxes, [] { throw 42; }));
    EXPECT_EQ(boxes.shown, (std::vector<std::string>{"disk full.", "Unknown failure."}));
}

TEST(Calculate, GivesTheListingOrTheErrorBoxTextAsAValue) {
    struct Case {
        std::string text;
        std::string error; // empty: the listing
    };
    const Case cases[] = {
        {"11059200", ""},
        {"768", ""},
        {"-800", ""},
        {"$A8C000", ""},
        {"", "'' is not a valid integer value."},
        {"12ab", "'12ab' is not a valid integer value."},
        {"2147483648", "'2147483648' is not a valid integer value."},
        {std::string("1\0", 2), std::string("'1\0", 3) + "' is not a valid integer value."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        const auto result = wr::Calculate(c.text);
        if (c.error.empty()) {
            ASSERT_TRUE(std::holds_alternative<vantorel::SerinitListing>(result));
            EXPECT_EQ(std::get<vantorel::SerinitListing>(result).Join("\n"),
                      vantorel::BuildSerinitListing(c.text).Join("\n"));
        } else {
            ASSERT_TRUE(std::holds_alternative<wr::ErrorBoxText>(result));
            EXPECT_EQ(std::get<wr::ErrorBoxText>(result).text, c.error);
        }
    }
}

// What any design must hold, whatever its numbers: each window's tests read
// the numbers themselves from the table and check that its toolkit applied
// them.
TEST(Design, ControlsDoNotOverlap) {
    for (const auto& a : wr::kControls) {
        for (const auto& b : wr::kControls) {
            if (&a == &b) {
                continue;
            }
            SCOPED_TRACE(std::string(a.name) + " and " + std::string(b.name));
            const bool apart = a.rect.left + a.rect.width <= b.rect.left ||
                               b.rect.left + b.rect.width <= a.rect.left ||
                               a.rect.top + a.rect.height <= b.rect.top ||
                               b.rect.top + b.rect.height <= a.rect.top;
            EXPECT_TRUE(apart);
            EXPECT_NE(a.name, b.name);
        }
    }
}

TEST(Design, TabOrderVisitsEveryFocusableControlOnceFromTheInitialFocus) {
    const auto order = wr::TabOrder();
    for (const auto& c : wr::kControls) {
        SCOPED_TRACE(c.name);
        const auto found = std::find(order.begin(), order.end(), c.id);
        // Labels take no focus; every other control is a tab stop, once.
        EXPECT_EQ(found != order.end(), c.kind != wr::ControlKind::Label);
        EXPECT_EQ(std::count(order.begin(), order.end(), c.id), found != order.end() ? 1 : 0);
        if (found != order.end()) {
            EXPECT_EQ(found - order.begin(), c.tab_order);
        }
    }
    EXPECT_EQ(order.front(), wr::kInitialFocus);
    EXPECT_EQ(wr::Design(wr::kInitialFocus).kind, wr::ControlKind::Edit);
    // The label names the control that follows it, for assistive technology.
    const auto& label = wr::Design(wr::ControlId::Label1);
    ASSERT_TRUE(label.labels.has_value());
    EXPECT_EQ(wr::Index(*label.labels), wr::Index(label.id) + 1);
}

TEST(Design, EachButtonHasItsOwnAcceleratorAndCommand) {
    std::string keys;
    for (const auto& c : wr::kControls) {
        SCOPED_TRACE(c.name);
        const char key = wr::AcceleratorKey(c.caption);
        if (c.kind != wr::ControlKind::Button) {
            EXPECT_EQ(c.command, wr::Command::None);
            EXPECT_EQ(key, 0);
            continue;
        }
        EXPECT_NE(c.command, wr::Command::None);
        ASSERT_NE(key, 0);
        EXPECT_EQ(keys.find(key), std::string::npos) << "accelerator used twice: " << key;
        keys += key;
    }
}

// A window asks for each family in turn: a blank name would ask for the
// system's default font before a later family had its turn, and a name
// twice for nothing.
TEST(Design, EveryFontFamilyIsNamedOnce) {
    for (const wr::FontDesign* font : {&wr::kWindowFont, &wr::kListFont, &wr::kHintFont}) {
        for (const auto& families : {font->on_windows, font->elsewhere}) {
            for (auto name = families.begin(); name != families.end(); ++name) {
                EXPECT_FALSE(name->empty()) << "a blank family after " << families.front();
                EXPECT_EQ(std::count(families.begin(), name, *name), 0) << *name;
            }
        }
    }
    EXPECT_FALSE(wr::kWindowFont.on_windows.empty());
    EXPECT_FALSE(wr::kListFont.on_windows.empty());
}

TEST(Layout, ScaleFollowsDotsPerInchAndTallerTextAndNeverShrinks) {
    struct Case {
        double dpi;
        int text_height;
        double scale;
    };
    const Case cases[] = {
        {96, 12, 1.0},  // a stand-in font shorter than the design's
        {96, 14, 1.0},  // the design itself
        {96, 21, 1.5},  // taller text grows everything
        {144, 14, 1.5}, // the screen's dots per inch alone
        {144, 20, 1.5}, // text shorter in proportion than the screen's growth
        {144, 28, 2.0}, // taller still
        {72, 10, 1.0},  // a screen below the design's never shrinks it
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.dpi) + " dpi, text " + std::to_string(c.text_height));
        EXPECT_EQ(wr::DesignScale(c.dpi, c.text_height), c.scale);
    }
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
    EXPECT_EQ(wr::AcceleratorCommand(U'c'), wr::Command::Calculate);
    EXPECT_EQ(wr::AcceleratorCommand(U'X'), wr::Command::Exit);
    EXPECT_EQ(wr::AcceleratorCommand(U'r'), wr::Command::None);
    // The letter after "&", lower case; the letters' ends and what lies
    // beside them ('@' before 'A', '[' after 'Z') stay as they are.
    const std::pair<std::string_view, char> keys[] = {
        {"&Calculate", 'c'}, {"E&xit", 'x'}, {"&About", 'a'}, {"Go &Z", 'z'},
        {"ab&c", 'c'},       {"&@", '@'},    {"&[", '['},     {"Crystal frequency  [Hz] :", 0},
        {"ends in &", 0},    {"", 0},
    };
    for (const auto& [caption, key] : keys) {
        EXPECT_EQ(wr::AcceleratorKey(caption), key) << caption;
    }
}

// Every font of the design by its own design pixels: the hint's 12, the
// window's and the list's 11, scaled by the screen's dots per inch.
TEST(Layout, EachFontScalesFromItsOwnDesignPixels) {
    struct Case {
        const wr::FontDesign* font;
        double dpi;
        int pixels;
    };
    const Case cases[] = {
        {&wr::kWindowFont, 96, 11}, {&wr::kWindowFont, 144, 17}, {&wr::kListFont, 120, 14},
        {&wr::kHintFont, 96, 12},   {&wr::kHintFont, 144, 18},   {&wr::kHintFont, 120, 15},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(wr::FontPixels(*c.font, c.dpi), c.pixels)
            << c.font->pixels << " px at " << c.dpi << " dpi";
    }
}

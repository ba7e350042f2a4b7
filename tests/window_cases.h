#pragma once

// What both windows must do with the crystal field, Enter, Calculate and
// the accelerators, as one table: the Qt window's tests and the Win32
// window's tests each run every case through their own toolkit.
#include <array>
#include <string_view>

namespace vantorel::window_cases {

// How a case ends, after its characters have been typed.
enum class Finish {
    kNothing,
    kCalBtn, // a click on Calculate
    kAltC,   // Calculate's accelerator, from the field
};

struct WindowCase {
    std::string_view name;
    std::string_view pasted; // put into the field first, as a paste would
    // Typed into the field one character at a time, as the characters
    // Windows delivers: "\r" is Enter, "\b" Backspace, "\n" Ctrl+Enter,
    // "\x7f" Ctrl+Backspace, "\x01" to "\x1a" Ctrl+A to Ctrl+Z; UTF-8.
    std::string_view typed;
    Finish finish;
    std::string_view field;    // the field's text afterwards
    std::string_view constant; // the constant in line 10 of the list; empty: the list stays empty
    std::string_view error;    // the error box's text; empty: none is shown
};

inline constexpr std::array<WindowCase, 15> kCases = {{
    {"digits arrive", "", "768", Finish::kNothing, "768", "", ""},
    {"everything else is dropped", "", "1a2 -3+x4$5", Finish::kNothing, "12345", "", ""},
    {"Thai is dropped", "", "7ก8", Finish::kNothing, "78", "", ""},
    {"a ninth digit is refused", "", "123456789", Finish::kNothing, "12345678", "", ""},
    {"backspace works", "", "12\b3", Finish::kNothing, "13", "", ""},
    {"Enter calculates and is dropped", "", "768\r", Finish::kNothing, "768", "2", ""},
    {"Enter in an empty field", "", "\r", Finish::kNothing, "", "",
     "'' is not a valid integer value."},
    {"a failed Enter drops only itself", "", "\r5x", Finish::kNothing, "5", "",
     "'' is not a valid integer value."},
    {"Calculate", "", "11059200", Finish::kCalBtn, "11059200", "28800", ""},
    {"a pasted text is judged by the conversion", "12ab", "", Finish::kCalBtn, "12ab", "",
     "'12ab' is not a valid integer value."},
    {"a pasted sign and blanks", "  -800", "", Finish::kCalBtn, "  -800", "-2", ""},
    {"Alt+C calculates from the field", "", "384", Finish::kAltC, "384", "1", ""},
    // Control keys type control codes, which the filter drops: Ctrl+Enter
    // does not calculate, Ctrl+Backspace does not erase, and Ctrl+A (select
    // all), Ctrl+V (paste) and Ctrl+Z (undo) do nothing, the first and the
    // last letter included.
    {"Ctrl+Enter types a line feed", "", "768\n", Finish::kNothing, "768", "", ""},
    {"Ctrl+Backspace types code 127", "",
     "12\x7f"
     "3",
     Finish::kNothing, "123", "", ""},
    {"Ctrl+letters type their codes", "",
     "12\x01\x16\x1a"
     "3",
     Finish::kNothing, "123", "", ""},
}};

} // namespace vantorel::window_cases

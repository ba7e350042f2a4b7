#pragma once

// What both windows must do with the crystal field, Enter, Calculate, the
// accelerators and a failed calculation, as one table: the Qt window's tests
// and the Win32 window's tests each run every case through their own
// toolkit. Every error box shown must be captioned with the title, carry
// the error icon and one OK button; a window that shows one goes on as
// before, its list as it was.
#include <array>
#include <fstream>
#include <initializer_list>
#include <string>
#include <string_view>

namespace vantorel::window_cases {

// How a case ends, after its characters have been typed.
enum class Finish {
    kNothing,
    kCalBtn,        // a click on Calculate
    kAltC,          // Calculate's accelerator, from the field, which keeps the focus
    kAltCOnList,    // the same with the focus on the list
    kEnterOnCalBtn, // Enter with the focus on Calculate
    kEnterOnList,   // Enter with the focus on the list
    kEscape,        // Escape in the field
};

struct WindowCase {
    std::string_view name;
    std::string_view before; // a crystal calculated first; empty: the list starts empty
    std::string_view pasted; // then put into the field, as a paste would
    // Typed into the field one character at a time, as the characters
    // Windows delivers: "\r" is Enter, "\b" Backspace, "\n" Ctrl+Enter,
    // "\x7f" Ctrl+Backspace, "\x01" to "\x1a" Ctrl+A to Ctrl+Z; UTF-8.
    std::string_view typed;
    Finish finish;
    std::string_view field;    // the field's text afterwards
    std::string_view constant; // the constant in line 10 of the list; empty: the list stays empty
    std::string_view error;    // the error box's text; empty: none is shown
};

inline constexpr std::array<WindowCase, 24> kCases = {{
    {"digits arrive", "", "", "768", Finish::kNothing, "768", "", ""},
    {"everything else is dropped", "", "", "1a2 -3+x4$5", Finish::kNothing, "12345", "", ""},
    {"Thai is dropped", "", "", "7ก8", Finish::kNothing, "78", "", ""},
    {"a ninth digit is refused", "", "", "123456789", Finish::kNothing, "12345678", "", ""},
    {"backspace works", "", "", "12\b3", Finish::kNothing, "13", "", ""},
    {"Enter calculates and is dropped", "", "", "768\r", Finish::kNothing, "768", "2", ""},
    {"Enter in an empty field", "", "", "\r", Finish::kNothing, "", "",
     "'' is not a valid integer value."},
    {"a failed Enter drops only itself", "", "", "\r5x", Finish::kNothing, "5", "",
     "'' is not a valid integer value."},
    {"Calculate", "", "", "11059200", Finish::kCalBtn, "11059200", "28800", ""},
    {"Calculate replaces the list", "768", "11059200", "", Finish::kCalBtn, "11059200", "28800",
     ""},
    {"a pasted text is judged by the conversion", "", "12ab", "", Finish::kCalBtn, "12ab", "",
     "'12ab' is not a valid integer value."},
    {"a pasted sign and blanks", "", "  -800", "", Finish::kCalBtn, "  -800", "-2", ""},
    // A calculation that fails leaves the list and the field as they were.
    {"a failed Calculate keeps the list", "768", "", "", Finish::kCalBtn, "", "2",
     "'' is not a valid integer value."},
    {"a failed Enter keeps the list", "768", "", "\r", Finish::kNothing, "", "2",
     "'' is not a valid integer value."},
    {"a failed paste keeps the list", "768", "  -$10", "", Finish::kCalBtn, "  -$10", "2",
     "'  -$10' is not a valid integer value."},
    {"a pasted Thai letter fails", "768", "ก", "", Finish::kCalBtn, "ก", "2",
     "'ก' is not a valid integer value."},
    // Enter presses the focused button; elsewhere, and Escape anywhere, mean
    // nothing: the window has no default button.
    {"Enter presses the focused Calculate", "", "", "768", Finish::kEnterOnCalBtn, "768", "2", ""},
    {"Enter on the list does nothing", "", "", "768", Finish::kEnterOnList, "768", "", ""},
    {"Escape does nothing", "", "", "768", Finish::kEscape, "768", "", ""},
    {"Alt+C calculates from the field", "", "", "384", Finish::kAltC, "384", "1", ""},
    {"Alt+C calculates from the list", "", "", "384", Finish::kAltCOnList, "384", "1", ""},
    // Control keys type control codes, which the filter drops: Ctrl+Enter
    // does not calculate, Ctrl+Backspace does not erase, and Ctrl+A (select
    // all), Ctrl+V (paste) and Ctrl+Z (undo) do nothing, the first and the
    // last letter included.
    {"Ctrl+Enter types a line feed", "", "", "768\n", Finish::kNothing, "768", "", ""},
    {"Ctrl+Backspace types code 127", "", "",
     "12\x7f"
     "3",
     Finish::kNothing, "123", "", ""},
    {"Ctrl+letters type their codes", "", "",
     "12\x01\x16\x1a"
     "3",
     Finish::kNothing, "123", "", ""},
}};

// The window at 96 dots per inch is drawn as tests/golden/window_layout.txt
// says, written independently of the design table the windows build from:
// each window's test writes what it shows, a line at a time, and compares.

// One line of the layout: a name and its numbers, one blank apart.
inline std::string LayoutLine(std::string_view name, std::initializer_list<long long> numbers) {
    std::string line(name);
    for (const long long n : numbers) {
        line += ' ' + std::to_string(n);
    }
    return line + '\n';
}

// The golden layout's lines, its comments left out.
inline std::string GoldenLayout(const std::string& path) {
    std::ifstream file(path);
    std::string line, text;
    while (std::getline(file, line)) {
        if (!line.empty() && line[0] != '#') {
            text += line + '\n';
        }
    }
    return text;
}

} // namespace vantorel::window_cases

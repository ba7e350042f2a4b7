#pragma once

#include "serinit_listing.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <exception>
#include <string>
#include <string_view>
#include <variant>

// The main window as data and rules, independent of the toolkit that draws
// it: its design (title, position, client size, every control), its key
// rule, its one scaling rule and its Calculate. The Qt window and the Win32
// window are built from these, so the two cannot drift apart.
namespace vantorel::window_rules {

// ---- The design ------------------------------------------------------------

// The application title: task bar entry, window caption, error box caption.
inline constexpr std::string_view kTitle = "Vantorel";

// The hint over the listing (UTF-8: the sources and the execution
// character set of both compilers are UTF-8).
inline constexpr std::string_view kListHint = "ไฟล์ serinit.asm จะต้องมีข้อมูลดังใน Listbox นี้";

// Design metrics: an 11-pixel font at 96 dpi whose text is 14 pixels high.
inline constexpr int kDesignFontPixels = 11;
inline constexpr int kDesignDpi = 96;
inline constexpr int kDesignTextHeight = 14;

// The design's fonts: the family it names, then stand-ins that fit the same
// rectangles where that family is missing.
inline constexpr std::array<std::string_view, 3> kWindowFontFamilies = {
    "MS Sans Serif", "Liberation Sans Narrow", "Arial Narrow"};
inline constexpr std::array<std::string_view, 3> kListFontFamilies = {
    "Courier New", "Liberation Mono", "DejaVu Sans Mono"};

struct Rect {
    int left = 0;
    int top = 0;
    int width = 0;
    int height = 0;
    friend bool operator==(const Rect&, const Rect&) = default;
};

// The window's place on screen and its client area, as designed at 96 dpi.
inline constexpr int kDesignLeft = 192;
inline constexpr int kDesignTop = 110;
inline constexpr int kClientWidth = 421;
inline constexpr int kClientHeight = 275;

enum class ControlKind { Label, Edit, Button, List };

struct ControlDesign {
    std::string_view name;
    ControlKind kind;
    Rect rect;
    std::string_view caption; // "&" marks the accelerator
    int tab_order;            // -1: takes no focus
    int max_length;           // characters the control takes; 0: no limit
    std::string_view hint;    // shown while the mouse rests on the control
    std::string_view labels;  // the control this one names, for assistive technology
};

// The controls in creation order.
inline constexpr std::array<ControlDesign, 5> kControls = {{
    {"Label1",
     ControlKind::Label,
     {8, 16, 112, 14},
     "Crystal frequency  [Hz] :",
     -1,
     0,
     "",
     "Crystal_Edit"},
    {"Crystal_Edit", ControlKind::Edit, {128, 16, 113, 22}, "", 0, 8, "", ""},
    {"CalBtn", ControlKind::Button, {256, 16, 73, 25}, "&Calculate", 1, 0, "", ""},
    {"Serinit_ASM_LST", ControlKind::List, {8, 56, 401, 201}, "", 2, 0, kListHint, ""},
    {"ExitBtn", ControlKind::Button, {336, 16, 73, 25}, "E&xit", 3, 0, "", ""},
}};

// The position in kControls of the control called `name`; kControls.size()
// for none.
constexpr std::size_t ControlIndex(std::string_view name) noexcept {
    for (std::size_t i = 0; i < kControls.size(); ++i) {
        if (kControls[i].name == name) {
            return i;
        }
    }
    return kControls.size();
}

// The positions in kControls of the controls that take focus, in tab order.
std::array<std::size_t, 4> TabOrder() noexcept;

// The accelerator letter of a caption, lower case: the letter after its
// "&" ("&Calculate" gives 'c'), or 0 when it has none.
constexpr char AcceleratorKey(std::string_view caption) noexcept {
    const auto amp = caption.find('&');
    if (amp == std::string_view::npos || amp + 1 >= caption.size()) {
        return 0;
    }
    const char c = caption[amp + 1];
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

// ---- Scaling -----------------------------------------------------------------

// The font height in pixels for the design's 11-pixel fonts on a screen of
// `dpi` dots per inch.
inline int FontPixels(double dpi) noexcept {
    return static_cast<int>(std::lround(kDesignFontPixels * dpi / kDesignDpi));
}

// The factor for every position and size of the design, the client area
// included, on a screen of `dpi` dots per inch where the window's font
// (FontPixels(dpi) high) gives text `text_height` pixels high. The design
// grows with the screen's dots per inch, and further when the text is
// taller in proportion than the design's 14 pixels; it never shrinks,
// which would clip the label's caption.
constexpr double DesignScale(double dpi, int text_height) noexcept {
    return std::max({1.0, dpi / kDesignDpi, static_cast<double>(text_height) / kDesignTextHeight});
}

// A design length at `scale`, rounded to the nearest pixel.
inline int Scaled(int length, double scale) noexcept {
    return static_cast<int>(std::lround(length * scale));
}

inline Rect Scaled(const Rect& r, double scale) noexcept {
    return {Scaled(r.left, scale), Scaled(r.top, scale), Scaled(r.width, scale),
            Scaled(r.height, scale)};
}

// ---- The key rule --------------------------------------------------------------

// The key filter of the crystal field, for one typed character code.
// Carriage return runs Calculate before the character is judged.
constexpr bool RunsCalculate(char32_t key) noexcept {
    return key == 13;
}

// The character the field receives: digits and backspace pass, every other
// code becomes 0, which the field ignores.
constexpr char32_t FilteredKey(char32_t key) noexcept {
    const bool digit = key >= U'0' && key <= U'9';
    return digit || key == 8 ? key : 0;
}

// ---- Calculate and the error box ---------------------------------------------

// The error box's exact text.
struct ErrorBoxText {
    std::string text;
    friend bool operator==(const ErrorBoxText&, const ErrorBoxText&) = default;
};

// The listing for the crystal field's text, or, when the text is not a
// whole number, the error box's text ("'<text>' is not a valid integer
// value."). A text that does not convert is an expected outcome here, not
// an exception; only std::bad_alloc is thrown.
std::variant<SerinitListing, ErrorBoxText> Calculate(std::string_view crystal_text);

// The error box's text: `message` with a full stop appended when it is not
// empty and its last byte sorts after "." (UTF-8 text: every non-ASCII
// character ends in a byte above 0x7F and so gets one).
std::string MessageWithFullStop(std::string message);

// The error box's text for a failure that escaped an event handler: its
// message with the full-stop rule ("Unknown failure." when it has none).
std::string EscapedFailureText(const std::exception_ptr& failure);

// The application's one error box: each window shows every failure there.
class ErrorDisplay {
public:
    // Shows `text` as it stands in a modal box captioned with the title,
    // with the error icon and an OK button, and returns once it is closed.
    virtual void ShowErrorBox(const std::string& text) noexcept = 0;

    // Shows a failure that escaped an event handler: its EscapedFailureText,
    // or nothing when even that text cannot be made (out of memory).
    void ShowFailure(const std::exception_ptr& failure) noexcept;

protected:
    ~ErrorDisplay() = default;
};

} // namespace vantorel::window_rules

#pragma once

#include <algorithm>
#include <array>
#include <cmath>
#include <exception>
#include <string>
#include <string_view>

// What the main window is and does, independent of the toolkit that draws
// it: the Qt window and the Win32 window both take their title, layout, key
// filter and error text from here, so the two cannot drift apart.
namespace vantorel::window_rules {

// The application title: task bar entry, window caption, error box caption.
inline constexpr std::string_view kTitle = "Vantorel";

// The hint over the listing (UTF-8: the sources and the execution
// character set of both compilers are UTF-8).
inline constexpr std::string_view kListHint = "ไฟล์ serinit.asm จะต้องมีข้อมูลดังใน Listbox นี้";

// The crystal field takes at most this many characters.
inline constexpr int kCrystalMaxLength = 8;

// Design metrics: an 11-pixel font at 96 dpi whose text is 14 pixels high.
inline constexpr int kDesignFontPixels = 11;
inline constexpr int kDesignDpi = 96;
inline constexpr int kDesignTextHeight = 14;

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
};

// The controls in creation order, which is also their tab order (the label
// takes no focus).
inline constexpr std::array<ControlDesign, 5> kControls = {{
    {"Label1", ControlKind::Label, {8, 16, 112, 14}, "Crystal frequency  [Hz] :"},
    {"Crystal_Edit", ControlKind::Edit, {128, 16, 113, 22}, ""},
    {"CalBtn", ControlKind::Button, {256, 16, 73, 25}, "&Calculate"},
    {"Serinit_ASM_LST", ControlKind::List, {8, 56, 401, 201}, ""},
    {"ExitBtn", ControlKind::Button, {336, 16, 73, 25}, "E&xit"},
}};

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

// The design's factor for a window font whose text is `textHeight` pixels
// high: taller text than the design's 14 pixels grows everything in
// proportion; shorter text keeps the design as it is, since shrinking
// would clip the label's caption.
constexpr double TextHeightScale(int textHeight) noexcept {
    return std::max(1.0, static_cast<double>(textHeight) / kDesignTextHeight);
}

// A design length at `scale`, rounded to the nearest pixel.
inline int Scaled(int length, double scale) noexcept {
    return static_cast<int>(std::lround(length * scale));
}

inline Rect Scaled(const Rect& r, double scale) noexcept {
    return {Scaled(r.left, scale), Scaled(r.top, scale), Scaled(r.width, scale),
            Scaled(r.height, scale)};
}

// The font height in pixels for the design's 11-pixel fonts on a screen of
// `dpi` dots per inch.
inline int FontPixels(double dpi) noexcept {
    return static_cast<int>(std::lround(kDesignFontPixels * dpi / kDesignDpi));
}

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

// The error box's text: `message` with a full stop appended when it is not
// empty and its last byte sorts after "." (UTF-8 text: every non-ASCII
// character ends in a byte above 0x7F and so gets one).
std::string MessageWithFullStop(std::string message);

// The text the error box shows for a failure that escaped an event handler.
std::string EscapedFailureText(const std::exception_ptr& failure);

// Whoever shows failures that escape an event handler. The application
// object implements it; every handler runs through GuardHandler.
class EscapedExceptionHandler {
public:
    // Shows the failure to the user and returns; the event loop goes on.
    virtual void HandleException(std::exception_ptr failure) noexcept = 0;

protected:
    ~EscapedExceptionHandler() = default;
};

} // namespace vantorel::window_rules

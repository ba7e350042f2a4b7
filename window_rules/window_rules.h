#pragma once

#include "serinit_listing.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <exception>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <variant>

// The main window as data and rules, independent of the toolkit that draws
// it: its design (title, position, client size, every control), its key
// rule, its one scaling rule and its Calculate. The Qt window and the Win32
// window are built from these, so the two cannot drift apart.
namespace vantorel::window_rules {

// ---- The design ------------------------------------------------------------

// The application title: task bar entry, window caption, error box caption.
inline constexpr std::string_view kTitle = VANTOREL_TITLE;

// The hint over the listing (UTF-8: the sources and the execution
// character set of both compilers are UTF-8).
inline constexpr std::string_view kListHint = "ไฟล์ serinit.asm จะต้องมีข้อมูลดังใน Listbox นี้";

// Design metrics: an 11-pixel font at 96 dpi whose text is 14 pixels high.
inline constexpr int kDesignFontPixels = 11;
inline constexpr int kDesignDpi = 96;
inline constexpr int kDesignTextHeight = 14;

// A font of the design: the families a window tries, in order, and the
// pixel height at the design's 96 dpi. On Windows the design's own family
// comes first; elsewhere the stand-in that the package installs does, so
// that every machine gets the same metrics, and an empty list there leaves
// the toolkit's own font.
struct FontDesign {
    std::span<const std::string_view> on_windows;
    std::span<const std::string_view> elsewhere;
    int pixels = kDesignFontPixels;
    bool fixed_pitch = false; // the listing's columns must line up
};

inline constexpr std::array<std::string_view, 3> kWindowFamiliesOnWindows = {
    "MS Sans Serif", "Liberation Sans Narrow", "Arial Narrow"};
inline constexpr std::array<std::string_view, 3> kWindowFamiliesElsewhere = {
    "Liberation Sans Narrow", "MS Sans Serif", "Arial Narrow"};
// Asked for by name with a fixed pitch, Courier New comes out as a
// fixed-pitch stand-in where Windows lacks it.
inline constexpr std::array<std::string_view, 1> kListFamiliesOnWindows = {"Courier New"};
inline constexpr std::array<std::string_view, 3> kListFamiliesElsewhere = {
    "Liberation Mono", "Courier New", "DejaVu Sans Mono"};
// Fonts that hold the hint's Thai glyphs: Windows' own, then the Thai fonts
// of Linux systems running wine. Elsewhere the tooltip's own font finds them.
inline constexpr std::array<std::string_view, 9> kHintFamiliesOnWindows = {
    "Tahoma",  "Leelawadee UI", "Microsoft Sans Serif", "Loma", "Garuda", "Waree", "Norasi",
    "Kinnari", "Sawasdee"};

// The window's font: the label, the field and the buttons.
inline constexpr FontDesign kWindowFont = {kWindowFamiliesOnWindows, kWindowFamiliesElsewhere};
// The list's own font, so that the listing's columns line up.
inline constexpr FontDesign kListFont = {kListFamiliesOnWindows, kListFamiliesElsewhere,
                                         kDesignFontPixels, true};
// The hint's: tooltips get the 12-pixel message font on Windows, the size
// the Thai marks need to stay legible.
inline constexpr FontDesign kHintFont = {kHintFamiliesOnWindows, {}, 12};

struct Rect {
    int left = 0;
    int top = 0;
    int width = 0;
    int height = 0;
    friend bool operator==(const Rect&, const Rect&) = default;
};

struct Color {
    std::uint8_t red = 0;
    std::uint8_t green = 0;
    std::uint8_t blue = 0;
    friend bool operator==(const Color&, const Color&) = default;
};

// A control's own colours, where it does not take the system's.
struct Colors {
    Color text;
    Color background;
};

// The window's place on screen and its client area, as designed at 96 dpi.
inline constexpr int kDesignLeft = 192;
inline constexpr int kDesignTop = 110;
inline constexpr int kClientWidth = 421;
inline constexpr int kClientHeight = 275;

enum class ControlKind { Label, Edit, Button, List };

// The controls by their design names; each value is the control's position
// in kControls.
enum class ControlId : std::size_t { Label1, Crystal_Edit, CalBtn, Serinit_ASM_LST, ExitBtn };

// What pressing a button does.
enum class Command { None, Calculate, Exit };

struct ControlDesign {
    ControlId id;
    std::string_view name;
    ControlKind kind;
    Rect rect;
    std::string_view caption{}; // "&" marks the accelerator
    int tab_order;              // -1: takes no focus
    int max_length = 0;         // characters the control takes; 0: no limit
    const FontDesign* font;
    std::string_view hint{};               // shown while the mouse rests on the control
    const FontDesign* hint_font = nullptr; // null: the control has no hint
    std::optional<ControlId> labels{};     // the control this one names, for assistive technology
    Command command = Command::None;       // a button's action
    std::optional<Colors> colors{};        // empty: the system's
};

inline constexpr Colors kListColors = {{0x00, 0x00, 0x80}, {0xFF, 0xFF, 0xFF}}; // navy on white

// The controls in creation order.
inline constexpr std::array<ControlDesign, 5> kControls = {{
    {.id = ControlId::Label1,
     .name = "Label1",
     .kind = ControlKind::Label,
     .rect = {8, 16, 112, 14},
     .caption = "Crystal frequency  [Hz] :",
     .tab_order = -1,
     .font = &kWindowFont,
     .labels = ControlId::Crystal_Edit},
    {.id = ControlId::Crystal_Edit,
     .name = "Crystal_Edit",
     .kind = ControlKind::Edit,
     .rect = {128, 16, 113, 22},
     .tab_order = 0,
     .max_length = 8,
     .font = &kWindowFont},
    {.id = ControlId::CalBtn,
     .name = "CalBtn",
     .kind = ControlKind::Button,
     .rect = {256, 16, 73, 25},
     .caption = "&Calculate",
     .tab_order = 1,
     .font = &kWindowFont,
     .command = Command::Calculate},
    {.id = ControlId::Serinit_ASM_LST,
     .name = "Serinit_ASM_LST",
     .kind = ControlKind::List,
     .rect = {8, 56, 401, 201},
     .tab_order = 2,
     .font = &kListFont,
     .hint = kListHint,
     .hint_font = &kHintFont,
     .colors = kListColors},
    {.id = ControlId::ExitBtn,
     .name = "ExitBtn",
     .kind = ControlKind::Button,
     .rect = {336, 16, 73, 25},
     .caption = "E&xit",
     .tab_order = 3,
     .font = &kWindowFont,
     .command = Command::Exit},
}};

// The control that has the focus when the window becomes active.
inline constexpr ControlId kInitialFocus = ControlId::Crystal_Edit;

constexpr std::size_t Index(ControlId id) noexcept {
    return static_cast<std::size_t>(id);
}

// The design of the control `id`.
constexpr const ControlDesign& Design(ControlId id) noexcept {
    return kControls[Index(id)];
}

static_assert(
    [] {
        for (std::size_t i = 0; i < kControls.size(); ++i) {
            if (Index(kControls[i].id) != i) {
                return false;
            }
        }
        return true;
    }(),
    "kControls must be in ControlId order");

// How many controls take the focus.
inline constexpr std::size_t kTabStops = static_cast<std::size_t>(std::count_if(
    kControls.begin(), kControls.end(), [](const ControlDesign& c) { return c.tab_order >= 0; }));

// The controls that take the focus, in tab order.
constexpr std::array<ControlId, kTabStops> TabOrder() noexcept {
    std::array<ControlId, kTabStops> order{};
    for (const ControlDesign& c : kControls) {
        if (c.tab_order >= 0) {
            order[static_cast<std::size_t>(c.tab_order)] = c.id;
        }
    }
    return order;
}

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

// Runs the handler of `form` (a window with the design's handlers) that a
// button's `command` names, as pressed by `sender`.
template <typename Form, typename Sender>
void RunCommand(Form& form, Command command, Sender sender) {
    switch (command) {
    case Command::Calculate:
        form.CalBtnClick(sender);
        break;
    case Command::Exit:
        form.ExitBtnClick(sender);
        break;
    case Command::None:
        break;
    }
}

// The command of the button whose caption's accelerator is `typed` (either
// case), or Command::None.
constexpr Command AcceleratorCommand(char32_t typed) noexcept {
    for (const ControlDesign& c : kControls) {
        const char key = AcceleratorKey(c.caption);
        if (c.kind == ControlKind::Button && key != 0 &&
            (typed == static_cast<char32_t>(key) ||
             typed == static_cast<char32_t>(key - 'a' + 'A'))) {
            return c.command;
        }
    }
    return Command::None;
}

// ---- Scaling -----------------------------------------------------------------

// The height in pixels of a font of the design on a screen of `dpi` dots
// per inch: its design pixels at 96 dpi, in proportion, rounded to the
// nearest (half away from zero, as Windows' MulDiv rounds).
inline int FontPixels(const FontDesign& font, double dpi) noexcept {
    return static_cast<int>(std::lround(font.pixels * dpi / kDesignDpi));
}

// The same for the window's font, which the design's scale follows.
inline int FontPixels(double dpi) noexcept {
    return FontPixels(kWindowFont, dpi);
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

// The crystal field's key press as both windows run it, for one typed
// character: carriage return runs `calculate` first; the field then
// receives FilteredKey's character (0, nothing, for carriage return).
template <typename CalculateFn> char32_t KeyPress(char32_t key, CalculateFn&& calculate) {
    if (RunsCalculate(key)) {
        std::forward<CalculateFn>(calculate)();
    }
    return FilteredKey(key);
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

// The error box's text for a message (vantorel::MessageWithFullStop).
using vantorel::MessageWithFullStop;

// The error box's text for a failure that escaped an event handler: its
// message with the full-stop rule ("Unknown failure." when it has none).
std::string EscapedFailureText(const std::exception_ptr& failure);

// The error box's text when the list cannot take the listing's lines.
inline constexpr std::string_view kListFullText = "Not enough memory to show the listing.";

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

// A window's one boundary: every handler that the toolkit calls runs
// through it. No exception may unwind through the toolkit's frames, so
// whatever escapes `handler` stops here and goes to `errors`. Returns true
// when the handler finished normally.
template <typename Handler> bool RunHandler(ErrorDisplay& errors, Handler&& handler) noexcept {
    try {
        std::forward<Handler>(handler)();
        return true;
    } catch (...) {
        errors.ShowFailure(std::current_exception());
        return false;
    }
}

} // namespace vantorel::window_rules

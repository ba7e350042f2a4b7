#pragma once

#include "window_rules.h"

#include <array>
#include <memory>
#include <string>
#include <type_traits>
#include <vector>
#include <windows.h>

namespace vantorel {

// Deletes a GDI font when it goes out of scope.
struct FontDeleter {
    void operator()(HFONT font) const noexcept { ::DeleteObject(font); }
};
using FontHandle = std::unique_ptr<std::remove_pointer_t<HFONT>, FontDeleter>;

// The program's one window on Windows: the crystal field, Calculate and Exit,
// and the list that shows the generated serinit listing. The controls are
// built from the shared layout table; they are this class's public fields,
// named as in the layout, and are destroyed with the window.
class TMainFrm {
public:
    // Creates the window and its controls, hidden. Failures that escape an
    // event handler go to `errors`, which must outlive the window.
    TMainFrm(HINSTANCE instance, window_rules::EscapedExceptionHandler& errors);
    ~TMainFrm();
    TMainFrm(const TMainFrm&) = delete;
    TMainFrm& operator=(const TMainFrm&) = delete;

    // The top-level window; null once the window has been destroyed.
    HWND Handle() const noexcept { return window_; }

    HWND Label1 = nullptr;
    HWND Crystal_Edit = nullptr;
    HWND CalBtn = nullptr;
    HWND Serinit_ASM_LST = nullptr;
    HWND ExitBtn = nullptr;

    // Calculate: builds the listing for the field's text and replaces the
    // list's lines with it. A conversion failure propagates to the caller
    // with the list untouched.
    void CalBtnClick(HWND Sender);

    // Sees each character typed into the crystal field before the field
    // does. Carriage return runs Calculate first; then only digits and
    // backspace survive, every other character is set to 0 (dropped).
    void Crystal_EditKeyPress(HWND Sender, wchar_t& Key);

    // Exit: posts the quit request (exit code 0); the message loop ends once
    // the current handler has returned.
    void ExitBtnClick(HWND Sender);

    // Sets the fonts for a screen of `dpi` dots per inch and places every
    // control and the client area at the design's scale for that screen.
    void ApplyTextHeightRule(UINT dpi);

    // The factor ApplyTextHeightRule last applied to the design geometry.
    double DesignScale() const noexcept { return scale_; }

    // The window's part of the message loop, for each message before it is
    // dispatched: the captions' accelerators (Alt+C, Alt+X) press their
    // button's action without moving the focus, and the dialog manager gives
    // Tab, the arrow keys and Enter their usual meaning. Returns true when
    // the message has been handled.
    bool PreTranslateMessage(MSG& msg);

    // The family of the font the list's hint is shown in: the first
    // candidate that has a glyph for every character of the hint.
    const std::wstring& HintFontFamily() const noexcept { return hintFamily_; }

private:
    static LRESULT CALLBACK WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
    static LRESULT CALLBACK EditProc(HWND edit, UINT message, WPARAM wParam, LPARAM lParam,
                                     UINT_PTR id, DWORD_PTR frm);
    LRESULT HandleMessage(UINT message, WPARAM wParam, LPARAM lParam);
    LRESULT HandleEditMessage(UINT message, WPARAM wParam, LPARAM lParam);
    void HandleCommand(WORD id, WORD code, HWND control);
    void CreateControls(HINSTANCE instance);
    void CreateHint(HINSTANCE instance);
    void ChooseHintFont(UINT dpi);
    // Runs `handler`; a failure goes to the error display. Returns true
    // when the handler finished normally.
    template <typename Handler> bool Guard(Handler&& handler) noexcept;

    window_rules::EscapedExceptionHandler& errors_;
    HWND window_ = nullptr;
    HWND hint_ = nullptr;
    std::array<HWND, window_rules::kControls.size()> controls_{};
    FontHandle windowFont_;
    FontHandle listFont_;
    FontHandle hintFont_;
    std::wstring hintFamily_;
    double scale_ = 1.0;
    UINT dpi_ = window_rules::kDesignDpi;
};

// The one main window, set while the application owns it; null otherwise.
extern TMainFrm* MainFrm;

// `text` (UTF-8) as UTF-16 for the Windows calls.
std::wstring Widen(std::string_view text);

} // namespace vantorel

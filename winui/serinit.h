#pragma once

#include "fonts.h"
#include "text.h"
#include "window_rules.h"

#include <array>
#include <string>
#include <utility>
#include <vector>
#include <windows.h>

namespace vantorel {

// The program's one window on Windows: the crystal field, Calculate and Exit,
// and the list that shows the generated serinit listing. The controls are
// made from the form core's design table; they are this class's public
// fields, named as in the table, and are destroyed with the window.
//
// The window's code is split by concern: this file and serinit.cpp hold the
// window, its controls and its handlers; window_fonts.cpp chooses and scales
// the fonts; crystal_edit.cpp is the crystal field's subclass.
class TMainFrm {
public:
    // Creates the window and its controls, hidden. Failures go to `errors`,
    // which must outlive the window.
    TMainFrm(HINSTANCE instance, window_rules::ErrorDisplay& errors);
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

    // Calculate: shows the listing for the field's text in the list, or,
    // when the text is not a whole number, the application's error box with
    // the list untouched.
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

    // The face of the window's font, as the system gave it for the first of
    // the design's families in which the label's caption fits its
    // rectangle; empty when the caption fits in none.
    const std::wstring& WindowFontFace() const noexcept { return window_face_; }

    // The face of the font the list's hint is shown in: the first candidate
    // that has a glyph for every character of the hint; empty when none has.
    const std::wstring& HintFontFamily() const noexcept { return hint_family_; }

private:
    static LRESULT CALLBACK WindowProc(HWND window, UINT message, WPARAM w_param, LPARAM l_param);
    static LRESULT CALLBACK EditProc(HWND edit, UINT message, WPARAM w_param, LPARAM l_param,
                                     UINT_PTR id, DWORD_PTR frm);
    LRESULT HandleMessage(UINT message, WPARAM w_param, LPARAM l_param);
    LRESULT HandleEditMessage(UINT message, WPARAM w_param, LPARAM l_param);
    void HandleCommand(WORD id, WORD code, HWND control);
    void CreateControls(HINSTANCE instance);
    void CreateHint(HINSTANCE instance);
    // Chooses the window's and the list's fonts for `dpi` and returns the
    // design's scale with the window's font.
    double ApplyFonts(UINT dpi);
    void ChooseHintFont(UINT dpi);
    // Calculate's work: the listing in the list, or the error box.
    void Calculate();
    // The window's one boundary (window_rules::RunHandler): the window
    // procedure, the field's subclass and the accelerators run every
    // handler through it.
    template <typename Handler> bool RunHandler(Handler&& handler) noexcept {
        return window_rules::RunHandler(errors_, std::forward<Handler>(handler));
    }
    HWND Control(window_rules::ControlId id) const noexcept {
        return controls_[window_rules::Index(id)];
    }

    window_rules::ErrorDisplay& errors_;
    HWND window_ = nullptr;
    HWND hint_ = nullptr;
    std::array<HWND, window_rules::kControls.size()> controls_{};
    FontHandle window_font_;
    std::vector<FontHandle> own_fonts_; // of the controls with a font of their own
    FontHandle hint_font_;
    std::wstring window_face_;
    std::wstring hint_family_;
    double scale_ = 1.0;
};

// The one main window, set while the application owns it; null otherwise.
extern TMainFrm* MainFrm;

} // namespace vantorel

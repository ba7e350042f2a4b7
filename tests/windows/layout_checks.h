#pragma once

#include "serinit.h"
#include "window_rules.h"

#include <array>
#include <gtest/gtest.h>
#include <string>
#include <windows.h>

// The window's controls in the design table's order.
inline std::array<HWND, vantorel::window_rules::kControls.size()>
ControlsInDesignOrder(const vantorel::TMainFrm& frm) {
    return {frm.Label1, frm.Crystal_Edit, frm.CalBtn, frm.Serinit_ASM_LST, frm.ExitBtn};
}

inline std::wstring Text(HWND window) {
    wchar_t buffer[256] = {};
    ::GetWindowTextW(window, buffer, 256);
    return buffer;
}

inline RECT ChildRect(HWND parent, HWND child) {
    RECT r{};
    ::GetWindowRect(child, &r);
    ::MapWindowPoints(HWND_DESKTOP, parent, reinterpret_cast<POINT*>(&r), 2);
    return r;
}

// Checks that `frm` is laid out for a screen of `dpi` dots per inch: the
// client area and every control at the design's scale, at least the dpi's
// share of 96, and exactly the design at 96; the list's font fixed-pitch and
// scaled; the label's caption whole in the window's font.
inline void ExpectLaidOutAt(const vantorel::TMainFrm& frm, UINT dpi) {
    namespace wr = vantorel::window_rules;
    SCOPED_TRACE(dpi);
    const HWND window = frm.Handle();
    const double scale = frm.DesignScale();
    EXPECT_GE(scale, dpi / 96.0);
    if (dpi == 96) {
        EXPECT_EQ(scale, 1.0); // MS Sans Serif's text fits the design: exactly 421 x 275
    }
    RECT client{};
    ::GetClientRect(window, &client);
    EXPECT_EQ(client.right, wr::Scaled(wr::kClientWidth, scale));
    EXPECT_EQ(client.bottom, wr::Scaled(wr::kClientHeight, scale));
    const auto controls = ControlsInDesignOrder(frm);
    for (std::size_t i = 0; i < wr::kControls.size(); ++i) {
        const wr::Rect want = wr::Scaled(wr::kControls[i].rect, scale);
        const RECT r = ChildRect(window, controls[i]);
        EXPECT_EQ((wr::Rect{r.left, r.top, r.right - r.left, r.bottom - r.top}), want)
            << wr::kControls[i].name;
    }
    // The list's own font is fixed-pitch (TMPF_FIXED_PITCH clear means fixed).
    HDC dc = ::GetDC(frm.Serinit_ASM_LST);
    auto font = reinterpret_cast<HFONT>(::SendMessageW(frm.Serinit_ASM_LST, WM_GETFONT, 0, 0));
    HGDIOBJ old = ::SelectObject(dc, font);
    TEXTMETRICW tm{};
    ::GetTextMetricsW(dc, &tm);
    ::SelectObject(dc, old);
    ::ReleaseDC(frm.Serinit_ASM_LST, dc);
    EXPECT_EQ(tm.tmPitchAndFamily & TMPF_FIXED_PITCH, 0);
    EXPECT_GE(tm.tmHeight, wr::FontPixels(dpi));

    // The label's caption shows whole in the window's font.
    EXPECT_FALSE(frm.WindowFontFace().empty()) << "the caption fits no design font";
    const std::wstring caption = Text(frm.Label1);
    RECT label{};
    ::GetClientRect(frm.Label1, &label);
    HDC labelDc = ::GetDC(frm.Label1);
    HGDIOBJ labelOld = ::SelectObject(
        labelDc, reinterpret_cast<HFONT>(::SendMessageW(frm.Label1, WM_GETFONT, 0, 0)));
    RECT needed{0, 0, label.right, 0};
    ::DrawTextW(labelDc, caption.c_str(), -1, &needed,
                DT_CALCRECT | DT_SINGLELINE | DT_NOPREFIX | DT_EXPANDTABS);
    ::SelectObject(labelDc, labelOld);
    ::ReleaseDC(frm.Label1, labelDc);
    EXPECT_LE(needed.right, label.right);
    EXPECT_LE(needed.bottom, label.bottom);
}

// Drives the real Win32 window and application object in-process: characters
// and clicks go through the window procedures, the list is read back with
// LB_GETTEXT, and every error box is read and closed from a timer, so that a
// test can fail but never block on it.
#include "layout_checks.h"
#include "list_lines.h"
#include "serinit.h"
#include "win32_application.h"
#include "window_cases.h"
#include "window_rules.h"

#include <commctrl.h>
#include <cstddef>
#include <fstream>
#include <gtest/gtest.h>
#include <imm.h>
#include <ostream>
#include <sstream>
#include <string>
#include <vector>
#include <windows.h>

using vantorel::TApplication;
using vantorel::TMainFrm;
using vantorel::Widen;
namespace wr = vantorel::window_rules;

namespace {

// A character typed with Alt held: one repeat, and the Alt key's context bit
// in the key data's high word, as the keyboard gives it.
constexpr LPARAM kAltKeyData = 1 | (KF_ALTDOWN << 16);

struct BoxSeen {
    int count = 0;
    std::wstring caption;
    std::wstring text;
    bool hasErrorIcon = false;
    int buttons = 0;
    bool okButton = false;
    HWND owner = nullptr;
};
BoxSeen g_box;

BOOL CALLBACK CloseBox(HWND window, LPARAM /*unused*/) {
    wchar_t cls[32] = {};
    ::GetClassNameW(window, cls, 32);
    if (std::wstring(cls) != L"#32770" || !::IsWindowVisible(window)) {
        return TRUE;
    }
    ++g_box.count;
    wchar_t buffer[512] = {};
    ::GetWindowTextW(window, buffer, 512);
    g_box.caption = buffer;
    ::GetDlgItemTextW(window, 0xFFFF, buffer, 512); // the message box's text
    g_box.text = buffer;
    g_box.owner = ::GetWindow(window, GW_OWNER);
    g_box.buttons = 0;
    g_box.hasErrorIcon = false;
    for (HWND child = ::GetWindow(window, GW_CHILD); child != nullptr;
         child = ::GetWindow(child, GW_HWNDNEXT)) {
        ::GetClassNameW(child, cls, 32);
        const LONG_PTR style = ::GetWindowLongPtrW(child, GWL_STYLE);
        if (std::wstring(cls) == L"Button") {
            ++g_box.buttons;
            g_box.okButton = ::GetDlgCtrlID(child) == IDOK;
        } else if (std::wstring(cls) == L"Static" && (style & SS_TYPEMASK) == SS_ICON) {
            const auto icon = reinterpret_cast<HICON>(::SendMessageW(child, STM_GETICON, 0, 0));
            g_box.hasErrorIcon = icon == ::LoadIconW(nullptr, IDI_ERROR);
        }
    }
    ::PostMessageW(window, WM_COMMAND, IDOK, 0);
    return FALSE;
}

void CALLBACK PollForBox(HWND, UINT, UINT_PTR, DWORD) {
    ::EnumThreadWindows(::GetCurrentThreadId(), &CloseBox, 0);
}

// Closes every message box shown while it lives, recording the last one.
class BoxCloser {
public:
    BoxCloser() : timer_(::SetTimer(nullptr, 0, 20, &PollForBox)) { g_box = {}; }
    ~BoxCloser() { ::KillTimer(nullptr, timer_); }
    BoxCloser(const BoxCloser&) = delete;
    BoxCloser& operator=(const BoxCloser&) = delete;
    const BoxSeen& Seen() const { return g_box; }

private:
    UINT_PTR timer_;
};

// Dispatches what is queued as the application's loop does; returns the
// exit code of a quit request, or -1.
int Pump(TMainFrm& frm) {
    MSG msg{};
    while (::PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE) != FALSE) {
        if (msg.message == WM_QUIT) {
            return static_cast<int>(msg.wParam);
        }
        if (frm.PreTranslateMessage(msg)) {
            continue;
        }
        ::TranslateMessage(&msg);
        ::DispatchMessageW(&msg);
    }
    return -1;
}

// What a subclassed list does with the lines it is offered: the tenth is
// refused with `refusal`.
struct Refusal {
    LRESULT refusal = LB_ERR;
    int lines_offered = 0;
};
LRESULT CALLBACK RefuseTenthLine(HWND list, UINT message, WPARAM w_param, LPARAM l_param,
                                 UINT_PTR /*id*/, DWORD_PTR data) {
    auto& refusal = *reinterpret_cast<Refusal*>(data);
    if (message == LB_ADDSTRING && ++refusal.lines_offered == 10) {
        return refusal.refusal;
    }
    return ::DefSubclassProc(list, message, w_param, l_param);
}

// Counts the menu loops the window enters: a key the window has handled
// must not go on to open its system menu.
LRESULT CALLBACK CountMenuLoops(HWND window, UINT message, WPARAM w_param, LPARAM l_param,
                                UINT_PTR /*id*/, DWORD_PTR data) {
    if (message == WM_ENTERMENULOOP) {
        ++*reinterpret_cast<int*>(data);
    }
    return ::DefSubclassProc(window, message, w_param, l_param);
}

std::vector<std::wstring> GoldenLines() {
    std::ifstream in(VANTOREL_GOLDEN_DIR "/serinit_11059200.asm", std::ios::binary);
    std::vector<std::wstring> lines;
    for (std::string line; std::getline(in, line);) {
        lines.push_back(Widen(line));
    }
    return lines;
}

class WindowTest : public ::testing::Test {
protected:
    void SetUp() override {
        app_.SetTitle(wr::kTitle);
        frm_ = &app_.CreateForm();
        ASSERT_EQ(vantorel::MainFrm, frm_);
        ASSERT_EQ(app_.MainForm(), frm_);
        ASSERT_EQ(app_.Title(), wr::kTitle);
        ::ShowWindow(frm_->Handle(), SW_SHOWNORMAL);
        ::SetForegroundWindow(frm_->Handle());
        Pump(*frm_);
        ::SetWindowSubclass(frm_->Handle(), &CountMenuLoops, 1,
                            reinterpret_cast<DWORD_PTR>(&menu_loops_));
    }

    void Type(const std::wstring& keys) {
        for (const wchar_t key : keys) {
            ::SendMessageW(frm_->Crystal_Edit, WM_CHAR, key, 1);
        }
    }
    // A key as the message loop gets it from the keyboard: through the
    // dialog manager to the focused control.
    int Press(HWND focus, UINT message, WPARAM key) {
        ::SetFocus(focus);
        const LPARAM key_data = message == WM_SYSCHAR ? kAltKeyData : 1;
        MSG msg{focus, message, key, key_data, 0, {}};
        if (!frm_->PreTranslateMessage(msg)) {
            ::TranslateMessage(&msg);
            ::DispatchMessageW(&msg);
        }
        return Pump(*frm_);
    }
    void Paste(const std::wstring& text) {
        ::SendMessageW(frm_->Crystal_Edit, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text.c_str()));
    }
    void Click(HWND button) {
        ::SendMessageW(button, BM_CLICK, 0, 0);
        Pump(*frm_);
    }

    TApplication app_{::GetModuleHandleW(nullptr)};
    TMainFrm* frm_ = nullptr;
    int menu_loops_ = 0;
};

} // namespace

TEST_F(WindowTest, KeyFilterLetsOnlyDigitsAndBackspaceIntoTheField) {
    struct Case {
        std::wstring typed;
        std::wstring field;
    };
    const Case cases[] = {
        {L"11059200", L"11059200"},
        {L"123456789", L"12345678"}, // a ninth digit is refused
        {L"12a -+$x3", L"123"},
        {L"12\b3", L"13"},
        {L"\x1b\x03\x16\x7f"
         L"7",
         L"7"}, // Escape, Ctrl+C, Ctrl+V, Ctrl+Backspace
        {L"\x0e01\x0e51\xff10"
         L"5",
         L"5"}, // Thai letter, Thai digit, fullwidth digit
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "typed case " << (&c - cases));
        Paste(L"");
        Type(c.typed);
        EXPECT_EQ(Text(frm_->Crystal_Edit), c.field);
    }
    // Characters from an input method take the same filter.
    Paste(L"");
    for (const wchar_t key : std::wstring(L"1\x0e01a\xff12"
                                          L"2")) {
        ::SendMessageW(frm_->Crystal_Edit, WM_IME_CHAR, key, 1);
    }
    EXPECT_EQ(Text(frm_->Crystal_Edit), L"12");
}

// An input method's text shows in the field as it is composed, as the edit
// control shows it; once finished, it goes in through the key filter.
TEST_F(WindowTest, InputMethodTextGoesInThroughTheFilter) {
    Paste(L"");
    ::SetFocus(frm_->Crystal_Edit);
    struct Context {
        HWND window;
        HIMC imc;
        ~Context() {
            ::ImmSetOpenStatus(imc, FALSE);
            ::ImmReleaseContext(window, imc);
        }
    } const context{frm_->Crystal_Edit, ::ImmGetContext(frm_->Crystal_Edit)};
    ASSERT_NE(context.imc, nullptr);
    ASSERT_TRUE(::ImmSetOpenStatus(context.imc, TRUE));
    std::wstring composed = L"1\x0e01"
                            L"2";
    ASSERT_TRUE(::ImmSetCompositionStringW(context.imc, SCS_SETSTR, composed.data(),
                                           static_cast<DWORD>(composed.size() * sizeof(wchar_t)),
                                           nullptr, 0));
    Pump(*frm_);
    EXPECT_EQ(Text(frm_->Crystal_Edit), composed);
    ASSERT_TRUE(::ImmNotifyIME(context.imc, NI_COMPOSITIONSTR, CPS_COMPLETE, 0));
    Pump(*frm_);
    EXPECT_EQ(Text(frm_->Crystal_Edit), L"12");
}

TEST_F(WindowTest, EnterAndCalculateShowTheGoldenListing) {
    Type(L"11059200");
    BoxCloser closer;
    Press(frm_->Crystal_Edit, WM_KEYDOWN, VK_RETURN);
    EXPECT_EQ(ListLines(frm_->Serinit_ASM_LST), GoldenLines());
    EXPECT_EQ(Text(frm_->Crystal_Edit), L"11059200"); // Enter adds nothing to the field
    EXPECT_EQ(closer.Seen().count, 0);

    Paste(L"768");
    Click(frm_->CalBtn);
    const auto lines = ListLines(frm_->Serinit_ASM_LST);
    ASSERT_EQ(lines.size(), 19u); // replaced, never 38
    EXPECT_EQ(lines[9], L"             MOV     A,#2");
    EXPECT_EQ(lines[10], L"             MOV     B,#=2");
    Click(frm_->CalBtn);
    EXPECT_EQ(ListLines(frm_->Serinit_ASM_LST).size(), 19u);
}

// An error box belongs to the active window, and to the form when no
// window is active, so that it stays in front of the form either way.
TEST_F(WindowTest, ErrorBoxBelongsToTheActiveWindowElseTheForm) {
    // Shows one error box and gives the window that owned it.
    const auto box_owner = [this] {
        BoxCloser closer;
        app_.ShowErrorBox("'x' is not a valid integer value.");
        EXPECT_EQ(closer.Seen().count, 1);
        return closer.Seen().owner;
    };
    HWND other = ::CreateWindowExW(0, L"STATIC", L"other", WS_OVERLAPPEDWINDOW, 0, 0, 200, 100,
                                   nullptr, nullptr, ::GetModuleHandleW(nullptr), nullptr);
    ASSERT_NE(other, nullptr);
    ::ShowWindow(other, SW_SHOWNORMAL);
    ::SetForegroundWindow(other);
    ::SetActiveWindow(other);
    Pump(*frm_);
    ASSERT_EQ(::GetActiveWindow(), other);
    EXPECT_EQ(box_owner(), other);
    ::ShowWindow(frm_->Handle(), SW_HIDE);
    ::DestroyWindow(other);
    Pump(*frm_);
    ASSERT_EQ(::GetActiveWindow(), nullptr);
    EXPECT_EQ(box_owner(), frm_->Handle());
}

// A list that cannot take every line of a listing shows none of it, the
// listing shown before included, and says why.
TEST_F(WindowTest, AListThatCannotTakeTheListingShowsNoneOfIt) {
    for (const LRESULT refusal : {LB_ERR, LB_ERRSPACE}) {
        Paste(L"768");
        Click(frm_->CalBtn);
        ASSERT_EQ(ListLines(frm_->Serinit_ASM_LST).size(), 19U);
        Refusal list_refusal{refusal};
        ::SetWindowSubclass(frm_->Serinit_ASM_LST, &RefuseTenthLine, 1,
                            reinterpret_cast<DWORD_PTR>(&list_refusal));
        BoxSeen seen;
        {
            BoxCloser closer;
            Paste(L"11059200");
            Click(frm_->CalBtn);
            seen = closer.Seen();
        }
        ::RemoveWindowSubclass(frm_->Serinit_ASM_LST, &RefuseTenthLine, 1);
        EXPECT_EQ(seen.count, 1);
        EXPECT_EQ(seen.text, Widen(wr::kListFullText));
        EXPECT_TRUE(ListLines(frm_->Serinit_ASM_LST).empty());
    }
}

// The application's loop ends on a quit request with exit code 0, and
// takes the window with it.
TEST_F(WindowTest, RunEndsWithTheWindowGone) {
    ::PostMessageW(frm_->Handle(), WM_CLOSE, 0, 0);
    EXPECT_EQ(app_.Run(SW_SHOWNORMAL), 0);
    EXPECT_EQ(app_.MainForm(), nullptr);
    EXPECT_EQ(vantorel::MainFrm, nullptr);
}

// Enter on Exit, its accelerator and closing the window each end the loop
// with exit code 0.
TEST_F(WindowTest, ExitEndsTheLoopWithExitCodeZero) {
    EXPECT_EQ(Press(frm_->ExitBtn, WM_KEYDOWN, VK_RETURN), 0);
}

namespace vantorel::window_cases {
// A case by its name in test output.
void PrintTo(const WindowCase& c, std::ostream* out) {
    *out << c.name;
}
} // namespace vantorel::window_cases

// The behaviour both windows share (window_cases.h), typed through the
// window's messages.
class SharedBehaviour : public WindowTest,
                        public ::testing::WithParamInterface<vantorel::window_cases::WindowCase> {};

TEST_P(SharedBehaviour, AsTheTableSays) {
    using vantorel::window_cases::Finish;
    const auto& c = GetParam();
    if (!c.before.empty()) {
        Paste(Widen(c.before));
        Click(frm_->CalBtn);
        ASSERT_EQ(ListLines(frm_->Serinit_ASM_LST).size(), 19U);
    }
    Paste(Widen(c.pasted));
    BoxSeen seen;
    {
        BoxCloser closer;
        Type(Widen(c.typed));
        int quit = -1;
        switch (c.finish) {
        case Finish::kNothing:
            break;
        case Finish::kCalBtn:
            Click(frm_->CalBtn);
            break;
        case Finish::kAltC:
            quit = Press(frm_->Crystal_Edit, WM_SYSCHAR, L'c');
            EXPECT_EQ(::GetFocus(), frm_->Crystal_Edit);
            break;
        case Finish::kAltCOnList:
            quit = Press(frm_->Serinit_ASM_LST, WM_SYSCHAR, L'c');
            break;
        case Finish::kEnterOnCalBtn:
            quit = Press(frm_->CalBtn, WM_KEYDOWN, VK_RETURN);
            break;
        case Finish::kEnterOnList:
            quit = Press(frm_->Serinit_ASM_LST, WM_KEYDOWN, VK_RETURN);
            break;
        case Finish::kEscape:
            quit = Press(frm_->Crystal_Edit, WM_KEYDOWN, VK_ESCAPE);
            break;
        }
        EXPECT_EQ(quit, -1);
        EXPECT_EQ(menu_loops_, 0) << "the key went on to the system menu";
        seen = closer.Seen();
    }
    EXPECT_EQ(Text(frm_->Crystal_Edit), Widen(c.field));
    EXPECT_EQ(seen.count, c.error.empty() ? 0 : 1);
    EXPECT_EQ(seen.text, Widen(c.error));
    if (seen.count > 0) {
        EXPECT_EQ(seen.caption, Widen(wr::kTitle));
        EXPECT_TRUE(seen.hasErrorIcon);
        EXPECT_EQ(seen.buttons, 1);
        EXPECT_TRUE(seen.okButton);
    }
    EXPECT_NE(frm_->Handle(), nullptr);
    const std::vector<std::wstring> lines = ListLines(frm_->Serinit_ASM_LST);
    if (c.constant.empty()) {
        EXPECT_TRUE(lines.empty());
    } else {
        ASSERT_EQ(lines.size(), 19U);
        EXPECT_EQ(lines[9], L"             MOV     A,#" + Widen(c.constant));
    }
}

INSTANTIATE_TEST_SUITE_P(WindowCases, SharedBehaviour,
                         ::testing::ValuesIn(vantorel::window_cases::kCases), [](const auto& test) {
                             std::string name;
                             for (const char ch : test.param.name) {
                                 const bool alnum = (ch >= 'a' && ch <= 'z') ||
                                                    (ch >= 'A' && ch <= 'Z') ||
                                                    (ch >= '0' && ch <= '9');
                                 name += alnum ? ch : '_';
                             }
                             return name;
                         });

TEST_F(WindowTest, ExitsAcceleratorEndsTheLoopWithExitCodeZero) {
    Type(L"384");
    EXPECT_EQ(Press(frm_->Crystal_Edit, WM_SYSCHAR, L'x'), 0);
}

TEST_F(WindowTest, ClosingTheWindowEndsTheLoopWithExitCodeZero) {
    ::SendMessageW(frm_->Handle(), WM_CLOSE, 0, 0);
    EXPECT_EQ(Pump(*frm_), 0);
}

TEST_F(WindowTest, TabOrderAndFocusOnActivation) {
    ::SetFocus(frm_->Serinit_ASM_LST);
    ::SendMessageW(frm_->Handle(), WM_ACTIVATE, WA_ACTIVE, 0);
    EXPECT_EQ(::GetFocus(), frm_->Crystal_Edit);
    // Tab goes round the table's tab order, from the crystal field on.
    const auto fields = ControlsInDesignOrder(*frm_);
    const auto order = wr::TabOrder();
    for (std::size_t k = 1; k <= order.size(); ++k) {
        Press(::GetFocus(), WM_KEYDOWN, VK_TAB);
        EXPECT_EQ(::GetFocus(), fields[wr::Index(order[k % order.size()])]) << k;
    }
}

TEST_F(WindowTest, LayoutAtTheDesignsDotsPerInchAndAbove) {
    HWND window = frm_->Handle();
    const LONG_PTR style = ::GetWindowLongPtrW(window, GWL_STYLE);
    EXPECT_EQ(style & (WS_MINIMIZEBOX | WS_MAXIMIZEBOX | WS_THICKFRAME), 0);
    EXPECT_NE(style & WS_SYSMENU, 0);
    RECT frame{};
    ::GetWindowRect(window, &frame);
    EXPECT_EQ(frame.left, wr::kDesignLeft); // the frame's corner, as designed
    EXPECT_EQ(frame.top, wr::kDesignTop);
    // The window applies the design table: title, captions, limits.
    EXPECT_EQ(Text(window), Widen(wr::kTitle));
    const auto fields = ControlsInDesignOrder(*frm_);
    for (std::size_t i = 0; i < wr::kControls.size(); ++i) {
        const auto& design = wr::kControls[i];
        SCOPED_TRACE(design.name);
        if (design.kind == wr::ControlKind::Label || design.kind == wr::ControlKind::Button) {
            EXPECT_EQ(Text(fields[i]), Widen(design.caption));
        }
        if (design.max_length > 0) {
            EXPECT_EQ(::SendMessageW(fields[i], EM_GETLIMITTEXT, 0, 0), design.max_length);
        }
    }
    EXPECT_NE(::GetWindowLongPtrW(frm_->Serinit_ASM_LST, GWL_STYLE) & LBS_EXTENDEDSEL, 0);

    for (const UINT dpi : {96u, 144u}) {
        frm_->ApplyTextHeightRule(dpi);
        ExpectLaidOutAt(*frm_, dpi);
    }
    frm_->ApplyTextHeightRule(96);
}

// At 96 dpi the window is drawn as the golden layout says.
TEST_F(WindowTest, LayoutAt96DpiIsTheGoldenOne) {
    namespace wc = vantorel::window_cases;
    frm_->ApplyTextHeightRule(96);
    const HWND window = frm_->Handle();
    RECT frame{};
    ::GetWindowRect(window, &frame);
    RECT client{};
    ::GetClientRect(window, &client);
    std::string shown = wc::LayoutLine("frame", {frame.left, frame.top}) +
                        wc::LayoutLine("client", {client.right, client.bottom});
    const auto controls = ControlsInDesignOrder(*frm_);
    for (std::size_t i = 0; i < wr::kControls.size(); ++i) {
        const RECT r = ChildRect(window, controls[i]);
        shown += wc::LayoutLine(wr::kControls[i].name,
                                {r.left, r.top, r.right - r.left, r.bottom - r.top});
    }
    // The colours the list is painted in, as the window answers its request.
    const HWND list = frm_->Serinit_ASM_LST;
    HDC dc = ::GetDC(list);
    ::SendMessageW(window, WM_CTLCOLORLISTBOX, reinterpret_cast<WPARAM>(dc),
                   reinterpret_cast<LPARAM>(list));
    const COLORREF text = ::GetTextColor(dc);
    const COLORREF background = ::GetBkColor(dc);
    ::ReleaseDC(list, dc);
    shown += wc::LayoutLine("list_text", {GetRValue(text), GetGValue(text), GetBValue(text)}) +
             wc::LayoutLine("list_background",
                            {GetRValue(background), GetGValue(background), GetBValue(background)});
    EXPECT_EQ(shown, wc::GoldenLayout(VANTOREL_GOLDEN_DIR "/window_layout.txt"));
}

// Each control has its kind's frame: the field and the list are sunk into
// the window by a client edge; the label and the buttons draw their faces
// out to their edges.
TEST_F(WindowTest, EachControlHasItsKindsFrame) {
    const int edge_x = ::GetSystemMetrics(SM_CXEDGE);
    const int edge_y = ::GetSystemMetrics(SM_CYEDGE);
    const struct {
        HWND control;
        int inset_x;
        int inset_y;
    } cases[] = {{frm_->Label1, 0, 0},
                 {frm_->Crystal_Edit, edge_x, edge_y},
                 {frm_->CalBtn, 0, 0},
                 {frm_->Serinit_ASM_LST, edge_x, edge_y}, // empty: no scroll bar
                 {frm_->ExitBtn, 0, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(Text(c.control));
        RECT outer{};
        ::GetWindowRect(c.control, &outer);
        RECT client{};
        ::GetClientRect(c.control, &client);
        EXPECT_EQ(outer.right - outer.left - client.right, 2 * c.inset_x);
        EXPECT_EQ(outer.bottom - outer.top - client.bottom, 2 * c.inset_y);
    }
}

// The window's own background, between the controls, is the button face.
TEST_F(WindowTest, BackgroundIsTheButtonFace) {
    const HWND window = frm_->Handle();
    ::RedrawWindow(window, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW);
    HDC dc = ::GetDC(window);
    const COLORREF corner = ::GetPixel(dc, 2, 2);
    ::ReleaseDC(window, dc);
    EXPECT_EQ(corner, ::GetSysColor(COLOR_BTNFACE));
}

// The fonts as designed at 96 dpi: 11 pixels high, upright, of normal
// weight and no style; the window's in the default character set, the
// list's in ANSI.
TEST_F(WindowTest, FontsArePlainUprightAndInTheirCharacterSets) {
    frm_->ApplyTextHeightRule(96);
    const struct {
        HWND control;
        BYTE charset;
    } uses[] = {{frm_->Label1, DEFAULT_CHARSET},
                {frm_->Crystal_Edit, DEFAULT_CHARSET},
                {frm_->CalBtn, DEFAULT_CHARSET},
                {frm_->ExitBtn, DEFAULT_CHARSET},
                {frm_->Serinit_ASM_LST, ANSI_CHARSET}};
    for (const auto& use : uses) {
        SCOPED_TRACE(&use - uses);
        const auto font = reinterpret_cast<HFONT>(::SendMessageW(use.control, WM_GETFONT, 0, 0));
        LOGFONTW lf{};
        ASSERT_EQ(::GetObjectW(font, sizeof lf, &lf), static_cast<int>(sizeof lf));
        EXPECT_EQ(lf.lfHeight, -11);
        EXPECT_EQ(lf.lfWidth, 0);
        EXPECT_EQ(lf.lfEscapement, 0);
        EXPECT_EQ(lf.lfOrientation, 0);
        EXPECT_EQ(lf.lfWeight, FW_NORMAL);
        EXPECT_FALSE(lf.lfItalic || lf.lfUnderline || lf.lfStrikeOut);
        EXPECT_EQ(lf.lfCharSet, use.charset);
    }
}

// The rule by which the window picks its fonts where the design's are
// missing: the first candidate that passes, judged by the font the system
// gives for its name, and the first candidate's font when none passes.
TEST_F(WindowTest, FontChoiceTakesTheFirstCandidateThatPasses) {
    const auto make = [](const std::wstring& family) {
        return vantorel::MakeFont(11, DEFAULT_CHARSET, DEFAULT_PITCH | FF_SWISS, family);
    };
    const auto faceOf = [this, &make](const std::wstring& family) {
        const vantorel::FontHandle font = make(family);
        const vantorel::FontDC dc(frm_->Handle(), font.get());
        wchar_t face[LF_FACESIZE] = {};
        ::GetTextFaceW(dc.get(), LF_FACESIZE, face);
        return std::wstring(face);
    };
    const std::wstring families[] = {L"Courier New", L"Liberation Sans Narrow", L"Tahoma"};

    int calls = 0;
    const vantorel::ChosenFont second = vantorel::FirstAcceptedFont(
        frm_->Handle(), families, make, [&calls](HDC) { return ++calls == 2; });
    EXPECT_EQ(calls, 2);
    EXPECT_EQ(second.face, faceOf(families[1]));

    calls = 0;
    const vantorel::ChosenFont none = vantorel::FirstAcceptedFont(
        frm_->Handle(), families, make, [&calls](HDC) { return ++calls, false; });
    EXPECT_EQ(calls, 3);
    EXPECT_TRUE(none.face.empty());
    ASSERT_NE(none.font, nullptr);
}

// How a stand-in font is judged: by the room its text takes, against a
// measure taken apart from the judge, and by the glyphs the font has
// itself.
TEST_F(WindowTest, FontJudgesLookAtTheFontItself) {
    const vantorel::FontHandle font =
        vantorel::MakeFont(11, DEFAULT_CHARSET, DEFAULT_PITCH | FF_SWISS, L"Liberation Sans");
    const vantorel::FontDC dc(frm_->Handle(), font.get());
    const std::wstring text = L"Crystal frequency:";
    SIZE size{};
    ASSERT_TRUE(
        ::GetTextExtentPoint32W(dc.get(), text.c_str(), static_cast<int>(text.size()), &size));
    const struct {
        LONG width;
        LONG height;
        bool fits;
    } boxes[] = {{size.cx, size.cy, true},
                 {size.cx - 1, size.cy, false},
                 {size.cx, size.cy - 1, false},
                 {size.cx + 50, size.cy - 1, false},
                 {size.cx - 1, size.cy + 50, false}};
    for (const auto& box : boxes) {
        EXPECT_EQ(vantorel::TextFits(dc.get(), text, box.width, box.height), box.fits)
            << box.width << " by " << box.height;
    }
    EXPECT_TRUE(vantorel::HasEveryGlyph(dc.get(), L"AB"));
    EXPECT_FALSE(vantorel::HasEveryGlyph(dc.get(), L"A\x0E01")); // Thai, which it lacks
}

TEST_F(WindowTest, HintShowsOverTheListOnlyInAFontWithItsGlyphs) {
    // The hints' window comes once the window has been shown and painted,
    // as the loop runs on; a person cannot rest the pointer on the list
    // sooner.
    HWND tip = nullptr;
    for (int wait = 0; wait < 100 && tip == nullptr; ++wait) {
        ::Sleep(10);
        Pump(*frm_);
        for (HWND w = ::FindWindowExW(nullptr, nullptr, TOOLTIPS_CLASSW, nullptr); w != nullptr;
             w = ::FindWindowExW(nullptr, w, TOOLTIPS_CLASSW, nullptr)) {
            if (::GetWindowThreadProcessId(w, nullptr) == ::GetCurrentThreadId()) {
                tip = w;
            }
        }
    }
    ASSERT_NE(tip, nullptr) << "no hints a second after the window was shown";
    ASSERT_EQ(::SendMessageW(tip, TTM_GETTOOLCOUNT, 0, 0), 1);
    wchar_t text[256] = {};
    TOOLINFOW tool{};
    tool.cbSize = sizeof tool;
    tool.lpszText = text;
    ASSERT_NE(::SendMessageW(tip, TTM_ENUMTOOLSW, 0, reinterpret_cast<LPARAM>(&tool)), 0);
    EXPECT_EQ(tool.uId, reinterpret_cast<UINT_PTR>(frm_->Serinit_ASM_LST));
    EXPECT_EQ(tool.uFlags & (TTF_IDISHWND | TTF_SUBCLASS), UINT{TTF_IDISHWND | TTF_SUBCLASS});
    EXPECT_EQ(std::wstring(text), Widen(wr::kListHint));
    EXPECT_FALSE(frm_->HintFontFamily().empty()) << "no installed font has the hint's glyphs";
}

// MainFrm never outlives the window it names.
TEST(MainFrm, IsClearedWhenItsApplicationEnds) {
    {
        TApplication app(::GetModuleHandleW(nullptr));
        TMainFrm& frm = app.CreateForm();
        ASSERT_EQ(vantorel::MainFrm, &frm);
    }
    EXPECT_EQ(vantorel::MainFrm, nullptr);
}

// A window destroyed from outside its object says so: its handle and its
// controls' are null, and the loop's hook leaves every message alone.
TEST(MainFrm, AWindowDestroyedFromOutsideIsNull) {
    TApplication app(::GetModuleHandleW(nullptr));
    TMainFrm& frm = app.CreateForm();
    ASSERT_TRUE(::DestroyWindow(frm.Handle()));
    EXPECT_EQ(frm.Handle(), nullptr);
    for (const HWND control : ControlsInDesignOrder(frm)) {
        EXPECT_EQ(control, nullptr);
    }
    MSG msg{nullptr, WM_SYSCHAR, L'x', kAltKeyData, 0, {}};
    EXPECT_FALSE(frm.PreTranslateMessage(msg));
}

// Bytes in use in the process's heap, where the controls keep their state.
std::size_t HeapBytesInUse() {
    HANDLE heap = ::GetProcessHeap();
    std::size_t bytes = 0;
    ::HeapLock(heap);
    PROCESS_HEAP_ENTRY entry{};
    while (::HeapWalk(heap, &entry) != FALSE) {
        if ((entry.wFlags & PROCESS_HEAP_ENTRY_BUSY) != 0) {
            bytes += entry.cbData;
        }
    }
    ::HeapUnlock(heap);
    return bytes;
}

// A window made and destroyed leaves nothing behind: the controls free
// their state as they go, the field's too, through its subclass.
TEST(MainFrm, LeavesNothingBehindInTheHeap) {
    const auto make_and_destroy = [] {
        TApplication app(::GetModuleHandleW(nullptr));
        app.CreateForm();
    };
    make_and_destroy(); // classes, fonts and caches, made once
    const std::size_t before = HeapBytesInUse();
    for (int i = 0; i < 20; ++i) {
        make_and_destroy();
    }
    // A field whose state is never freed leaves about 360 bytes a window;
    // what stays of the others is about 25.
    EXPECT_LT(HeapBytesInUse(), before + 20 * 100);
}

TEST(VersionRecord, BothProgramsCarryVersionThaiDescriptionAndManifest) {
    for (const char* exe : {VANTOREL_WINDOW_EXE, VANTOREL_CLI_EXE}) {
        SCOPED_TRACE(exe);
        const std::wstring path = Widen(exe);
        DWORD handle = 0;
        const DWORD size = ::GetFileVersionInfoSizeW(path.c_str(), &handle);
        ASSERT_GT(size, 0u);
        std::vector<char> data(size);
        ASSERT_TRUE(::GetFileVersionInfoW(path.c_str(), 0, size, data.data()));
        VS_FIXEDFILEINFO* fixed = nullptr;
        UINT length = 0;
        ASSERT_TRUE(
            ::VerQueryValueW(data.data(), L"\\", reinterpret_cast<void**>(&fixed), &length));
        EXPECT_EQ(fixed->dwFileVersionMS, 0x00010000u);
        EXPECT_EQ(fixed->dwFileVersionLS, 0u);
        WORD* translation = nullptr;
        ASSERT_TRUE(::VerQueryValueW(data.data(), L"\\VarFileInfo\\Translation",
                                     reinterpret_cast<void**>(&translation), &length));
        EXPECT_EQ(translation[0], 0x041E);
        EXPECT_EQ(translation[1], 874);
        wchar_t* value = nullptr;
        ASSERT_TRUE(::VerQueryValueW(data.data(), L"\\StringFileInfo\\041E036A\\FileVersion",
                                     reinterpret_cast<void**>(&value), &length));
        EXPECT_EQ(std::wstring(value), L"" VANTOREL_VERSION);
        ASSERT_TRUE(::VerQueryValueW(data.data(), L"\\StringFileInfo\\041E036A\\FileDescription",
                                     reinterpret_cast<void**>(&value), &length));
        EXPECT_NE(std::wstring(value).find(L"\x0e15\x0e31\x0e27\x0e2a\x0e23\x0e49\x0e32\x0e07"),
                  std::wstring::npos); // Thai, not mojibake
        ASSERT_TRUE(::VerQueryValueW(data.data(), L"\\StringFileInfo\\041E036A\\ProductName",
                                     reinterpret_cast<void**>(&value), &length));
        EXPECT_EQ(std::wstring(value), L"Vantorel");

        HMODULE module = ::LoadLibraryExW(path.c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE);
        ASSERT_NE(module, nullptr);
        HRSRC manifest = ::FindResourceW(module, MAKEINTRESOURCEW(1), MAKEINTRESOURCEW(24));
        ASSERT_NE(manifest, nullptr);
        const std::string xml(
            static_cast<const char*>(::LockResource(::LoadResource(module, manifest))),
            ::SizeofResource(module, manifest));
        ::FreeLibrary(module);
        EXPECT_NE(xml.find("Microsoft.Windows.Common-Controls"), std::string::npos);
        EXPECT_NE(xml.find("PerMonitorV2"), std::string::npos);
        EXPECT_NE(xml.find("<activeCodePage"), std::string::npos);
    }
}

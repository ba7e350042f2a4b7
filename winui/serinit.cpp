#include "serinit.h"

#include "serinit_listing.h"

#include <algorithm>
#include <commctrl.h>
#include <imm.h>
#include <new>
#include <stdexcept>

namespace vantorel {

TMainFrm* MainFrm = nullptr;

namespace {

using window_rules::ControlKind;
using window_rules::kControls;

constexpr wchar_t kWindowClass[] = L"TMainFrm";
constexpr DWORD kWindowStyle = WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_CLIPCHILDREN;
// A dialog frame: fixed size, no caption icon, no minimise or maximise box;
// still a task bar entry of its own.
constexpr DWORD kWindowExStyle = WS_EX_DLGMODALFRAME | WS_EX_APPWINDOW;
constexpr int kFirstControlId = 100; // clear of IDOK and IDCANCEL
constexpr UINT_PTR kEditSubclassId = 1;
constexpr COLORREF kNavy = RGB(0x00, 0x00, 0x80);
constexpr COLORREF kWhite = RGB(0xFF, 0xFF, 0xFF);
// Tooltips get the 12-pixel message font at 96 dpi on Windows; the hint's
// Thai marks need that size to stay legible.
constexpr int kHintFontPixels = 12;

// Fonts that may hold the hint's Thai glyphs, in order of preference:
// Windows' own first, then the Thai fonts of Linux systems running wine.
constexpr std::array<const wchar_t*, 9> kHintFontCandidates = {
    L"Tahoma",  L"Leelawadee UI", L"Microsoft Sans Serif", L"Loma", L"Garuda", L"Waree", L"Norasi",
    L"Kinnari", L"Sawasdee"};

std::size_t IndexOf(std::string_view name) {
    const auto it = std::find_if(kControls.begin(), kControls.end(),
                                 [&](const auto& c) { return c.name == name; });
    return static_cast<std::size_t>(it - kControls.begin());
}
const std::size_t kListIndex = IndexOf("Serinit_ASM_LST");

FontHandle MakeFont(int pixels, BYTE charset, BYTE pitchAndFamily, const wchar_t* family) {
    HFONT font =
        ::CreateFontW(-pixels, 0, 0, 0, FW_NORMAL, FALSE, FALSE, FALSE, charset, OUT_DEFAULT_PRECIS,
                      CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY, pitchAndFamily, family);
    if (font == nullptr) {
        throw std::runtime_error("Cannot create a font");
    }
    return FontHandle(font);
}

// The screen DC with `font` selected for as long as it lives.
class FontDC {
public:
    FontDC(HWND window, HFONT font) : window_(window), dc_(::GetDC(window)) {
        old_ = ::SelectObject(dc_, font);
    }
    ~FontDC() {
        ::SelectObject(dc_, old_);
        ::ReleaseDC(window_, dc_);
    }
    FontDC(const FontDC&) = delete;
    FontDC& operator=(const FontDC&) = delete;
    HDC get() const noexcept { return dc_; }

private:
    HWND window_;
    HDC dc_;
    HGDIOBJ old_ = nullptr;
};

std::string Narrow(std::wstring_view text) {
    if (text.empty()) {
        return {};
    }
    const int wide = static_cast<int>(text.size());
    const int size =
        ::WideCharToMultiByte(CP_UTF8, 0, text.data(), wide, nullptr, 0, nullptr, nullptr);
    std::string out(static_cast<std::size_t>(size), '\0');
    ::WideCharToMultiByte(CP_UTF8, 0, text.data(), wide, out.data(), size, nullptr, nullptr);
    return out;
}

} // namespace

std::wstring Widen(std::string_view text) {
    if (text.empty()) {
        return {};
    }
    const int narrow = static_cast<int>(text.size());
    const int size = ::MultiByteToWideChar(CP_UTF8, 0, text.data(), narrow, nullptr, 0);
    std::wstring out(static_cast<std::size_t>(size), L'\0');
    ::MultiByteToWideChar(CP_UTF8, 0, text.data(), narrow, out.data(), size);
    return out;
}

template <typename Handler> bool TMainFrm::Guard(Handler&& handler) noexcept {
    // No exception may unwind through the system's frames that called the
    // window procedure: every failure stops here and goes to the display.
    try {
        std::forward<Handler>(handler)();
        return true;
    } catch (...) {
        errors_.HandleException(std::current_exception());
        return false;
    }
}

TMainFrm::TMainFrm(HINSTANCE instance, window_rules::EscapedExceptionHandler& errors)
    : errors_(errors) {
    WNDCLASSEXW wc{};
    wc.cbSize = sizeof wc;
    if (::GetClassInfoExW(instance, kWindowClass, &wc) == FALSE) {
        wc = {};
        wc.cbSize = sizeof wc;
        wc.lpfnWndProc = &TMainFrm::WindowProc;
        wc.hInstance = instance;
        // No class icon: a dialog frame then shows none in its caption, and
        // the task bar shows the default application icon.
        wc.hCursor = ::LoadCursorW(nullptr, IDC_ARROW);
        wc.hbrBackground = reinterpret_cast<HBRUSH>(static_cast<INT_PTR>(COLOR_BTNFACE + 1));
        wc.lpszClassName = kWindowClass;
        if (::RegisterClassExW(&wc) == 0) {
            throw std::runtime_error("Cannot register the window class");
        }
    }
    const std::wstring title = Widen(window_rules::kTitle);
    // The size is set by ApplyTextHeightRule once the window knows its
    // screen's dots per inch.
    if (::CreateWindowExW(kWindowExStyle, kWindowClass, title.c_str(), kWindowStyle,
                          window_rules::kDesignLeft, window_rules::kDesignTop,
                          window_rules::kClientWidth, window_rules::kClientHeight, nullptr, nullptr,
                          instance, this) == nullptr) {
        throw std::runtime_error("Cannot create the main window");
    }
    try {
        CreateControls(instance);
        CreateHint(instance);
        ApplyTextHeightRule(::GetDpiForWindow(window_));
    } catch (...) {
        // The windows made so far point at this object, which a failed
        // constructor frees: they go first.
        ::DestroyWindow(window_);
        throw;
    }
}

TMainFrm::~TMainFrm() {
    if (MainFrm == this) {
        MainFrm = nullptr;
    }
    if (window_ != nullptr) {
        ::DestroyWindow(window_);
    }
    if (hint_ != nullptr) {
        ::DestroyWindow(hint_);
    }
}

void TMainFrm::CreateControls(HINSTANCE instance) {
    for (std::size_t i = 0; i < kControls.size(); ++i) {
        const auto& design = kControls[i];
        const wchar_t* cls = L"STATIC";
        DWORD style = WS_CHILD | WS_VISIBLE;
        DWORD exStyle = 0;
        switch (design.kind) {
        case ControlKind::Label:
            style |= SS_LEFT | SS_NOPREFIX;
            break;
        case ControlKind::Edit:
            cls = L"EDIT";
            style |= WS_TABSTOP | ES_AUTOHSCROLL;
            exStyle = WS_EX_CLIENTEDGE;
            break;
        case ControlKind::Button:
            cls = L"BUTTON";
            style |= WS_TABSTOP | BS_PUSHBUTTON;
            break;
        case ControlKind::List:
            cls = L"LISTBOX";
            style |= WS_TABSTOP | WS_VSCROLL | LBS_EXTENDEDSEL | LBS_NOINTEGRALHEIGHT | LBS_NOTIFY;
            exStyle = WS_EX_CLIENTEDGE;
            break;
        }
        const std::wstring caption = Widen(design.caption);
        const auto& r = design.rect;
        HWND control = ::CreateWindowExW(
            exStyle, cls, caption.c_str(), style, r.left, r.top, r.width, r.height, window_,
            reinterpret_cast<HMENU>(static_cast<INT_PTR>(kFirstControlId + static_cast<int>(i))),
            instance, nullptr);
        if (control == nullptr) {
            throw std::runtime_error("Cannot create the window's controls");
        }
        controls_[i] = control;
    }
    Label1 = controls_[IndexOf("Label1")];
    Crystal_Edit = controls_[IndexOf("Crystal_Edit")];
    CalBtn = controls_[IndexOf("CalBtn")];
    Serinit_ASM_LST = controls_[kListIndex];
    ExitBtn = controls_[IndexOf("ExitBtn")];

    ::SendMessageW(Crystal_Edit, EM_LIMITTEXT, window_rules::kCrystalMaxLength, 0);
    ::SetWindowSubclass(Crystal_Edit, &TMainFrm::EditProc, kEditSubclassId,
                        reinterpret_cast<DWORD_PTR>(this));
}

void TMainFrm::CreateHint(HINSTANCE instance) {
    hint_ = ::CreateWindowExW(WS_EX_TOPMOST, TOOLTIPS_CLASSW, nullptr,
                              WS_POPUP | TTS_ALWAYSTIP | TTS_NOPREFIX, CW_USEDEFAULT, CW_USEDEFAULT,
                              CW_USEDEFAULT, CW_USEDEFAULT, window_, nullptr, instance, nullptr);
    if (hint_ == nullptr) {
        throw std::runtime_error("Cannot create the list's hint");
    }
    std::wstring text = Widen(window_rules::kListHint);
    TOOLINFOW tool{};
    tool.cbSize = sizeof tool;
    tool.uFlags = TTF_IDISHWND | TTF_SUBCLASS;
    tool.hwnd = window_;
    tool.uId = reinterpret_cast<UINT_PTR>(Serinit_ASM_LST);
    tool.lpszText = text.data();
    ::SendMessageW(hint_, TTM_ADDTOOLW, 0, reinterpret_cast<LPARAM>(&tool));
}

void TMainFrm::ChooseHintFont(UINT dpi) {
    const std::wstring hint = Widen(window_rules::kListHint);
    const int pixels = ::MulDiv(kHintFontPixels, static_cast<int>(dpi), window_rules::kDesignDpi);
    for (const wchar_t* family : kHintFontCandidates) {
        FontHandle font = MakeFont(pixels, DEFAULT_CHARSET, DEFAULT_PITCH | FF_SWISS, family);
        std::vector<WORD> glyphs(hint.size());
        std::array<wchar_t, LF_FACESIZE> face{};
        {
            const FontDC dc(window_, font.get());
            ::GetTextFaceW(dc.get(), static_cast<int>(face.size()), face.data());
            if (::GetGlyphIndicesW(dc.get(), hint.c_str(), static_cast<int>(hint.size()),
                                   glyphs.data(), GGI_MARK_NONEXISTING_GLYPHS) == GDI_ERROR) {
                continue;
            }
        }
        // A family that is not installed is mapped to another font; its
        // glyphs decide, whatever its name.
        if (std::find(glyphs.begin(), glyphs.end(), 0xFFFF) == glyphs.end()) {
            hintFamily_ = face.data();
            ::SendMessageW(hint_, WM_SETFONT, reinterpret_cast<WPARAM>(font.get()), TRUE);
            hintFont_ = std::move(font);
            return;
        }
    }
    hintFamily_.clear(); // no font covers the hint: the tooltip keeps its own
}

void TMainFrm::ApplyTextHeightRule(UINT dpi) {
    dpi_ = dpi;
    const int pixels = window_rules::FontPixels(static_cast<double>(dpi));
    FontHandle windowFont =
        MakeFont(pixels, DEFAULT_CHARSET, DEFAULT_PITCH | FF_SWISS, L"MS Sans Serif");
    // Asked for by name alone, Courier New may come out proportional where
    // it is not installed; the pitch makes the stand-in fixed-pitch too.
    FontHandle listFont = MakeFont(pixels, ANSI_CHARSET, FIXED_PITCH | FF_MODERN, L"Courier New");

    TEXTMETRICW metrics{};
    {
        const FontDC dc(window_, windowFont.get());
        ::GetTextMetricsW(dc.get(), &metrics);
    }
    // The design grows with the screen's dots per inch, and further when the
    // font's text is taller than the design's.
    scale_ = std::max(static_cast<double>(dpi) / window_rules::kDesignDpi,
                      window_rules::TextHeightScale(metrics.tmHeight));

    for (std::size_t i = 0; i < kControls.size(); ++i) {
        const auto r = window_rules::Scaled(kControls[i].rect, scale_);
        ::SetWindowPos(controls_[i], nullptr, r.left, r.top, r.width, r.height,
                       SWP_NOZORDER | SWP_NOACTIVATE);
        const HFONT font = i == kListIndex ? listFont.get() : windowFont.get();
        ::SendMessageW(controls_[i], WM_SETFONT, reinterpret_cast<WPARAM>(font), TRUE);
    }
    windowFont_ = std::move(windowFont);
    listFont_ = std::move(listFont);
    ChooseHintFont(dpi);

    // The frame is measured rather than computed: the window's frame follows
    // the dots per inch the system gives it, which a caller may not have.
    RECT outer{};
    RECT inner{};
    ::GetWindowRect(window_, &outer);
    ::GetClientRect(window_, &inner);
    const int frameWidth = (outer.right - outer.left) - inner.right;
    const int frameHeight = (outer.bottom - outer.top) - inner.bottom;
    ::SetWindowPos(window_, nullptr, 0, 0,
                   window_rules::Scaled(window_rules::kClientWidth, scale_) + frameWidth,
                   window_rules::Scaled(window_rules::kClientHeight, scale_) + frameHeight,
                   SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
}

bool TMainFrm::PreTranslateMessage(MSG& msg) {
    if (window_ == nullptr) {
        return false;
    }
    if (msg.message == WM_SYSCHAR && (msg.hwnd == window_ || ::IsChild(window_, msg.hwnd))) {
        // The dialog manager would press the button with a simulated click,
        // which also takes the focus out of the crystal field.
        const auto typed = static_cast<wchar_t>(msg.wParam);
        for (std::size_t i = 0; i < kControls.size(); ++i) {
            const char key = window_rules::AcceleratorKey(kControls[i].caption);
            const bool match = key != 0 && (typed == static_cast<wchar_t>(key) ||
                                            typed == static_cast<wchar_t>(key - 'a' + 'A'));
            if (kControls[i].kind == ControlKind::Button && match) {
                Guard([&] {
                    if (controls_[i] == CalBtn) {
                        CalBtnClick(CalBtn);
                    } else {
                        ExitBtnClick(ExitBtn);
                    }
                });
                return true;
            }
        }
    }
    return ::IsDialogMessageW(window_, &msg) != FALSE;
}

void TMainFrm::CalBtnClick(HWND /*Sender*/) {
    const int length = ::GetWindowTextLengthW(Crystal_Edit);
    std::wstring text(static_cast<std::size_t>(length) + 1, L'\0');
    text.resize(static_cast<std::size_t>(::GetWindowTextW(Crystal_Edit, text.data(), length + 1)));
    const SerinitListing listing = BuildSerinitListing(Narrow(text));

    std::vector<std::wstring> lines;
    lines.reserve(listing.size());
    for (const std::string_view line : listing) {
        lines.push_back(Widen(line));
    }
    ::SendMessageW(Serinit_ASM_LST, WM_SETREDRAW, FALSE, 0);
    ::SendMessageW(Serinit_ASM_LST, LB_RESETCONTENT, 0, 0);
    bool complete = true;
    for (const std::wstring& line : lines) {
        const LRESULT added = ::SendMessageW(Serinit_ASM_LST, LB_ADDSTRING, 0,
                                             reinterpret_cast<LPARAM>(line.c_str()));
        complete = complete && added != LB_ERR && added != LB_ERRSPACE;
    }
    ::SendMessageW(Serinit_ASM_LST, WM_SETREDRAW, TRUE, 0);
    ::InvalidateRect(Serinit_ASM_LST, nullptr, TRUE);
    if (!complete) {
        // Part of a listing is worse than none.
        ::SendMessageW(Serinit_ASM_LST, LB_RESETCONTENT, 0, 0);
        throw std::bad_alloc();
    }
}

void TMainFrm::Crystal_EditKeyPress(HWND /*Sender*/, wchar_t& Key) {
    if (window_rules::RunsCalculate(Key)) {
        CalBtnClick(CalBtn);
    }
    Key = static_cast<wchar_t>(window_rules::FilteredKey(Key));
}

void TMainFrm::ExitBtnClick(HWND /*Sender*/) {
    ::PostQuitMessage(0);
}

LRESULT CALLBACK TMainFrm::WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    auto* self = reinterpret_cast<TMainFrm*>(::GetWindowLongPtrW(window, GWLP_USERDATA));
    if (message == WM_NCCREATE) {
        self = static_cast<TMainFrm*>(reinterpret_cast<CREATESTRUCTW*>(lParam)->lpCreateParams);
        self->window_ = window;
        ::SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(self));
    }
    if (self == nullptr) {
        return ::DefWindowProcW(window, message, wParam, lParam);
    }
    LRESULT result = 0;
    self->Guard([&] { result = self->HandleMessage(message, wParam, lParam); });
    return result;
}

LRESULT TMainFrm::HandleMessage(UINT message, WPARAM wParam, LPARAM lParam) {
    HWND window = window_;
    switch (message) {
    case WM_COMMAND:
        HandleCommand(LOWORD(wParam), HIWORD(wParam), reinterpret_cast<HWND>(lParam));
        return 0;
    case WM_ACTIVATE:
        // The crystal field takes the focus whenever the window becomes active.
        if (LOWORD(wParam) != WA_INACTIVE) {
            ::SetFocus(Crystal_Edit);
            return 0;
        }
        break;
    case WM_CTLCOLORLISTBOX:
        if (reinterpret_cast<HWND>(lParam) == Serinit_ASM_LST) {
            const auto dc = reinterpret_cast<HDC>(wParam);
            ::SetTextColor(dc, kNavy);
            ::SetBkColor(dc, kWhite);
            return reinterpret_cast<LRESULT>(::GetStockObject(WHITE_BRUSH));
        }
        break;
    case WM_CTLCOLORSTATIC: {
        const auto dc = reinterpret_cast<HDC>(wParam);
        ::SetTextColor(dc, ::GetSysColor(COLOR_WINDOWTEXT));
        ::SetBkColor(dc, ::GetSysColor(COLOR_BTNFACE));
        return reinterpret_cast<LRESULT>(::GetSysColorBrush(COLOR_BTNFACE));
    }
    case WM_SIZE: {
        // The list is anchored to all four edges: it keeps its distance to each.
        if (Serinit_ASM_LST != nullptr) {
            const auto r = window_rules::Scaled(kControls[kListIndex].rect, scale_);
            const int grow =
                LOWORD(lParam) - window_rules::Scaled(window_rules::kClientWidth, scale_);
            const int growDown =
                HIWORD(lParam) - window_rules::Scaled(window_rules::kClientHeight, scale_);
            ::SetWindowPos(Serinit_ASM_LST, nullptr, r.left, r.top, r.width + grow,
                           r.height + growDown, SWP_NOZORDER | SWP_NOACTIVATE);
        }
        return 0;
    }
    case WM_DPICHANGED: {
        ApplyTextHeightRule(HIWORD(wParam));
        const auto* suggested = reinterpret_cast<const RECT*>(lParam);
        ::SetWindowPos(window_, nullptr, suggested->left, suggested->top, 0, 0,
                       SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
        return 0;
    }
    case WM_CLOSE:
        // Closing the main window ends the program; the window itself is
        // destroyed after the message loop, with the application.
        ::PostQuitMessage(0);
        return 0;
    case WM_NCDESTROY:
        ::SetWindowLongPtrW(window, GWLP_USERDATA, 0);
        window_ = nullptr;
        hint_ = nullptr; // owned by the window: destroyed with it
        Label1 = Crystal_Edit = CalBtn = Serinit_ASM_LST = ExitBtn = nullptr;
        controls_ = {};
        break;
    default:
        break;
    }
    return ::DefWindowProcW(window, message, wParam, lParam);
}

void TMainFrm::HandleCommand(WORD id, WORD code, HWND control) {
    if (control != nullptr && code == BN_CLICKED) {
        if (control == CalBtn) {
            CalBtnClick(CalBtn);
        } else if (control == ExitBtn) {
            ExitBtnClick(ExitBtn);
        }
        return;
    }
    // The dialog manager turns Enter into IDOK and Escape into IDCANCEL.
    // Neither button is a default or cancel button: Enter presses the
    // focused button, as Space does, and Escape does nothing.
    if (id == IDOK) {
        HWND focus = ::GetFocus();
        if (focus == CalBtn || focus == ExitBtn) {
            ::SendMessageW(focus, BM_CLICK, 0, 0);
        }
    }
}

LRESULT CALLBACK TMainFrm::EditProc(HWND edit, UINT message, WPARAM wParam, LPARAM lParam,
                                    UINT_PTR /*id*/, DWORD_PTR frm) {
    auto* self = reinterpret_cast<TMainFrm*>(frm);
    if (message == WM_NCDESTROY) {
        ::RemoveWindowSubclass(edit, &TMainFrm::EditProc, kEditSubclassId);
        return ::DefSubclassProc(edit, message, wParam, lParam);
    }
    LRESULT result = 0;
    if (!self->Guard([&] { result = self->HandleEditMessage(message, wParam, lParam); })) {
        return 0; // the failure has been shown; the message goes no further
    }
    return result;
}

LRESULT TMainFrm::HandleEditMessage(UINT message, WPARAM wParam, LPARAM lParam) {
    HWND edit = Crystal_Edit;
    switch (message) {
    case WM_GETDLGCODE: {
        // Enter belongs to the field (it calculates), not to the dialog manager.
        LRESULT code = ::DefSubclassProc(edit, message, wParam, lParam);
        const auto* msg = reinterpret_cast<const MSG*>(lParam);
        if (msg != nullptr && msg->message == WM_KEYDOWN && msg->wParam == VK_RETURN) {
            code |= DLGC_WANTMESSAGE;
        }
        return code;
    }
    case WM_IME_COMPOSITION:
        // The edit control would insert an input method's finished text
        // itself; the default procedure instead sends it as WM_IME_CHAR,
        // one character at a time, through the filter below.
        if ((lParam & GCS_RESULTSTR) != 0) {
            return ::DefWindowProcW(edit, message, wParam, lParam);
        }
        return ::DefSubclassProc(edit, message, wParam, lParam);
    case WM_CHAR:
    case WM_IME_CHAR: {
        auto key = static_cast<wchar_t>(wParam);
        if (!Guard([&] { Crystal_EditKeyPress(edit, key); })) {
            return 0; // Calculate failed: the character is dropped
        }
        if (key == 0) {
            return 0;
        }
        // An input method's character goes in as if typed.
        return ::DefSubclassProc(edit, WM_CHAR, key, lParam);
    }
    default:
        return ::DefSubclassProc(edit, message, wParam, lParam);
    }
}

} // namespace vantorel

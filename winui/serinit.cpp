#include "serinit.h"

#include "dpi.h"
#include "serinit_listing.h"

#include <algorithm>
#include <commctrl.h>
#include <stdexcept>
#include <variant>
#include <vector>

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
constexpr UINT_PTR kHintTimerId = 1;

COLORREF ToColorRef(const window_rules::Color& c) {
    return RGB(c.red, c.green, c.blue);
}

void RegisterWindowClass(HINSTANCE instance, WNDPROC procedure) {
    WNDCLASSEXW wc{};
    wc.cbSize = sizeof wc;
    if (::GetClassInfoExW(instance, kWindowClass, &wc) != FALSE) {
        return;
    }
    wc = {};
    wc.cbSize = sizeof wc;
    wc.lpfnWndProc = procedure;
    wc.hInstance = instance;
    // No class icon: a dialog frame then shows none in its caption, and the
    // task bar shows the default application icon.
    wc.hCursor = ::LoadCursorW(nullptr, IDC_ARROW);
    wc.hbrBackground = reinterpret_cast<HBRUSH>(static_cast<INT_PTR>(COLOR_BTNFACE + 1));
    wc.lpszClassName = kWindowClass;
    if (::RegisterClassExW(&wc) == 0) {
        throw std::runtime_error("Cannot register the window class");
    }
}

// The window class and styles of a control of the design.
struct ControlClass {
    const wchar_t* name;
    DWORD style;
    DWORD ex_style;
};

ControlClass ClassOf(ControlKind kind) {
    constexpr DWORD kChild = WS_CHILD | WS_VISIBLE;
    switch (kind) {
    case ControlKind::Label:
        // A caption that does not fit is clipped at its end rather than
        // wrapped onto a line below the label's rectangle.
        return {L"STATIC", kChild | SS_LEFTNOWORDWRAP | SS_NOPREFIX, 0};
    case ControlKind::Edit:
        return {L"EDIT", kChild | WS_TABSTOP | ES_AUTOHSCROLL, WS_EX_CLIENTEDGE};
    case ControlKind::Button:
        return {L"BUTTON", kChild | WS_TABSTOP | BS_PUSHBUTTON, 0};
    case ControlKind::List:
        return {L"LISTBOX",
                kChild | WS_TABSTOP | WS_VSCROLL | LBS_EXTENDEDSEL | LBS_NOINTEGRALHEIGHT |
                    LBS_NOTIFY,
                WS_EX_CLIENTEDGE};
    }
    throw std::logic_error("unknown control kind");
}

} // namespace

TMainFrm::TMainFrm(HINSTANCE instance, window_rules::ErrorDisplay& errors) : errors_(errors) {
    RegisterWindowClass(instance, &TMainFrm::WindowProc);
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
        ApplyTextHeightRule(WindowDpi(window_));
        // The hints' window is made once the window is up: a window of its
        // own above all others, it cost 3% of the start-up to the first
        // paint under wine, and a hint only shows after the pointer rests
        // on a control. A timer's message comes after every paint.
        if (::SetTimer(window_, kHintTimerId, USER_TIMER_MINIMUM, nullptr) == 0) {
            CreateHint(instance);
        }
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
    // The dialog manager's tab order is the controls' z-order, which is
    // the order they are made in: the table's, which lists its tab stops in
    // their tab order.
    static_assert(
        std::ranges::is_sorted(window_rules::TabOrder(), {},
                               [](window_rules::ControlId id) { return window_rules::Index(id); }));
    for (std::size_t i = 0; i < kControls.size(); ++i) {
        const auto& design = kControls[i];
        const ControlClass cls = ClassOf(design.kind);
        const std::wstring caption = Widen(design.caption);
        const auto& r = design.rect;
        HWND control = ::CreateWindowExW(
            cls.ex_style, cls.name, caption.c_str(), cls.style, r.left, r.top, r.width, r.height,
            window_,
            reinterpret_cast<HMENU>(static_cast<INT_PTR>(kFirstControlId + static_cast<int>(i))),
            instance, nullptr);
        if (control == nullptr) {
            throw std::runtime_error("Cannot create the window's controls");
        }
        if (design.max_length > 0) {
            ::SendMessageW(control, EM_LIMITTEXT, static_cast<WPARAM>(design.max_length), 0);
        }
        controls_[i] = control;
    }
    using window_rules::ControlId;
    Label1 = Control(ControlId::Label1);
    Crystal_Edit = Control(ControlId::Crystal_Edit);
    CalBtn = Control(ControlId::CalBtn);
    Serinit_ASM_LST = Control(ControlId::Serinit_ASM_LST);
    ExitBtn = Control(ControlId::ExitBtn);
    ::SetWindowSubclass(Crystal_Edit, &TMainFrm::EditProc, kEditSubclassId,
                        reinterpret_cast<DWORD_PTR>(this));
}

void TMainFrm::CreateHint(HINSTANCE instance) {
    hint_ = ::CreateWindowExW(WS_EX_TOPMOST, TOOLTIPS_CLASSW, nullptr,
                              WS_POPUP | TTS_ALWAYSTIP | TTS_NOPREFIX, CW_USEDEFAULT, CW_USEDEFAULT,
                              CW_USEDEFAULT, CW_USEDEFAULT, window_, nullptr, instance, nullptr);
    if (hint_ == nullptr) {
        throw std::runtime_error("Cannot create the hints");
    }
    for (std::size_t i = 0; i < kControls.size(); ++i) {
        if (kControls[i].hint.empty()) {
            continue;
        }
        std::wstring text = Widen(kControls[i].hint);
        TOOLINFOW tool{};
        tool.cbSize = sizeof tool;
        tool.uFlags = TTF_IDISHWND | TTF_SUBCLASS;
        tool.hwnd = window_;
        tool.uId = reinterpret_cast<UINT_PTR>(controls_[i]);
        tool.lpszText = text.data();
        ::SendMessageW(hint_, TTM_ADDTOOLW, 0, reinterpret_cast<LPARAM>(&tool));
    }
    ChooseHintFont(WindowDpi(window_));
}

void TMainFrm::ApplyTextHeightRule(UINT dpi) {
    scale_ = ApplyFonts(dpi);
    for (std::size_t i = 0; i < kControls.size(); ++i) {
        const auto r = window_rules::Scaled(kControls[i].rect, scale_);
        ::SetWindowPos(controls_[i], nullptr, r.left, r.top, r.width, r.height,
                       SWP_NOZORDER | SWP_NOACTIVATE);
    }
    if (hint_ != nullptr) {
        ChooseHintFont(dpi);
    }

    // The frame is measured rather than computed: the window's frame follows
    // the dots per inch the system gives it, which a caller may not have.
    RECT outer{};
    RECT inner{};
    ::GetWindowRect(window_, &outer);
    ::GetClientRect(window_, &inner);
    const int frame_width = (outer.right - outer.left) - inner.right;
    const int frame_height = (outer.bottom - outer.top) - inner.bottom;
    ::SetWindowPos(window_, nullptr, 0, 0,
                   window_rules::Scaled(window_rules::kClientWidth, scale_) + frame_width,
                   window_rules::Scaled(window_rules::kClientHeight, scale_) + frame_height,
                   SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
}

bool TMainFrm::PreTranslateMessage(MSG& msg) {
    if (window_ == nullptr) {
        return false;
    }
    if (msg.message == WM_SYSCHAR && (msg.hwnd == window_ || ::IsChild(window_, msg.hwnd))) {
        // The dialog manager would press the button with a simulated click,
        // which also takes the focus out of the crystal field.
        const window_rules::Command command =
            window_rules::AcceleratorCommand(static_cast<char32_t>(msg.wParam));
        if (command != window_rules::Command::None) {
            // The button's handler, with the button as its sender, as a click gives it.
            HWND sender = nullptr;
            for (const window_rules::ControlDesign& design : kControls) {
                sender = design.command == command ? Control(design.id) : sender;
            }
            RunHandler([&] { window_rules::RunCommand(*this, command, sender); });
            return true;
        }
    }
    return ::IsDialogMessageW(window_, &msg) != FALSE;
}

void TMainFrm::CalBtnClick(HWND /*Sender*/) {
    Calculate();
}

void TMainFrm::Calculate() {
    const int length = ::GetWindowTextLengthW(Crystal_Edit);
    std::wstring text(static_cast<std::size_t>(length) + 1, L'\0');
    text.resize(static_cast<std::size_t>(::GetWindowTextW(Crystal_Edit, text.data(), length + 1)));
    const auto result = window_rules::Calculate(Narrow(text));
    if (const auto* error = std::get_if<window_rules::ErrorBoxText>(&result)) {
        errors_.ShowErrorBox(error->text);
        return;
    }
    const SerinitListing& listing = std::get<SerinitListing>(result);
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
        errors_.ShowErrorBox(std::string(window_rules::kListFullText));
        return;
    }
}

void TMainFrm::Crystal_EditKeyPress(HWND /*Sender*/, wchar_t& Key) {
    Key = static_cast<wchar_t>(window_rules::KeyPress(Key, [this] { Calculate(); }));
}

void TMainFrm::ExitBtnClick(HWND /*Sender*/) {
    ::PostQuitMessage(0);
}

LRESULT CALLBACK TMainFrm::WindowProc(HWND window, UINT message, WPARAM w_param, LPARAM l_param) {
    auto* self = reinterpret_cast<TMainFrm*>(::GetWindowLongPtrW(window, GWLP_USERDATA));
    if (message == WM_NCCREATE) {
        self = static_cast<TMainFrm*>(reinterpret_cast<CREATESTRUCTW*>(l_param)->lpCreateParams);
        self->window_ = window;
        ::SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(self));
    }
    if (self == nullptr) {
        // Before WM_NCCREATE (WM_GETMINMAXINFO) there is no object to ask.
        return ::DefWindowProcW(window, message, w_param, l_param);
    }
    LRESULT result = 0;
    self->RunHandler([&] { result = self->HandleMessage(message, w_param, l_param); });
    return result;
}

LRESULT TMainFrm::HandleMessage(UINT message, WPARAM w_param, LPARAM l_param) {
    HWND window = window_;
    switch (message) {
    case WM_COMMAND:
        HandleCommand(LOWORD(w_param), HIWORD(w_param), reinterpret_cast<HWND>(l_param));
        return 0;
    case WM_ACTIVATE:
        // The design's first control takes the focus whenever the window
        // becomes active.
        if (LOWORD(w_param) != WA_INACTIVE) {
            ::SetFocus(Control(window_rules::kInitialFocus));
            return 0;
        }
        break;
    case WM_TIMER:
        if (w_param == kHintTimerId) {
            ::KillTimer(window, kHintTimerId);
            CreateHint(reinterpret_cast<HINSTANCE>(::GetWindowLongPtrW(window, GWLP_HINSTANCE)));
            return 0;
        }
        break;
    case WM_CTLCOLORLISTBOX:
        for (const window_rules::ControlDesign& design : kControls) {
            if (design.colors && reinterpret_cast<HWND>(l_param) == Control(design.id)) {
                const auto dc = reinterpret_cast<HDC>(w_param);
                ::SetTextColor(dc, ToColorRef(design.colors->text));
                ::SetBkColor(dc, ToColorRef(design.colors->background));
                ::SetDCBrushColor(dc, ToColorRef(design.colors->background));
                return reinterpret_cast<LRESULT>(::GetStockObject(DC_BRUSH));
            }
        }
        break;
    case WM_CTLCOLORSTATIC: {
        const auto dc = reinterpret_cast<HDC>(w_param);
        ::SetTextColor(dc, ::GetSysColor(COLOR_WINDOWTEXT));
        ::SetBkColor(dc, ::GetSysColor(COLOR_BTNFACE));
        return reinterpret_cast<LRESULT>(::GetSysColorBrush(COLOR_BTNFACE));
    }
    case WM_DPICHANGED: {
        ApplyTextHeightRule(HIWORD(w_param));
        const auto* suggested = reinterpret_cast<const RECT*>(l_param);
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
        break;
    default:
        break;
    }
    return ::DefWindowProcW(window, message, w_param, l_param);
}

void TMainFrm::HandleCommand(WORD id, WORD code, HWND control) {
    // The design's button that `window` is, or null.
    const auto button = [this](HWND window) -> const window_rules::ControlDesign* {
        for (const window_rules::ControlDesign& design : kControls) {
            if (design.command != window_rules::Command::None && Control(design.id) == window) {
                return &design;
            }
        }
        return nullptr;
    };
    if (control != nullptr && code == BN_CLICKED) {
        if (const auto* design = button(control)) {
            window_rules::RunCommand(*this, design->command, control);
        }
        return;
    }
    // The dialog manager turns Enter into IDOK and Escape into IDCANCEL.
    // Neither button is a default or cancel button: Enter presses the
    // focused button, as Space does, and Escape does nothing.
    if (id == IDOK) {
        HWND focus = ::GetFocus();
        if (button(focus) != nullptr) {
            ::SendMessageW(focus, BM_CLICK, 0, 0);
        }
    }
}

} // namespace vantorel

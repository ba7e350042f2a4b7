// The floor for the window's start-up: what any window showing one line of
// text costs when set up as the program's is (the common controls, the
// window class, styles and size, and the same manifest, which also sets the
// dots-per-inch awareness), with one static control in the system's font.
// Built with FLOOR_WITH_DESIGN_CONTROLS as startup_controls_floor, for
// comparison only: the window's five controls, of the same classes, styles
// and places, in the system's font, with no hints and nothing subclassed.
#include "first_paint.h"

#include <commctrl.h>
#include <windows.h>

namespace {

LRESULT CALLBACK WindowProc(HWND window, UINT message, WPARAM w_param, LPARAM l_param) {
    if (message == WM_CLOSE) {
        ::PostQuitMessage(0);
        return 0;
    }
    return ::DefWindowProcW(window, message, w_param, l_param);
}

} // namespace

int WINAPI WinMain(HINSTANCE instance, HINSTANCE /*previous*/, LPSTR /*command_line*/, int show) {
    INITCOMMONCONTROLSEX controls{sizeof(INITCOMMONCONTROLSEX),
                                  ICC_STANDARD_CLASSES | ICC_WIN95_CLASSES};
    ::InitCommonControlsEx(&controls);

    WNDCLASSEXW wc{};
    wc.cbSize = sizeof wc;
    wc.lpfnWndProc = &WindowProc;
    wc.hInstance = instance;
    wc.hCursor = ::LoadCursorW(nullptr, IDC_ARROW);
    wc.hbrBackground = reinterpret_cast<HBRUSH>(static_cast<INT_PTR>(COLOR_BTNFACE + 1));
    wc.lpszClassName = L"TMainFrm";
    if (::RegisterClassExW(&wc) == 0) {
        return 1;
    }
    constexpr DWORD kStyle = WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_CLIPCHILDREN;
    constexpr DWORD kExStyle = WS_EX_DLGMODALFRAME | WS_EX_APPWINDOW;
    RECT frame{0, 0, 421, 275};
    ::AdjustWindowRectEx(&frame, kStyle, FALSE, kExStyle);
    HWND window = ::CreateWindowExW(kExStyle, L"TMainFrm", L"Vantorel", kStyle, 192, 110,
                                    frame.right - frame.left, frame.bottom - frame.top, nullptr,
                                    nullptr, instance, nullptr);
    if (window == nullptr ||
        ::CreateWindowExW(0, L"STATIC", L"Crystal frequency  [Hz] :",
                          WS_CHILD | WS_VISIBLE | SS_LEFTNOWORDWRAP | SS_NOPREFIX, 8, 16, 112, 14,
                          window, nullptr, instance, nullptr) == nullptr) {
        return 1;
    }
#ifdef FLOOR_WITH_DESIGN_CONTROLS
    constexpr DWORD kChild = WS_CHILD | WS_VISIBLE | WS_TABSTOP;
    const struct {
        DWORD ex_style;
        const wchar_t* name;
        const wchar_t* caption;
        DWORD style;
        RECT place; // left, top, width, height
    } others[] = {
        {WS_EX_CLIENTEDGE, L"EDIT", L"", kChild | ES_AUTOHSCROLL, {128, 16, 113, 22}},
        {0, L"BUTTON", L"&Calculate", kChild | BS_PUSHBUTTON, {256, 16, 73, 25}},
        {WS_EX_CLIENTEDGE,
         L"LISTBOX",
         L"",
         kChild | WS_VSCROLL | LBS_EXTENDEDSEL | LBS_NOINTEGRALHEIGHT | LBS_NOTIFY,
         {8, 56, 401, 201}},
        {0, L"BUTTON", L"E&xit", kChild | BS_PUSHBUTTON, {336, 16, 73, 25}},
    };
    for (const auto& control : others) {
        if (::CreateWindowExW(control.ex_style, control.name, control.caption, control.style,
                              control.place.left, control.place.top, control.place.right,
                              control.place.bottom, window, nullptr, instance,
                              nullptr) == nullptr) {
            return 1;
        }
    }
#endif
    bench::ReportFirstPaint(window);
    ::ShowWindow(window, show);
    ::UpdateWindow(window);
    MSG msg{};
    while (::GetMessageW(&msg, nullptr, 0, 0) > 0) {
        ::TranslateMessage(&msg);
        ::DispatchMessageW(&msg);
    }
    return 0;
}

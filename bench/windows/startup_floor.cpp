// The floor for the window's start-up: what any window showing one line of
// text costs when set up as the program's is (the common controls, the
// window class, styles and size, and the same manifest, which also sets the
// dots-per-inch awareness), with one static control in the system's font.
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

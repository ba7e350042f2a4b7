// The window as Windows 10 1607 and later run it takes its own dots per
// inch; as Windows 7 and 8 run it, built without the per-window and
// per-monitor lookups, the system's; as Windows 8.1 to 10 1511 run it, built
// without the per-window lookup, its monitor's. On wine's one screen all
// three are the system's figure, which is the wine
// prefix's; VANTOREL_SYSTEM_DPI names the one the run was set up with, so
// that a prefix that ignored the setting fails the test instead of passing
// at 96 twice.
#include "dpi.h"
#include "layout_checks.h"
#include "serinit.h"

#include <commctrl.h>
#include <cstdlib>
#include <gtest/gtest.h>
#include <string>
#include <windows.h>

namespace {

class NoErrors final : public vantorel::window_rules::ErrorDisplay {
public:
    void ShowErrorBox(const std::string& text) noexcept override { ADD_FAILURE() << text; }
};

TEST(SystemDpi, WindowIsLaidOutForTheSystemsDotsPerInch) {
    const char* configured = std::getenv("VANTOREL_SYSTEM_DPI");
    ASSERT_NE(configured, nullptr) << "VANTOREL_SYSTEM_DPI is not set";
    const auto dpi = static_cast<UINT>(std::stoul(configured));

    HDC screen = ::GetDC(nullptr);
    const int system_dpi = ::GetDeviceCaps(screen, LOGPIXELSY);
    ::ReleaseDC(nullptr, screen);
    ASSERT_EQ(system_dpi, static_cast<int>(dpi)) << "the prefix is not set to " << dpi;

    // As the application does before it makes its window.
    INITCOMMONCONTROLSEX controls{sizeof(INITCOMMONCONTROLSEX),
                                  ICC_STANDARD_CLASSES | ICC_WIN95_CLASSES};
    ::InitCommonControlsEx(&controls);
    NoErrors errors;
    vantorel::TMainFrm frm(::GetModuleHandleW(nullptr), errors);
    ::ShowWindow(frm.Handle(), SW_SHOWNORMAL);
    EXPECT_EQ(vantorel::WindowDpi(frm.Handle()), dpi);
    ExpectLaidOutAt(frm, dpi);
#ifdef VANTOREL_PER_WINDOW_DPI
    // The window's own figure is the one it was made at, whatever the
    // asking thread is aware of; to a thread aware of none, the screen and
    // its monitor both say 96.
    using SetContext = HANDLE(WINAPI*)(HANDLE);
    const auto set_context = reinterpret_cast<SetContext>(reinterpret_cast<void (*)()>(
        ::GetProcAddress(::GetModuleHandleW(L"user32.dll"), "SetThreadDpiAwarenessContext")));
    ASSERT_NE(set_context, nullptr);
    const HANDLE unaware = reinterpret_cast<HANDLE>(static_cast<INT_PTR>(-1));
    const HANDLE before = set_context(unaware);
    ASSERT_NE(before, nullptr);
    const UINT asked_unaware = vantorel::WindowDpi(frm.Handle());
    set_context(before);
    EXPECT_EQ(asked_unaware, dpi);
#endif
}

} // namespace

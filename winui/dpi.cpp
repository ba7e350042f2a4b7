#include "dpi.h"

namespace vantorel {

namespace {

// The functions are looked up rather than imported: Windows refuses to start
// a program with an import it lacks. GetDpiForWindow (user32) came with
// Windows 10 1607, GetDpiForMonitor (shcore) with Windows 8.1.
using GetDpiForWindowFunction = UINT(WINAPI*)(HWND);
using GetDpiForMonitorFunction = HRESULT(WINAPI*)(HMONITOR, int, UINT*, UINT*);
constexpr int kMdtEffectiveDpi = 0;

template <typename Function> Function Lookup(HMODULE module, const char* name) noexcept {
    const FARPROC found = module != nullptr ? ::GetProcAddress(module, name) : nullptr;
    // Through void(*)(), the one cast GCC accepts between function types.
    return reinterpret_cast<Function>(reinterpret_cast<void (*)()>(found));
}

// VANTOREL_SYSTEM_DPI_ONLY builds the window as Windows 7 and 8 run it, and
// VANTOREL_MONITOR_DPI_ONLY as Windows 8.1 to 10 1511 run it, for the tests
// of the fallbacks: wine has every function whatever version it reports.
#if defined(VANTOREL_SYSTEM_DPI_ONLY) || defined(VANTOREL_MONITOR_DPI_ONLY)
GetDpiForWindowFunction PerWindowDpi() noexcept {
    return nullptr;
}
#else
GetDpiForWindowFunction PerWindowDpi() noexcept {
    static const auto function =
        Lookup<GetDpiForWindowFunction>(::GetModuleHandleW(L"user32.dll"), "GetDpiForWindow");
    return function;
}
#endif
#ifdef VANTOREL_SYSTEM_DPI_ONLY
GetDpiForMonitorFunction PerMonitorDpi() noexcept {
    return nullptr;
}
#else
GetDpiForMonitorFunction PerMonitorDpi() noexcept {
    // Loaded from the system folder only, and kept for the process's life.
    static const auto function = Lookup<GetDpiForMonitorFunction>(
        ::LoadLibraryExW(L"shcore.dll", nullptr, LOAD_LIBRARY_SEARCH_SYSTEM32), "GetDpiForMonitor");
    return function;
}
#endif

UINT SystemDpi() noexcept {
    const HDC screen = ::GetDC(nullptr);
    const int dpi = screen != nullptr ? ::GetDeviceCaps(screen, LOGPIXELSY) : 0;
    if (screen != nullptr) {
        ::ReleaseDC(nullptr, screen);
    }
    return dpi > 0 ? static_cast<UINT>(dpi) : USER_DEFAULT_SCREEN_DPI;
}

} // namespace

UINT WindowDpi(HWND window) {
    if (const GetDpiForWindowFunction per_window = PerWindowDpi()) {
        return per_window(window);
    }
    if (const GetDpiForMonitorFunction per_monitor = PerMonitorDpi()) {
        UINT x = 0;
        UINT y = 0;
        const HMONITOR monitor = ::MonitorFromWindow(window, MONITOR_DEFAULTTONEAREST);
        if (SUCCEEDED(per_monitor(monitor, kMdtEffectiveDpi, &x, &y)) && y > 0) {
            return y;
        }
    }
    return SystemDpi();
}

} // namespace vantorel

#pragma once

#include <cstdio>
#include <windows.h>
// After windows.h, which they need.
#include <commctrl.h>
#include <psapi.h>

namespace bench {

// The window procedure's stand-in for ReportFirstPaint: after the window's
// first WM_PAINT, its controls are painted at once (they are the queue's
// next paints), then the QueryPerformanceCounter count and the process's
// peak working set in KiB go to standard output, and the process ends.
inline LRESULT CALLBACK FirstPaintProc(HWND window, UINT message, WPARAM w_param, LPARAM l_param,
                                       UINT_PTR /*id*/, DWORD_PTR /*data*/) {
    const LRESULT result = ::DefSubclassProc(window, message, w_param, l_param);
    if (message != WM_PAINT) {
        return result;
    }
    // A timer cannot wait for the controls' paints, as one of 0 ms in Qt
    // does: Windows makes any timer wait at least 10 ms.
    ::RedrawWindow(window, nullptr, nullptr, RDW_UPDATENOW | RDW_ALLCHILDREN);
    LARGE_INTEGER now{};
    ::QueryPerformanceCounter(&now);
    PROCESS_MEMORY_COUNTERS memory{};
    memory.cb = sizeof memory;
    ::GetProcessMemoryInfo(::GetCurrentProcess(), &memory, sizeof memory);
    char line[64];
    const int length =
        std::snprintf(line, sizeof line, "%lld %llu\n", now.QuadPart,
                      static_cast<unsigned long long>(memory.PeakWorkingSetSize / 1024));
    DWORD written = 0;
    ::WriteFile(::GetStdHandle(STD_OUTPUT_HANDLE), line, static_cast<DWORD>(length), &written,
                nullptr);
    ::ExitProcess(0);
}

// Makes `window`'s first paint end the process with the report the start-up
// harness reads (process_bench --reported).
inline void ReportFirstPaint(HWND window) {
    ::SetWindowSubclass(window, &FirstPaintProc, 1, 0);
}

} // namespace bench

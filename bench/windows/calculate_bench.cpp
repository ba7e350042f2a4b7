// Calculate on the Win32 window, from the crystal field's text to the list
// holding the new 19 lines, against a floor that puts 19 prepared strings
// into the same list box the way Calculate does (drawing held off, the
// list emptied, the lines added, drawing back on and the list invalidated).
//
// Calculate is run as a click of its button reaches the window: the
// button's BN_CLICKED notification to the window. The two are timed in
// pairs, one right after the other on the same window and list, and the
// ratio is the median of the pairs' ratios. The window's queue is emptied
// between pairs, so that the list is painted as it would be, outside the
// timing of either.
//
//   calculate_bench [PAIRS]   (default 2000, after 200 not counted)
#include "../paired_ratio.h"
#include "serinit.h"
#include "serinit_listing.h"
#include "text.h"
#include "win32_application.h"
#include "window_rules.h"

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>
#include <windows.h>

namespace {

double NowSeconds() {
    static const double frequency = [] {
        LARGE_INTEGER f{};
        ::QueryPerformanceFrequency(&f);
        return static_cast<double>(f.QuadPart);
    }();
    LARGE_INTEGER count{};
    ::QueryPerformanceCounter(&count);
    return static_cast<double>(count.QuadPart) / frequency;
}

void EmptyQueue() {
    MSG msg{};
    while (::PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE) != FALSE) {
        ::TranslateMessage(&msg);
        ::DispatchMessageW(&msg);
    }
}

} // namespace

int main(int argc, char** argv) {
    const int pairs = argc > 1 ? std::atoi(argv[1]) : 2000;
    constexpr int kWarmUp = 200;
    if (pairs < 1) {
        std::fprintf(stderr, "usage: calculate_bench [PAIRS]\n");
        return 2;
    }
    vantorel::TApplication application(::GetModuleHandleW(nullptr));
    application.SetTitle(vantorel::window_rules::kTitle);
    vantorel::TMainFrm& window = application.CreateForm();
    ::ShowWindow(window.Handle(), SW_SHOWNORMAL);
    ::UpdateWindow(window.Handle());
    EmptyQueue();

    const wchar_t* crystals[] = {L"11059200", L"12000000"};
    std::vector<std::wstring> prepared[2];
    for (int i = 0; i < 2; ++i) {
        for (std::string_view line : vantorel::BuildSerinitListing(vantorel::Narrow(crystals[i]))) {
            prepared[i].push_back(vantorel::Widen(line));
        }
    }
    HWND list = window.Serinit_ASM_LST;
    const WPARAM click = MAKEWPARAM(::GetDlgCtrlID(window.CalBtn), BN_CLICKED);
    std::vector<double> calculate_times, floor_times;
    std::size_t next = 0;
    for (int i = 0; i < kWarmUp + pairs; ++i) {
        ::SetWindowTextW(window.Crystal_Edit, crystals[next]);
        const double start = NowSeconds();
        ::SendMessageW(window.Handle(), WM_COMMAND, click, reinterpret_cast<LPARAM>(window.CalBtn));
        const double calculated = NowSeconds();
        ::SendMessageW(list, WM_SETREDRAW, FALSE, 0);
        ::SendMessageW(list, LB_RESETCONTENT, 0, 0);
        for (const std::wstring& line : prepared[next ^ 1]) {
            ::SendMessageW(list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(line.c_str()));
        }
        ::SendMessageW(list, WM_SETREDRAW, TRUE, 0);
        ::InvalidateRect(list, nullptr, TRUE);
        const double filled = NowSeconds();
        next ^= 1;
        EmptyQueue();
        if (i >= kWarmUp) {
            calculate_times.push_back(calculated - start);
            floor_times.push_back(filled - calculated);
        }
    }
    if (::SendMessageW(list, LB_GETCOUNT, 0, 0) != 19) {
        std::fprintf(stderr, "calculate_bench: the list does not hold 19 lines\n");
        return 1;
    }
    // Calculate ran last for the other crystal: its lines must be the
    // prepared ones, or the two sides did not do the same work.
    ::SetWindowTextW(window.Crystal_Edit, crystals[next]);
    ::SendMessageW(window.Handle(), WM_COMMAND, click, reinterpret_cast<LPARAM>(window.CalBtn));
    for (std::size_t i = 0; i < prepared[next].size(); ++i) {
        std::wstring text(static_cast<std::size_t>(::SendMessageW(list, LB_GETTEXTLEN, i, 0)) + 1,
                          L'\0');
        text.resize(static_cast<std::size_t>(
            ::SendMessageW(list, LB_GETTEXT, i, reinterpret_cast<LPARAM>(text.data()))));
        if (prepared[next][i] != text) {
            std::fprintf(stderr, "calculate_bench: line %zu differs from the prepared one\n",
                         i + 1);
            return 1;
        }
    }
    std::printf("Calculate %.0f ns, fill-list floor %.0f ns (medians of %zu pairs)\n",
                bench::Median(calculate_times) * 1e9, bench::Median(floor_times) * 1e9,
                calculate_times.size());
    bench::PrintPairedRatio("Calculate / fill-list floor",
                            bench::PairedRatioOf(calculate_times, floor_times), 1.5);
    return 0;
}

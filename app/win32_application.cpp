/*
 * Drives one main window from creation to teardown on a single message loop. CreateForm has to
 * come before Run, which otherwise loops with no window to show. The title set beforehand is kept
 * as UTF-8 and widened only when an error box needs it.
 */
#include "win32_application.h"

#include "serinit.h"

#include <commctrl.h>

namespace vantorel {

TApplication::TApplication(HINSTANCE instance) : instance_(instance) {
    INITCOMMONCONTROLSEX controls{sizeof(INITCOMMONCONTROLSEX),
                                  ICC_STANDARD_CLASSES | ICC_WIN95_CLASSES};
    ::InitCommonControlsEx(&controls);
}

// Defined here because the header only forward-declares TMainFrm, and unique_ptr needs the
// complete type to delete it.
TApplication::~TApplication() = default;

void TApplication::SetTitle(std::string_view title) {
    title_ = title;
}

TMainFrm& TApplication::CreateForm() {
    main_form_ = std::make_unique<TMainFrm>(instance_, *this);
    MainFrm = main_form_.get();
    return *main_form_;
}

int TApplication::Run(int show) {
    if (main_form_) {
        ::ShowWindow(main_form_->Handle(), show);
        ::UpdateWindow(main_form_->Handle());
    }
    MSG msg{};
    // GetMessageW gives 0 for WM_QUIT and -1 on failure, so testing for above 0 ends the loop on
    // both.
    while (::GetMessageW(&msg, nullptr, 0, 0) > 0) {
        if (main_form_ && main_form_->PreTranslateMessage(msg)) {
            continue;
        }
        ::TranslateMessage(&msg);
        ::DispatchMessageW(&msg);
    }
    main_form_.reset();
    return 0;
}

void TApplication::ShowErrorBox(const std::string& text) noexcept {
    try {
        const std::wstring wide = Widen(text);
        const std::wstring caption = Widen(title_);
        // Null when this thread has no active window; the main window then owns the box, so it is
        // still disabled meanwhile.
        HWND owner = ::GetActiveWindow();
        if (owner == nullptr && main_form_) {
            owner = main_form_->Handle();
        }
        ::MessageBoxW(owner, wide.c_str(), caption.c_str(), MB_ICONERROR | MB_OK);
    } catch (...) {
        // Building the text failed (out of memory); nothing better remains
        // than to carry on, as after any other error box.
    }
}

} // namespace vantorel

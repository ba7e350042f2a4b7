#include "win32_application.h"

#include "serinit.h"

#include <commctrl.h>

namespace vantorel {

TApplication::TApplication(HINSTANCE instance) : instance_(instance) {
    INITCOMMONCONTROLSEX controls{sizeof(INITCOMMONCONTROLSEX),
                                  ICC_STANDARD_CLASSES | ICC_WIN95_CLASSES};
    ::InitCommonControlsEx(&controls);
}

TApplication::~TApplication() {
    mainForm_.reset();
}

void TApplication::SetTitle(std::string_view title) {
    title_ = title;
}

TMainFrm& TApplication::CreateForm() {
    mainForm_.reset();
    mainForm_ = std::make_unique<TMainFrm>(instance_, *this);
    MainFrm = mainForm_.get();
    return *mainForm_;
}

int TApplication::Run(int show) {
    if (mainForm_) {
        ::ShowWindow(mainForm_->Handle(), show);
        ::UpdateWindow(mainForm_->Handle());
    }
    MSG msg{};
    while (::GetMessageW(&msg, nullptr, 0, 0) > 0) {
        if (mainForm_ && mainForm_->PreTranslateMessage(msg)) {
            continue;
        }
        ::TranslateMessage(&msg);
        ::DispatchMessageW(&msg);
    }
    mainForm_.reset();
    return 0;
}

void TApplication::HandleException(std::exception_ptr failure) noexcept {
    try {
        const std::wstring text =
            Widen(window_rules::MessageWithFullStop(window_rules::EscapedFailureText(failure)));
        const std::wstring caption = Widen(title_);
        HWND owner = ::GetActiveWindow();
        if (owner == nullptr && mainForm_) {
            owner = mainForm_->Handle();
        }
        ::MessageBoxW(owner, text.c_str(), caption.c_str(), MB_ICONERROR | MB_OK);
    } catch (...) {
        // Building the text failed (out of memory); nothing better remains
        // than to carry on, as after any other error box.
    }
}

} // namespace vantorel

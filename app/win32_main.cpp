#include "serinit.h"
#include "win32_application.h"
#include "window_rules.h"

#include <windows.h>

int WINAPI WinMain(HINSTANCE instance, HINSTANCE /*previous*/, LPSTR /*commandLine*/, int show) {
    // The program takes no arguments: the command line is not read.
    try {
        vantorel::TApplication application(instance);
        application.SetTitle(vantorel::window_rules::kTitle);
        application.CreateForm();
        return application.Run(show);
    } catch (...) {
        // The window could not be built; there is no message loop to go on.
        const std::wstring text = vantorel::Widen(vantorel::window_rules::MessageWithFullStop(
            vantorel::window_rules::EscapedFailureText(std::current_exception())));
        const std::wstring caption = vantorel::Widen(vantorel::window_rules::kTitle);
        ::MessageBoxW(nullptr, text.c_str(), caption.c_str(), MB_ICONERROR | MB_OK);
        return 1;
    }
}

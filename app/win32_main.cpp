#include "serinit.h"
#include "win32_application.h"
#include "window_rules.h"

#include <exception>
#include <windows.h>

int WINAPI WinMain(HINSTANCE instance, HINSTANCE /*previous*/, LPSTR /*command_line*/, int show) {
    // The program takes no arguments: the command line is not read.
    vantorel::TApplication application(instance);
    application.SetTitle(vantorel::window_rules::kTitle);
    // The last backstop: the window's handlers catch their own failures, so
    // only one that leaves building the window or the loop itself comes here.
    try {
        application.CreateForm();
        return application.Run(show);
    } catch (...) {
        application.ShowFailure(std::current_exception());
        return 1;
    }
}

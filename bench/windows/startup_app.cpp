// The window program's own start-up (as in app/win32_main.cpp), reporting
// when its window is first painted.
#include "first_paint.h"
#include "serinit.h"
#include "win32_application.h"
#include "window_rules.h"

#include <windows.h>

int WINAPI WinMain(HINSTANCE instance, HINSTANCE /*previous*/, LPSTR /*command_line*/, int show) {
    vantorel::TApplication application(instance);
    application.SetTitle(vantorel::window_rules::kTitle);
    bench::ReportFirstPaint(application.CreateForm().Handle());
    return application.Run(show);
}

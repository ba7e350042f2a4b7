// The program's own start-up (as in app/main.cpp), reporting when the main
// window is first painted.
#include "application.h"
#include "first_paint.h"
#include "serinit.h"

int main(int argc, char** argv) {
    int qtArgc = argc > 0 ? 1 : 0;
    char* qtArgv[] = {argc > 0 ? argv[0] : nullptr, nullptr};
    vantorel::TApplication application(qtArgc, qtArgv);
    application.SetTitle(QStringLiteral("Vantorel"));
    FirstPaintReporter reporter;
    application.CreateForm().installEventFilter(&reporter);
    return application.Run();
}

#include "application.h"
#include "window_rules.h"

int main(int argc, char** argv) {
    // The program takes no arguments: Qt is given the program name only, so
    // nothing on the command line changes what it does.
    int qtArgc = argc > 0 ? 1 : 0;
    char* qtArgv[] = {argc > 0 ? argv[0] : nullptr, nullptr};

    vantorel::TApplication application(qtArgc, qtArgv);
    application.SetTitle(
        QString::fromUtf8(vantorel::window_rules::kTitle.data(),
                          static_cast<qsizetype>(vantorel::window_rules::kTitle.size())));
    application.CreateForm();
    return application.Run();
}

#include "application.h"

int main(int argc, char** argv) {
    // The program takes no arguments: Qt is given the program name only, so
    // nothing on the command line changes what it does.
    int qtArgc = argc > 0 ? 1 : 0;
    char* qtArgv[] = {argc > 0 ? argv[0] : nullptr, nullptr};

    vantorel::TApplication application(qtArgc, qtArgv);
    application.SetTitle(QStringLiteral("Vantorel"));
    application.CreateForm();
    return application.Run();
}

#include "application.h"
#include "window_rules.h"

#include <cstdio>
#include <exception>

namespace {

// True when Qt would find no display to open. Qt then aborts with advice to
// reinstall the application, which sends a user started from a console the
// wrong way. Only the variables through which a display or a platform is
// chosen are read, so wherever one of them is set Qt decides as it always
// does.
bool NoDisplayToOpen() {
#if defined(Q_OS_UNIX) && !defined(Q_OS_DARWIN) && !defined(Q_OS_ANDROID)
    return qEnvironmentVariableIsEmpty("DISPLAY") &&
           qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY") &&
           qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM");
#else
    return false;
#endif
}

} // namespace

int main(int argc, char** argv) {
    const char* program =
        argc > 0 && argv[0] != nullptr && argv[0][0] != '\0' ? argv[0] : "vantorel";
    if (NoDisplayToOpen()) {
        std::fprintf(stderr,
                     "vantorel: no display found; start it from a desktop session, or on a "
                     "virtual X server with: xvfb-run -a %s\n",
                     program);
        return 1;
    }

    // The program takes no arguments: Qt is given the program name only, so
    // nothing on the command line changes what it does.
    int qt_argc = argc > 0 ? 1 : 0;
    char* qt_argv[] = {argc > 0 ? argv[0] : nullptr, nullptr};

    vantorel::TApplication application(qt_argc, qt_argv);
    application.SetTitle(
        QString::fromUtf8(vantorel::window_rules::kTitle.data(),
                          static_cast<qsizetype>(vantorel::window_rules::kTitle.size())));
    // The last backstop: the window's handlers catch their own failures, so
    // only one that leaves building the window or the loop itself comes here.
    try {
        application.CreateForm();
        return application.Run();
    } catch (...) {
        application.ShowFailure(std::current_exception());
        return 1;
    }
}

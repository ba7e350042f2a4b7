// Floors for the start-up benchmark: the same Qt set-up as the program.
// Built with FLOOR_WITH_LABEL as startup_text_floor, the floor the window is
// held to: one QLabel, the least that a window showing any text costs (the
// font database and one font). Built without it as startup_floor, a bare
// QWidget of the window's size, which never loads a font; shown for
// comparison only.
#include "first_paint.h"

#include <QApplication>
#include <QLabel>
#include <QWidget>

int main(int argc, char** argv) {
    int qtArgc = argc > 0 ? 1 : 0;
    char* qtArgv[] = {argc > 0 ? argv[0] : nullptr, nullptr};
    QApplication application(qtArgc, qtArgv);
    QApplication::setApplicationName(QStringLiteral("Vantorel"));
    QApplication::setApplicationDisplayName(QStringLiteral("Vantorel"));
    QApplication::setApplicationVersion(QStringLiteral(VANTOREL_VERSION));
    QGuiApplication::setDesktopFileName(QStringLiteral("org.vantorel.Vantorel"));
    QWidget window;
    window.setWindowTitle(QStringLiteral("Vantorel"));
    window.resize(421, 275);
    window.move(192, 110);
#ifdef FLOOR_WITH_LABEL
    QLabel label(QStringLiteral("Crystal frequency  [Hz] :"), &window);
    label.setGeometry(8, 16, 112, 14);
#endif
    FirstPaintReporter reporter;
    window.installEventFilter(&reporter);
    window.show();
    return QApplication::exec();
}

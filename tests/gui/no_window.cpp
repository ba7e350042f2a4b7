// Preloaded into the window program (LD_PRELOAD) so that making its main
// window fails as running out of memory would: the first QWidget built
// with a parent and flags, which is the main window, throws. The program's
// last backstop must then show the failure and end with status 1. Every
// later widget, the error box's among them, is built by Qt's own code.
#include <dlfcn.h>
#include <stdexcept>

namespace {

using WidgetConstructor = void (*)(void* self, void* parent, int flags);

} // namespace

// QWidget::QWidget(QWidget*, Qt::WindowFlags) as the program links to it,
// the base-object constructor; Qt::WindowFlags is passed as its int.
void PreloadedWidgetConstructor(void* self, void* parent,
                                int flags) __asm__("_ZN7QWidgetC2EPS_6QFlagsIN2Qt10WindowTypeEE");

void PreloadedWidgetConstructor(void* self, void* parent, int flags) {
    static bool failed = false;
    if (!failed) {
        failed = true;
        throw std::runtime_error("No memory left for the window");
    }
    static const auto qt = reinterpret_cast<WidgetConstructor>(
        ::dlsym(RTLD_NEXT, "_ZN7QWidgetC2EPS_6QFlagsIN2Qt10WindowTypeEE"));
    qt(self, parent, flags);
}

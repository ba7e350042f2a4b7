// Preloaded into the window program with no_window.cpp's library: the error
// box cannot be built either, as when memory has run out, so the program
// has nothing left but to say so on its standard error.
#include <new>

// QMessageBox::QMessageBox(Icon, const QString&, const QString&,
// StandardButtons, QWidget*, Qt::WindowFlags), the complete-object
// constructor the program calls; the enums and flags are passed as ints.
void PreloadedBoxConstructor(
    void* self, int icon, const void* title, const void* text, int buttons, void* parent,
    int flags) __asm__("_ZN11QMessageBoxC1ENS_4IconERK7QStringS3_6QFlagsINS_"
                       "14StandardButtonEEP7QWidgetS4_IN2Qt10WindowTypeEE");

void PreloadedBoxConstructor(void* /*self*/, int /*icon*/, const void* /*title*/,
                             const void* /*text*/, int /*buttons*/, void* /*parent*/,
                             int /*flags*/) {
    throw std::bad_alloc();
}

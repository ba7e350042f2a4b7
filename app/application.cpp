#include "application.h"

#include "serinit.h"
#include "window_rules.h"

#include <QMessageBox>

#if !defined(VANTOREL_VERSION) || !defined(VANTOREL_APP_ID)
#error "VANTOREL_VERSION and VANTOREL_APP_ID must come from the build"
#endif

namespace vantorel {

TApplication::TApplication(int& argc, char** argv) : QApplication(argc, argv) {
    setApplicationVersion(QStringLiteral(VANTOREL_VERSION));
    // Ties the window to its desktop entry (task bar icon and grouping).
    setDesktopFileName(QStringLiteral(VANTOREL_APP_ID));
}

TApplication::~TApplication() {
    if (MainFrm == main_form_.get()) {
        MainFrm = nullptr;
    }
}

void TApplication::SetTitle(const QString& title) {
    // Qt's display name is the application's name until one is set.
    setApplicationName(title);
}

QString TApplication::Title() const {
    return applicationDisplayName();
}

TMainFrm& TApplication::CreateForm() {
    main_form_ = std::make_unique<TMainFrm>(*this);
    MainFrm = main_form_.get();
    return *main_form_;
}

int TApplication::Run() {
    if (main_form_) {
        main_form_->show();
    }
    exec();
    MainFrm = nullptr;
    main_form_.reset();
    return 0;
}

void TApplication::ShowErrorBox(const std::string& text) noexcept {
    try {
        QWidget* parent = activeWindow();
        if (parent == nullptr) {
            parent = main_form_.get();
        }
        QMessageBox box(QMessageBox::Critical, Title(), QString::fromStdString(text),
                        QMessageBox::Ok, parent);
        box.setTextFormat(Qt::PlainText);
        box.exec();
    } catch (...) {
        // Showing the box itself failed (out of memory); nothing better
        // remains than to carry on, as after any other error box.
        qCritical("Could not show an error box");
    }
}

} // namespace vantorel

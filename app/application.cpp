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
    if (MainFrm == mainForm_.get()) {
        MainFrm = nullptr;
    }
}

void TApplication::SetTitle(const QString& title) {
    setApplicationName(title);
    setApplicationDisplayName(title);
}

QString TApplication::Title() const {
    return applicationDisplayName();
}

TMainFrm& TApplication::CreateForm() {
    mainForm_ = std::make_unique<TMainFrm>();
    MainFrm = mainForm_.get();
    return *mainForm_;
}

int TApplication::Run() {
    if (mainForm_) {
        mainForm_->show();
    }
    exec();
    MainFrm = nullptr;
    mainForm_.reset();
    return 0;
}

QString TApplication::MessageWithFullStop(const QString& message) {
    return QString::fromStdString(window_rules::MessageWithFullStop(message.toStdString()));
}

void TApplication::HandleException(std::exception_ptr failure) noexcept {
    try {
        ShowErrorBox(QString::fromStdString(window_rules::EscapedFailureText(failure)));
    } catch (...) {
        // Showing the box itself failed (out of memory); nothing better remains
        // than to carry on, as after any other error box.
        qCritical("Could not show an error box");
    }
}

void TApplication::ShowErrorBox(const QString& message) {
    QWidget* parent = activeWindow();
    if (parent == nullptr) {
        parent = mainForm_.get();
    }
    QMessageBox box(QMessageBox::Critical, Title(), MessageWithFullStop(message), QMessageBox::Ok,
                    parent);
    box.setTextFormat(Qt::PlainText);
    box.exec();
}

bool TApplication::notify(QObject* receiver, QEvent* event) {
    try {
        return QApplication::notify(receiver, event);
    } catch (...) {
        HandleException(std::current_exception());
        return false;
    }
}

} // namespace vantorel

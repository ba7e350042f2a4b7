#pragma once

#include "handler_guard.h"

#include <QApplication>
#include <QString>
#include <exception>
#include <memory>

namespace vantorel {

class TMainFrm;

// The application object: owns the main window, runs the event loop and is
// the one place where failures that escaped an event handler are shown.
class TApplication : public QApplication, public EscapedExceptionHandler {
    Q_OBJECT

public:
    // `argc` and `argv` must outlive the application, as QApplication needs.
    TApplication(int& argc, char** argv);
    ~TApplication() override;

    // The title shown in the task bar and as every error box's caption.
    void SetTitle(const QString& title);
    QString Title() const;

    // Creates the main window and makes it the global MainFrm; a second call
    // replaces the window.
    TMainFrm& CreateForm();
    TMainFrm* MainForm() const noexcept { return mainForm_.get(); }

    // Shows the main window and runs the event loop until a quit request
    // arrives (Exit, or the window closed); then destroys the window.
    // Returns the process exit code, which is always 0.
    int Run();

    // Shows `failure` in a modal error box and returns.
    void HandleException(std::exception_ptr failure) noexcept override;

    // The error box's text: the message with a full stop appended when it is
    // not empty and its last character sorts after ".".
    static QString MessageWithFullStop(const QString& message);

    // Last backstop for failures that reach Qt's event dispatch; handlers
    // are guarded before this, where they are dispatched.
    bool notify(QObject* receiver, QEvent* event) override;

private:
    void ShowErrorBox(const QString& message);

    std::unique_ptr<TMainFrm> mainForm_;
};

} // namespace vantorel

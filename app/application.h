#pragma once

#include "window_rules.h"

#include <QApplication>
#include <QString>
#include <memory>
#include <string>

namespace vantorel {

class TMainFrm;

// The application object: owns the main window, runs the event loop and
// shows the application's one error box.
class TApplication : public QApplication, public window_rules::ErrorDisplay {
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
    TMainFrm* MainForm() const noexcept { return main_form_.get(); }

    // Shows the main window and runs the event loop until a quit request
    // arrives (Exit, or the window closed); then destroys the window.
    // Returns the process exit code, which is always 0.
    int Run();

    // Shows `text` (UTF-8) in a modal error box and returns once it is closed.
    void ShowErrorBox(const std::string& text) noexcept override;

private:
    std::unique_ptr<TMainFrm> main_form_;
};

} // namespace vantorel

#pragma once

#include "window_rules.h"

#include <memory>
#include <string>
#include <string_view>
#include <windows.h>

namespace vantorel {

class TMainFrm;

// The application object on Windows: owns the main window, runs the message
// loop and shows the application's one error box.
class TApplication final : public window_rules::ErrorDisplay {
public:
    // Initialises the common controls the window uses.
    explicit TApplication(HINSTANCE instance);
    ~TApplication();
    TApplication(const TApplication&) = delete;
    TApplication& operator=(const TApplication&) = delete;

    // The title (UTF-8) shown as every error box's caption.
    void SetTitle(std::string_view title);
    const std::string& Title() const noexcept { return title_; }

    // Creates the main window and makes it the global MainFrm; a second call
    // replaces the window.
    TMainFrm& CreateForm();
    TMainFrm* MainForm() const noexcept { return main_form_.get(); }

    // Shows the main window and runs the message loop until a quit request
    // arrives (Exit, or the window closed); then destroys the window.
    // Returns the process exit code, which is always 0.
    int Run(int show = SW_SHOWNORMAL);

    // Shows `text` (UTF-8) in a modal error box (error icon, OK) and
    // returns once it is closed.
    void ShowErrorBox(const std::string& text) noexcept override;

private:
    HINSTANCE instance_;
    std::string title_;
    std::unique_ptr<TMainFrm> main_form_;
};

} // namespace vantorel

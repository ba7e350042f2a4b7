#pragma once

#include "window_rules.h"

#include <QStringList>
#include <QWidget>
#include <array>

class QEvent;
class QInputMethodEvent;
class QKeyEvent;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;

namespace vantorel {

// The program's one window: the crystal field, Calculate and Exit, and the
// list that shows the generated serinit listing. The controls are made from
// the form core's design table; they are this class's public fields, named
// as in the table and owned by the window through Qt's parent ownership.
class TMainFrm : public QWidget {
    Q_OBJECT

public:
    // Creates the window and its controls, hidden. Failures go to `errors`,
    // which must outlive the window.
    explicit TMainFrm(window_rules::ErrorDisplay& errors, QWidget* parent = nullptr);
    ~TMainFrm() override;

    QLabel* Label1 = nullptr;
    QLineEdit* Crystal_Edit = nullptr;
    QPushButton* CalBtn = nullptr;
    QListWidget* Serinit_ASM_LST = nullptr;
    QPushButton* ExitBtn = nullptr;

    // Calculate: shows the listing for the field's text in the list, or,
    // when the text is not a whole number, the application's error box with
    // the list untouched.
    void CalBtnClick(QObject* Sender);

    // Sees each character typed into the crystal field before the field
    // does. Carriage return runs Calculate first; then only digits and
    // backspace survive, every other character is set to 0 (dropped).
    void Crystal_EditKeyPress(QObject* Sender, char16_t& Key);

    // Exit: asks the event loop to end with exit code 0 once the current
    // handler has returned.
    void ExitBtnClick(QObject* Sender);

    // Sets the fonts for a screen of `logical_dpi_y` dots per inch and places
    // every control and the client area at the design's scale for it.
    void ApplyTextHeightRule(qreal logical_dpi_y);

    // The factor ApplyTextHeightRule last applied to the design geometry.
    double DesignScale() const noexcept { return scale_; }

protected:
    bool event(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void CreateControls();
    // Sets the window's and the list's fonts; returns the window's.
    QFont ApplyFonts(qreal logical_dpi_y);
    // Calculate's work: the listing in the list, or the error box.
    void Calculate();
    bool FilterKeyPress(QKeyEvent* event);
    void FilterInputMethod(QInputMethodEvent* event);
    // Runs the key filter over `typed`, one character after another as the
    // keyboard would type them; returns the characters it kept.
    QString JudgeTypedText(const QString& typed);

    QWidget* Control(window_rules::ControlId id) const noexcept {
        return controls_[window_rules::Index(id)];
    }

    window_rules::ErrorDisplay& errors_;
    // The controls in the design table's order.
    std::array<QWidget*, window_rules::kControls.size()> controls_{};
    // The installed family of each control's design font, chosen once:
    // every later font change only rescales it.
    std::array<QString, window_rules::kControls.size()> families_;
    QStringList shown_lines_; // the lines of the last listing shown
    double scale_ = 1.0;
};

// The one main window, set while the application owns it; null otherwise.
extern TMainFrm* MainFrm;

// The first of `families` installed under that name (a family several
// foundries supply counts too), else the first the font database knows by
// another name (an alias fontconfig resolves, a foundry it does not list),
// else the first; an empty list gives an empty name, which leaves Qt's
// default family.
QString InstalledFamily(const QStringList& families);

} // namespace vantorel

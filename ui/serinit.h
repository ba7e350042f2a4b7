#pragma once

#include <QStringList>
#include <QWidget>
#include <array>
#include <memory>
#include <optional>

class QEvent;
class QInputMethodEvent;
class QKeyEvent;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;

namespace Ui {
class TMainFrm;
}

namespace vantorel {

// The program's one window: the crystal field, Calculate and Exit, and the
// list that shows the generated serinit listing. Layout and captions come
// from serinit.ui; the controls are this class's public fields, named as in
// the layout and owned by the window through Qt's parent ownership.
class TMainFrm : public QWidget {
    Q_OBJECT

public:
    explicit TMainFrm(QWidget* parent = nullptr);
    ~TMainFrm() override;

    QLabel* Label1 = nullptr;
    QLineEdit* Crystal_Edit = nullptr;
    QPushButton* CalBtn = nullptr;
    QListWidget* Serinit_ASM_LST = nullptr;
    QPushButton* ExitBtn = nullptr;

    // Calculate: builds the listing for the field's text and replaces the
    // list's lines with it. A conversion failure propagates to the caller
    // with the list untouched.
    void CalBtnClick(QObject* Sender);

    // Sees each character typed into the crystal field before the field
    // does. Carriage return runs Calculate first; then only digits and
    // backspace survive, every other character is set to 0 (dropped).
    void Crystal_EditKeyPress(QObject* Sender, char16_t& Key);

    // Exit: asks the event loop to end with exit code 0 once the current
    // handler has returned.
    void ExitBtnClick(QObject* Sender);

    // Sets the fonts for a screen of `logicalDpiY` dots per inch and, when
    // the window's text gets taller than the design's, scales every
    // position and size (the client area included) by the same ratio.
    void ApplyTextHeightRule(qreal logicalDpiY);

    // The factor ApplyTextHeightRule last applied to the design geometry.
    double DesignScale() const noexcept { return scale_; }

protected:
    bool event(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    // Sets the window's and the list's fonts; returns the window's.
    QFont ApplyFonts(qreal logicalDpiY);
    // The design's client area at the current scale.
    QSize ScaledClient() const;
    bool FilterKeyPress(QKeyEvent* event);
    void FilterInputMethod(QInputMethodEvent* event);
    // Runs the key filter over `typed`; returns the characters it kept, or
    // no value when a handler failed (the failure has been reported).
    std::optional<QString> JudgeTypedText(const QString& typed);

    std::unique_ptr<Ui::TMainFrm> ui_;
    // The installed families the window's and the list's fonts use, chosen
    // once: every later font change only rescales them.
    QString windowFamily_;
    QString listFamily_;
    QStringList shownLines_; // the lines of the last listing shown
    struct DesignRect {
        QWidget* widget;
        QRect rect;
    };
    std::array<DesignRect, 5> design_{};
    QSize designClient_;
    double scale_ = 1.0;
};

// The one main window, set while the application owns it; null otherwise.
extern TMainFrm* MainFrm;

} // namespace vantorel

// Drives the real application object and the real main window on the
// offscreen platform: widgets are found by object name, keys and clicks go
// through Qt's event dispatch, and every modal box is closed from a timer.
#include "application.h"
#include "serinit.h"
#include "window_cases.h"
#include "window_rules.h"

#include <QAccessible>
#include <QApplication>
#include <QClipboard>
#include <QDragEnterEvent>
#include <QFontMetrics>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMessageBox>
#include <QMimeData>
#include <QPalette>
#include <QPushButton>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTimer>
#include <QtTest>
#include <algorithm>
#include <cstdio>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <utility>

using vantorel::TApplication;
using vantorel::TMainFrm;
namespace wr = vantorel::window_rules;

namespace {

// The view carries its own length and need not end in a null, so the length goes along with the
// pointer. The bytes are read as UTF-8, which keeps Thai text whole.
QString Text(std::string_view text) {
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

// The cast is unchecked. It holds because main() creates a TApplication as the application object
// and runs the tests while that object is alive.
TApplication* App() {
    return static_cast<TApplication*>(QCoreApplication::instance());
}

// A copy of what a message box showed, taken while the box is open, so that a test can compare it
// after the box is gone. The defaults stand for "no box came up": a test that expects no error
// finds `seen` false and `text` empty.
struct BoxSeen {
    bool seen = false;
    QString title;
    QString text;
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    int buttonCount = 0;
    bool okButton = false;
    bool plainText = false; // shows its text as it is, markup and all
    // Kept to compare with the form's address, not to reach into the widget.
    QWidget* parent = nullptr;
};

// Waits (polling, inside whatever loop is running) for a modal message box,
// records what it shows and presses its OK button. After `deadlineMs` it
// closes any modal window so that a test can fail but never hang.
class MessageBoxCloser {
public:
    // Polling starts here, so a closer has to exist before the action that opens the box: a modal
    // box blocks its caller, and from then on the timer fires inside the box's own event loop. The
    // lambda may hold `this` because the timer is a member, and the connection ends with it.
    explicit MessageBoxCloser(int deadlineMs = 5000) : deadlineMs_(deadlineMs) {
        timer_.setInterval(10);
        QObject::connect(&timer_, &QTimer::timeout, [this] { Poll(); });
        timer_.start();
        elapsed_.start();
    }
    // Returns a reference into the closer. Callers assign it to a BoxSeen of their own before the
    // closer goes out of scope.
    const BoxSeen& Seen() const { return seen_; }

private:
    // Runs on each tick of the timer, every 10 ms. A message box ends the polling at once; with
    // any other modal window, or none, polling goes on until the deadline.
    void Poll() {
        QWidget* modal = QApplication::activeModalWidget();
        // The timer is still running while the button below is pressed, so `seen_.seen` keeps a
        // nested tick from recording a second box over the first.
        if (auto* box = qobject_cast<QMessageBox*>(modal); box && !seen_.seen) {
            seen_.seen = true;
            seen_.title = box->windowTitle();
            seen_.text = box->text();
            seen_.icon = box->icon();
            seen_.buttonCount = static_cast<int>(box->buttons().size());
            seen_.okButton = box->button(QMessageBox::Ok) != nullptr;
            seen_.plainText = box->textFormat() == Qt::PlainText;
            seen_.parent = box->parentWidget();
            // Everything has been recorded by now, as the press closes the box. A box without an
            // OK button is rejected instead: its loop still ends, and `okButton` stays false for
            // the test to report.
            if (QAbstractButton* ok = box->button(QMessageBox::Ok)) {
                ok->click();
            } else {
                box->reject();
            }
            timer_.stop();
            return;
        }
        // Reached when no message box has come up, or when the modal window is of some other kind.
        // The timer stops in both cases, so one closer serves for one box or one deadline.
        if (elapsed_.elapsed() > deadlineMs_) {
            if (modal != nullptr) {
                modal->close();
            }
            timer_.stop();
        }
    }

    int deadlineMs_;
    QTimer timer_;
    // Started once, in the constructor, and never restarted: the deadline counts from the closer's
    // creation, not from the moment a window appears.
    QElapsedTimer elapsed_;
    BoxSeen seen_;
};

// The two keys that count as Enter: the main one and the keypad's.
void AddEnterKeyRows() {
    // Key and modifiers travel as plain int, which QFETCH reads back without a registered type.
    // The keypad's key has a code of its own and carries KeypadModifier, so a handler that
    // compares the key with Key_Return alone fails the second row.
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("modifiers");
    QTest::newRow("return") << int(Qt::Key_Return) << int(Qt::NoModifier);
    QTest::newRow("keypad enter") << int(Qt::Key_Enter) << int(Qt::KeypadModifier);
}

// Gathers the list's lines in order, so that one comparison covers both their number and their
// text.
QStringList ListLines(const QListWidget* list) {
    QStringList lines;
    for (int i = 0; i < list->count(); ++i) {
        lines << list->item(i)->text();
    }
    return lines;
}

} // namespace

// Qt Test calls init() before each test function, and again before each row of a test with data,
// so no test relies on the field or the list as another one left them. The tests then work on
// `frm` through the finders below.
class MainWindowTest : public QObject {
    Q_OBJECT

private:
    // Set by init() and not deleted by this class. The test that ends the event loop sets it back
    // to null once the window is gone.
    TMainFrm* frm = nullptr;

    // Searches the form's children at any depth, by name and by type: a widget of the right name
    // but another class does not match. A miss ends the whole run through qFatal, which is why
    // callers use the result without a check.
    template <typename T> T* Find(const char* name) {
        auto* w = frm->findChild<T*>(QString::fromLatin1(name));
        if (w == nullptr) {
            qFatal("no widget named %s", name);
        }
        return w;
    }
    QLineEdit* Edit() { return Find<QLineEdit>("Crystal_Edit"); }
    QListWidget* List() { return Find<QListWidget>("Serinit_ASM_LST"); }
    QPushButton* CalBtn() { return Find<QPushButton>("CalBtn"); }
    QPushButton* ExitBtn() { return Find<QPushButton>("ExitBtn"); }

    // Delivers both events directly and returns when they have been handled. The text is the
    // caller's, independent of the key, so that a test can pair Ctrl+V with "v" or with "\x16";
    // QTest::keyClick would work out the text by itself.
    void SendKey(QWidget* target, int key, Qt::KeyboardModifiers mods, const QString& text) {
        QKeyEvent press(QEvent::KeyPress, key, mods, text);
        QApplication::sendEvent(target, &press);
        QKeyEvent release(QEvent::KeyRelease, key, mods, text);
        QApplication::sendEvent(target, &release);
    }

private slots:
    // The global MainFrm and the application's MainForm() must both name the new form. Waiting for
    // the window to become active matters to the later tests: QApplication::focusWidget() is null
    // as long as no window of the application is active.
    void init() {
        frm = &App()->CreateForm();
        QCOMPARE(vantorel::MainFrm, frm);
        QCOMPARE(App()->MainForm(), frm);
        frm->show();
        frm->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(frm));
    }

    // The window applies the design table: names, captions, limits, hints.
    void objectNamesAndTitle() {
        QCOMPARE(frm->objectName(), QStringLiteral("MainFrm"));
        QCOMPARE(frm->windowTitle(), Text(wr::kTitle));
        QCOMPARE(App()->Title(), Text(wr::kTitle));
        QCOMPARE(QCoreApplication::applicationName(), Text(wr::kTitle));
        QCOMPARE(QCoreApplication::applicationVersion(), QStringLiteral(VANTOREL_VERSION));
        QCOMPARE(QGuiApplication::desktopFileName(), QStringLiteral("org.vantorel.Vantorel"));
        // Has to list the controls in the order of wr::kControls, as the loop below pairs the two
        // by index.
        const QWidget* fields[] = {frm->Label1, frm->Crystal_Edit, frm->CalBtn,
                                   frm->Serinit_ASM_LST, frm->ExitBtn};
        for (std::size_t i = 0; i < wr::kControls.size(); ++i) {
            const auto& design = wr::kControls[i];
            // The temporary string supplies the terminating null that the table's view does not
            // promise. It lives to the end of the statement, which covers the search.
            QWidget* control = Find<QWidget>(std::string(design.name).c_str());
            QCOMPARE(control, fields[i]);
            QCOMPARE(control->toolTip(), Text(design.hint));
            // The kind of widget decides which columns of the table apply. `design.labels` is
            // dereferenced for a label alone, so a label's row must have it set; the list matches
            // none of the three branches and has just its name, field and hint compared.
            if (auto* label = qobject_cast<QLabel*>(control)) {
                QCOMPARE(label->text(), Text(design.caption));
                QCOMPARE(label->buddy(),
                         Find<QWidget>(std::string(wr::Design(*design.labels).name).c_str()));
            } else if (auto* button = qobject_cast<QPushButton*>(control)) {
                QCOMPARE(button->text(), Text(design.caption));
            } else if (auto* edit = qobject_cast<QLineEdit*>(control)) {
                QCOMPARE(edit->maxLength(), design.max_length);
            }
        }
        QVERIFY(Edit()->text().isEmpty());
        QCOMPARE(List()->count(), 0);
        // Extended selection lets several lines be marked together, which the clipboard test
        // further down relies on.
        QCOMPARE(List()->selectionMode(), QAbstractItemView::ExtendedSelection);
        // A plain window, so Enter and Escape have no window-wide meaning.
        QVERIFY(qobject_cast<QDialog*>(frm) == nullptr);
        QVERIFY(!CalBtn()->isDefault() && !CalBtn()->autoDefault());
        QVERIFY(!ExitBtn()->isDefault() && !ExitBtn()->autoDefault());
    }

    void assistiveTechnologySeesAnApplicationWindow() {
        QAccessibleInterface* window = QAccessible::queryAccessibleInterface(frm);
        QVERIFY(window != nullptr);
        QCOMPARE(window->role(), QAccessible::Window);
        QCOMPARE(window->text(QAccessible::Name), QStringLiteral("Vantorel"));
        QAccessibleInterface* edit = QAccessible::queryAccessibleInterface(Edit());
        // This is the label's caption, not a text of the field: for a field without an accessible
        // name Qt reads the label whose buddy it is. Breaking the buddy link would leave the field
        // unnamed.
        QCOMPARE(edit->text(QAccessible::Name), QStringLiteral("Crystal frequency  [Hz] :"));
        // Only the window is announced as one; each control keeps its own kind.
        const std::pair<QWidget*, QAccessible::Role> roles[] = {
            {Find<QLabel>("Label1"), QAccessible::StaticText},
            {Edit(), QAccessible::EditableText},
            {CalBtn(), QAccessible::Button},
            {List(), QAccessible::List},
            {ExitBtn(), QAccessible::Button}};
        for (const auto& [control, role] : roles) {
            QCOMPARE(QAccessible::queryAccessibleInterface(control)->role(), role);
        }
    }

    // A dragged text would reach the field without passing its key filter.
    void theFieldRefusesADraggedText() {
        // The event keeps a pointer to the data without owning it, so `data` must outlive the
        // event. The text mixes digits and letters: even its acceptable part must not get in.
        QMimeData data;
        data.setText(QStringLiteral("12ab"));
        QDragEnterEvent enter(Edit()->rect().center(), Qt::CopyAction | Qt::MoveAction, &data,
                              Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(Edit(), &enter);
        // Refusing the enter event is enough, since Qt delivers no drop to a widget that did not
        // accept the drag.
        QVERIFY(!enter.isAccepted());
        QVERIFY(Edit()->text().isEmpty());
    }

    void focusStartsInTheCrystalField() { QTRY_COMPARE(QApplication::focusWidget(), Edit()); }

    // Whenever the window becomes active again, the focus is in the field,
    // wherever it was when the window was left.
    void activationPutsTheFocusInTheField() {
        // The focus has to leave the field first, or the last comparison would hold even if
        // activation did nothing.
        List()->setFocus();
        QCOMPARE(QApplication::focusWidget(), List());
        QWidget other;
        other.show();
        other.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&other));
        frm->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(frm));
        QTRY_COMPARE(QApplication::focusWidget(), Edit());
    }

    void tabOrderFollowsTheDesign() {
        const auto order = wr::TabOrder();
        QWidget* first = Find<QWidget>(std::string(wr::Design(order[0]).name).c_str());
        first->setFocus();
        // The loop runs to order.size() inclusive, and the remainder wraps the last step back to
        // the start. With three stops it expects 1, 2 and then 0, so the test also proves that Tab
        // goes round in a circle.
        for (std::size_t k = 1; k <= order.size(); ++k) {
            const auto& next = wr::Design(order[k % order.size()]);
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            QCOMPARE(QApplication::focusWidget()->objectName(), Text(next.name));
        }
    }

    // At 96 dpi the window is drawn as the golden layout says.
    void layoutAt96DpiIsTheGoldenOne() {
        namespace wc = vantorel::window_cases;
        // A scale of 1 is the precondition for comparing raw pixels. Equal minimum and maximum
        // sizes mean that the user cannot resize the window.
        QCOMPARE(frm->DesignScale(), 1.0);
        QCOMPARE(frm->minimumSize(), frm->maximumSize());
        // The lines must be built in the golden file's order, as the whole text is compared at
        // once: frame, client area, the controls as the table lists them, then the two list
        // colours.
        std::string shown = wc::LayoutLine("frame", {frm->pos().x(), frm->pos().y()}) +
                            wc::LayoutLine("client", {frm->width(), frm->height()});
        for (const auto& design : wr::kControls) {
            const QRect g = Find<QWidget>(std::string(design.name).c_str())->geometry();
            shown += wc::LayoutLine(design.name, {g.x(), g.y(), g.width(), g.height()});
        }
        const QPalette palette = List()->palette();
        for (const auto& [name, role] : {std::pair{"list_text", QPalette::Text},
                                         std::pair{"list_background", QPalette::Base}}) {
            const QColor c = palette.color(role);
            shown += wc::LayoutLine(name, {c.red(), c.green(), c.blue()});
        }
        QCOMPARE(QString::fromStdString(shown), QString::fromStdString(wc::GoldenLayout(
                                                    VANTOREL_GOLDEN_DIR "/window_layout.txt")));
    }

    void captionsShowWholeAndListingNeedsNoHorizontalScroll() {
        auto* label = Find<QLabel>("Label1");
        QVERIFY2(QFontMetrics(label->font()).horizontalAdvance(label->text()) <= label->width(),
                 qPrintable(label->font().family()));
        for (QPushButton* b : {CalBtn(), ExitBtn()}) {
            // The ampersand marks the accelerator and is not drawn, so it must not count towards
            // the width. The comparison asks for more than 8 pixels of the button to remain beside
            // the caption.
            const QString caption = QString(b->text()).remove(QLatin1Char('&'));
            QVERIFY(QFontMetrics(b->font()).horizontalAdvance(caption) < b->width() - 8);
        }
        QVERIFY(List()->fontInfo().fixedPitch());
        // setText does not pass the key filter, which would refuse the minus sign, so a negative
        // number reaches the calculation here.
        Edit()->setText(QStringLiteral("-2147483"));
        QTest::mouseClick(CalBtn(), Qt::LeftButton);
        QCOMPARE(List()->count(), 19);
        // A maximum of 0 means there is nothing to scroll to. The view may update its scroll bars
        // after the lines are added, hence the retry.
        QTRY_COMPARE(List()->horizontalScrollBar()->maximum(), 0);
    }

    // The package installs the Liberation fonts, the design's stand-ins;
    // each font must end up in the one its list asks for first.
    void fontsAreTheInstalledStandIns() {
        // fontInfo() tells which font was really matched, while font() would just repeat the
        // request and hide a substitution.
        QCOMPARE(Find<QLabel>("Label1")->fontInfo().family(),
                 QStringLiteral("Liberation Sans Narrow"));
        QCOMPARE(CalBtn()->fontInfo().family(), QStringLiteral("Liberation Sans Narrow"));
        QCOMPARE(List()->fontInfo().family(), QStringLiteral("Liberation Mono"));
    }

    void tallerTextScalesEverythingInProportion() {
        // 144 against the design's 96 gives 1.5. The window may choose a larger scale to fit the
        // caption, so the test takes the scale from the resulting width and checks the other
        // measures against it.
        frm->ApplyTextHeightRule(144.0);
        // The scale as the window shows it: at least the screen's 1.5, the
        // same for the window and every control (to the rounding pixel),
        // and the label's caption whole.
        const double s = static_cast<double>(frm->width()) / wr::kClientWidth;
        QVERIFY2(s >= 1.5, qPrintable(QString::number(s)));
        QVERIFY(qAbs(frm->height() - wr::kClientHeight * s) <= 1.0);
        for (const auto& design : wr::kControls) {
            const wr::Rect& r = design.rect;
            const QRect g = Find<QWidget>(std::string(design.name).c_str())->geometry();
            // The largest deviation of the four edges and sizes decides. One pixel is allowed for
            // rounding: at a scale of 1.5 a left edge of 33 becomes 49.5, and both 49 and 50 pass.
            const double off =
                std::max({qAbs(g.left() - r.left * s), qAbs(g.top() - r.top * s),
                          qAbs(g.width() - r.width * s), qAbs(g.height() - r.height * s)});
            QVERIFY2(off <= 1.0, qPrintable(QString::fromUtf8(design.name.data(),
                                                              qsizetype(design.name.size()))));
        }
        auto* label = Find<QLabel>("Label1");
        QVERIFY(QFontMetrics(label->font()).horizontalAdvance(label->text()) <= label->width());

        // Going back must give the exact design size, which shows that the rule scales from the
        // design and not from the size the window has at the moment.
        frm->ApplyTextHeightRule(96.0);
        QCOMPARE(frm->size(), QSize(wr::kClientWidth, wr::kClientHeight));
    }

    // The scale follows the window's own font, whatever the application's is.
    void theApplicationsFontLeavesTheScale() {
        const QFont before = QApplication::font();
        QFont large = before;
        // Far larger than normal text, so that a scale taken from the application's font could not
        // come out as 1 by chance.
        large.setPixelSize(40);
        QApplication::setFont(large);
        frm->ApplyTextHeightRule(96.0);
        // Restored before the comparisons, because a failing QCOMPARE returns at once and would
        // leave the large font to the tests that follow.
        QApplication::setFont(before);
        QCOMPARE(frm->DesignScale(), 1.0);
        QCOMPARE(frm->size(), QSize(wr::kClientWidth, wr::kClientHeight));
    }

    // The expected name is spelled as in the list of families, not as the font database has it:
    // "liberation mono" comes back in lower case. When nothing matches, the first name is returned
    // although it is not installed.
    void installedFamily_data() {
        QTest::addColumn<QStringList>("families");
        QTest::addColumn<QString>("chosen");
        const QString missing = QStringLiteral("No Such Family Vantorel");
        QTest::newRow("the first, installed")
            << QStringList{"Liberation Mono", "DejaVu Sans"} << "Liberation Mono";
        QTest::newRow("a later one, installed")
            << QStringList{missing, "Liberation Mono"} << "Liberation Mono";
        QTest::newRow("a name in another case")
            << QStringList{missing, "liberation mono"} << "liberation mono";
        // A name the font database resolves to an installed family: here
        // one with a foundry the database does not list.
        QTest::newRow("another name of an installed family")
            << QStringList{missing, "Liberation Mono [Nobody]"} << "Liberation Mono [Nobody]";
        QTest::newRow("none: the first") << QStringList{missing, "Nor This One"} << missing;
        QTest::newRow("an empty list") << QStringList{} << QString();
    }

    void installedFamily() {
        QFETCH(QStringList, families);
        QFETCH(QString, chosen);
        QCOMPARE(vantorel::InstalledFamily(families), chosen);
    }

    // A row reads: with `start` in the field and the cursor at `cursor`, the key leaves
    // `expected`. For "digit mid", a 0 typed at position 1 of "123" gives "1023". A row that
    // expects `start` again is a key that must change nothing.
    void keyFilter_data() {
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("modifiers");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("start");
        QTest::addColumn<int>("cursor");
        QTest::addColumn<QString>("expected");

        const int none = Qt::NoModifier;
        const int ctrl = Qt::ControlModifier;
        const QString s = QStringLiteral("123");
        QTest::newRow("digit") << int(Qt::Key_5) << none << "5" << s << 3 << "1235";
        QTest::newRow("digit mid") << int(Qt::Key_0) << none << "0" << s << 1 << "1023";
        QTest::newRow("keypad digit")
            << int(Qt::Key_7) << int(Qt::KeypadModifier) << "7" << s << 3 << "1237";
        // The digit is an acceptable one, but the field already holds its eight characters, so it
        // is the length limit that turns it away.
        QTest::newRow("ninth digit") << int(Qt::Key_9) << none << "9"
                                     << "12345678" << 8 << "12345678";
        QTest::newRow("letter") << int(Qt::Key_A) << none << "a" << s << 3 << s;
        QTest::newRow("capital") << int(Qt::Key_X) << int(Qt::ShiftModifier) << "X" << s << 3 << s;
        QTest::newRow("blank") << int(Qt::Key_Space) << none << " " << s << 3 << s;
        // The signs are typed at position 0, where they could begin a number, so their refusal
        // cannot be put down to the position.
        QTest::newRow("minus") << int(Qt::Key_Minus) << none << "-" << s << 0 << s;
        QTest::newRow("plus") << int(Qt::Key_Plus) << none << "+" << s << 0 << s;
        QTest::newRow("dollar") << int(Qt::Key_Dollar) << none << "$" << s << 0 << s;
        QTest::newRow("thai") << int(Qt::Key_unknown) << none << QString::fromUtf8("ก") << s << 3
                              << s;
        QTest::newRow("backspace") << int(Qt::Key_Backspace) << none << "\b" << s << 3 << "12";
        QTest::newRow("escape") << int(Qt::Key_Escape) << none << "\x1b" << s << 3 << s;
        // Qt's simulated Ctrl+V carries "v"; X11 sends U+0016. Neither pastes.
        QTest::newRow("ctrl+v as simulated") << int(Qt::Key_V) << ctrl << "v" << s << 3 << s;
        QTest::newRow("ctrl+v from X11") << int(Qt::Key_V) << ctrl << "\x16" << s << 3 << s;
        QTest::newRow("ctrl+x from X11") << int(Qt::Key_X) << ctrl << "\x18" << s << 3 << s;
        QTest::newRow("ctrl+z") << int(Qt::Key_Z) << ctrl << "\x1a" << s << 3 << s;
        // Keys that type nothing keep their usual meaning, whatever text X11
        // attaches to them.
        QTest::newRow("delete from X11") << int(Qt::Key_Delete) << none << "\x7f" << s << 1 << "13";
        QTest::newRow("delete") << int(Qt::Key_Delete) << none << "" << s << 0 << "23";
        // "45" is what keyFilter() puts on the clipboard. A row that must not paste would show up
        // by ending in "12345" as well.
        QTest::newRow("shift+insert pastes")
            << int(Qt::Key_Insert) << int(Qt::ShiftModifier) << "" << s << 3 << "12345";
        QTest::newRow("tab types nothing") << int(Qt::Key_Tab) << none << "\t" << s << 3 << s;
        // Alt+key types nothing on Windows; AltGr (Ctrl+Alt) types its
        // character, which the filter then judges.
        const int alt = Qt::AltModifier;
        QTest::newRow("alt+letter") << int(Qt::Key_A) << alt << "a" << s << 3 << s;
        QTest::newRow("alt+digit") << int(Qt::Key_1) << alt << "1" << s << 3 << s;
        QTest::newRow("meta+letter")
            << int(Qt::Key_A) << int(Qt::MetaModifier) << "a" << s << 3 << s;
        // With AltGr both Ctrl and Alt are set, so the filter must look at the pair before it
        // treats either as a reason to ignore the key. "@" then fails as a character, while the
        // "2" of the next row is accepted.
        QTest::newRow("altgr letter") << int(Qt::Key_Q) << (alt | ctrl) << "@" << s << 3 << s;
        QTest::newRow("altgr digit") << int(Qt::Key_2) << (alt | ctrl) << "2" << s << 3 << "1232";
        // Ctrl+H is code 8 and works as backspace, as on Windows.
        QTest::newRow("ctrl+h") << int(Qt::Key_H) << ctrl << "h" << s << 3 << "12";
        QTest::newRow("ctrl+h from X11") << int(Qt::Key_H) << ctrl << "\b" << s << 3 << "12";
        // A line edit would normally delete the word before the cursor here. The unchanged "123"
        // shows that the key is judged by its code, 127, and refused.
        QTest::newRow("ctrl+backspace is code 127")
            << int(Qt::Key_Backspace) << ctrl << "\x7f" << s << 3 << s;
    }

    void keyFilter() {
        QFETCH(int, key);
        QFETCH(int, modifiers);
        QFETCH(QString, text);
        QFETCH(QString, start);
        QFETCH(int, cursor);
        QFETCH(QString, expected);

        // The content differs from anything the rows type, so an unwanted paste is visible in the
        // field.
        QApplication::clipboard()->setText(QStringLiteral("45"));
        Edit()->setText(start);
        // Must come after setText, which moves the cursor to the end.
        Edit()->setCursorPosition(cursor);
        Edit()->setFocus();
        SendKey(Edit(), key, Qt::KeyboardModifiers(modifiers), text);
        QCOMPARE(Edit()->text(), expected);
        // None of these keys may start a calculation.
        QCOMPARE(List()->count(), 0);
    }

    // The behaviour both windows share (window_cases.h), typed through Qt.
    void sharedBehaviour_data() {
        // The rows carry an index into kCases instead of the case itself, which spares the table's
        // type a registration with Qt's meta-object system.
        QTest::addColumn<int>("index");
        for (std::size_t i = 0; i < vantorel::window_cases::kCases.size(); ++i) {
            QTest::newRow(std::string(vantorel::window_cases::kCases[i].name).c_str())
                << static_cast<int>(i);
        }
    }

    // Plays one case in the order a user would: an earlier calculation if there is one, pasted
    // text, typed keys, then the finishing action. After that it compares the field, the error box
    // and the list with the table.
    void sharedBehaviour() {
        QFETCH(int, index);
        using vantorel::window_cases::Finish;
        const auto& c = vantorel::window_cases::kCases[static_cast<std::size_t>(index)];
        // Leaves a listing from an earlier calculation in place, so that the case can show what a
        // later failure does to it.
        if (!c.before.empty()) {
            Edit()->setText(Text(c.before));
            QTest::mouseClick(CalBtn(), Qt::LeftButton);
            QCOMPARE(List()->count(), 19);
        }
        Edit()->setText(Text(c.pasted));
        Edit()->setFocus();
        // Declared outside the block so that it survives the closer, whose timer must not be
        // running during the checks further down.
        BoxSeen seen;
        {
            MessageBoxCloser closer;
            const Qt::KeyboardModifier ctrl = Qt::ControlModifier;
            for (const QChar ch : Text(c.typed)) {
                const char16_t code = ch.unicode();
                // Carriage return, backspace and line feed are codes 13, 8 and 10, so they also
                // fall in the range 1 to 26 tested below. They have to come first, or they would
                // be sent as Ctrl+M, Ctrl+H and Ctrl+J.
                if (ch == QLatin1Char('\r')) {
                    QTest::keyClick(Edit(), Qt::Key_Return);
                } else if (ch == QLatin1Char('\b')) {
                    QTest::keyClick(Edit(), Qt::Key_Backspace);
                } else if (ch == QLatin1Char('\n')) {
                    QTest::keyClick(Edit(), Qt::Key_Return, ctrl);
                } else if (code == 0x7f) {
                    QTest::keyClick(Edit(), Qt::Key_Backspace, ctrl);
                } else if (code >= 1 && code <= 26) {
                    // Codes 1 to 26 are the control characters of A to Z. 0x16 is 22, and Key_A +
                    // 22 - 1 is Key_V, so it is sent as Ctrl+V.
                    QTest::keyClick(Edit(), Qt::Key(Qt::Key_A + code - 1), ctrl);
                } else if (code < 0x80) {
                    QTest::keyClicks(Edit(), QString(ch));
                } else {
                    // QTest types Latin-1 only; a Thai key as X11 delivers it.
                    SendKey(Edit(), Qt::Key_unknown, Qt::NoModifier, QString(ch));
                }
            }
            switch (c.finish) {
            case Finish::kNothing:
                break;
            case Finish::kCalBtn:
                QTest::mouseClick(CalBtn(), Qt::LeftButton);
                break;
            case Finish::kAltC:
                QTest::keyClick(Edit(), Qt::Key_C, Qt::AltModifier);
                // The accelerator works the button without taking the focus from the field.
                QCOMPARE(QApplication::focusWidget(), Edit());
                break;
            case Finish::kAltCOnList:
                List()->setFocus();
                QTest::keyClick(List(), Qt::Key_C, Qt::AltModifier);
                break;
            case Finish::kEnterOnCalBtn:
                CalBtn()->setFocus();
                QTest::keyClick(CalBtn(), Qt::Key_Return);
                break;
            case Finish::kEnterOnList:
                List()->setFocus();
                QTest::keyClick(List(), Qt::Key_Return);
                break;
            case Finish::kEscape:
                QTest::keyClick(Edit(), Qt::Key_Escape);
                break;
            }
            // Has to be read inside the block: the closer and its record are gone after it.
            seen = closer.Seen();
        }
        QCOMPARE(Edit()->text(), Text(c.field));
        // An empty `error` in the table means that no box may appear. The text comparison then
        // holds too, because an unused record has an empty text.
        QCOMPARE(seen.seen, !c.error.empty());
        QCOMPARE(seen.text, Text(c.error));
        if (seen.seen) {
            QCOMPARE(seen.title, Text(wr::kTitle));
            QCOMPARE(seen.icon, QMessageBox::Critical);
            QCOMPARE(seen.buttonCount, 1);
            QVERIFY(seen.okButton);
            QVERIFY(seen.plainText);
        }
        // An accelerator shows the button pressed for a moment.
        QTRY_VERIFY(!CalBtn()->isDown());
        // None of the cases may close the window, neither by Escape nor by Enter.
        QVERIFY(frm->isVisible());
        if (c.constant.empty()) {
            QCOMPARE(List()->count(), 0);
        } else {
            QTRY_COMPARE(List()->count(), 19); // a shortcut may arrive a moment later
            // Row 9, counted from 0, is the line that carries the constant.
            QCOMPARE(List()->item(9)->text(),
                     QStringLiteral("             MOV     A,#") + Text(c.constant));
            // Every line, as the generator writes it for the crystal shown.
            const auto shown = wr::Calculate(c.error.empty() ? c.field : c.before);
            // A failed calculation must leave the earlier listing alone, so the expected lines
            // then come from `before`, not from the field. std::get throws if the result is no
            // listing; a case with a constant therefore needs a crystal that can be calculated.
            QStringList expected;
            for (const std::string_view line : std::get<vantorel::SerinitListing>(shown)) {
                expected << Text(line);
            }
            QCOMPARE(ListLines(List()), expected);
        }
    }

    void cursorKeysStillMove() {
        Edit()->setText(QStringLiteral("1234"));
        Edit()->setFocus();
        QTest::keyClick(Edit(), Qt::Key_Home);
        QCOMPARE(Edit()->cursorPosition(), 0);
        QTest::keyClick(Edit(), Qt::Key_Right);
        QCOMPARE(Edit()->cursorPosition(), 1);
        QTest::keyClick(Edit(), Qt::Key_End);
        QCOMPARE(Edit()->cursorPosition(), 4);
        // Ctrl with a key that is no letter types nothing: the field moves
        // by words as usual.
        QTest::keyClick(Edit(), Qt::Key_Left, Qt::ControlModifier);
        // "1234" is a single word, so one step to the left by words goes from 4 to 0, where a step
        // by characters would stop at 3.
        QCOMPARE(Edit()->cursorPosition(), 0);
    }

    void inputMethodCommitIsFiltered() {
        Edit()->setFocus();
        QInputMethodEvent commit;
        // Acceptable and refused characters alternate: 7, 6 and 8 stay, while the letter, the
        // blank and the Thai character are dropped one by one without spoiling the rest of the
        // commit.
        commit.setCommitString(QString::fromUtf8("7a6 ก8"));
        QApplication::sendEvent(Edit(), &commit);
        QCOMPARE(Edit()->text(), QStringLiteral("768"));
    }

    // An input method commits several characters at once; each passes the
    // key filter as if typed one after another, as on Windows, where each
    // arrives in a message of its own: a carriage return whose Calculate
    // fails shows the box, and the characters after it are still judged.
    void commitWithAFailedCalculation() {
        Edit()->clear();
        Edit()->setFocus();
        BoxSeen seen;
        {
            MessageBoxCloser closer;
            QInputMethodEvent commit;
            // The field is empty when the carriage return is handled, so the calculation fails and
            // the box opens in the middle of the commit. Once it is closed, "5" is accepted and
            // "x" refused.
            commit.setCommitString(QStringLiteral("\r5x"));
            QApplication::sendEvent(Edit(), &commit);
            seen = closer.Seen();
        }
        QVERIFY(seen.seen);
        // The quotes are empty because the message shows the field as it was at the carriage
        // return, before the 5 arrived.
        QCOMPARE(seen.text, QStringLiteral("'' is not a valid integer value."));
        QCOMPARE(Edit()->text(), QStringLiteral("5"));
        QCOMPARE(List()->count(), 0);
    }

    void enterCalculates_data() { AddEnterKeyRows(); }

    void enterCalculates() {
        QFETCH(int, key);
        QFETCH(int, modifiers);
        Edit()->setFocus();
        QTest::keyClicks(Edit(), QStringLiteral("768"));
        // The event's text holds the carriage return, as it does for a real Enter key.
        SendKey(Edit(), key, Qt::KeyboardModifiers(modifiers), QStringLiteral("\r"));
        QCOMPARE(List()->count(), 19);
        QCOMPARE(List()->item(9)->text(), QStringLiteral("             MOV     A,#2"));
        QCOMPARE(List()->item(10)->text(), QStringLiteral("             MOV     B,#=2"));
        // Enter calculates but leaves no character behind in the field.
        QCOMPARE(Edit()->text(), QStringLiteral("768"));
    }

    // Enter presses the focused button as the key goes down, as Windows'
    // dialog keys do, not when it comes up.
    void enterPressesTheFocusedButtonAsItGoesDown_data() { AddEnterKeyRows(); }

    void enterPressesTheFocusedButtonAsItGoesDown() {
        QFETCH(int, key);
        QFETCH(int, modifiers);
        Edit()->setText(QStringLiteral("768"));
        CalBtn()->setFocus();
        // The spy must be in place before the press, or the click it is to count would be missed.
        QSignalSpy clicks(CalBtn(), &QPushButton::clicked);
        // The press and the release are sent separately, not through SendKey, so that the list can
        // be checked while the key is still down.
        QKeyEvent press(QEvent::KeyPress, key, Qt::KeyboardModifiers(modifiers),
                        QStringLiteral("\r"));
        QApplication::sendEvent(CalBtn(), &press);
        QCOMPARE(List()->count(), 19);
        // and once only, the key's release adding nothing
        QKeyEvent release(QEvent::KeyRelease, key, Qt::KeyboardModifiers(modifiers),
                          QStringLiteral("\r"));
        QApplication::sendEvent(CalBtn(), &release);
        QCOMPARE(clicks.count(), 1);
    }

    void pastedTextIsJudgedByTheConversion() {
        QApplication::clipboard()->setText(QStringLiteral("$1x"));
        Edit()->setFocus();
        // Pasting passes over the key filter: "$" and "x" would both be refused as typed keys, yet
        // the text arrives whole. It is the calculation that rejects it.
        SendKey(Edit(), Qt::Key_Insert, Qt::ShiftModifier, QString());
        QCOMPARE(Edit()->text(), QStringLiteral("$1x"));
        BoxSeen seen;
        {
            MessageBoxCloser closer;
            QTest::mouseClick(CalBtn(), Qt::LeftButton);
            seen = closer.Seen();
        }
        QCOMPARE(seen.text, QStringLiteral("'$1x' is not a valid integer value."));
        QCOMPARE(List()->count(), 0);
    }

    void copyKeysInTheListLeaveTheClipboard_data() {
        // Ctrl+C has two rows because the event's text may be the letter or the control character
        // 3, and the list has to ignore the key in either form.
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("modifiers");
        QTest::addColumn<QString>("text");
        const int ctrl = Qt::ControlModifier;
        QTest::newRow("ctrl+c") << int(Qt::Key_C) << ctrl << "c";
        QTest::newRow("ctrl+c from X11") << int(Qt::Key_C) << ctrl << "\x03";
        QTest::newRow("ctrl+insert") << int(Qt::Key_Insert) << ctrl << "";
    }

    void copyKeysInTheListLeaveTheClipboard() {
        QFETCH(int, key);
        QFETCH(int, modifiers);
        QFETCH(QString, text);
        Edit()->setText(QStringLiteral("11059200"));
        QTest::mouseClick(CalBtn(), Qt::LeftButton);
        List()->setFocus();
        List()->setCurrentRow(9);
        // Two lines are selected, so a copy would have something to put on the clipboard.
        for (int row : {9, 10}) {
            List()->item(row)->setSelected(true);
        }
        // Set after the selection and right before the key, so that nothing but the key could
        // replace it.
        QApplication::clipboard()->setText(QStringLiteral("as it was"));
        SendKey(List(), key, Qt::KeyboardModifiers(modifiers), text);
        QCOMPARE(QApplication::clipboard()->text(), QStringLiteral("as it was"));
        // The key must leave the selection as it was, too.
        QCOMPARE(List()->selectedItems().size(), 2);
    }

    void hintOnTheListOnly() {
        QCOMPARE(List()->toolTip(), QString::fromUtf8("ไฟล์ serinit.asm จะต้องมีข้อมูลดังใน Listbox นี้"));
        // The form itself is in the list because Qt passes a hint request on to the parent when a
        // widget has no hint: one on the form would show over its controls.
        const QList<QWidget*> others = {frm, Find<QLabel>("Label1"), Edit(), CalBtn(), ExitBtn()};
        for (QWidget* w : others) {
            QVERIFY2(w->toolTip().isEmpty(), qPrintable(w->objectName()));
        }
    }

    // The process's exit code is checked on the real program
    // (test_window_process.py); here the loop must end and take the window
    // with it.
    void exitAndCloseEndTheLoop_data() {
        QTest::addColumn<QString>("how");
        QTest::newRow("exit button") << "exit";
        QTest::newRow("exit accelerator") << "alt+x";
        QTest::newRow("close the window") << "close";
    }

    // An error box belongs to the active window, and to the form when no
    // window is active, so that it stays in front of the form either way.
    void errorBoxBelongsToTheForm() {
        QWidget other;
        // The order matters. The first round uses the form as init() left it, active; the second
        // takes the activation away and does not give it back.
        for (const bool formActive : {true, false}) {
            if (!formActive) {
                other.show();
                other.activateWindow();
                QVERIFY(QTest::qWaitForWindowActive(&other));
                // Hiding the other window, instead of going back to the form, is what leaves the
                // application without an active window. That can take a moment, hence the retry
                // below.
                other.hide();
                QTRY_VERIFY(QApplication::activeWindow() == nullptr);
            }
            BoxSeen seen;
            {
                MessageBoxCloser closer;
                // Blocks in the box's own loop until the closer presses OK, so the record is
                // complete when the call returns.
                App()->ShowErrorBox("'x' is not a valid integer value.");
                seen = closer.Seen();
            }
            QVERIFY(seen.seen);
            // The same parent is expected in both rounds. The cast gives QCOMPARE two operands of
            // one type.
            QCOMPARE(seen.parent, static_cast<QWidget*>(frm));
        }
    }

    void exitAndCloseEndTheLoop() {
        QFETCH(QString, how);
        Edit()->setText(QStringLiteral("768"));
        QTest::mouseClick(CalBtn(), Qt::LeftButton);

        bool fallback = false;
        // Queued before Run(), which does not return while the loop is running. The zero timer
        // fires once the loop turns, so the window is closed from inside it, as a user would do.
        QTimer::singleShot(0, frm, [this, how] {
            if (how == QLatin1String("exit")) {
                QTest::mouseClick(ExitBtn(), Qt::LeftButton);
            } else if (how == QLatin1String("alt+x")) {
                QTest::keyClick(frm, Qt::Key_X, Qt::AltModifier);
            } else {
                frm->close();
            }
        });
        QTimer::singleShot(5000, App(), [&fallback] {
            fallback = true;
            QCoreApplication::exit(1);
        });
        App()->Run();
        QVERIFY(!fallback);
        // Both ways to the form must be null after the loop: the window has to be destroyed, not
        // merely hidden.
        QVERIFY(App()->MainForm() == nullptr);
        QVERIFY(vantorel::MainFrm == nullptr);
        // The form no longer exists, so the test drops its pointer too; the next init() sets it
        // again.
        frm = nullptr;
    }
};

// Written out instead of using QTEST_MAIN, since the tests need a TApplication as the application
// object and one check has to run after its destruction.
int main(int argc, char** argv) {
    // Outside the block, because the result is still needed when the application is gone.
    int failures = 0;
    {
        TApplication app(argc, argv);
        // Set before the tests run, as they compare the application's title and name with it.
        app.SetTitle(QStringLiteral("Vantorel"));
        // Declared after the application and therefore destroyed before it.
        MainWindowTest test;
        failures = QTest::qExec(&test, argc, argv);
        // An application that ends without running its form must not leave
        // MainFrm pointing at it; checked once the application is gone.
        app.CreateForm();
    }
    // Fails the run even when the tests passed, as qExec() has already returned and cannot count
    // this check.
    if (vantorel::MainFrm != nullptr) {
        std::fputs("FAIL: MainFrm outlives its application\n", stderr);
        return 1;
    }
    return failures;
}

#include "main_window_test.moc"

#include "serinit.h"

#include "handler_guard.h"
#include "serinit_listing.h"
#include "ui_serinit.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QCoreApplication>
#include <QFontDatabase>
#include <QFontMetrics>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QMetaObject>
#include <QPushButton>
#include <QResizeEvent>
#include <QStringList>
#include <algorithm>
#include <cmath>
#include <mutex>

namespace vantorel {

TMainFrm* MainFrm = nullptr;

namespace {

constexpr QPoint kDesignPosition{window_rules::kDesignLeft, window_rules::kDesignTop};

constexpr char16_t kCarriageReturn = 13;
constexpr char16_t kLineFeed = 10;
constexpr char16_t kBackspace = 8;
constexpr char16_t kEscape = 27;
constexpr char16_t kDelete = 127;

// The design names Windows fonts; Liberation Sans Narrow and Liberation Mono
// are their stand-ins elsewhere (the narrow sans keeps the label's caption
// inside its 112 pixels). The stand-ins come first, as they are what this
// program's package installs; Qt is given only the first installed family of
// each list (see InstalledFamily).
const QStringList kWindowFontFamilies = {"Liberation Sans Narrow", "MS Sans Serif", "Arial Narrow"};
const QStringList kListFontFamilies = {"Liberation Mono", "Courier New", "DejaVu Sans Mono"};

bool IsControlCode(QChar c) {
    return c.unicode() < 0x20 || c.unicode() == kDelete;
}

// What a key press types, as the key filter must judge it.
struct Typed {
    enum class Kind {
        Nothing,    // a key that types no character: the field handles it as usual
        Swallowed,  // Alt+key: Windows types nothing, and neither may the field
        Characters, // the characters in `text`, each judged by the filter
    };
    Kind kind = Kind::Nothing;
    QString text;
};

// The characters Windows would deliver for this key press. Qt attaches text
// to some keys that type nothing (X11 gives Delete U+007F and Tab U+0009,
// and simulated events give Ctrl+V the text "v"), so the key decides first.
Typed TypedText(const QKeyEvent& event) {
    using Kind = Typed::Kind;
    const Qt::KeyboardModifiers mods = event.modifiers();
    const bool ctrl = mods.testFlag(Qt::ControlModifier);
    const bool alt = mods.testFlag(Qt::AltModifier) || mods.testFlag(Qt::MetaModifier);
    const int key = event.key();
    const QString text = event.text();
    const bool printable = !text.isEmpty() && std::none_of(text.begin(), text.end(), IsControlCode);

    if (alt) {
        // Ctrl+Alt is AltGr on Windows and types its character; plain Alt
        // combinations are accelerators (handled before the key press
        // arrives) or type nothing.
        if (ctrl && printable) {
            return {Kind::Characters, text};
        }
        return {text.isEmpty() ? Kind::Nothing : Kind::Swallowed, {}};
    }
    switch (key) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        return {Kind::Characters, QString(QChar(ctrl ? kLineFeed : kCarriageReturn))};
    case Qt::Key_Backspace:
        return {Kind::Characters, QString(QChar(ctrl ? kDelete : kBackspace))};
    case Qt::Key_Escape:
        return {Kind::Characters, QString(QChar(kEscape))};
    default:
        break;
    }
    if (ctrl) {
        if (key >= Qt::Key_A && key <= Qt::Key_Z) {
            return {Kind::Characters, QString(QChar(static_cast<char16_t>(key - Qt::Key_A + 1)))};
        }
        return {};
    }
    if (!printable) {
        return {};
    }
    return {Kind::Characters, text};
}

// Qt exposes a plain top-level QWidget to assistive technology as a filler;
// the main window is an application window and says so (AT-SPI: frame).
QAccessibleInterface* MainWindowAccessible(const QString& className, QObject* object) {
    if (className == QLatin1String(TMainFrm::staticMetaObject.className()) && object != nullptr &&
        object->isWidgetType()) {
        return new QAccessibleWidget(static_cast<QWidget*>(object), QAccessible::Window);
    }
    return nullptr;
}

// The first of `families` that is installed, else the first. A font given a
// list of families has Qt ask fontconfig for the fallbacks of each font
// that uses it (a twentieth of the window's start-up instructions); the
// list's later families only matter when the first is missing.
QString InstalledFamily(const QStringList& families) {
    // The cheap look first: the names in the font database, where a family
    // that several foundries supply is listed as "Family [Foundry]".
    const QStringList installed = QFontDatabase::families();
    for (const QString& family : families) {
        const QString withFoundry = family + QStringLiteral(" [");
        for (const QString& name : installed) {
            if (name.compare(family, Qt::CaseInsensitive) == 0 ||
                name.startsWith(withFoundry, Qt::CaseInsensitive)) {
                return family;
            }
        }
    }
    // Then by another name of an installed family, which costs a fontconfig
    // look-up for each name asked about.
    for (const QString& family : families) {
        if (QFontDatabase::hasFamily(family)) {
            return family;
        }
    }
    return families.front();
}

QFont DesignFont(const QString& family, QFont::StyleHint hint, int pixelSize) {
    QFont font;
    font.setFamily(family);
    font.setStyleHint(hint);
    font.setPixelSize(pixelSize);
    return font;
}

using window_rules::Scaled;

QRect Scaled(const QRect& r, double scale) {
    return {Scaled(r.x(), scale), Scaled(r.y(), scale), Scaled(r.width(), scale),
            Scaled(r.height(), scale)};
}

} // namespace

TMainFrm::TMainFrm(QWidget* parent)
    : QWidget(parent), ui_(std::make_unique<Ui::TMainFrm>()),
      windowFamily_(InstalledFamily(kWindowFontFamilies)),
      listFamily_(InstalledFamily(kListFontFamilies)) {
    // The fonts are set before the controls exist, so that each control lays
    // out its text once, in the design's font.
    static std::once_flag accessibleFactory;
    std::call_once(accessibleFactory, [] { QAccessible::installFactory(MainWindowAccessible); });
    ApplyFonts(logicalDpiY());
    ui_->setupUi(this);
    Label1 = ui_->Label1;
    Crystal_Edit = ui_->Crystal_Edit;
    CalBtn = ui_->CalBtn;
    Serinit_ASM_LST = ui_->Serinit_ASM_LST;
    ExitBtn = ui_->ExitBtn;
    setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                   Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint |
                   Qt::MSWindowsFixedSizeDialogHint);

    design_ = {{{Label1, Label1->geometry()},
                {Crystal_Edit, Crystal_Edit->geometry()},
                {CalBtn, CalBtn->geometry()},
                {Serinit_ASM_LST, Serinit_ASM_LST->geometry()},
                {ExitBtn, ExitBtn->geometry()}}};
    designClient_ = size();

    QPalette listPalette = Serinit_ASM_LST->palette();
    listPalette.setColor(QPalette::Base, Qt::white);
    listPalette.setColor(QPalette::Text, QColor(0x00, 0x00, 0x80)); // navy
    Serinit_ASM_LST->setPalette(listPalette);

    Crystal_Edit->installEventFilter(this);
    Serinit_ASM_LST->installEventFilter(this);
    CalBtn->installEventFilter(this);
    ExitBtn->installEventFilter(this);
    connect(CalBtn, &QPushButton::clicked, this,
            [this] { GuardHandler([this] { CalBtnClick(CalBtn); }); });
    connect(ExitBtn, &QPushButton::clicked, this,
            [this] { GuardHandler([this] { ExitBtnClick(ExitBtn); }); });

    ApplyTextHeightRule(logicalDpiY());
    move(kDesignPosition);
}

TMainFrm::~TMainFrm() = default;

void TMainFrm::CalBtnClick(QObject* /*Sender*/) {
    const SerinitListing listing = BuildSerinitListing(Crystal_Edit->text().toStdString());
    QStringList lines;
    lines.reserve(static_cast<qsizetype>(listing.size()));
    for (std::size_t i = 0; i < listing.size(); ++i) {
        const QLatin1String line(listing[i].data(), static_cast<qsizetype>(listing[i].size()));
        const auto index = static_cast<qsizetype>(i);
        // Only the constant's two lines change between calculations; the
        // others share the strings already shown instead of converting again.
        if (index < shownLines_.size() && shownLines_[index] == line) {
            lines.append(shownLines_[index]);
        } else {
            lines.append(QString(line));
        }
    }
    Serinit_ASM_LST->clear();
    Serinit_ASM_LST->addItems(lines);
    shownLines_ = std::move(lines);
}

void TMainFrm::Crystal_EditKeyPress(QObject* /*Sender*/, char16_t& Key) {
    if (window_rules::RunsCalculate(Key)) {
        CalBtnClick(CalBtn);
    }
    Key = static_cast<char16_t>(window_rules::FilteredKey(Key));
}

void TMainFrm::ExitBtnClick(QObject* /*Sender*/) {
    // Queued, so the handler returns before the loop sees the request.
    QMetaObject::invokeMethod(
        QCoreApplication::instance(), [] { QCoreApplication::exit(0); }, Qt::QueuedConnection);
}

QFont TMainFrm::ApplyFonts(qreal logicalDpiY) {
    // The design's 11-pixel fonts, scaled by the screen's dots per inch.
    const int pixels = window_rules::FontPixels(logicalDpiY);
    const QFont windowFont = DesignFont(windowFamily_, QFont::SansSerif, pixels);
    setFont(windowFont);
    if (Serinit_ASM_LST != nullptr) {
        Serinit_ASM_LST->setFont(DesignFont(listFamily_, QFont::TypeWriter, pixels));
    }
    return windowFont;
}

void TMainFrm::ApplyTextHeightRule(qreal logicalDpiY) {
    const QFont windowFont = ApplyFonts(logicalDpiY);

    // The design answers text taller than its 14 pixels by growing in
    // proportion. A stand-in font may be shorter than 14 pixels at 96 dpi
    // (Liberation Sans Narrow is 12); the design then holds as it is instead
    // of shrinking, which would clip the label's caption.
    const int textHeight = QFontMetrics(windowFont).height();
    scale_ = window_rules::TextHeightScale(textHeight);

    for (const auto& [widget, rect] : design_) {
        widget->setGeometry(Scaled(rect, scale_));
    }
    setFixedSize(ScaledClient());
}

QSize TMainFrm::ScaledClient() const {
    return {Scaled(designClient_.width(), scale_), Scaled(designClient_.height(), scale_)};
}

bool TMainFrm::event(QEvent* event) {
    if (event->type() == QEvent::WindowActivate) {
        Crystal_Edit->setFocus(Qt::ActiveWindowFocusReason);
    }
    return QWidget::event(event);
}

void TMainFrm::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    // The list is anchored to all four edges: it keeps its distance to each.
    const QRect list = Scaled(design_[3].rect, scale_);
    const QSize grow = event->size() - ScaledClient();
    Serinit_ASM_LST->setGeometry(list.adjusted(0, 0, grow.width(), grow.height()));
}

bool TMainFrm::eventFilter(QObject* watched, QEvent* event) {
    if ((watched == CalBtn || watched == ExitBtn) && event->type() == QEvent::KeyPress) {
        // Enter presses the focused button, as Space does; it is not a
        // window-wide default button.
        const auto* key = static_cast<QKeyEvent*>(event);
        const bool enter = key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter;
        if (enter && (key->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier) {
            static_cast<QPushButton*>(watched)->click();
            return true;
        }
    }
    if (watched == Serinit_ASM_LST && event->type() == QEvent::KeyPress &&
        static_cast<QKeyEvent*>(event)->matches(QKeySequence::Copy)) {
        // The window has no copy command. Qt's list would copy its current
        // line alone, which misleads when several lines are selected; the
        // way to a file is vantorel-cli -o.
        return true;
    }
    if (watched == Crystal_Edit) {
        if (event->type() == QEvent::KeyPress) {
            return FilterKeyPress(static_cast<QKeyEvent*>(event));
        }
        if (event->type() == QEvent::InputMethod) {
            FilterInputMethod(static_cast<QInputMethodEvent*>(event));
        }
    }
    return QWidget::eventFilter(watched, event);
}

std::optional<QString> TMainFrm::JudgeTypedText(const QString& typed) {
    QString kept;
    for (QChar c : typed) {
        char16_t key = c.unicode();
        if (!GuardHandler([&] { Crystal_EditKeyPress(Crystal_Edit, key); })) {
            return std::nullopt;
        }
        if (key != 0) {
            kept.append(QChar(key));
        }
    }
    return kept;
}

bool TMainFrm::FilterKeyPress(QKeyEvent* event) {
    const Typed typed = TypedText(*event);
    if (typed.kind == Typed::Kind::Nothing) {
        return false;
    }
    if (typed.kind == Typed::Kind::Swallowed) {
        return true;
    }
    const std::optional<QString> kept = JudgeTypedText(typed.text);
    if (!kept) {
        return true; // the handler failed; the characters are dropped
    }
    const bool plainKey =
        (event->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier)) ==
        Qt::NoModifier;
    if (plainKey && *kept == typed.text) {
        return false; // every character survived: the field types the key as usual
    }
    // Otherwise the field gets exactly what the filter kept; backspace may
    // come from a key that is not Backspace (Ctrl+H).
    for (QChar c : *kept) {
        if (c.unicode() == kBackspace) {
            Crystal_Edit->backspace();
        } else {
            Crystal_Edit->insert(QString(c));
        }
    }
    return true;
}

void TMainFrm::FilterInputMethod(QInputMethodEvent* event) {
    if (event->commitString().isEmpty()) {
        return;
    }
    const std::optional<QString> kept = JudgeTypedText(event->commitString());
    event->setCommitString(kept.value_or(QString()), event->replacementStart(),
                           event->replacementLength());
}

} // namespace vantorel

#include "serinit.h"

#include "handler_guard.h"
#include "serinit_listing.h"
#include "ui_serinit.h"

#include <QCoreApplication>
#include <QFontMetrics>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QMetaObject>
#include <QResizeEvent>
#include <QStringList>
#include <algorithm>
#include <cmath>

namespace vantorel {

TMainFrm* MainFrm = nullptr;

namespace {

// Design metrics: an 11-pixel font at 96 dpi whose text is 14 pixels high.
constexpr int kDesignFontPixels = 11;
constexpr qreal kDesignDpi = 96.0;
constexpr int kDesignTextHeight = 14;
constexpr QPoint kDesignPosition{192, 110};

constexpr char16_t kCarriageReturn = 13;
constexpr char16_t kLineFeed = 10;
constexpr char16_t kBackspace = 8;
constexpr char16_t kEscape = 27;
constexpr char16_t kDelete = 127;

// The design names Windows fonts; Liberation Sans Narrow and Liberation Mono
// are their stand-ins elsewhere (the narrow sans keeps the label's caption
// inside its 112 pixels). The stand-ins come first: looking up a family that
// is not installed makes fontconfig compute fallbacks, which cost a sixth of
// the start-up instructions.
const QStringList kWindowFontFamilies = {"Liberation Sans Narrow", "MS Sans Serif", "Arial Narrow"};
const QStringList kListFontFamilies = {"Liberation Mono", "Courier New", "DejaVu Sans Mono"};

bool IsControlCode(QChar c) {
    return c.unicode() < 0x20 || c.unicode() == kDelete;
}

// The character Windows would deliver for this key press, as the key
// filter sees it; no value for keys that type nothing. Qt attaches text to
// some keys that type nothing (X11 gives Delete U+007F and Tab U+0009, and
// simulated events give Ctrl+V the text "v"), so the key decides first.
std::optional<QString> TypedText(const QKeyEvent& event) {
    const Qt::KeyboardModifiers mods = event.modifiers();
    const bool ctrl = mods.testFlag(Qt::ControlModifier);
    // Alt combinations are accelerators, not typed characters.
    const bool alt = mods.testFlag(Qt::AltModifier) || mods.testFlag(Qt::MetaModifier);
    const int key = event.key();

    if (alt) {
        return std::nullopt;
    }
    switch (key) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        return QString(QChar(ctrl ? kLineFeed : kCarriageReturn));
    case Qt::Key_Backspace:
        return QString(QChar(ctrl ? kDelete : kBackspace));
    case Qt::Key_Escape:
        return QString(QChar(kEscape));
    default:
        break;
    }
    if (ctrl) {
        if (key >= Qt::Key_A && key <= Qt::Key_Z) {
            return QString(QChar(static_cast<char16_t>(key - Qt::Key_A + 1)));
        }
        return std::nullopt;
    }
    const QString text = event.text();
    if (text.isEmpty() || std::all_of(text.begin(), text.end(), IsControlCode)) {
        return std::nullopt;
    }
    return text;
}

QFont DesignFont(const QStringList& families, QFont::StyleHint hint, int pixelSize) {
    QFont font;
    font.setFamilies(families);
    font.setStyleHint(hint);
    font.setPixelSize(pixelSize);
    return font;
}

int Scaled(int value, double scale) {
    return static_cast<int>(std::lround(value * scale));
}

QRect Scaled(const QRect& r, double scale) {
    return {Scaled(r.x(), scale), Scaled(r.y(), scale), Scaled(r.width(), scale),
            Scaled(r.height(), scale)};
}

} // namespace

TMainFrm::TMainFrm(QWidget* parent) : QWidget(parent), ui_(std::make_unique<Ui::TMainFrm>()) {
    // The fonts are set before the controls exist, so that each control lays
    // out its text once, in the design's font.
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
    if (Key == kCarriageReturn) {
        CalBtnClick(CalBtn);
    }
    if (!((Key >= u'0' && Key <= u'9') || Key == kBackspace)) {
        Key = 0;
    }
}

void TMainFrm::ExitBtnClick(QObject* /*Sender*/) {
    // Queued, so the handler returns before the loop sees the request.
    QMetaObject::invokeMethod(
        QCoreApplication::instance(), [] { QCoreApplication::exit(0); }, Qt::QueuedConnection);
}

QFont TMainFrm::ApplyFonts(qreal logicalDpiY) {
    // The design's 11-pixel fonts, scaled by the screen's dots per inch.
    const int pixels = static_cast<int>(std::lround(kDesignFontPixels * logicalDpiY / kDesignDpi));
    const QFont windowFont = DesignFont(kWindowFontFamilies, QFont::SansSerif, pixels);
    setFont(windowFont);
    if (Serinit_ASM_LST != nullptr) {
        Serinit_ASM_LST->setFont(DesignFont(kListFontFamilies, QFont::TypeWriter, pixels));
    }
    return windowFont;
}

void TMainFrm::ApplyTextHeightRule(qreal logicalDpiY) {
    const QFont windowFont = ApplyFonts(logicalDpiY);

    // The design answers taller text by growing in proportion. The stand-in
    // font may be shorter than the design's 14 pixels at 96 dpi; the design
    // then holds as it is instead of shrinking, which would clip the label.
    const int textHeight = QFontMetrics(windowFont).height();
    const int designHeight =
        QFontMetrics(DesignFont(kWindowFontFamilies, QFont::SansSerif, kDesignFontPixels)).height();
    const int reference = std::min(kDesignTextHeight, designHeight);
    scale_ = textHeight == reference ? 1.0 : static_cast<double>(textHeight) / reference;
    if (scale_ < 1.0) {
        scale_ = 1.0;
    }

    for (const auto& [widget, rect] : design_) {
        widget->setGeometry(Scaled(rect, scale_));
    }
    setFixedSize(Scaled(designClient_.width(), scale_), Scaled(designClient_.height(), scale_));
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
    const QSize client(Scaled(designClient_.width(), scale_),
                       Scaled(designClient_.height(), scale_));
    const QSize grow = event->size() - client;
    Serinit_ASM_LST->setGeometry(list.adjusted(0, 0, grow.width(), grow.height()));
}

bool TMainFrm::eventFilter(QObject* watched, QEvent* event) {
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
    const std::optional<QString> typed = TypedText(*event);
    if (!typed) {
        return false; // types nothing: the field and the window handle it as usual
    }
    const std::optional<QString> kept = JudgeTypedText(*typed);
    if (kept && *kept == *typed) {
        return false; // every character survived: let the field type them
    }
    if (kept && !kept->isEmpty()) {
        Crystal_Edit->insert(*kept);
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

#include "serinit.h"

#include "serinit_listing.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QCoreApplication>
#include <QFontDatabase>
#include <QFontMetrics>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMetaObject>
#include <QPushButton>
#include <QStringList>
#include <algorithm>
#include <cmath>
#include <mutex>

namespace vantorel {

TMainFrm* MainFrm = nullptr;

namespace {

using window_rules::ControlKind;
using window_rules::kControls;

constexpr QPoint kDesignPosition{window_rules::kDesignLeft, window_rules::kDesignTop};

constexpr char16_t kCarriageReturn = 13;
constexpr char16_t kLineFeed = 10;
constexpr char16_t kBackspace = 8;
constexpr char16_t kEscape = 27;
constexpr char16_t kDelete = 127;

QString Text(std::string_view text) {
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

QStringList Families(std::span<const std::string_view> families) {
    QStringList list;
    for (const std::string_view family : families) {
        list << Text(family);
    }
    return list;
}

QColor ToQColor(const window_rules::Color& c) {
    return {c.red, c.green, c.blue};
}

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
QAccessibleInterface* MainWindowAccessible(const QString& class_name, QObject* object) {
    if (class_name == QLatin1String(TMainFrm::staticMetaObject.className()) && object != nullptr &&
        object->isWidgetType()) {
        return new QAccessibleWidget(static_cast<QWidget*>(object), QAccessible::Window);
    }
    return nullptr;
}

QFont DesignFont(const QString& family, const window_rules::FontDesign& design, int pixelSize) {
    QFont font;
    font.setFamily(family);
    font.setStyleHint(design.fixed_pitch ? QFont::TypeWriter : QFont::SansSerif);
    font.setPixelSize(pixelSize);
    return font;
}

QRect ToQRect(const window_rules::Rect& r) {
    return {r.left, r.top, r.width, r.height};
}

} // namespace

// One family rather than the design's list: a font given a list has Qt ask
// fontconfig for the fallbacks of each font that uses it (a twentieth of the
// window's start-up instructions), and the later families only matter when
// the first is missing.
QString InstalledFamily(const QStringList& families) {
    // The cheap look first: the names in the font database, where a family
    // that several foundries supply is listed as "Family [Foundry]".
    const QStringList installed = QFontDatabase::families();
    for (const QString& family : families) {
        const QString with_foundry = family + QStringLiteral(" [");
        for (const QString& name : installed) {
            if (name.compare(family, Qt::CaseInsensitive) == 0 ||
                name.startsWith(with_foundry, Qt::CaseInsensitive)) {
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
    return families.isEmpty() ? QString() : families.front();
}

TMainFrm::TMainFrm(window_rules::ErrorDisplay& errors, QWidget* parent)
    : QWidget(parent), errors_(errors) {
    // Each design font's family is looked up once, however many controls
    // use it.
    for (std::size_t i = 0; i < kControls.size(); ++i) {
        const auto same_font = [&](const window_rules::ControlDesign& c) {
            return c.font == kControls[i].font;
        };
        const auto first = std::find_if(kControls.begin(), kControls.end(), same_font);
        families_[i] = first->id == kControls[i].id
                           ? InstalledFamily(Families(kControls[i].font->elsewhere))
                           : families_[window_rules::Index(first->id)];
    }
    // The fonts are set before the controls exist, so that each control lays
    // out its text once, in the design's font.
    static std::once_flag accessible_factory;
    std::call_once(accessible_factory, [] { QAccessible::installFactory(MainWindowAccessible); });
    setObjectName(QStringLiteral("MainFrm"));
    setWindowTitle(Text(window_rules::kTitle));
    ApplyFonts(logicalDpiY());
    CreateControls();
    setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                   Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint |
                   Qt::MSWindowsFixedSizeDialogHint);

    for (const window_rules::ControlDesign& design : kControls) {
        QWidget* control = Control(design.id);
        if (design.colors) {
            QPalette palette = control->palette();
            palette.setColor(QPalette::Base, ToQColor(design.colors->background));
            palette.setColor(QPalette::Text, ToQColor(design.colors->text));
            control->setPalette(palette);
        }
        if (design.kind != ControlKind::Label) {
            control->installEventFilter(this);
        }
        if (design.command != window_rules::Command::None) {
            connect(static_cast<QPushButton*>(control), &QPushButton::clicked, this,
                    [this, command = design.command, control] {
                        window_rules::RunHandler(
                            errors_, [&] { window_rules::RunCommand(*this, command, control); });
                    });
        }
    }

    ApplyTextHeightRule(logicalDpiY());
    move(kDesignPosition);
}

TMainFrm::~TMainFrm() = default;

void TMainFrm::CreateControls() {
    for (std::size_t i = 0; i < kControls.size(); ++i) {
        const window_rules::ControlDesign& design = kControls[i];
        QWidget* control = nullptr;
        switch (design.kind) {
        case ControlKind::Label: {
            auto* label = new QLabel(Text(design.caption), this);
            label->setTextFormat(Qt::PlainText);
            label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
            control = label;
            break;
        }
        case ControlKind::Edit: {
            auto* edit = new QLineEdit(this);
            edit->setAcceptDrops(false);
            if (design.max_length > 0) {
                edit->setMaxLength(design.max_length);
            }
            control = edit;
            break;
        }
        case ControlKind::Button: {
            auto* button = new QPushButton(Text(design.caption), this);
            // Neither button is a default button: Enter has no window-wide meaning.
            button->setAutoDefault(false);
            button->setDefault(false);
            control = button;
            break;
        }
        case ControlKind::List: {
            auto* list = new QListWidget(this);
            list->setSelectionMode(QAbstractItemView::ExtendedSelection);
            list->setUniformItemSizes(true);
            control = list;
            break;
        }
        }
        control->setObjectName(Text(design.name));
        if (!design.hint.empty()) {
            control->setToolTip(Text(design.hint));
        }
        controls_[i] = control;
    }
    for (const window_rules::ControlDesign& design : kControls) {
        if (design.labels) {
            static_cast<QLabel*>(Control(design.id))->setBuddy(Control(*design.labels));
        }
    }
    const auto order = window_rules::TabOrder();
    for (std::size_t k = 1; k < order.size(); ++k) {
        QWidget::setTabOrder(Control(order[k - 1]), Control(order[k]));
    }
    using window_rules::ControlId;
    Label1 = static_cast<QLabel*>(Control(ControlId::Label1));
    Crystal_Edit = static_cast<QLineEdit*>(Control(ControlId::Crystal_Edit));
    CalBtn = static_cast<QPushButton*>(Control(ControlId::CalBtn));
    Serinit_ASM_LST = static_cast<QListWidget*>(Control(ControlId::Serinit_ASM_LST));
    ExitBtn = static_cast<QPushButton*>(Control(ControlId::ExitBtn));
}

void TMainFrm::CalBtnClick(QObject* /*Sender*/) {
    Calculate();
}

void TMainFrm::Calculate() {
    auto result = window_rules::Calculate(Crystal_Edit->text().toStdString());
    if (const auto* error = std::get_if<window_rules::ErrorBoxText>(&result)) {
        errors_.ShowErrorBox(error->text);
        return;
    }
    const SerinitListing& listing = std::get<SerinitListing>(result);
    QStringList lines;
    lines.reserve(static_cast<qsizetype>(listing.size()));
    for (std::size_t i = 0; i < listing.size(); ++i) {
        const QLatin1String line(listing[i].data(), static_cast<qsizetype>(listing[i].size()));
        const auto index = static_cast<qsizetype>(i);
        // Only the constant's two lines change between calculations; the
        // others share the strings already shown instead of converting again.
        if (index < shown_lines_.size() && shown_lines_[index] == line) {
            lines.append(shown_lines_[index]);
        } else {
            lines.append(QString(line));
        }
    }
    Serinit_ASM_LST->clear();
    Serinit_ASM_LST->addItems(lines);
    shown_lines_ = std::move(lines);
}

void TMainFrm::Crystal_EditKeyPress(QObject* /*Sender*/, char16_t& Key) {
    Key = static_cast<char16_t>(window_rules::KeyPress(Key, [this] { Calculate(); }));
}

void TMainFrm::ExitBtnClick(QObject* /*Sender*/) {
    // Queued, so the handler returns before the loop sees the request.
    QMetaObject::invokeMethod(
        QCoreApplication::instance(), [] { QCoreApplication::exit(0); }, Qt::QueuedConnection);
}

QFont TMainFrm::ApplyFonts(qreal logical_dpi_y) {
    // The design's fonts, each scaled by the screen's dots per inch.
    const auto pixels = [logical_dpi_y](const window_rules::FontDesign& font) {
        return window_rules::FontPixels(font, logical_dpi_y);
    };
    // The window's font is the first control's; a control with a font of
    // its own gets that.
    const window_rules::FontDesign& window_design = *kControls.front().font;
    const QFont window_font = DesignFont(families_.front(), window_design, pixels(window_design));
    setFont(window_font);
    for (std::size_t i = 0; i < kControls.size(); ++i) {
        if (controls_[i] != nullptr && kControls[i].font != &window_design) {
            controls_[i]->setFont(
                DesignFont(families_[i], *kControls[i].font, pixels(*kControls[i].font)));
        }
    }
    return window_font;
}

void TMainFrm::ApplyTextHeightRule(qreal logical_dpi_y) {
    const QFont window_font = ApplyFonts(logical_dpi_y);
    scale_ = window_rules::DesignScale(logical_dpi_y, QFontMetrics(window_font).height());
    for (std::size_t i = 0; i < kControls.size(); ++i) {
        controls_[i]->setGeometry(ToQRect(window_rules::Scaled(kControls[i].rect, scale_)));
    }
    setFixedSize(window_rules::Scaled(window_rules::kClientWidth, scale_),
                 window_rules::Scaled(window_rules::kClientHeight, scale_));
}

bool TMainFrm::event(QEvent* event) {
    if (event->type() == QEvent::WindowActivate) {
        Control(window_rules::kInitialFocus)->setFocus(Qt::ActiveWindowFocusReason);
    }
    return QWidget::event(event);
}

bool TMainFrm::eventFilter(QObject* watched, QEvent* event) {
    const bool button = std::any_of(kControls.begin(), kControls.end(), [&](const auto& design) {
        return design.command != window_rules::Command::None && Control(design.id) == watched;
    });
    if (button && event->type() == QEvent::KeyPress) {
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
    const bool key_press = event->type() == QEvent::KeyPress;
    if (watched == Crystal_Edit && (key_press || event->type() == QEvent::InputMethod)) {
        // Typing into the field is the key filter's handler: the whole of
        // it runs through the boundary, and a failure drops the event.
        bool filtered = true;
        window_rules::RunHandler(errors_, [&] {
            if (key_press) {
                filtered = FilterKeyPress(static_cast<QKeyEvent*>(event));
            } else {
                FilterInputMethod(static_cast<QInputMethodEvent*>(event));
                filtered = false;
            }
        });
        return filtered;
    }
    return false;
}

QString TMainFrm::JudgeTypedText(const QString& typed) {
    QString kept;
    for (QChar c : typed) {
        char16_t key = c.unicode();
        Crystal_EditKeyPress(Crystal_Edit, key);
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
    const QString kept = JudgeTypedText(typed.text);
    const bool plain_key =
        (event->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier)) ==
        Qt::NoModifier;
    if (plain_key && kept == typed.text) {
        return false; // every character survived: the field types the key as usual
    }
    // Otherwise the field gets exactly what the filter kept; backspace may
    // come from a key that is not Backspace (Ctrl+H).
    for (QChar c : kept) {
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
    event->setCommitString(JudgeTypedText(event->commitString()), event->replacementStart(),
                           event->replacementLength());
}

} // namespace vantorel

// The shared window procedures: the interface font and restyling of the controls, the
// proportional resizer, the main window's placement in the per-user registry, type-ahead.
#include "platform/controls/WindowHelpers.h"

#include "platform/controls/ctDEdit.h"
#include "platform/controls/ctDate.h"
#include "platform/controls/ctList.h"
#include "platform/controls/ctMEdit.h"
#include "platform/controls/ctNEdit.h"
#include "platform/win/Registry.h"

#include <QAbstractItemView>
#include <QAbstractSpinBox>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QMdiSubWindow>
#include <QPlainTextEdit>
#include <QPointer>
#include <QRadioButton>
#include <QScreen>
#include <QTextEdit>

#include <algorithm>

namespace vl::controls {

namespace {

// Gives windows one font, one look and one way of being placed, resized and searched by typing.
// Settings come through a replaceable source function that CurrentWindowSettings asks on each
// call. ApplyInterfaceFont and ApplyXPStyle walk a window's descendants and pick out controls by
// class or declared property, so a new kind of control must be recognisable by one of these.
// FormPosition turns window geometry into one registry text and back. EnableFormResize hangs a
// ProportionalResizer on a window without a layout, and AttachAutoComplete hangs a filter on a
// combo box's line edit that hands typed characters to AutoCompleteCombo.
std::function<WindowSettings()>& SettingsSource() {
    static std::function<WindowSettings()> source;
    return source;
}

// Asks the meta-object, so it sees declared properties and not dynamic ones. A property merely set
// at run time does not make a control match.
bool Has(const QObject* o, const char* property) {
    return o->metaObject()->indexOfProperty(property) >= 0;
}

// Starts from the font the property already holds, so bold, italic and the like survive the change
// of family and size.
void SetFontProperty(QObject* o, const char* property, const QString& name, int size) {
    QFont f = o->property(property).value<QFont>();
    f.setFamily(name);
    f.setPointSize(size);
    o->setProperty(property, QVariant::fromValue(f));
}

void SetWidgetFont(QWidget* w, const QString& name, int size) {
    QFont f = w->font();
    f.setFamily(name);
    f.setPointSize(size);
    w->setFont(f);
}

bool TakesFont(const QWidget* w) {
    return qobject_cast<const QLineEdit*>(w) || qobject_cast<const QTextEdit*>(w) ||
           qobject_cast<const QPlainTextEdit*>(w) || qobject_cast<const QComboBox*>(w) ||
           qobject_cast<const QAbstractItemView*>(w) || qobject_cast<const QLabel*>(w) ||
           qobject_cast<const QCheckBox*>(w) || qobject_cast<const QRadioButton*>(w) ||
           qobject_cast<const QAbstractSpinBox*>(w) || qobject_cast<const ctDEdit*>(w) ||
           qobject_cast<const ctNEdit*>(w) || qobject_cast<const ctMEdit*>(w) ||
           qobject_cast<const ctDate*>(w) || qobject_cast<const ctList*>(w);
}

bool GrowOnly(const QWidget* w) { return w->property("vlFontGrowOnly").toBool(); }

// The check matters because setProperty with an undeclared name would quietly add a dynamic
// property to the control.
void SetIfDeclared(QObject* o, const char* property, const QVariant& value) {
    if (Has(o, property)) o->setProperty(property, value);
}

// ---- placement in the per-user registry

const QString kRegistryApp = QStringLiteral("Veltrane");
const QString kRegistrySection = QStringLiteral("vlagenda");
constexpr int kTwipsPerPixel = 15;
// Applied to the saved width and height when they are read back: 3000 / 15 makes 200 pixels the
// smallest restored side.
constexpr int kMinimumTwips = 3000;

// Unnamed windows of the same class share one saved placement, because the class name stands in
// for the missing object name.
QString PlacementKey(const QWidget* window) {
    const QString name = window->objectName();
    return name.isEmpty() ? QString::fromLatin1(window->metaObject()->className()) : name;
}

QString ReadPlacement(const QString& key) {
    return vl::win::GetSetting(kRegistryApp, kRegistrySection, key);
}

void WritePlacement(const QString& key, const QString& value) {
    vl::win::SaveSetting(kRegistryApp, kRegistrySection, key, value);
}

// The placement counts as on a screen when its top strip (where the title bar is) is
// fully on one screen for at least 100 pixels of its width: the user can then reach it.
bool OnSomeScreen(const QRect& placement) {
    // For example, a window whose top is at 1060 on a screen that ends at 1080 shows 20 of the
    // strip's 24 rows and so does not count as reachable.
    const QRect strip(placement.left(), placement.top(), placement.width(),
                      std::min(placement.height(), 24));
    // A window narrower than 100 pixels must fit with its whole width, otherwise it could never
    // pass.
    const int needWidth = std::min(placement.width(), 100);
    for (QScreen* screen : QGuiApplication::screens()) {
        const QRect on = screen->availableGeometry().intersected(strip);
        if (on.height() >= strip.height() && on.width() >= needWidth) return true;
    }
    return false;
}

// ---- proportional resizer of windows without a layout

class ProportionalResizer : public QObject {
public:
    // Takes the window's present size as the design size, so create it once the controls are in
    // place. Being a child of the window, it is deleted along with it, and its object name is how
    // EnableFormResize finds it again instead of adding a second one.
    explicit ProportionalResizer(QWidget* window) : QObject(window), window_(window) {
        setObjectName(QStringLiteral("SSResizer1"));
        Record();
        window->installEventFilter(this);
    }

    // Records direct children only: a control nested deeper moves with its parent but keeps its
    // own size. Child windows such as dialogs are left out because their geometry is not relative
    // to this window.
    void Record() {
        design_ = window_->size();
        children_.clear();
        for (QWidget* child : window_->findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
            if (!child->isWindow()) children_.push_back({child, child->geometry()});
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        // An empty design size would mean dividing by zero below, so such a window is not scaled.
        if (watched == window_ && event->type() == QEvent::Resize && design_.width() > 0 &&
            design_.height() > 0) {
            const double sx = double(window_->width()) / design_.width();
            const double sy = double(window_->height()) / design_.height();
            // Scales from the recorded rectangles and not from the current ones, so rounding does
            // not build up over many resizes. With a design width of 400 and a window width of
            // 600, a control at x 10, width 100 goes to x 15, width 150.
            for (const auto& [child, rect] : children_) {
                // The guarded pointer turns null when a control is deleted after Record.
                if (!child) continue;
                child->setGeometry(qRound(rect.x() * sx), qRound(rect.y() * sy),
                                   qRound(rect.width() * sx), qRound(rect.height() * sy));
            }
        }
        return QObject::eventFilter(watched, event);
    }

private:
    QWidget* window_;
    QSize design_;
    std::vector<std::pair<QPointer<QWidget>, QRect>> children_;
};

// ---- type-ahead

class AutoCompleteFilter : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::KeyPress) {
            auto* key = static_cast<QKeyEvent*>(event);
            const QString text = key->text();
            if (!text.isEmpty() && text.at(0).isPrint() &&
                !(key->modifiers() & (Qt::ControlModifier | Qt::AltModifier))) {
                // Characters above 0x7FFF turn negative here; AutoCompleteCombo ignores codes
                // below 32, so they are typed in the normal way.
                std::int16_t code = static_cast<std::int16_t>(text.at(0).unicode());
                AutoCompleteCombo(code);
                // A printable character is not 0 to begin with, so 0 means the search used it.
                // Passing the key on would type the character over the selected completion.
                if (code == 0) return true;
            }
        }
        return QObject::eventFilter(watched, event);
    }
};

}  // namespace

void SetWindowSettingsSource(std::function<WindowSettings()> source) {
    SettingsSource() = std::move(source);
}

WindowSettings CurrentWindowSettings() {
    return SettingsSource() ? SettingsSource()() : WindowSettings{};
}

// Goes through descendants at every depth. Lambda connections made with the owner as context
// object are cut too, as the owner counts as their receiver.
void DetachChildren(QWidget* owner) {
    for (QObject* child : owner->findChildren<QObject*>()) {
        QObject::disconnect(child, nullptr, owner, nullptr);
        child->removeEventFilter(owner);
    }
}

// Name and size are settled before the window is tested, so a call with a null window still hands
// back the font that would be used. Each falls back from the caller's value to the settings and
// then to Arial 8.
void ApplyInterfaceFont(QWidget* window, QString& fontName, std::int16_t& fontSize) {
    const WindowSettings settings = CurrentWindowSettings();
    if (fontName.isEmpty()) fontName = settings.InterfaceFontName;
    if (fontName.isEmpty()) fontName = QStringLiteral("Arial");
    if (fontSize <= 0) fontSize = settings.InterfaceFontSize;
    if (fontSize <= 0) fontSize = 8;
    if (!window) return;

    for (QWidget* w : window->findChildren<QWidget*>()) {
        if (w->isWindow()) continue;  // a window of its own sets its own font
        static const char* const kFontProperties[] = {"TimeFont", "HeaderFont", "HourFont",
                                                      "TitleFont", "SubTextFont"};
        bool special = false;
        for (const char* p : kFontProperties) {
            if (Has(w, p)) {
                SetFontProperty(w, p, fontName, fontSize);
                special = true;
            }
        }
        if (GrowOnly(w)) {
            // A font set in pixels reports a point size of -1 and therefore counts as smaller.
            if (w->font().pointSize() <= fontSize) SetWidgetFont(w, fontName, fontSize);
        } else if (special || TakesFont(w)) {
            SetWidgetFont(w, fontName, fontSize);
        }
    }
}

void FormPosition(QWidget* window, const QString& action) {
    if (!window) return;
    const QString key = PlacementKey(window);
    if (action.compare(QStringLiteral("GET"), Qt::CaseInsensitive) != 0) {
        // A minimized or maximized window is saved with its normal geometry, if it has one, but
        // with state 2, so both open maximized next time.
        const Qt::WindowStates states = window->windowState();
        const bool notNormal = states & (Qt::WindowMinimized | Qt::WindowMaximized);
        const QRect g = notNormal && window->normalGeometry().isValid()
                            ? window->normalGeometry()
                            : QRect(window->pos(), window->size());
        // Negative values are stored as 0. A left edge at 100 pixels becomes "1500".
        auto twips = [](int px) { return QString::number(std::max(px, 0) * kTwipsPerPixel); };
        WritePlacement(key, QStringList{twips(g.x()), twips(g.y()), twips(g.width()),
                                        twips(g.height()),
                                        QString::number(notNormal ? 2 : 0)}
                                .join(QLatin1Char(',')));
        return;
    }

    const QStringList parts = ReadPlacement(key).split(QLatin1Char(','));
    QList<int> v;
    for (const QString& p : parts) {
        bool ok = false;
        const int n = p.trimmed().toInt(&ok);
        // Stops at the first part that is not a number. An absent entry, a damaged one and one
        // with too few or too many numbers all fail the count of five below and open the window
        // maximized.
        if (!ok) break;
        v.push_back(n);
    }
    if (v.size() != 5 || v[4] > 0) {
        window->setWindowState(window->windowState() | Qt::WindowMaximized);
        return;
    }
    const int left = std::max(v[0], 0) / kTwipsPerPixel;
    const int top = std::max(v[1], 0) / kTwipsPerPixel;
    const int width = std::max(v[2], kMinimumTwips) / kTwipsPerPixel;
    const int height = std::max(v[3], kMinimumTwips) / kTwipsPerPixel;
    // The states are cleared first so that the size and position that follow apply to a normal
    // window.
    window->setWindowState(window->windowState() & ~(Qt::WindowMaximized | Qt::WindowMinimized));
    if (OnSomeScreen(QRect(left, top, width, height))) {
        window->resize(width, height);
        window->move(left, top);
        return;
    }
    // Not on any screen now: keep the size, as far as the primary screen takes it, and leave
    // the position to the window system.
    QSize size(width, height);
    if (QScreen* primary = QGuiApplication::primaryScreen())
        size = size.boundedTo(primary->availableGeometry().size());
    window->resize(size);
}

// Visibility is not tested, so a hidden window that still exists counts. For an MDI window it is
// the inner widget's name that is compared, not that of the QMdiSubWindow around it.
bool IsFormLoaded(const QString& windowName) {
    for (QWidget* w : QApplication::allWidgets()) {
        const bool isForm =
            w->isWindow() || qobject_cast<QMdiSubWindow*>(w->parentWidget()) != nullptr;
        if (isForm && !qobject_cast<QMdiSubWindow*>(w) && w->objectName() == windowName)
            return true;
    }
    return false;
}

bool IsThemed() { return true; }

bool IsWinXPOrLater() { return true; }

void ApplyXPStyle(QWidget* window) {
    if (!window || !CurrentWindowSettings().WinXPOrLater || !IsThemed()) return;
    const QVariant border = QVariant::fromValue<qint64>(12164479);
    const QVariant buttonFace = QVariant::fromValue<qint64>(0x8000000F);
    const QVariant light3d = QVariant::fromValue<qint64>(0x80000016);
    // The branches exclude each other and their order decides: a control with a spin or drop
    // colour is styled as an edit even if it also declares header properties. Controls marked
    // grow-only are passed over entirely.
    for (QWidget* w : window->findChildren<QWidget*>()) {
        if (GrowOnly(w)) continue;
        if (Has(w, "SpinBackColor") || Has(w, "DropBackColor")) {
            SetIfDeclared(w, "BorderColor", border);
            SetIfDeclared(w, "SpinBackColor", buttonFace);
            SetIfDeclared(w, "DropBackColor", buttonFace);
            SetIfDeclared(w, "ButtonBevel", 0);
            SetIfDeclared(w, "BorderType", 0);
        } else if (Has(w, "HeaderBorder") && Has(w, "TitleBorder")) {
            SetIfDeclared(w, "BorderColor", border);
            SetIfDeclared(w, "HeaderBorder", 0);
            SetIfDeclared(w, "BorderType", 0);
            SetIfDeclared(w, "HeaderBackColor", light3d);
            SetIfDeclared(w, "TitleBackColor", light3d);
            SetIfDeclared(w, "TitleBorder", 0);
        } else if (Has(w, "LevelColor")) {
            SetIfDeclared(w, "LevelColor", QVariant::fromValue<qint64>(15260614));
            SetIfDeclared(w, "TitleColor", QVariant::fromValue<qint64>(8388608));
        }
    }
}

void EnableFormResize(QWidget* window) {
    if (!window) return;
    // Setting, never toggling: every activation of a dialog comes through here.
    if (window->windowFlags() & Qt::MSWindowsFixedSizeDialogHint) {
        // Changing the window flags hides a visible window, so it has to be shown again.
        const bool shown = window->isVisible();
        window->setWindowFlags(window->windowFlags() & ~Qt::MSWindowsFixedSizeDialogHint);
        if (shown) window->show();
    }
    QLayout* layout = window->layout();
    if (layout && layout->sizeConstraint() == QLayout::SetFixedSize)
        layout->setSizeConstraint(QLayout::SetDefaultConstraint);
    // Size limits set in code would still block resizing after the flag is gone. The layout's own
    // minimum is kept so that controls are not squeezed below it.
    if (window->minimumSize() == window->maximumSize() ||
        window->maximumSize() != QSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX)) {
        window->setMinimumSize(layout ? layout->minimumSize() : QSize(0, 0));
        window->setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
    }
    if (auto* dialog = qobject_cast<QDialog*>(window)) dialog->setSizeGripEnabled(true);

    QObject* resizer = window->findChild<QObject*>(QStringLiteral("SSResizer1"),
                                                   Qt::FindDirectChildrenOnly);
    // A layout already resizes the controls, and a second mechanism would fight with it over their
    // geometry.
    if (!resizer && !layout) resizer = new ProportionalResizer(window);
    if (resizer) {
        if (Has(resizer, "Enabled"))
            resizer->setProperty("Enabled", true);
        else if (auto* w = qobject_cast<QWidget*>(resizer))
            w->setEnabled(true);
    }
}

void AutoCompleteCombo(std::int16_t& keyCode) {
    QWidget* focus = QApplication::focusWidget();
    if (!focus || keyCode < 32) return;
    auto* combo = qobject_cast<QComboBox*>(focus);
    if (!combo && qobject_cast<QLineEdit*>(focus))
        combo = qobject_cast<QComboBox*>(focus->parentWidget());
    if (!combo || !combo->isEditable() || !combo->lineEdit()) return;
    QLineEdit* edit = combo->lineEdit();
    // An earlier completion leaves its tail selected, so the search uses the text before the
    // selection. With the entries "Anna" and "Anton", typing "an" gives "Anna" with "na" selected;
    // a following "t" searches for "Ant" and gives "Anton" with "on" selected.
    const int caret = edit->hasSelectedText() ? edit->selectionStart() : edit->cursorPosition();
    const QString search =
        edit->text().left(caret) + QChar(static_cast<char16_t>(keyCode));
    for (int i = 0; i < combo->count(); ++i) {
        const QString entry = combo->itemText(i);
        if (!entry.startsWith(search, Qt::CaseInsensitive)) continue;
        combo->setCurrentIndex(i);
        edit->setText(entry);
        edit->setSelection(static_cast<int>(search.size()),
                           static_cast<int>(entry.size() - search.size()));
        keyCode = 0;
        return;
    }
}

void AttachAutoComplete(QComboBox* combo) {
    if (!combo || !combo->isEditable() || !combo->lineEdit()) return;
    // Qt's completer would also react to typing and change the text this search has set.
    combo->setCompleter(nullptr);
    static const char* const kMarker = "vlAutoComplete";
    // The marker keeps repeated calls from installing a second filter, which would run the same
    // search again for each character without a match.
    if (combo->property(kMarker).toBool()) return;
    combo->setProperty(kMarker, true);
    combo->lineEdit()->installEventFilter(new AutoCompleteFilter(combo));
}

}  // namespace vl::controls

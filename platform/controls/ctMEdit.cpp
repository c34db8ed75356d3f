// The masked edit: the mask turned into the line edit's, what a typed or pasted character
// does, and the text with and without the mask's literals.
#include "platform/controls/ctMEdit.h"

#include "platform/ui/MsgBox.h"

#include <QHBoxLayout>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QLineEdit>

#include <algorithm>

namespace vl::controls {

namespace {

// Qt shows this in each empty place. As it is neither a letter nor a digit, it can't be a typed
// character, so the readers below can take it as "nothing here".
constexpr QChar kBlank = QLatin1Char('_');

bool IsPlace(QChar c) {
    return c == QLatin1Char('#') || c == QLatin1Char('A') || c == QLatin1Char('N');
}

bool Fits(QChar place, QChar c) {
    return place == QLatin1Char('#') ? c.isDigit() : c.isLetterOrNumber();
}

}  // namespace

int ctMEdit::PlaceCount(const QString& mask) {
    return static_cast<int>(std::count_if(mask.begin(), mask.end(), IsPlace));
}

// Uses Qt's optional kinds ("0", "n"), so Qt itself doesn't insist on a full entry; IsIncomplete
// judges that. "(###) ###-####" becomes "(000) 000-0000;_". A literal that Qt would read as a code
// gets a backslash, which isn't shown, so each mask character still takes one shown position. The
// other methods rely on that to index mask_ and the display text together.
QString ctMEdit::QtInputMask(const QString& mask) {
    if (mask.isEmpty()) return QString();
    static const QString special = QStringLiteral("AaNnXx90Dd#HhBb><!;[]{}\\");
    QString qt;
    for (QChar c : mask) {
        switch (c.unicode()) {
        case '#': qt += QLatin1Char('0'); break;
        case 'A':
        case 'N': qt += QLatin1Char('n'); break;
        default:
            if (special.contains(c)) qt += QLatin1Char('\\');
            qt += c;
        }
    }
    return qt + QLatin1Char(';') + kBlank;
}

ctMEdit::ctMEdit(QWidget* parent) : QWidget(parent) {
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    edit_ = new QLineEdit(this);
    edit_->setObjectName(QStringLiteral("edit"));
    layout->addWidget(edit_);
    setFocusProxy(edit_);
    setFocusPolicy(Qt::StrongFocus);
    // textChanged also fires for changes made by code, so SetText can raise Change too.
    connect(edit_, &QLineEdit::textChanged, this, [this] { emit Change(); });
    edit_->installEventFilter(this);
}

// The index serves directly as a cursor position: "(555) ___-____" gives 6. A whole entry gives
// -1.
int ctMEdit::FirstEmptyPosition() const {
    const QString shown = edit_->displayText();
    for (int i = 0; i < mask_.size() && i < shown.size(); ++i)
        if (IsPlace(mask_[i]) && (shown[i] == kBlank || shown[i] == QLatin1Char(' '))) return i;
    return -1;
}

bool ctMEdit::eventFilter(QObject* watched, QEvent* event) {
    // Only the cursor is moved; the event still goes on to the line edit, which does the
    // inserting. A selection is left alone so that the new text replaces it.
    if (watched == edit_ && !mask_.isEmpty() && !edit_->hasSelectedText() && InsertsText(event)) {
        const int empty = FirstEmptyPosition();
        if (empty >= 0) edit_->setCursorPosition(empty);
    }
    return QWidget::eventFilter(watched, event);
}

// A typed character, a paste (by key or from the box's own menu) or a character composed
// by an input method: whatever puts text in at the cursor.
bool ctMEdit::InsertsText(QEvent* event) {
    switch (event->type()) {
    case QEvent::KeyPress: {
        const auto* key = static_cast<QKeyEvent*>(event);
        // Tested before the modifiers, because the paste shortcut would fail the check for plain
        // typing below.
        if (key->matches(QKeySequence::Paste)) return true;
        const QString text = key->text();
        return !text.isEmpty() && text.at(0).isPrint() &&
               !(key->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier));
    }
    case QEvent::InputMethod: return !static_cast<QInputMethodEvent*>(event)->commitString().isEmpty();
    // A paste chosen from the menu sends no key event, so the cursor is placed before the menu
    // opens.
    case QEvent::ContextMenu: return true;
    default: return false;
    }
}

bool ctMEdit::IsIncomplete() const {
    if (mask_.isEmpty() || Text().isEmpty()) return false;
    const QString shown = edit_->displayText();
    int place = 0;
    for (int i = 0; i < mask_.size(); ++i) {
        if (!IsPlace(mask_[i])) continue;
        // Places past the required ones may stay empty. With 10 required, "(555) 123-4567 x____"
        // is complete, while "(555) 123-45__" fails at its ninth place.
        if (requiredPlaces_ >= 0 && place >= requiredPlaces_) break;
        ++place;
        if (i >= shown.size() || shown[i] == kBlank || shown[i] == QLatin1Char(' ')) return true;
    }
    return false;
}

// Null entries are skipped, and the search stops at the first incomplete box, so the user gets one
// message per call.
ctMEdit* RefuseIncompleteBox(const QList<ctMEdit*>& boxes) {
    for (ctMEdit* box : boxes) {
        if (!box || !box->IsIncomplete()) continue;
        vl::ui::MsgBox(QStringLiteral("The number \"%1\" is incomplete. Type all of its digits or leave the box empty.")
                           .arg(box->FormattedText()),
                       vl::ui::vbExclamation, QStringLiteral("Incomplete Number"));
        box->setFocus();
        return box;
    }
    return nullptr;
}

void ctMEdit::SetInputMask(const QString& mask) {
    // Must be read before mask_ changes, since Text uses the mask to tell typed characters from
    // literals.
    const QString typed = Text();
    mask_ = mask;
    edit_->setInputMask(QtInputMask(mask));
    SetText(typed);
}

// Empty places are skipped, not kept as gaps, so the result doesn't tell which place a character
// came from.
QString ctMEdit::Text() const {
    const QString shown = edit_->displayText();
    if (mask_.isEmpty()) return edit_->text();
    QString typed;
    for (int i = 0; i < mask_.size() && i < shown.size(); ++i)
        if (IsPlace(mask_[i]) && shown[i] != kBlank && shown[i] != QLatin1Char(' '))
            typed += shown[i];
    return typed;
}

QString ctMEdit::FormattedText() const { return edit_->displayText(); }

// A character that doesn't fit the current place is passed over for good; later places don't see
// it. With mask "##A", the text "1b2" gives "12_": the second "#" skips "b" and takes "2".
// Characters left after the last place are dropped.
void ctMEdit::SetText(const QString& text) {
    if (mask_.isEmpty()) {
        edit_->setText(text);
        return;
    }
    QString shown;
    int next = 0;
    for (QChar place : mask_) {
        if (!IsPlace(place)) {
            shown += place;
            continue;
        }
        while (next < text.size() && !Fits(place, text[next])) ++next;
        // Padding with blanks keeps the text as long as the mask, so later literals stay in
        // position.
        shown += next < text.size() ? text[next++] : kBlank;
    }
    edit_->setText(shown);
}

}  // namespace vl::controls

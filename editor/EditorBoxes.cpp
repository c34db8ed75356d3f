// The editor windows' shared boxes: the tagged text box, the separator and capital-letter key
// filters, a box's lost focus, buttons that never act on Enter, and a combo's item searches.
#include "editor/EditorBoxes.h"

#include <QComboBox>
#include <QEvent>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QRegularExpressionValidator>
#include <QTextCursor>

namespace vl::editor {

namespace {

// Leaving a box counts when the user moves on; a popup list or another window (a message,
// a dialog) taking the focus for a moment does not.
bool Counts(Qt::FocusReason reason) {
    return reason != Qt::PopupFocusReason && reason != Qt::ActiveWindowFocusReason;
}

bool IsSeparator(const QString& text) {
    return text == QLatin1String(";") || text == QLatin1String("|");
}

class KeyFilter : public QObject {
public:
    KeyFilter(QObject* parent, std::function<bool(QKeyEvent*)> refuse) : QObject(parent), refuse_(std::move(refuse)) {}

protected:
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::KeyPress) return refuse_(static_cast<QKeyEvent*>(event));
        return false;
    }

private:
    std::function<bool(QKeyEvent*)> refuse_;
};

class FocusFilter : public QObject {
public:
    FocusFilter(QObject* parent, std::function<void()> handler) : QObject(parent), handler_(std::move(handler)) {}

protected:
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::FocusOut && Counts(static_cast<QFocusEvent*>(event)->reason())) handler_();
        return false;
    }

private:
    std::function<void()> handler_;
};

QWidget* EditOf(QWidget* box) {
    if (auto* combo = qobject_cast<QComboBox*>(box); combo && combo->lineEdit()) return combo->lineEdit();
    return box;
}

}  // namespace

void TagLineEdit::keyPressEvent(QKeyEvent* event) {
    std::int16_t key = 0;
    if (event->key() == Qt::Key_Backspace)
        key = 8;
    else if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter)
        key = 13;
    else if (!event->text().isEmpty())
        key = static_cast<std::int16_t>(event->text().at(0).unicode());
    if (key != 0 && !isReadOnly()) {
        emit KeyPress(key);
        if (key == 0) {
            event->accept();
            return;
        }
    }
    QLineEdit::keyPressEvent(event);
}

void TagLineEdit::focusOutEvent(QFocusEvent* event) {
    QLineEdit::focusOutEvent(event);
    if (Counts(event->reason())) emit LostFocus();
}

void RefuseSeparators(QWidget* box) {
    QWidget* target = EditOf(box);
    target->installEventFilter(new KeyFilter(target, [](QKeyEvent* e) { return IsSeparator(e->text()); }));
    // Pasted text must not bring them in either: they would shift the fields of list rows.
    static const QRegularExpression noSeparators(QStringLiteral("[^;|]*"));
    if (auto* line = qobject_cast<QLineEdit*>(target)) {
        line->setValidator(new QRegularExpressionValidator(noSeparators, line));
    } else if (auto* plain = qobject_cast<QPlainTextEdit*>(target)) {
        QObject::connect(plain, &QPlainTextEdit::textChanged, plain, [plain] {
            const QString text = plain->toPlainText();
            if (!text.contains(QLatin1Char(';')) && !text.contains(QLatin1Char('|'))) return;
            QString clean = text;
            clean.remove(QLatin1Char(';')).remove(QLatin1Char('|'));
            plain->setPlainText(clean);
            plain->moveCursor(QTextCursor::End);
        });
    }
}

void CapitalLettersOnly(QLineEdit* box) {
    box->installEventFilter(new KeyFilter(box, [box](QKeyEvent* e) {
        if (e->key() == Qt::Key_Backspace || e->text().isEmpty()) return false;
        const QChar c = e->text().at(0);
        if (c >= QLatin1Char('A') && c <= QLatin1Char('Z')) return false;
        if (c >= QLatin1Char('a') && c <= QLatin1Char('z')) {
            box->insert(QString(c.toUpper()));
            return true;
        }
        return true;
    }));
}

void NoAutoDefaultButtons(QWidget* dialog) {
    for (QPushButton* b : dialog->findChildren<QPushButton*>()) b->setAutoDefault(false);
}

void OnLostFocus(QWidget* box, std::function<void()> handler) {
    // An editable combo box holds the focus itself and hands its focus events to its line
    // edit directly, past any filter there: the combo box is where the focus leaves.
    box->installEventFilter(new FocusFilter(box, std::move(handler)));
}

int FindItemStartingWith(const QComboBox* box, const QString& prefix, int from) {
    for (int i = std::max(0, from); i < box->count(); ++i)
        if (box->itemText(i).startsWith(prefix, Qt::CaseInsensitive)) return i;
    return -1;
}

int FindItemText(const QComboBox* box, const QString& text) {
    for (int i = 0; i < box->count(); ++i)
        if (box->itemText(i).compare(text, Qt::CaseInsensitive) == 0) return i;
    return -1;
}

int FindItemData(const QComboBox* box, qint64 data) {
    for (int i = 0; i < box->count(); ++i) {
        const QVariant v = box->itemData(i);
        if (v.isValid() && v.toLongLong() == data) return i;
    }
    return -1;
}

}  // namespace vl::editor

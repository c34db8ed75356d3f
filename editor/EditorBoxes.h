#pragma once
// Small pieces the editor's windows share: a text box that keeps a tag and reports its key
// presses and lost focus to the window, and the key filter that keeps the list separators
// ";" and "|" out of texts that end up in list rows.

#include <QLineEdit>
#include <QObject>
#include <QString>
#include <cstdint>
#include <functional>

class QComboBox;
class QWidget;

namespace vl::editor {

class TagLineEdit : public QLineEdit {
    Q_OBJECT
public:
    using QLineEdit::QLineEdit;
    QString Tag() const { return tag_; }
    void SetTag(const QString& tag) { tag_ = tag; }
    // A locked box takes no typing (an existing appointment's patient).
    bool Locked() const { return isReadOnly(); }
    void SetLocked(bool locked) { setReadOnly(locked); }

signals:
    // Before the box takes a typed character (Backspace is 8, Enter 13); a handler that sets
    // the code to 0 consumes the key.
    void KeyPress(std::int16_t& keyAscii);
    void LostFocus();

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

private:
    QString tag_;
};

// Refuses ";" and "|" typed or pasted into the widget (a line edit, a plain text edit or the
// edit of a combo box).
void RefuseSeparators(QWidget* box);
// Refuses every key but letters and Backspace, and turns small letters into capitals.
void CapitalLettersOnly(QLineEdit* box);

// Buttons of a dialog that Enter in a text box must not press.
void NoAutoDefaultButtons(QWidget* dialog);

// Calls `handler` whenever the widget (or the edit inside a combo box) loses the focus.
void OnLostFocus(QWidget* box, std::function<void()> handler);

// The first item (from `from`) whose text begins with `prefix`, letter case not counting; -1 none.
int FindItemStartingWith(const QComboBox* box, const QString& prefix, int from = 0);
// The first item whose text equals `text`, letter case not counting; -1 none.
int FindItemText(const QComboBox* box, const QString& text);
// The first item whose data equals `data`; -1 none.
int FindItemData(const QComboBox* box, qint64 data);

}  // namespace vl::editor

// The spelling dialog and the spell check that walks a note's text word by word through it.
#include "notes/frmSpell.h"

#include "notes/Speller.h"
#include "platform/ui/Modal.h"
#include "platform/ui/MsgBox.h"

#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QSet>
#include <QTextCursor>
#include <QVBoxLayout>

namespace vl::notes {

namespace {
// Walks the text of an edit box word by word and stops at a word the speller rejects, showing a
// modal dialog whose result code says what to do with it. The loop reads the box afresh on each
// turn and carries along just an offset and a set of ignored words, so its own edits are seen on
// the next turn. The dialog changes nothing in the box: it hands back an answer and the text of
// its edit field, and the loop applies them.
const QString kTitle = QStringLiteral("Spelling");
}

frmSpell::frmSpell(const QString& word, const QStringList& suggestions, QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("frmSpell"));
    setWindowTitle(kTitle);
    lblWord = new QLabel(QStringLiteral("Not in dictionary: ") + word, this);
    lblWord->setObjectName(QStringLiteral("lblWord"));
    lblWord->setTextFormat(Qt::PlainText);
    // With no suggestions the field holds the word itself, so pressing Change untouched puts the
    // same text back.
    txtWord = new QLineEdit(suggestions.isEmpty() ? word : suggestions.first(), this);
    txtWord->setObjectName(QStringLiteral("txtWord"));
    lstSuggestions = new QListWidget(this);
    lstSuggestions->setObjectName(QStringLiteral("lstSuggestions"));
    lstSuggestions->addItems(suggestions);
    // A button ends the dialog through done() with its Answer as the result. Cancelled is 0, the
    // same as QDialog::Rejected, so Escape ends the check just as Cancel does.
    const auto button = [this](const char* name, const QString& text, int answer) {
        auto* b = new QPushButton(text, this);
        b->setObjectName(QString::fromLatin1(name));
        connect(b, &QPushButton::clicked, this, [this, answer] { done(answer); });
        return b;
    };
    cmdChange = button("cmdChange", QStringLiteral("&Change"), Change);
    cmdIgnore = button("cmdIgnore", QStringLiteral("&Ignore"), Ignore);
    cmdIgnoreAll = button("cmdIgnoreAll", QStringLiteral("I&gnore All"), IgnoreAll);
    cmdAdd = button("cmdAdd", QStringLiteral("&Add"), Add);
    cmdCancel = button("cmdCancel", QStringLiteral("Cancel"), Cancelled);
    connect(lstSuggestions, &QListWidget::currentTextChanged, txtWord, &QLineEdit::setText);
    auto* grid = new QGridLayout(this);
    grid->addWidget(lblWord, 0, 0);
    grid->addWidget(txtWord, 1, 0);
    grid->addWidget(lstSuggestions, 2, 0, 5, 1);
    int row = 0;
    for (QPushButton* b : {cmdChange, cmdIgnore, cmdIgnoreAll, cmdAdd, cmdCancel}) grid->addWidget(b, row++ + 1, 1);
}

QString frmSpell::Replacement() const {
    return txtWord->text();
}

bool CheckSpelling(QPlainTextEdit* box, Speller& speller) {
    if (!speller.IsOpen() && !speller.OpenDefault()) {
        vl::ui::MsgBox(speller.LastError(), vl::ui::vbExclamation, kTitle);
        return false;
    }
    // A word is a run of letters, with inner apostrophes kept: "don't" is one word, while "B12"
    // yields "B" and a hyphen splits its word in two.
    static const QRegularExpression wordPattern(QStringLiteral("[A-Za-z\\x{00C0}-\\x{024F}]+(?:'[A-Za-z]+)*"));
    QSet<QString> ignored;
    qsizetype from = 0;
    while (true) {
        const QString text = box->toPlainText();
        const QRegularExpressionMatch m = wordPattern.match(text, from);
        if (!m.hasMatch()) break;
        const QString word = m.captured();
        const qsizetype at = m.capturedStart();
        from = m.capturedEnd();
        // Compared in lower case, so ignoring "Abc" also passes "ABC". The set lasts for this one
        // run.
        if (ignored.contains(word.toLower()) || speller.Check(word)) continue;
        QTextCursor cursor(box->document());
        cursor.setPosition(static_cast<int>(at));
        // The kept anchor selects the word, which shows it in the box and lets insertText replace
        // it.
        cursor.setPosition(static_cast<int>(m.capturedEnd()), QTextCursor::KeepAnchor);
        box->setTextCursor(cursor);
        frmSpell dialog(word, speller.Suggest(word), box->window());
        const int answer = vl::ui::ShowModal(&dialog);
        switch (answer) {
        case frmSpell::Change: {
            const QString replacement = dialog.Replacement();
            cursor.insertText(replacement);
            // Counted from the word's start, since the match's end belongs to the old text: a word
            // of 7 letters at 10 replaced by one of 3 goes on at 13, not 17. The replacement
            // itself is not checked.
            from = at + replacement.size();
            break;
        }
        case frmSpell::Ignore:
            break;
        case frmSpell::IgnoreAll:
            ignored.insert(word.toLower());
            break;
        case frmSpell::Add:
            if (!speller.Add(word)) vl::ui::MsgBox(speller.LastError(), vl::ui::vbExclamation, kTitle);
            break;
        default:
            return false;
        }
    }
    vl::ui::MsgBox(QStringLiteral("The spelling check is complete."), vl::ui::vbInformation, kTitle);
    return true;
}

}  // namespace vl::notes

#pragma once
// The spelling dialog: one word that is not in the dictionary, with suggestions; the user
// changes it, ignores it (once or everywhere), adds it to the user dictionary or stops.

#include <QDialog>

class QLabel;
class QLineEdit;
class QListWidget;
class QPlainTextEdit;
class QPushButton;

namespace vl::notes {

class Speller;

class frmSpell : public QDialog {
    Q_OBJECT

public:
    enum Answer { Cancelled = 0, Change = 1, Ignore = 2, IgnoreAll = 3, Add = 4 };

    frmSpell(const QString& word, const QStringList& suggestions, QWidget* parent = nullptr);

    // The text to put in place of the word (Change).
    QString Replacement() const;

    QLabel* lblWord = nullptr;
    QLineEdit* txtWord = nullptr;
    QListWidget* lstSuggestions = nullptr;
    QPushButton* cmdChange = nullptr;
    QPushButton* cmdIgnore = nullptr;
    QPushButton* cmdIgnoreAll = nullptr;
    QPushButton* cmdAdd = nullptr;
    QPushButton* cmdCancel = nullptr;
};

// Checks every word of the box, showing frmSpell for each one the dictionary lacks, and
// ends with "The spelling check is complete." unless the user stopped. Returns false when
// the dictionary could not be opened (after a message) or the user stopped.
bool CheckSpelling(QPlainTextEdit* box, Speller& speller);

}  // namespace vl::notes

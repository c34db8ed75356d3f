#pragma once
// The note-type chooser: the user's own note types, a separator, then every note type;
// OK stores the chosen type in ChosenNoteType.

#include <QDialog>

class QListWidget;
class QListWidgetItem;
class QPushButton;

namespace vl::notes {

inline constexpr int kSeparatorLength = 45;

class frmSNoteType : public QDialog {
    Q_OBJECT

public:
    explicit frmSNoteType(QWidget* parent = nullptr);

    // Sets ChosenNoteType to 0 and fills the list (a failed read is reported and leaves
    // the list as far as it was read).
    void Load();
    void cmdOK_Click();

    QListWidget* List1 = nullptr;
    QPushButton* cmdOK = nullptr;
    QPushButton* cmdCancel = nullptr;
};

// Shows the chooser modally; ChosenNoteType holds the answer afterwards (0: none).
void ShowNoteTypeChooser();

}  // namespace vl::notes

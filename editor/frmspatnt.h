#pragma once
// The patient search: the patients the user may book in one list, found by a part of the
// name, and on Select written straight into the appointment editor's patient fields.

#include <QDialog>

class QLineEdit;
class QPushButton;
class QProgressBar;

namespace vl::controls {
class ctList;
}

namespace vl::editor {

class frmnore;

class frmspatnt : public QDialog {
    Q_OBJECT

public:
    explicit frmspatnt(frmnore* editor, QWidget* parent = nullptr);

    void loadpatients();
    void cmdfind_Click();
    void cmdselect_Click();

    vl::controls::ctList* ctList1 = nullptr;
    QLineEdit* txtfind = nullptr;
    QPushButton* cmdfind = nullptr;
    QPushButton* cmdselect = nullptr;
    QPushButton* cmdcancel = nullptr;
    QProgressBar* pnlprogress = nullptr;

protected:
    void showEvent(QShowEvent* event) override;

private:
    frmnore* editor_;
};

}  // namespace vl::editor

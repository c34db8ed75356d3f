#pragma once
// The patient search: the patients the user may book in one list, found by a part of the
// name, and on Select written straight into the appointment editor's patient fields. The
// list opens with its first screenful; the rest is read on a connection of its own behind it
// and joins the list when it is there (Find waits for it, Select takes the row shown).

#include "editor/patients.h"

#include <QDialog>
#include <QTableView>

#include <memory>

class QLineEdit;
class QPushButton;
class QProgressBar;

namespace vl::editor {

class frmnore;
class PatientListModel;
struct PatientFill;

// The search's list: seven columns (counted from 1) over a model that holds the rows as read,
// so a practice's whole list costs no widget item per row; cells are laid out as shown.
class PatientList : public QTableView {
    Q_OBJECT

public:
    explicit PatientList(QWidget* parent = nullptr);

    void AddColumn(const QString& caption, int width);
    void SetRows(PatientTable rows);  // replaces every row
    // The whole list in place of its first rows: the current row and the rows in sight stay.
    void FillRows(PatientTable rows);
    int ListCount() const;
    QString CellText(int row, int column) const;
    QString RowTag(int row) const;  // the patient id
    int ListIndex() const;          // the current row; -1 none
    void SetListIndex(int row);
    void EnsureVisible(int row);

signals:
    void DblClick();

private:
    PatientListModel* model_;
};

class frmspatnt : public QDialog {
    Q_OBJECT

public:
    explicit frmspatnt(frmnore* editor, QWidget* parent = nullptr);
    ~frmspatnt() override;

    // How many rows the list opens with before the rest is read.
    static constexpr int kFirstRows = 64;

    void loadpatients();
    // True while the rest of the list is still being read.
    bool Filling() const { return fill_ != nullptr; }
    // Waits for the rest of the list and shows it (or the error that ended its read).
    void FinishFill();
    void cmdfind_Click();
    void cmdselect_Click();

    PatientList* ctList1 = nullptr;
    QLineEdit* txtfind = nullptr;
    QPushButton* cmdfind = nullptr;
    QPushButton* cmdselect = nullptr;
    QPushButton* cmdcancel = nullptr;
    QProgressBar* pnlprogress = nullptr;

protected:
    void showEvent(QShowEvent* event) override;

private:
    void StartFill();

    frmnore* editor_;
    std::unique_ptr<PatientFill> fill_;
};

}  // namespace vl::editor

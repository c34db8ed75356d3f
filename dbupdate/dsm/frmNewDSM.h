#pragma once
// The DSM note-section dialog: puts the "DSM/ICD Diagnosis" section into a chosen note
// type, in place of "DSM-IV Diagnosis" (Replace) or beside the sections of its group (Add).
// Every change is written at once; Close undoes nothing.

#include "platform/db/Connection.h"

#include <QDialog>
#include <QString>

class QLabel;
class QListWidget;
class QPushButton;

namespace vl::dbupdate {

class frmVLSchemaLift;

inline const QString kDsmIcdSection = QStringLiteral("DSM/ICD Diagnosis");
inline const QString kDsmIvSection = QStringLiteral("DSM-IV Diagnosis");
inline const QString kDsmDialogTitle = QStringLiteral("Veltrane");

class frmNewDSM : public QDialog {
    Q_OBJECT
public:
    // `conn`: the update program's product connection (may be null: loading then fails).
    explicit frmNewDSM(vl::db::Connection* conn, QWidget* parent = nullptr);

    // Loads the note types, selects the first and looks the DSM/ICD section up. False when
    // a query failed; the failure has been reported and the dialog is not to be shown.
    bool Form_Load();

    int GetDSMID(const QString& sname);
    void LoadNoteTYpes();
    void LoadNoteSections(short inote);

    int DsmSectionId() const { return dsmId_; }
    short BarLevel() const { return barLevel_; }
    short BarOrder() const { return barOrder_; }

    QLabel* Label1;
    QLabel* Label2;
    QListWidget* List1;
    QLabel* Label3;
    QListWidget* List2;
    QPushButton* Command1;
    QPushButton* Command2;
    QPushButton* Command3;

public slots:
    void List1_Click();
    void Command1_Click();
    void Command2_Click();
    void Command3_Click();

private:
    vl::db::Connection& Conn() const;
    int SelectedNoteType() const;
    bool RefuseWithoutSection();
    bool NewFormShown() const;

    vl::db::Connection* conn_;
    int dsmId_ = 0;
    short barLevel_ = 0;
    short barOrder_ = 0;
};

// Lets the update window's DSM button open this dialog on its product connection.
void InstallDsmDialog();

}  // namespace vl::dbupdate

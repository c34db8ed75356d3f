#pragma once
// The group session dialog: a group therapy session is one appointments row of the
// group-session kind, named after its group, with one AppointmentsGroup row per scheduled
// member and at most one room booking. The dialog books a new session at the time selected
// in the calling view or edits a stored one with its members' attendance. After the
// provider and room conflict tests, the session row, its booking, its members and its audit
// row are written in one transaction.

#include "views/common/ViewWindows.h"

#include <QDate>
#include <QDialog>
#include <QString>
#include <cstdint>

class QComboBox;
class QLabel;
class QPlainTextEdit;
class QPushButton;

namespace vl::controls {
class ctDEdit;
class ctList;
}  // namespace vl::controls

namespace vl::series {

class frmgrptx : public QDialog {
    Q_OBJECT

public:
    // Load: the lists are filled; nothing of the session yet.
    explicit frmgrptx(QWidget* parent = nullptr);

    // What the calling view hands over: for a new session (NewApptMode) the date and the
    // selected times; for a stored one its key, group, location, times, date, note and room.
    void Preset(const vl::views::HandOver& h);

    bool SessionChanged = false;
    bool FirstActivation = false;
    bool LocationTyped = false;
    std::int32_t SessionKey = 0;  // the row written by saveappt

    void loadgroups();
    void loadlocs();
    void loadroomslist();
    // The group's active members on the session date.
    void loadmembers(std::int32_t groupId);
    // The stored session's members as saved.
    void loadsavedmembers();
    bool okenabled() const;
    // Checks, conflict tests and the one-transaction write; false leaves the dialog open.
    bool saveappt();

    void cbogroup_Click();
    void cmdLoadMembers_Click();
    void cmdkept_Click();
    void cmdOk_Click();
    void cmdcancel_Click();
    void cbolocation_LostFocus();

    QComboBox* cbogroup = nullptr;
    QComboBox* cbolocation = nullptr;
    QComboBox* cborooms = nullptr;
    QPushButton* cmdrooms = nullptr;
    QLabel* lbldate = nullptr;
    vl::controls::ctDEdit* ctedate = nullptr;
    vl::controls::ctDEdit* ctstart = nullptr;
    vl::controls::ctDEdit* ctend = nullptr;
    vl::controls::ctList* ctList1 = nullptr;  // Schd, Name, Kept, H Phone, W Phone
    QPushButton* cmdLoadMembers = nullptr;
    QPushButton* cmdkept = nullptr;
    QPlainTextEdit* txtnotes = nullptr;
    QPushButton* cmdOk = nullptr;
    QPushButton* cmdcancel = nullptr;
    QPushButton* cmdhelp = nullptr;

protected:
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void BuildWindow();
    void Reevaluate();
    void Changed() { SessionChanged = true; }
    void MembersCaption();
    int AddMemberRow(const QString& name, const QString& homePhone, const QString& workPhone, const QString& data);
    std::int32_t ChosenGroupId() const;

    bool newSession_ = false;
    std::int32_t editKey_ = 0;  // the stored session's key, handed over by the view
    bool saved_ = false;
};

}  // namespace vl::series

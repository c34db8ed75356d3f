#pragma once
// Check-in: the arrival-time dialog, which stores a patient's arrival on the appointment
// handed over in CheckInApptKey (0 afterwards means it was not checked in), and the
// checked-in list's content (today's checked-in appointments with their arrival times).

#include "shell/frmCheckedIn.h"

#include <QDateTime>
#include <QDialog>
#include <QString>
#include <cstdint>
#include <vector>

class QLabel;
class QPushButton;

namespace vl::controls {
class ctDEdit;
class ctList;
}  // namespace vl::controls

namespace vl::rooms {

class frmarrivalTime : public QDialog {
    Q_OBJECT

public:
    explicit frmarrivalTime(QWidget* parent = nullptr);
    ~frmarrivalTime() override;

    // Fills the time box from the appointment row (its arrival, else the current time).
    void LoadCheckedinStatus();
    // Stores the arrival (today at the time entered) with the Checked-In status; false
    // (after a message) when nothing was stored.
    bool SaveCheckedIn();

    void Command1_Click();
    void cmdCancel_Click();

    QLabel* Label1 = nullptr;
    vl::controls::ctDEdit* ctstart = nullptr;
    QPushButton* Command1 = nullptr;
    QPushButton* cmdCancel = nullptr;

    // Escape and the close box count as Cancel.
    void reject() override;

protected:
    void closeEvent(QCloseEvent* event) override;
};

class frmCheckedInList : public vl::shell::frmCheckedIn {
    Q_OBJECT

public:
    explicit frmCheckedInList(QWidget* parent = nullptr);
    ~frmCheckedInList() override;

    void loadcheckedin() override;
    void cmdRefresh_Click() { loadcheckedin(); }
    void ctList1_DblClick();

    // What a row stands for, kept beside the list (never read back from its text).
    struct Row {
        std::int32_t key = 0;
        QString clinician;
        QDateTime arrival;  // invalid: none stored
    };
    const std::vector<Row>& Rows() const { return rows_; }

    vl::controls::ctList* ctList1 = nullptr;
    QPushButton* cmdRefresh = nullptr;

    // The arrival as the list shows it ("03/12/24 9:05 am").
    static QString ArrivalText(const QDateTime& arrival);
    // Writes a corrected arrival; false after telling why it was not written.
    bool UpdateArrival(std::int32_t key, const QDateTime& arrival);

private:
    std::vector<Row> rows_;
};

}  // namespace vl::rooms

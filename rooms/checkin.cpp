// Check-in: the arrival-time dialog's load and save, and the checked-in list with its arrival
// times, changed from the list.
#include "rooms/checkin.h"

#include "core/apptcodes.h"
#include "core/dezazida.h"
#include "core/rights.h"
#include "core/utilities.h"
#include "platform/controls/WindowHelpers.h"
#include "platform/controls/ctDEdit.h"
#include "platform/controls/ctList.h"
#include "platform/db/Connection.h"
#include "platform/ui/Clock.h"
#include "platform/ui/Modal.h"
#include "platform/ui/MsgBox.h"

#include <QCloseEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QLocale>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>
#include <algorithm>

namespace vl::rooms {

using vl::controls::ctDEdit;
using vl::core::MainDb;
using vl::core::SchedulerState;
using vl::core::State;
using namespace vl::ui;

namespace {

// Records when a patient arrived and lists those checked in today. The appointment's key travels
// in the shared State().CheckInApptKey: the opener sets it before the dialog is built, the dialog
// reads it to load and to save, and a cancel or failed save sets it to 0. The list opens the
// dialog on a double-click, reads the entered time and that key afterwards, and then updates its
// row and reloads. Times are handled as minutes from midnight, with a negative value for an empty
// box.
int MinuteOf(const QTime& t) {
    return t.hour() * 60 + t.minute();
}

// Today at the time entered, whatever day the appointment is on.
QDateTime ArrivalToday(int minute) {
    // The clamp keeps QTime valid: 545 becomes 9:05, a negative value becomes 0:00, and 1440
    // becomes 23:59 rather than wrapping round to midnight.
    return QDateTime(Today(), QTime(0, 0).addSecs(std::clamp(minute, 0, 1439) * 60));
}

}  // namespace

// The last step loads the stored time, so CheckInApptKey must be set before the dialog is
// constructed.
frmarrivalTime::frmarrivalTime(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("frmarrivalTime"));
    setWindowTitle(QStringLiteral("Arrival Time"));
    auto* layout = new QVBoxLayout(this);
    auto* row = new QHBoxLayout;
    Label1 = new QLabel(QStringLiteral("Arrival"), this);
    ctstart = new ctDEdit(ctDEdit::Kind::Time, this);
    ctstart->setObjectName(QStringLiteral("ctstart"));
    ctstart->setFont(QFont(QStringLiteral("Arial"), 10));
    row->addWidget(Label1);
    row->addWidget(ctstart);
    layout->addLayout(row);
    auto* buttons = new QHBoxLayout;
    Command1 = new QPushButton(QStringLiteral("Ok"), this);
    Command1->setObjectName(QStringLiteral("Command1"));
    cmdCancel = new QPushButton(QStringLiteral("&Cancel"), this);
    cmdCancel->setObjectName(QStringLiteral("cmdCancel"));
    buttons->addWidget(Command1);
    buttons->addWidget(cmdCancel);
    layout->addLayout(buttons);

    connect(Command1, &QPushButton::clicked, this, [this] { Command1_Click(); });
    connect(cmdCancel, &QPushButton::clicked, this, [this] { cmdCancel_Click(); });
    // A non-zero argument steps one minute down and stops at 0. Stepping up from an empty box (-1)
    // gives 0, which is midnight.
    connect(ctstart, &ctDEdit::Spin, this, [this](int down) {
        const int v = ctstart->TimeValue();
        if (down) {
            if (v >= 1) ctstart->SetTimeValue(v - 1);
        } else if (v < 1440) {
            ctstart->SetTimeValue(std::max(0, v + 1));
        }
    });
    connect(ctstart, &ctDEdit::InvalidEntry, this, [this](int) {
        // Leaves the box in the negative state that the Ok button turns down with a message.
        ctstart->SetValue(-1);
        ctstart->SelectText();
    });

    vl::controls::ApplyXPStyle(this);
    ctstart->SetUse24Hour(false);
    LoadCheckedinStatus();
}

frmarrivalTime::~frmarrivalTime() = default;

void frmarrivalTime::LoadCheckedinStatus() {
    // Stays invalid when the row is gone or holds no arrival, and the current time is then
    // proposed.
    QDateTime stored;
    try {
        vl::db::Recordset rs = MainDb().Query(QStringLiteral("SELECT CheckInTime FROM appointments WHERE nkeyid = ?"),
                                              {State().CheckInApptKey});
        if (!rs.Eof() && !rs.Field(QStringLiteral("CheckInTime")).isNull())
            stored = rs.Field(QStringLiteral("CheckInTime")).toDateTime();
    } catch (const vl::db::DbError&) {
        return;  // the box stays empty; OK then asks for a time
    }
    ctstart->SetTimeValue(MinuteOf(stored.isValid() ? stored.time() : Now().time()));
}

bool frmarrivalTime::SaveCheckedIn() {
    // Checked here as well as in the list, because the dialog can also be opened from the day
    // view's window table, which does no check of its own.
    if (!vl::core::RequireSchedulerRight(vl::core::SchedulerRight::Write)) return false;
    SchedulerState& s = State();
    const QDateTime arrival = ArrivalToday(ctstart->TimeValue());
    // The codes go into the statement as one array parameter: codes 1, 2 and 3 would be sent as
    // {1,2,3} and cast to integer[]. An appointment whose current ncolor is not among them is left
    // unchanged. COALESCE lets a row with no appttype count as type 0 instead of dropping out of
    // the comparison.
    QStringList codes;
    for (std::int32_t c : vl::core::kStatusCodes) codes << QString::number(c);
    try {
        // Only a patient's appointment is checked in; a group session or another kind keeps its code.
        const long long n = MainDb().Execute(
            QStringLiteral("UPDATE appointments SET CheckInTime = ?, ncolor = ? WHERE nkeyid = ? "
                           "AND ncolor = ANY (CAST(? AS integer[])) AND COALESCE(appttype, 0) <> ?"),
            {arrival, vl::core::kColorCheckedIn, s.CheckInApptKey, QLatin1Char('{') + codes.join(QLatin1Char(',')) + QLatin1Char('}'),
             vl::core::kApptTypeBlock});
        if (n > 0) return true;
        // No row updated has two possible causes: the appointment is gone, or its code or type
        // rules it out. This query tells them apart so that the right message is shown.
        vl::db::Recordset rs = MainDb().Query(QStringLiteral("SELECT nkeyid FROM appointments WHERE nkeyid = ?"), {s.CheckInApptKey});
        if (rs.Eof())
            MsgBox(QStringLiteral("Error saving arrival time. Another user may have deleted this appointment."), vbExclamation,
                   QStringLiteral("Error"));
        else
            MsgBox(QStringLiteral("Only a patient appointment can be checked in."), vbInformation);
    } catch (const vl::db::DbError& e) {
        vl::core::ReportDbError(QStringLiteral("Error saving arrival time. "), e);
    }
    return false;
}

void frmarrivalTime::Command1_Click() {
    if (ctstart->TimeValue() < 0) {
        MsgBox(QStringLiteral("Enter the arrival time."), vbExclamation, QStringLiteral("Missing Data"));
        ctstart->setFocus();
        return;
    }
    // Accepting leaves the key as it was, which is how the opener knows that the arrival was
    // stored.
    if (SaveCheckedIn()) {
        accept();
        return;
    }
    // A failed save closes the dialog too, and the 0 tells the opener that nothing was stored. The
    // user has already seen the reason.
    State().CheckInApptKey = 0;
    QDialog::reject();
}

void frmarrivalTime::cmdCancel_Click() {
    // Reaches the override below, which clears the key before closing.
    reject();
}

void frmarrivalTime::reject() {
    // Escape and the close box count as Cancel.
    State().CheckInApptKey = 0;
    QDialog::reject();
}

void frmarrivalTime::closeEvent(QCloseEvent* event) {
    State().CheckInApptKey = 0;
    QDialog::closeEvent(event);
}

// ---------------------------------------------------------------------------------------

frmCheckedInList::frmCheckedInList(QWidget* parent) : vl::shell::frmCheckedIn(parent) {
    auto* layout = new QVBoxLayout(this);
    ctList1 = new vl::controls::ctList(this);
    ctList1->setObjectName(QStringLiteral("ctList1"));
    ctList1->AddColumn(QStringLiteral("Patient"), 150);
    ctList1->AddColumn(QStringLiteral("Arrival Time"), 110);
    ctList1->AddColumn(QStringLiteral("Apt Time"), 120);
    ctList1->AddColumn(QStringLiteral("Provider"), 100);
    cmdRefresh = new QPushButton(QStringLiteral("&Refresh"), this);
    cmdRefresh->setObjectName(QStringLiteral("cmdRefresh"));
    layout->addWidget(ctList1, 1);
    auto* row = new QHBoxLayout;
    row->addWidget(cmdRefresh);
    row->addStretch();
    layout->addLayout(row);
    connect(cmdRefresh, &QPushButton::clicked, this, [this] { cmdRefresh_Click(); });
    connect(ctList1, &vl::controls::ctList::DblClick, this, [this] { ctList1_DblClick(); });

    // The form's Load (the main window reloads the list when it shows it).
    vl::controls::ApplyXPStyle(this);
    QString font = QStringLiteral("Arial");
    std::int16_t size = 10;
    vl::controls::ApplyInterfaceFont(this, font, size);
    // Columns count from 1 here, so this replaces the caption "Patient" with the configured word.
    if (!State().WordUsage.isEmpty()) ctList1->SetColumnCaption(1, State().WordUsage);
    ctList1->ShowAtLeast(8);  // every column in sight
}

frmCheckedInList::~frmCheckedInList() = default;

// The C locale keeps the text the same whatever the system's language. Seconds are not shown, so
// two arrivals within the same minute give equal texts; the double-click relies on that when it
// compares them.
QString frmCheckedInList::ArrivalText(const QDateTime& arrival) {
    if (!arrival.isValid()) return QString();
    return QLocale::c().toString(arrival, QStringLiteral("MM/dd/yy h:mm ap"));
}

void frmCheckedInList::loadcheckedin() {
    const SchedulerState& s = State();
    // The list and rows_ are cleared and filled together, so a list index is also the index into
    // rows_. An error part way leaves both with the rows read so far, still in step.
    ctList1->ClearRows();
    rows_.clear();
    // The name comes from a subquery limited to one row, so provider ids that differ only in case
    // cannot list an appointment twice, and an appointment without a matching provider still
    // appears.
    QString sql = QStringLiteral(
        "SELECT a.nkeyid, a.cappttext, a.CheckInTime, a.dapptdate, a.nStartTime, a.clinicianid, "
        "(SELECT p.prov_lastname FROM provider_info p WHERE lower(p.id) = lower(a.clinicianid) ORDER BY p.id LIMIT 1) AS prov_lastname "
        "FROM appointments a WHERE a.ncolor = ? AND a.dapptdate = ?");
    vl::db::Params params{vl::core::kColorCheckedIn, Today()};
    // Without access to all providers, the user sees only their own appointments. The third
    // placeholder and the third parameter must be added together, as parameters are matched by
    // position.
    if (s.AllProvidersAccess != 1) {
        sql += QStringLiteral(" AND lower(a.clinicianid) = lower(?)");
        params.push_back(s.UserId);
    }
    sql += QStringLiteral(" ORDER BY a.dapptdate, a.clinicianid, a.nStartTime, a.nkeyid");
    try {
        vl::db::Recordset rs = MainDb().Query(sql, params);
        for (; !rs.Eof(); rs.MoveNext()) {
            Row r;
            r.key = static_cast<std::int32_t>(rs.Int(QStringLiteral("nkeyid")));
            r.clinician = rs.Text(QStringLiteral("clinicianid"));
            if (!rs.Field(QStringLiteral("CheckInTime")).isNull()) r.arrival = rs.Field(QStringLiteral("CheckInTime")).toDateTime();
            // Three semicolons give the four columns empty cells. The texts are set one by one, so
            // a semicolon inside a name is not taken for a separator.
            const int row = ctList1->AddItem(QStringLiteral(";;;"));
            ctList1->SetCellText(row, 1, rs.Text(QStringLiteral("cappttext")));
            ctList1->SetCellText(row, 2, ArrivalText(r.arrival));
            ctList1->SetCellText(row, 3,
                                 vl::core::ShortDateText(rs.Field(QStringLiteral("dapptdate")).toDate()) + QLatin1Char(' ') +
                                     vl::core::MinutesToTimeText(static_cast<std::int16_t>(rs.Int(QStringLiteral("nStartTime")))));
            ctList1->SetCellText(row, 4, rs.Text(QStringLiteral("prov_lastname")));
            ctList1->SetRowData(row, r.key);
            ctList1->SetRowTag(row, r.clinician);
            // Comes last because the move empties the row's texts, which the cells and the tag
            // above still need.
            rows_.push_back(std::move(r));
        }
    } catch (const vl::db::DbError& e) {
        vl::core::ReportDbError(QStringLiteral("Error loading list. "), e);
    }
    ctList1->FitColumnsToContent();
}

void frmCheckedInList::ctList1_DblClick() {
    const int index = ctList1->ListIndex();
    if (index < 0 || index >= static_cast<int>(rows_.size())) return;
    // The row as it is now: a reload while the dialog is open must not change what it works on.
    const Row row = rows_.at(static_cast<std::size_t>(index));
    // Correcting an arrival writes: a read-only user is told so before the dialog opens.
    if (!vl::core::RequireSchedulerRight(vl::core::SchedulerRight::Write)) return;
    SchedulerState& s = State();
    s.CheckInApptKey = row.key;
    // The reload timer rests while the dialog is open. Its state is remembered so that a timer
    // that was already stopped is not started afterwards.
    const bool timing = ReloadTimer()->isActive();
    ReloadTimer()->stop();
    int minute = -1;
    {
        frmarrivalTime dialog(this);
        // Replaces the time the constructor has loaded with the one held for this row, so the
        // dialog starts from what the list shows.
        dialog.ctstart->SetTimeValue(MinuteOf(row.arrival.isValid() ? row.arrival.time() : Now().time()));
        ShowModal(&dialog);
        // Read inside the block, since the dialog and its time box are destroyed at the closing
        // brace.
        minute = dialog.ctstart->TimeValue();
    }
    if (timing && isVisible()) ReloadTimer()->start();
    // Zero means cancelled or not stored, so the list keeps its row untouched.
    if (s.CheckInApptKey <= 0) return;
    // The dialog stored the arrival with the status; a corrected time is also written by the
    // list itself, so the row it shows is the one it wrote.
    const QDateTime arrival = ArrivalToday(minute);
    // Compared as shown, to the minute: 9:05 entered over 9:05 today writes nothing more, while
    // 9:20 does. The date counts too, so an arrival stored on another day differs even at the same
    // time.
    if (ArrivalText(arrival) != ArrivalText(row.arrival) && UpdateArrival(row.key, arrival)) {
        // Events ran while the dialog was open, so the list may have been reloaded meanwhile. The
        // row is changed only if this index still holds the same key.
        if (index < static_cast<int>(rows_.size()) && rows_[static_cast<std::size_t>(index)].key == row.key) {
            rows_[static_cast<std::size_t>(index)].arrival = arrival;
            ctList1->SetCellText(index, 2, ArrivalText(arrival));
        }
    }
    // The list shows the stored rows once the double-click that opened it is done with the
    // row it came from.
    QMetaObject::invokeMethod(this, [this] { loadcheckedin(); }, Qt::QueuedConnection);
}

// Changes the time alone and leaves the status code as it is. Every false return comes after a
// message, so the caller need not add one.
bool frmCheckedInList::UpdateArrival(std::int32_t key, const QDateTime& arrival) {
    if (!vl::core::RequireSchedulerRight(vl::core::SchedulerRight::Write)) return false;
    try {
        if (MainDb().Execute(QStringLiteral("UPDATE appointments SET CheckInTime = ? WHERE nkeyid = ?"), {arrival, key}) > 0)
            return true;
        MsgBox(QStringLiteral("Error saving arrival time. Another user may have deleted this appointment."), vbExclamation,
               QStringLiteral("Error"));
        return false;
    } catch (const vl::db::DbError& e) {
        // The SQL state is shown when there is one, otherwise the driver's error number.
        const QString number = e.SqlState().isEmpty() ? QString::number(e.Number()) : e.SqlState();
        MsgBox(QStringLiteral("Error updating arrival time. (") + number + QStringLiteral("). ") + e.Description(), vbOKOnly);
        return false;
    }
}

}  // namespace vl::rooms

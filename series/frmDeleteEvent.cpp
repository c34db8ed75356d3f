// The delete-activity dialog's window: the choices of whom the activity is deleted for.
#include "series/frmDeleteEvent.h"

#include "core/currentview.h"
#include "core/dezazida.h"
#include "core/rights.h"
#include "platform/ui/BusyPointer.h"
#include "platform/ui/MsgBox.h"

#include <QButtonGroup>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace vl::series {

// Asks for whom an activity is deleted and carries out the answer. The constructor builds three
// choices with the first one ticked, and wires Ok to Command1_Click and Cancel to reject. Ok
// checks the delete right, then either leaves an answer for the caller without touching the
// database, or deletes rows in one transaction and closes. The activity key and the provider come
// from the shared scheduler state, which must hold them before Ok is clicked.
frmDeleteEvent::frmDeleteEvent(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("frmDeleteEvent"));
    setWindowTitle(QStringLiteral("Delete Activity/Event"));
    auto* root = new QVBoxLayout(this);
    Label1 = new QLabel(QStringLiteral("Delete Selected Appointment"), this);
    Label1->setObjectName(QStringLiteral("Label1"));
    root->addWidget(Label1);
    auto* group = new QButtonGroup(this);
    const char* captions[] = {"Delete for Selected atendee only", "Delete for Specific attendees", "Delete for All attendees"};
    for (int i = 0; i < 3; ++i) {
        optdelete[i] = new QRadioButton(QString::fromLatin1(captions[i]), this);
        optdelete[i]->setObjectName(QStringLiteral("optdelete") + QString::number(i));
        group->addButton(optdelete[i], i);
        root->addWidget(optdelete[i]);
    }
    optdelete[0]->setChecked(true);
    auto* buttons = new QHBoxLayout;
    Command1 = new QPushButton(QStringLiteral("Ok"), this);
    Command1->setObjectName(QStringLiteral("Command1"));
    Command2 = new QPushButton(QStringLiteral("&Cancel"), this);
    Command2->setObjectName(QStringLiteral("Command2"));
    buttons->addWidget(Command1);
    buttons->addWidget(Command2);
    root->addLayout(buttons);
    connect(Command1, &QPushButton::clicked, this, &frmDeleteEvent::Command1_Click);
    connect(Command2, &QPushButton::clicked, this, &QDialog::reject);
}

void frmDeleteEvent::Command1_Click() {
    // Every answer deletes, the "specific attendees" one in the activity window afterwards.
    if (!vl::core::RequireSchedulerRight(vl::core::SchedulerRight::Delete)) return;
    const vl::core::SchedulerState& s = vl::core::State();
    const std::int32_t key = s.GroupEventKey;
    if (optdelete[1]->isChecked()) {
        // Set before accept() so that the caller finds it once the dialog has closed; the other
        // two choices leave it empty.
        answer_ = QStringLiteral("Selected");
        accept();
        return;
    }
    // The attendee is the provider of the calendar the entry was chosen on.
    QString attendee = s.ProviderId;
    QString attendeeName = s.ProviderName;
    // In view 4 the grid's column names the provider; if there is no grid, the values from the
    // state stand.
    if (s.CurrentView == 4) {
        if (vl::core::CurrentViewGrid* grid = vl::core::GetCurrentViewGrid()) grid->ColumnProvider(attendee, attendeeName);
    }
    // Filled inside the try block but shown after it, so the transaction and the busy pointer have
    // ended before a message box waits for the user.
    QString refusal;
    try {
        vl::ui::BusyPointer busy;
        vl::db::Connection& db = vl::core::MainDb();
        vl::db::Transaction tx(db);
        if (optdelete[0]->isChecked()) {
            // Both sides are lowered, so an id stored as "AB" is found by "ab". The row count
            // tells whether the provider attended at all.
            const long long removed = db.Execute(
                QStringLiteral("DELETE FROM AppointmentsEvents WHERE nkeyid = ? AND lower(clinicianid) = lower(?)"),
                {key, attendee});
            if (removed == 0) {
                refusal = attendeeName + QStringLiteral(" does not attend this activity; nothing was deleted.");
            } else if (db.Query(QStringLiteral("SELECT 1 FROM AppointmentsEvents WHERE nkeyid = ? LIMIT 1"), {key}).Eof()) {
                // The activity goes with its last attendee.
                db.Execute(QStringLiteral("DELETE FROM appointments WHERE nkeyid = ?"), {key});
            }
        } else {
            db.Execute(QStringLiteral("DELETE FROM AppointmentsEvents WHERE nkeyid = ?"), {key});
            // Shares the commit with the delete above, so attendee rows and activity go together
            // or not at all.
            db.Execute(QStringLiteral("DELETE FROM appointments WHERE nkeyid = ?"), {key});
        }
        tx.Commit();
    } catch (const vl::db::DbError& e) {
        vl::core::ReportDbError(QStringLiteral("Error deleting activity. "), e);
        // Leaves without accept(), so the dialog stays open for another try or Cancel.
        return;
    }
    if (!refusal.isEmpty()) vl::ui::MsgBox(refusal, vl::ui::vbExclamation);
    accept();
}

}  // namespace vl::series

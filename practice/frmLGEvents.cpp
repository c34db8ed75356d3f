// The Ledgora event dialog: its controls and provider list, the load of an event, the checks,
// and the create, change and delete of the event with its attendee rows.
#include "practice/frmLGEvents.h"

#include "core/dezazida.h"
#include "platform/controls/ctDEdit.h"
#include "platform/controls/ctDateSerial.h"
#include "platform/controls/ctMDay.h"
#include "platform/controls/ctNEdit.h"
#include "platform/ui/Clock.h"
#include "platform/ui/MsgBox.h"
#include "practice/frmLGAppts.h"
#include "practice/lgdata.h"
#include "practice/RecurringEvent.h"
#include "practice/lgedits.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>

namespace vl::practice {

using vl::controls::ctDEdit;
using vl::core::State;
using vl::db::DbError;
using vl::ui::MsgBox;

// Edits one calendar event together with its attendees, the ticked providers of the list. EventId,
// set before Load, decides the mode: 0 starts a new event from the calendar's selection, and
// another value loads a stored one. On Ok the entries are checked one after another, then
// SaveLGEvent or UpdateEvent writes the event and its attendee rows in one transaction. The dialog
// is accepted only after a successful write or delete, so the caller can take acceptance as a sign
// that the data changed.
frmLGEvents::frmLGEvents(frmLGAppts& calendar, QWidget* parent) : QDialog(parent), cal_(calendar) {
    setObjectName(QStringLiteral("frmLGEvents"));
    setWindowTitle(QStringLiteral("Event"));
    auto* grid = new QGridLayout(this);
    grid->addWidget(new QLabel(QStringLiteral("Event"), this), 0, 0);
    txtevent = new QLineEdit(this);
    txtevent->setObjectName(QStringLiteral("txtevent"));
    txtevent->setMaxLength(50);
    grid->addWidget(txtevent, 0, 1, 1, 6);
    const WhenEdits when = AddWhenLine(grid, 1, this);
    txtdate = when.date;
    txtstarttime = when.start;
    txtduration = when.duration;
    ckallday = new QCheckBox(QStringLiteral("All Day?"), this);
    ckallday->setObjectName(QStringLiteral("ckallday"));
    ckAllProviders = new QCheckBox(QStringLiteral("All Providers?"), this);
    ckAllProviders->setObjectName(QStringLiteral("ckAllProviders"));
    grid->addWidget(ckallday, 2, 1, 1, 2);
    grid->addWidget(ckAllProviders, 2, 3, 1, 3);
    List1 = new QListWidget(this);
    List1->setObjectName(QStringLiteral("List1"));
    grid->addWidget(List1, 3, 0, 1, 7);
    auto* buttons = new QHBoxLayout;
    cmdDeleteevent = new QPushButton(QStringLiteral("Delete Event"), this);
    cmdDeleteevent->setObjectName(QStringLiteral("cmdDeleteevent"));
    // Delete stays hidden until Load has read a stored event.
    cmdDeleteevent->hide();
    buttons->addWidget(cmdDeleteevent);
    buttons->addStretch(1);
    cmdOk = new QPushButton(QStringLiteral("Ok"), this);
    cmdOk->setObjectName(QStringLiteral("cmdOk"));
    cmdCancel = new QPushButton(QStringLiteral("Cancel"), this);
    cmdCancel->setObjectName(QStringLiteral("cmdCancel"));
    // Keeps Enter in an edit field from pressing one of the buttons, Delete among them.
    for (QPushButton* b : {cmdDeleteevent, cmdOk, cmdCancel}) b->setAutoDefault(false);
    buttons->addWidget(cmdOk);
    buttons->addWidget(cmdCancel);
    grid->addLayout(buttons, 4, 0, 1, 7);
    connect(cmdOk, &QPushButton::clicked, this, [this] { cmdOk_Click(); });
    connect(cmdCancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(cmdDeleteevent, &QPushButton::clicked, this, [this] { cmdDeleteevent_Click(); });
    // The clicked signal comes from the user only, not from setChecked, which is why LoadEvent
    // calls the handler itself.
    connect(ckAllProviders, &QCheckBox::clicked, this, [this] { ckAllProviders_Click(); });
}

// The providers must be listed first, because both LoadEvent and the preset tick rows that already
// exist.
void frmLGEvents::Load() {
    LoadProviders();
    if (EventId != 0) {
        // After a failed load the fields do not hold the stored event. LoadFailed therefore
        // disables Ok and hides Delete, so that nothing can be written over it.
        LoadFailed = !LoadEvent();
        cmdDeleteevent->setVisible(!LoadFailed);
    } else {
        PresetFromSelection(cal_, {txtdate, txtstarttime, txtduration});
        // A result of 0 means that the selection names no single provider, and then no row is
        // ticked.
        if (const std::int32_t prov = cal_.SelectedColumnProvider(false)) TickProvider(prov);
    }
    cmdOk->setEnabled(!LoadFailed);
}

void frmLGEvents::LoadProviders() {
    try {
        auto lg = OpenLG();
        // A user without the all-providers right keeps events of their own provider only.
        for (const LGProvider& p : ReadLGProviders(*lg)) {
            // Passing the list as parent also adds the item to it.
            auto* item = new QListWidgetItem(p.name, List1);
            // This id is what TickProvider, Ticked and Listed read back; the name is for display
            // only.
            item->setData(Qt::UserRole, p.provId);
            item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
            // A list item shows its check box only once a check state has been set.
            item->setCheckState(Qt::Unchecked);
        }
    } catch (const DbError& e) {
        MsgBox(QStringLiteral("Error loading Ledgora providers. ") + e.Description(), vl::ui::vbExclamation,
               QStringLiteral("Error"));
    }
}

// Ticks the provider's row and makes it current. An id that is not in the list is passed over
// silently, as can happen with an attendee this user may not see.
void frmLGEvents::TickProvider(std::int32_t provId) {
    for (int i = 0; i < List1->count(); ++i) {
        if (List1->item(i)->data(Qt::UserRole).toInt() == provId) {
            List1->item(i)->setCheckState(Qt::Checked);
            List1->setCurrentRow(i);
            return;
        }
    }
}

// Returns the provider ids to be stored as attendees, in list order.
QList<std::int32_t> frmLGEvents::Ticked() const {
    QList<std::int32_t> ids;
    for (int i = 0; i < List1->count(); ++i)
        if (List1->item(i)->checkState() == Qt::Checked) ids << List1->item(i)->data(Qt::UserRole).toInt();
    return ids;
}

// Returns the ids of all rows, ticked or not. UpdateEvent uses them to limit which attendee rows
// it may replace.
QList<std::int32_t> frmLGEvents::Listed() const {
    QList<std::int32_t> ids;
    for (int i = 0; i < List1->count(); ++i) ids << List1->item(i)->data(Qt::UserRole).toInt();
    return ids;
}

// Sets every row to the state of the box, so clearing it also removes ticks that were set one by
// one.
void frmLGEvents::ckAllProviders_Click() {
    const Qt::CheckState state = ckAllProviders->isChecked() ? Qt::Checked : Qt::Unchecked;
    for (int i = 0; i < List1->count(); ++i) List1->item(i)->setCheckState(state);
}

// Fills the fields from the stored event and returns false, after a message, when it is gone or
// cannot be read.
bool frmLGEvents::LoadEvent() {
    try {
        auto lg = OpenLG();
        // The left join returns one row per attendee with the event's columns repeated. An event
        // without attendees still gives one row, with a Null attendee, and so is not mistaken for
        // a deleted one.
        vl::db::Recordset rs = lg->Query(
            QStringLiteral("SELECT e.*, p.ProvId AS attendee FROM CalendarEvents e "
                           "LEFT JOIN CalendarProviderEvents p ON p.CEveId = e.CEveId WHERE e.CEveId = ? ORDER BY p.ProvId"),
            {EventId});
        if (rs.RecordCount() == 0) {
            MsgBox(QStringLiteral("Event not found. It may have been deleted by another user."), vl::ui::vbExclamation);
            return false;
        }
        txtevent->setText(rs.Text("CEveName"));
        txtdate->SetDateValue(vl::controls::DateToSerial(rs.Field("CEveDate").toDate()));
        // Only the clock part of the stored value counts, turned into minutes since midnight: 9:30
        // becomes 570.
        const QTime t = rs.Field("CEveTime").toDateTime().time();
        txtstarttime->SetTimeValue(t.hour() * 60 + t.minute());
        txtduration->SetValue(static_cast<double>(rs.Int("CEveDuration")));
        ckallday->setChecked(rs.Int("CEveAllDayInd") == 1);
        ckAllProviders->setChecked(rs.Int("CEveAllProvidersInd") == 1);
        // An all-providers event ticks every listed row, whatever attendee rows are stored.
        if (ckAllProviders->isChecked()) {
            ckAllProviders_Click();
        } else {
            for (; !rs.Eof(); rs.MoveNext())
                if (!rs.Field("attendee").isNull()) TickProvider(static_cast<std::int32_t>(rs.Int("attendee")));
        }
        return true;
    } catch (const DbError& e) {
        MsgBox(QStringLiteral("Error loading event. ") + e.Description(), vl::ui::vbExclamation, QStringLiteral("Error"));
        return false;
    }
}

// Checks rights first and then the fields from top to bottom, stopping at the first problem with
// the focus on the field concerned.
void frmLGEvents::cmdOk_Click() {
    // Guards the handler itself as well as the disabled button.
    if (LoadFailed) return;
    // Saving needs access level 2, and deleting needs 3.
    if (State().SchedulerAccess < 2) {
        MsgBox(QStringLiteral("You do not have rights to modify appointments or events."), vl::ui::vbExclamation);
        return;
    }
    auto fail = [](const QString& text, QWidget* focus) {
        MsgBox(text, vl::ui::vbExclamation);
        if (focus) focus->setFocus();
    };
    if (txtevent->text().isEmpty()) return fail(QStringLiteral("Enter an event."), txtevent);
    if (txtdate->Value() < 100) return fail(QStringLiteral("Enter a valid date."), txtdate);
    const int start = txtstarttime->TimeValue();
    // Times are minutes of the day, so 1439, or 23:59, is the last valid one.
    if (txtstarttime->Value() < 0 || start > 1439) return fail(QStringLiteral("Enter a valid time."), txtstarttime);
    // The cast drops fractions, so 0.5 becomes 0 and is refused below.
    const int length = static_cast<int>(txtduration->Value());
    // An event must end by midnight: from 23:00, minute 1380, a length of 60 reaches 1440 and
    // passes, while 61 is refused.
    if (txtduration->Text().trimmed().isEmpty() || length <= 0 || start + length > 1440)
        return fail(QStringLiteral("Enter a valid duration."), txtduration);
    // There is no single field to correct here, so the focus stays where it is.
    if (Ticked().isEmpty()) return fail(QStringLiteral("Select at least one attendee."), nullptr);
    // A failed write keeps the dialog open with what was entered.
    if (EventId != 0 ? UpdateEvent() : SaveLGEvent()) accept();
}

// Inserts a new event that starts and ends on the same date, then its attendees. It returns false
// after a message if the database refuses any of it.
bool frmLGEvents::SaveLGEvent() {
    const QDate date = vl::controls::SerialToDate(txtdate->DateValue());
    // Minutes of the day are split again for the stored time: 570 gives hour 9 and minute 30.
    const int start = txtstarttime->TimeValue();
    // Read once, so that the created and modified stamps of a new event are equal.
    const QDateTime now = vl::ui::Now();
    try {
        auto lg = OpenLG();
        // Event and attendees are committed together; an error on the way skips the commit, so no
        // event is left without its attendees.
        vl::db::Transaction tx(*lg);
        // RETURNING delivers the new key, which the attendee rows need.
        vl::db::Recordset ins = lg->Query(
            QStringLiteral("INSERT INTO CalendarEvents (CEveName, CEveDate, CEveTime, CEveEndDate, CEveDuration, "
                           "CEveAllDayInd, CEveAllProvidersInd, CEveReminderInd, CEveReminderLeadMinutes, DateCreated, "
                           "LastModifiedDate, UserIDCreated, UserIDLastModified) "
                           "VALUES (?, ?, ?, ?, ?, ?, ?, 0, 5, ?, ?, ?, ?) RETURNING CEveId"),
            {txtevent->text(), date, QDateTime(date, QTime(start / 60, start % 60)), date,
             static_cast<int>(txtduration->Value()), ckallday->isChecked() ? 1 : 0, ckAllProviders->isChecked() ? 1 : 0,
             now, now, State().LGProviderId, State().LGProviderId});
        const auto id = static_cast<std::int32_t>(ins.Int("CEveId"));
        for (std::int32_t prov : Ticked())
            lg->Execute(QStringLiteral("INSERT INTO CalendarProviderEvents (CEveId, ProvId) VALUES (?, ?)"), {id, prov});
        tx.Commit();
        EventId = 0;
        return true;
    } catch (const DbError& e) {
        MsgBox(QStringLiteral("Error saving event. ") + e.Description(), vl::ui::vbExclamation, QStringLiteral("Error"));
        return false;
    }
}

// Changes the stored event and replaces its attendees. The end date is shifted by the difference
// between the new and the stored start: an event from the 3rd to the 5th moved to the 10th ends on
// the 12th. This works within one statement because SQL evaluates the right-hand sides against the
// row as it was before the update.
bool frmLGEvents::UpdateEvent() {
    const QDate date = vl::controls::SerialToDate(txtdate->DateValue());
    const int start = txtstarttime->TimeValue();
    // Remembers the missing event so that its message appears only after the connection and
    // transaction have gone out of scope, not while they are held open.
    bool vanished = false;
    try {
        auto lg = OpenLG();
        vl::db::Transaction tx(*lg);
        // The end date moves with the date, so an event of several days keeps its length;
        // the reminder, its lead and the creation stamps stay as stored.
        const long long n = lg->Execute(
            QStringLiteral("UPDATE CalendarEvents SET CEveName = ?, "
                           "CEveEndDate = CASE WHEN CEveEndDate IS NULL THEN NULL "
                           "  ELSE CEveEndDate + (CAST(? AS date) - CEveDate) END, "
                           "CEveDate = ?, CEveTime = ?, CEveDuration = ?, CEveAllDayInd = ?, CEveAllProvidersInd = ?, "
                           "LastModifiedDate = ?, UserIDLastModified = ? WHERE CEveId = ?"),
            {txtevent->text(), date, date, QDateTime(date, QTime(start / 60, start % 60)),
             static_cast<int>(txtduration->Value()), ckallday->isChecked() ? 1 : 0, ckAllProviders->isChecked() ? 1 : 0,
             vl::ui::Now(), State().LGProviderId, EventId});
        // No changed row means that the event no longer exists, so no attendees are written for
        // it.
        if (n == 0) {
            vanished = true;
        } else {
            // Attendees of providers this list does not show are kept.
            lg->Execute(QStringLiteral("DELETE FROM CalendarProviderEvents WHERE CEveId = ? "
                                       "AND ProvId = ANY (CAST(? AS integer[]))"),
                        {EventId, IdArray(Listed())});
            // Ticked rows are a subset of the listed ones just deleted, so these inserts do not
            // repeat an attendee that was kept.
            for (std::int32_t prov : Ticked())
                lg->Execute(QStringLiteral("INSERT INTO CalendarProviderEvents (CEveId, ProvId) VALUES (?, ?)"),
                            {EventId, prov});
            tx.Commit();
        }
    } catch (const DbError& e) {
        MsgBox(QStringLiteral("Error modifying event. ") + e.Description(), vl::ui::vbExclamation, QStringLiteral("Error"));
        return false;
    }
    if (vanished) {
        MsgBox(QStringLiteral("Unable to save. Event not found. It may have been deleted by another user."),
               vl::ui::vbExclamation);
        // With the event gone there is nothing left to correct, so the dialog closes as cancelled
        // instead of staying open as it does after a database error.
        reject();
        return false;
    }
    return true;
}

// Removes the attendee rows before the event they refer to, both in one transaction. Deleting an
// event that is already gone affects no rows and still counts as success.
bool frmLGEvents::DeleteEvent() {
    try {
        auto lg = OpenLG();
        vl::db::Transaction tx(*lg);
        lg->Execute(QStringLiteral("DELETE FROM CalendarProviderEvents WHERE CEveId = ?"), {EventId});
        lg->Execute(QStringLiteral("DELETE FROM CalendarEvents WHERE CEveId = ?"), {EventId});
        tx.Commit();
        return true;
    } catch (const DbError& e) {
        MsgBox(QStringLiteral("Error deleting event. ") + e.Description(), vl::ui::vbExclamation, QStringLiteral("Error"));
        return false;
    }
}

// The right is checked before the question, so a user without it is not asked to confirm.
void frmLGEvents::cmdDeleteevent_Click() {
    if (State().SchedulerAccess < 3) {
        MsgBox(QStringLiteral("You do not have rights to delete appointments or events."), vl::ui::vbExclamation);
        return;
    }
    // Anything but a clear Yes leaves the event alone.
    if (MsgBox(QStringLiteral("Are you sure you want to delete this event?"), vl::ui::vbYesNo,
               QStringLiteral("Delete Event")) != vl::ui::vbYes)
        return;
    // A failed delete has already shown its message, and the dialog stays open.
    if (DeleteEvent()) accept();
}

}  // namespace vl::practice

// The activity editor window and its providers-in-conflict window: fields, attendee list,
// checks and save.
#include "series/frmactsc.h"

#include "series/activitywriter.h"

#include "core/apptcodes.h"
#include "core/dezazida.h"
#include "core/rights.h"
#include "core/utilities.h"
#include "editor/EditorBoxes.h"
#include "platform/controls/WindowHelpers.h"
#include "platform/controls/ctDEdit.h"
#include "platform/controls/ctDate.h"
#include "platform/controls/ctDateSerial.h"
#include "platform/ui/BusyPointer.h"
#include "platform/ui/Launch.h"
#include "platform/ui/Modal.h"
#include "platform/ui/MsgBox.h"

#include <QApplication>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

namespace vl::series {

using vl::controls::ctDEdit;
using vl::core::MainDb;

namespace {

// Lets the user create or edit one activity with its attendees, and search for attendees who are
// already busy. The constructor builds the controls, fills the name and provider lists, then loads
// the stored activity when there is a key, and clears the change flags last. OK validates the
// fields, skips the write for an untouched stored activity, and otherwise passes the values
// through SaveEvent to the activity writer. List1 and List2 are parallel: the row number is the
// only link between a ticked name and its provider id, so neither may be sorted or trimmed alone.
constexpr int kListNameMax = 50;   // Events.event, Locations.Location
// 24 × 60 minutes, so the spin buttons can reach midnight at the end of the day but go no further.
constexpr int kLastMinute = 1440;

void ReportNotFound() {
    vl::ui::MsgBox(QStringLiteral("Unable to save. Appointment not found. It may have been deleted by another user."),
                   vl::ui::vbExclamation, QStringLiteral("Appointment not found"));
}

}  // namespace

// Builds an empty list that busySearch fills before showing it. The button only closes the window,
// despite its object name; it changes no appointment.
frmeConflict::frmeConflict(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("frmeConflict"));
    setWindowTitle(QStringLiteral("Appointment Conflict"));
    auto* l = new QVBoxLayout(this);
    Label1 = new QLabel(QStringLiteral("The following providers have conflict on the selected Date and Time:"), this);
    Label1->setObjectName(QStringLiteral("Label1"));
    List1 = new QListWidget(this);
    List1->setObjectName(QStringLiteral("List1"));
    cmdreschedule = new QPushButton(QStringLiteral("&Close"), this);
    cmdreschedule->setObjectName(QStringLiteral("cmdreschedule"));
    connect(cmdreschedule, &QPushButton::clicked, this, &QDialog::accept);
    l->addWidget(Label1);
    l->addWidget(List1);
    l->addWidget(cmdreschedule);
}

// The order matters. The provider list must exist before LoadGroupEvent can tick its rows, and the
// entry formats are set before values go in. A key below 1 means a new activity, which gets only
// the date of the main window.
frmactsc::frmactsc(const QDate& mainDate, QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("frmactsc"));
    setWindowTitle(QStringLiteral("Activity Scheduler"));
    BuildWindow();
    const vl::core::SchedulerState& s = vl::core::State();
    vl::controls::ApplyXPStyle(this);
    ctDEditComp->SetEntryDateOrder(s.DateOrder);
    for (ctDEdit* t : {ctstart, ctend}) {
        t->SetUse24Hour(s.MilitaryTime);
        t->SetShowAmPm(!s.MilitaryTime);
    }
    loadevents();
    loadlocs();
    loadprovs();
    // OK demands at least one ticked attendee, so with an empty provider list, also after a failed
    // load, no save could succeed.
    if (List1->count() == 0) cmdOk->setEnabled(false);
    key_ = s.GroupEventKey;
    if (key_ < 1) {
        ctDEditComp->SetDateValue(vl::controls::DateToSerial(mainDate));
        ctDateCDrop->SetPickedDate(ctDEditComp->DateValue());
    } else {
        LoadGroupEvent();
    }
    // Filling the boxes runs the change handlers connected in BuildWindow, so both flags are reset
    // after the loading is done. Reset any earlier, an untouched activity would look edited and be
    // written again on OK.
    ActivityChanged = false;
    AttendeesChanged = false;
}

// Creates the controls and connects them before any data is loaded. The handlers mostly just raise
// the change flags that cmdOk_Click and SaveEvent read later.
void frmactsc::BuildWindow() {
    auto* root = new QVBoxLayout(this);
    auto* g = new QGridLayout;
    cboevents = new QComboBox(this);
    cboevents->setObjectName(QStringLiteral("cboevents"));
    cbolocation = new QComboBox(this);
    cbolocation->setObjectName(QStringLiteral("cbolocation"));
    for (QComboBox* box : {cboevents, cbolocation}) {
        box->setEditable(true);
        // Pressing Enter must not put a typed name on the list by itself; new names go through
        // AddTypedName when the box loses focus.
        box->setInsertPolicy(QComboBox::NoInsert);
        vl::editor::RefuseSeparators(box);
        vl::controls::AttachAutoComplete(box);
        connect(box, &QComboBox::editTextChanged, this, [this] { ActivityChanged = true; });
        connect(box, qOverload<int>(&QComboBox::activated), this, [this] { ActivityChanged = true; });
        vl::editor::OnLostFocus(box, [this, box] { AddTypedName(box); });
    }
    cboevents->lineEdit()->setMaxLength(kActivityTextMax);
    cbolocation->lineEdit()->setMaxLength(kActivityLocationMax);
    ctDEditComp = new ctDEdit(ctDEdit::Kind::Date, this);
    ctDEditComp->setObjectName(QStringLiteral("ctDEditComp"));
    ctDateCDrop = new vl::controls::ctDate(this);
    ctDateCDrop->setObjectName(QStringLiteral("ctDateCDrop"));
    ctDateCDrop->hide();
    ctstart = new ctDEdit(ctDEdit::Kind::Time, this);
    ctstart->setObjectName(QStringLiteral("ctstart"));
    ctend = new ctDEdit(ctDEdit::Kind::Time, this);
    ctend->setObjectName(QStringLiteral("ctend"));
    List1 = new QListWidget(this);
    List1->setObjectName(QStringLiteral("List1"));
    int row = 0;
    // Each call fills one grid row, label in column 0 and control in column 1; the row number
    // moves on only with the second widget.
    auto add = [&](const char* label, QWidget* w) {
        g->addWidget(new QLabel(QString::fromLatin1(label), this), row, 0);
        g->addWidget(w, row++, 1);
    };
    add("Event/Activity:", cboevents);
    add("Date:", ctDEditComp);
    add("Start Time:", ctstart);
    add("End Time:", ctend);
    add("Location:", cbolocation);
    add("Attendees:", List1);
    root->addLayout(g);
    root->addWidget(ctDateCDrop);
    auto* buttons = new QHBoxLayout;
    Command1 = new QPushButton(QStringLiteral("Busy Search"), this);
    Command1->setObjectName(QStringLiteral("Command1"));
    cmdOk = new QPushButton(QStringLiteral("OK"), this);
    cmdOk->setObjectName(QStringLiteral("cmdOk"));
    cmdcancel = new QPushButton(QStringLiteral("&Cancel"), this);
    cmdcancel->setObjectName(QStringLiteral("cmdcancel"));
    cmdhelp = new QPushButton(QStringLiteral("&Help"), this);
    cmdhelp->setObjectName(QStringLiteral("cmdhelp"));
    for (QPushButton* b : {Command1, cmdOk, cmdcancel, cmdhelp}) buttons->addWidget(b);
    root->addLayout(buttons);
    vl::editor::NoAutoDefaultButtons(this);

    connect(cmdOk, &QPushButton::clicked, this, &frmactsc::cmdOk_Click);
    connect(cmdcancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(cmdhelp, &QPushButton::clicked, this, [] { vl::ui::ShowHelp(2); });
    connect(Command1, &QPushButton::clicked, this, &frmactsc::busySearch);
    // A tick sets both flags. ActivityChanged makes OK write at all, while AttendeesChanged tells
    // the writer to replace the attendee rows, so setting only the second would lose the edit on a
    // stored activity.
    connect(List1, &QListWidget::itemChanged, this, [this] {
        ActivityChanged = true;
        AttendeesChanged = true;
    });
    // The date box and the drop-down calendar are kept in step: a typed date is passed on to the
    // calendar once it reaches the first valid serial, and a picked date comes back through
    // DatePicked, which also hides the calendar again.
    connect(ctDEditComp, &ctDEdit::Change, this, [this] {
        ActivityChanged = true;
        if (ctDEditComp->DateValue() >= vl::controls::kFirstDateSerial) ctDateCDrop->SetPickedDate(ctDEditComp->DateValue());
    });
    connect(ctDEditComp, &ctDEdit::DropDown, this, [this] {
        ctDateCDrop->show();
        ctDateCDrop->DropDown();
    });
    connect(ctDateCDrop, &vl::controls::ctDate::DatePicked, this, [this] {
        ctDEditComp->SetDateValue(ctDateCDrop->PickedDate());
        ctDateCDrop->hide();
    });
    connect(ctDEditComp, &ctDEdit::InvalidEntry, this, [this](int) {
        ctDEditComp->SetValue(1);
        ctDEditComp->SelectText(0, 10, true);
        QApplication::beep();
    });
    for (ctDEdit* t : {ctstart, ctend}) {
        connect(t, &ctDEdit::Change, this, [this] { ActivityChanged = true; });
        connect(t, &ctDEdit::InvalidEntry, this, [t](int) {
            // A negative value is what the OK and busy search checks treat as a missing time, so
            // after a bad entry the user is asked for the time instead of a wrong one being used.
            t->SetValue(-1);
            t->SelectText(0, 5, true);
            QApplication::beep();
        });
        // Direction 0 adds a minute and 1 takes one off, held within 0 to 1440: at 1440 a step up
        // does nothing, and at 0 a step down does nothing.
        connect(t, &ctDEdit::Spin, this, [t](int direction) {
            const int v = t->TimeValue();
            if (direction == 0 && v < kLastMinute) t->SetTimeValue(v + 1);
            else if (direction == 1 && v >= 1) t->SetTimeValue(v - 1);
        });
    }
}

void frmactsc::showEvent(QShowEvent* event) {
    if (vl::core::State().AllowSizing) vl::controls::EnableFormResize(this);
    QDialog::showEvent(event);
}

void frmactsc::loadevents() {
    try {
        vl::db::Recordset rs = MainDb().Query(QStringLiteral("SELECT event FROM Events ORDER BY lower(event)"));
        for (; !rs.Eof(); rs.MoveNext()) cboevents->addItem(rs.Text("event"));
    } catch (const vl::db::DbError& e) {
        vl::core::ReportDbError(QStringLiteral("Error loading event list. "), e);
    }
    // Qt selects the first item added to an empty combo box, so the selection is cleared to let a
    // new activity start with a blank name. This also runs after a failed load, which leaves the
    // box usable for typing.
    cboevents->setCurrentIndex(-1);
}

void frmactsc::loadlocs() {
    try {
        vl::db::Recordset rs = MainDb().Query(QStringLiteral("SELECT Location FROM Locations ORDER BY lower(Location)"));
        for (; !rs.Eof(); rs.MoveNext()) cbolocation->addItem(rs.Text("location"));
    } catch (const vl::db::DbError& e) {
        vl::core::ReportDbError(QStringLiteral("Error loading locations list. "), e);
    }
    cbolocation->setCurrentIndex(-1);
}

// Each pass adds one row to List1 and one id to List2, which keeps them aligned. Archived
// providers are left out, so they cannot be ticked here.
void frmactsc::loadprovs() {
    // Setting the check state of an item already in the list emits itemChanged, which would count
    // as an edit by the user.
    QSignalBlocker quiet(List1);
    try {
        vl::db::Recordset rs = MainDb().Query(QStringLiteral(
            "SELECT id, prov_lastname FROM provider_info WHERE Archive = 0 ORDER BY lower(prov_lastname), id"));
        for (; !rs.Eof(); rs.MoveNext()) {
            auto* item = new QListWidgetItem(rs.Text("prov_lastname"), List1);
            item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
            item->setCheckState(Qt::Unchecked);
            List2 << rs.Text("id");
        }
    } catch (const vl::db::DbError& e) {
        vl::core::ReportDbError(QStringLiteral("Error loading provider list. "), e);
    }
}

// The join returns one row per attendee with the activity's own columns repeated, so the fields
// are taken from the first row and the loop then starts on that same row for the ticks. Without a
// row the window keeps its blank fields.
void frmactsc::LoadGroupEvent() {
    try {
        vl::db::Recordset rs = MainDb().Query(QStringLiteral(
            "SELECT a.cappttext, a.clocation, a.dapptdate, a.nstarttime, a.nendtime, e.clinicianid "
            "FROM appointments a INNER JOIN AppointmentsEvents e ON e.nkeyid = a.nkeyid WHERE a.nkeyid = ?"),
            {key_});
        if (rs.Eof()) return;
        cboevents->setEditText(rs.Text("cappttext"));
        cbolocation->setEditText(rs.Text("clocation"));
        ctDEditComp->SetDateValue(vl::controls::DateToSerial(rs.Field("dapptdate").toDate()));
        ctstart->SetTimeValue(static_cast<int>(rs.Int("nstarttime")));
        ctend->SetTimeValue(static_cast<int>(rs.Int("nendtime")));
        QSignalBlocker quiet(List1);
        for (; !rs.Eof(); rs.MoveNext()) {
            const QString id = rs.Text("clinicianid");
            // An attendee whose id is not in List2, such as an archived provider, matches no row
            // and is passed over without a message.
            for (int i = 0; i < List2.size(); ++i)
                if (List2[i].compare(id, Qt::CaseInsensitive) == 0) List1->item(i)->setCheckState(Qt::Checked);
        }
    } catch (const vl::db::DbError& e) {
        vl::core::ReportDbError(QStringLiteral("Error loading event. "), e);
    }
}

QStringList frmactsc::ListedProviders() const {
    QStringList ids;
    // List2.value returns an empty string for a row beyond its end, where the index operator would
    // be out of range.
    for (int i = 0; i < List1->count(); ++i)
        if (List1->item(i)->checkState() == Qt::Checked) ids << List2.value(i);
    return ids;
}

QDate frmactsc::ChosenDate() const {
    return vl::controls::SerialToDate(ctDEditComp->DateValue());
}

// Runs when focus leaves a name box. Blank text and names already on the list end it at once.
// After a failed insert the name stays off the list; after a "No" it still joins the list of this
// window, but nothing is stored in the table.
void frmactsc::AddTypedName(QComboBox* box) {
    const QString text = box->currentText();
    if (text.trimmed().isEmpty()) return;
    if (vl::editor::FindItemText(box, text) >= 0) return;
    const bool events = box == cboevents;
    // The list tables take at most 50 characters, so a name of 60 is listed by its first 50, while
    // the box keeps the full 60 for the activity itself.
    const QString name = text.left(kListNameMax);
    // A name the user may not add is neither offered nor kept on the list.
    if (!vl::core::RequireSchedulerRight(vl::core::SchedulerRight::Write)) return;
    if (vl::ui::MsgBox(events ? QStringLiteral("Event is not on the list. Do you want to add it?")
                              : QStringLiteral("Location is not on the list. Do you want to add it?"),
                       vl::ui::vbYesNo, QStringLiteral("Item Not Found")) == vl::ui::vbYes) {
        try {
            MainDb().Execute(events ? QStringLiteral("INSERT INTO Events (event) VALUES (?)")
                                    : QStringLiteral("INSERT INTO Locations (Location) VALUES (?)"),
                             {name});
        } catch (const vl::db::DbError& e) {
            vl::core::ReportDbError(QStringLiteral("Error adding item to database. "), e);
            return;
        }
    }
    // Adding an item and clearing the selection alter the edit text for a moment. Signals are
    // blocked meanwhile, and the typed text is put back last, uncut.
    QSignalBlocker quiet(box);
    box->addItem(name);
    box->setCurrentIndex(-1);
    box->setEditText(text);
}

// The result is always true so that the call can stand after && in a check: it runs only when the
// condition before it holds, and the caller then returns with the focus on the field to fill.
bool frmactsc::Missing(const QString& text, const QString& title, QWidget* focus) {
    vl::ui::MsgBox(text, vl::ui::vbExclamation, title);
    focus->setFocus();
    return true;
}

void frmactsc::cmdOk_Click() {
    const QString missingData = QStringLiteral("Missing Data");
    if (cboevents->currentText().isEmpty() &&
        Missing(QStringLiteral("Enter an activity or event."), QStringLiteral("Missing Text"), cboevents))
        return;
    if (ctDEditComp->DateValue() < vl::controls::kFirstDateSerial &&
        Missing(QStringLiteral("Enter a date."), missingData, ctDEditComp))
        return;
    // Missing times are ruled out before the two are compared. Equal times are refused as well:
    // 540 to 540 fails, 540 to 541 passes.
    if (ctstart->Value() < 0 && Missing(QStringLiteral("Enter a start time."), missingData, ctstart)) return;
    if (ctend->Value() < 0 && Missing(QStringLiteral("Enter an end time."), missingData, ctend)) return;
    if (ctend->TimeValue() <= ctstart->TimeValue() &&
        Missing(QStringLiteral("End time must be later than start time"), missingData, ctend))
        return;
    if (ListedProviders().isEmpty() && Missing(QStringLiteral("Enter one or more attendees."), missingData, List1)) return;

    // An untouched stored activity closes the window without a write, and Saved() stays false.
    if (key_ != 0 && !ActivityChanged) {
        accept();
        return;
    }
    const bool stored = key_ != 0 ? SaveUpdateEvent() : SaveNewEvent();
    // The window stays open after a failed save, so the entries are kept for another try.
    if (!stored) return;
    saved_ = true;
    accept();
}

// Differs from SaveUpdateEvent only in the text that leads an error message; the key handed over
// by SaveEvent is what tells a new activity from a stored one.
bool frmactsc::SaveNewEvent() {
    return SaveEvent(QStringLiteral("Error adding activity. "));
}

bool frmactsc::SaveUpdateEvent() {
    return SaveEvent(QStringLiteral("Error updating event. "));
}

bool frmactsc::SaveEvent(const QString& failure) {
    ActivityWrite a;
    a.key = key_;
    a.date = ChosenDate();
    a.start = ctstart->TimeValue();
    a.end = ctend->TimeValue();
    a.text = cboevents->currentText();
    a.location = cbolocation->currentText();
    a.attendees = ListedProviders();
    a.replaceAttendees = AttendeesChanged;
    // The writer also gets the ids of the providers listed here, because an attendee outside this
    // list could be neither ticked nor unticked by the user.
    a.shown = List2;
    ActivityOutcome outcome;
    try {
        outcome = WriteActivity(a);
    } catch (const vl::db::DbError& e) {
        vl::ui::MsgBox(failure + e.Description() + QStringLiteral("(") + e.SqlState() + QStringLiteral(")"),
                       vl::ui::vbExclamation, QStringLiteral("Error"));
        return false;
    }
    if (outcome == ActivityOutcome::Vanished) ReportNotFound();
    // Only a completed write counts as success. The key is then taken from the record the writer
    // was given.
    if (outcome != ActivityOutcome::Written) return false;
    key_ = a.key;
    return true;
}

// Makes the same date and time checks as OK, then looks for entries that overlap the chosen time.
// The attendee check also keeps the IN lists below from being empty, which would not be valid SQL.
void frmactsc::busySearch() {
    const QString title = QStringLiteral("Missing Data");
    if (ctDEditComp->DateValue() < vl::controls::kFirstDateSerial &&
        Missing(QStringLiteral("Enter a valid date."), title, ctDEditComp))
        return;
    if (ctstart->Value() < 0 && Missing(QStringLiteral("Enter a start time"), title, ctstart)) return;
    if (ctend->Value() < 0 && Missing(QStringLiteral("Enter an end time."), title, ctend)) return;
    if (ctstart->TimeValue() >= ctend->TimeValue() &&
        Missing(QStringLiteral("End time must be later than start time"), title, ctend))
        return;
    const QStringList ids = ListedProviders();
    if (ids.isEmpty() && Missing(QStringLiteral("Enter one or more providers to attend"), title, List1)) return;

    QStringList busy;
    {
        vl::ui::BusyPointer pointer;
        // Shrinking the range by a minute at each end lets entries touch. For 540 to 600 the
        // search uses 541 and 599: an entry from 600 to 660 or from 480 to 540 is no conflict,
        // while one from 550 to 560 is found by its start time.
        const int s = ctstart->TimeValue() + 1;
        const int e = ctend->TimeValue() - 1;
        vl::db::Params p;
        QStringList lowered;
        for (const QString& id : ids) lowered << id.toLower();
        // The ids go in twice, once for the owner list and once for the attendee list. Values and
        // markers must agree in number and order: both id lists, the day, start, end, start, end,
        // and the key.
        for (const QString& id : lowered) p.push_back(id);
        for (const QString& id : lowered) p.push_back(id);
        const QDate day = ChosenDate();
        p.insert(p.end(), {day, s, e, s, e, key_});
        try {
            // The activity itself is left out: its own attendees are not busy with it.
            vl::db::Recordset rs = MainDb().Query(
                QStringLiteral("SELECT a.clinicianid AS owner, e.clinicianid AS attendee FROM appointments a "
                               "LEFT JOIN AppointmentsEvents e ON e.nkeyid = a.nkeyid "
                               "WHERE (lower(a.clinicianid) IN (") +
                    ValueMarkers(ids.size()) + QStringLiteral(") OR lower(e.clinicianid) IN (") +
                    ValueMarkers(ids.size()) +
                    QStringLiteral(")) AND a.dapptdate = ? AND (? BETWEEN a.nstarttime AND a.nendtime OR "
                                   "? BETWEEN a.nstarttime AND a.nendtime OR a.nstarttime BETWEEN ? AND ?) "
                                   "AND a.nkeyid <> ? ORDER BY a.nstarttime, a.nkeyid"),
                p);
            for (; !rs.Eof(); rs.MoveNext()) {
                QString id = rs.Text("owner");
                // An activity row is owned by the shared activity id and not by a person, so the
                // busy provider is the attendee from the joined row.
                if (id.compare(QString::fromLatin1(vl::core::kActivityClinician), Qt::CaseInsensitive) == 0)
                    id = rs.Text("attendee");
                for (int i = 0; i < List2.size(); ++i) {
                    if (List2[i].compare(id, Qt::CaseInsensitive) != 0) continue;
                    // An activity counts only for the ticked providers who attend it.
                    if (List1->item(i)->checkState() == Qt::Checked) busy << List1->item(i)->text();
                    break;
                }
            }
        } catch (const vl::db::DbError& e) {
            vl::core::ReportDbError(QStringLiteral("Unable to retreive available clinicians. "), e);
            return;
        }
    }
    // The inner block has ended, so the busy pointer is gone before the result is shown. A
    // provider with two overlapping entries appears twice in the list.
    if (busy.isEmpty()) {
        vl::ui::MsgBox(QStringLiteral("No conflicts found for selected attendees."), vl::ui::vbInformation);
        return;
    }
    frmeConflict list(this);
    list.List1->addItems(busy);
    vl::ui::ShowModal(&list);
}

}  // namespace vl::series

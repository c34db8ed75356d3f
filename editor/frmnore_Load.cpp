// The editor's opening: the entry's kind and its frames, the stored entry read into the boxes,
// the caller's presets, the alarm defaults, and the picture of the window that tells a change.
#include "editor/frmnore.h"

#include "core/apptcodes.h"
#include "core/appthelpers.h"
#include "core/currentview.h"
#include "core/dezazida.h"
#include "core/lookups.h"
#include "core/utilities.h"
#include "editor/EditorBoxes.h"
#include "editor/frmnore_Shared.h"
#include "editor/patients.h"
#include "platform/controls/WindowHelpers.h"
#include "platform/controls/ctDEdit.h"
#include "platform/controls/ctDateSerial.h"
#include "platform/controls/ctList.h"
#include "platform/ui/BusyPointer.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <algorithm>
#include <cmath>

namespace vl::editor {

using vl::controls::ctDEdit;
using vl::core::SchedulerState;
using vl::core::State;
using vl::db::DbError;
using vl::db::Value;
using namespace vl::ui;

namespace {

// An invalid date leaves the stamp blank and shows the user alone in brackets. A time of 14:07:09
// reads 2:07:09 PM.
QString StampText(const Value& when, const Value& user) {
    const QDateTime t = when.toDateTime();
    const QString stamp = t.isValid() ? vl::core::ShortDateText(t.date()) + QLatin1Char(' ') +
                                            t.time().toString(QStringLiteral("h:mm:ss AP"))
                                      : QString();
    return stamp + QStringLiteral(" (") + user.toText() + QLatin1Char(')');
}

// Alarm defaults of a provider: the provider's own live rows, the first of each detail.
struct AlarmDefaults {
    bool on = false;
    // Zero means no usable preference; BuildColumns then falls back to a lead of 10 minutes.
    std::int16_t lead = 0;
};

// One query brings both preferences, ordered by UP_ID, and the seen flags make the lowest id win
// when a detail is stored twice. The flag is set before the value is judged, so an unreadable
// first row is not replaced by a later one.
AlarmDefaults ReadAlarmDefaults(const QString& providerId) {
    AlarmDefaults d;
    try {
        vl::db::Recordset rs = EditorQuery(QStringLiteral(
            "SELECT UP_Pref_Detail, UP_PD_Value FROM User_Preferences WHERE lower(UP_UserID) = lower(?) "
            "AND lower(UP_Pref_Category) = 'interfaces' "
            "AND lower(UP_Pref_Detail) IN ('schedulealarm', 'schedulealarmtime') AND UP_DateDeleted IS NULL "
            "ORDER BY UP_ID"),
            {providerId});
        bool statusSeen = false, leadSeen = false;
        for (; !rs.Eof(); rs.MoveNext()) {
            const QString detail = rs.Text(QStringLiteral("UP_Pref_Detail")).toLower();
            bool ok = false;
            const double v = rs.Text(QStringLiteral("UP_PD_Value")).trimmed().toDouble(&ok);
            if (detail == QLatin1String("schedulealarm") && !statusSeen) {
                statusSeen = true;
                // The text is compared as a number, so "1" and "1.0" both switch the alarm on;
                // anything else, text included, leaves it off.
                d.on = ok && v == 1.0;
            } else if (detail == QLatin1String("schedulealarmtime") && !leadSeen) {
                leadSeen = true;
                // "15" gives 15 and 7.9 is cut to 7, while "abc", zero and negative values leave
                // the lead at 0. The cap comes before the cast so that a huge number cannot
                // overflow the 16-bit field.
                if (ok && v > 0) d.lead = static_cast<std::int16_t>(std::min(v, double(kLastMinute)));
            }
        }
    } catch (const DbError&) {
        // No defaults: the alarm starts clear.
    }
    return d;
}

}  // namespace

// ---------------------------------------------------------------------------------------
// Loading

void frmnore::Load() {
    // The order matters. The lists are filled first, because LoadAppointment looks up the stored
    // category, service and room in them; the alarm default is set before the stored entry so that
    // the entry's own setting overrides it; the opening date and time are noted last.
    SchedulerState& s = State();
    loading_ = true;
    vl::ui::BusyPointer busy;
    vl::controls::ApplyXPStyle(this);
    ctedate->SetEntryDateOrder(s.DateOrder);
    for (ctDEdit* t : {ctstart, ctend}) {
        t->SetUse24Hour(s.MilitaryTime);
        t->SetShowAmPm(!s.MilitaryTime);
    }
    // The same label heads column 2 of the patient list, the column ctList1_Click copies into the
    // account box.
    const auto label = vl::core::GetFacesheetItemLabel(2);
    if (label.Found() && !label.value.isEmpty()) {
        lblacct->setText(label.value);
        ctList1->SetColumnCaption(2, label.value);
    }
    const QString word = s.WordUsage.isEmpty() ? QStringLiteral("Patient") : s.WordUsage;
    lblpatient->setText(word + QLatin1Char(':'));
    cmdnewpat->setText(QStringLiteral("Add New ") + word);

    // The defaults go into the shared state because BuildColumns takes the lead time from there
    // when it works out the reminder.
    const AlarmDefaults alarm = ReadAlarmDefaults(s.ProviderId);
    s.AlarmDefaultOn = alarm.on;
    s.AlarmLeadMinutes = alarm.lead;
    // For a stored entry LoadAppointment later sets this box from BremindIco, so the default shows
    // through just for new entries.
    if (alarm.on) ckAlarm->setChecked(true);

    const int kind = s.EditorEntryKind;
    const bool isNew = s.NewApptMode;
    // Kept in a member for the window's whole life: DataChanged and saveappt go by the mode at
    // opening.
    isNew_ = isNew;
    // Kind 1 is a patient's appointment, 2 an event, 3 availability and 4 a block with a category.
    // Each case shows its own frame and fills the lists that go with it.
    switch (kind) {
    case 1:
        cmdnewpat->show();
        fraappttype[0]->show();
        loadsesstypes();
        loadlocs();
        loadroomslist();
        loadcats();
        if (isNew) {
            // A new appointment starts with the category of the entry selected in the grid, if
            // there is one. This has to follow loadcats, since SetApptType picks from the filled
            // list.
            const std::int32_t selected = GetSelectedApptKey(s.CurrentView);
            if (selected > 0) SetApptType(selected);
        }
        // Statuses are matched by position: LoadAppointment turns a stored colour into an index
        // and BuildColumns turns the index back into a colour. The items must therefore keep the
        // order of StatusListTexts.
        cbostatus->addItems(vl::core::StatusListTexts());
        if (isNew) cbostatus->setCurrentIndex(2);
        SSCheck1->setEnabled(false);
        break;
    case 2:
        fraappttype[1]->show();
        loadlocs();
        loadevents();
        loadroomslist();
        break;
    case 3:
        fraappttype[2]->show();
        fraLocation->setEnabled(false);
        fraRoom->setEnabled(false);
        loadavail();
        break;
    case 4:
        fraappttype[3]->show();
        loadlocs();
        loadcats();
        loadroomslist();
        break;
    default:
        break;
    }
    // The date is hidden but still in use: the box holds the value that is checked and saved.
    if (s.CurrentView == 1) {
        ctedate->hide();
        lbldate->hide();
    }
    if (kind >= 1 && kind <= 3) {
        if (isNew) {
            helpContext_ = 53;
        } else {
            LoadAppointment();
            setWindowTitle(QStringLiteral("Edit Appointment"));
            helpContext_ = 198;
            // The patient of a stored entry is not exchanged here. LoadAppointment locks the name
            // box for the same purpose.
            cmdnewpat->hide();
            cmdPatientList->setEnabled(false);
        }
    } else if (kind == 4) {
        helpContext_ = 8;
        if (!isNew) LoadAppointment();
    }
    // Read after the stored entry is in the boxes, so it names the old date and time; saveappt
    // quotes it in the note about a modified appointment.
    WhenAtOpening = ctedate->Text() + QStringLiteral(" at ") + ctstart->Text();
    if (loadFailed_) cmdOk->setEnabled(false);
    loading_ = false;
}

// Shared end of the catch blocks in the list loaders and LoadAppointment. It lets the opening run
// on, but leaves loadFailed_ set, which cmdOk_Click tests before anything else.
void frmnore::LoadFailure(const QString& context, const DbError& error) {
    // One message for the opening: what fails after a first failure fails for its reason.
    if (!loadFailed_) vl::core::ReportDbError(context, error);
    lostAtLoad_ = lostAtLoad_ || error.IsConnectionLost();
    // Saving from a half-loaded window would write what the load could not show.
    loadFailed_ = true;
    if (cmdOk) cmdOk->setEnabled(false);
}

// Throws the same error type a failed query does, so the callers' catch blocks need no special
// case. SQLSTATE 08006 is the standard code for a failed connection.
vl::db::Recordset frmnore::LoadQuery(const QString& sql, const vl::db::Params& params) {
    // After a lost connection the rest of the opening does not wait for the server again.
    if (lostAtLoad_) throw DbError(QStringLiteral("The connection to the database was lost."), QStringLiteral("08006"));
    return EditorQuery(sql, params);
}

// Returns 0 for no selection, a view without a usable grid, or an item key that is not a number;
// Load takes values above 0 as an appointment. "1042" gives 1042 and "abc" gives 0.
std::int32_t frmnore::GetSelectedApptKey(int view) {
    if (view != 1 && view != 2 && view != 4) return 0;
    vl::core::CurrentViewGrid* grid = vl::core::GetCurrentViewGrid();
    if (!grid) return 0;
    const int item = grid->SelectedItem();
    if (item < 1) return 0;
    bool ok = false;
    const double key = grid->ItemKey(item).trimmed().toDouble(&ok);
    // The range is tested while the key is still a double, because converting an out-of-range
    // value to a 32-bit integer would not give a meaningful key.
    if (!ok || !std::isfinite(key) || key < 0 || key > 2147483647.0) return 0;
    return static_cast<std::int32_t>(std::lround(key));
}

// Preselects a category and nothing more. It does not go through LoadFailure, so an error here is
// reported but leaves the OK button enabled. An empty list, as after a failed loadcats, skips the
// query.
void frmnore::SetApptType(std::int32_t key) {
    if (cboapttype->count() == 0) return;
    try {
        vl::db::Recordset rs = EditorQuery(
            QStringLiteral("SELECT Appointment_Type FROM appointments WHERE nkeyid = ? AND Appointment_Type IS NOT NULL"),
            {key});
        if (rs.Eof()) return;
        const int i = FindItemData(cboapttype, rs.Int(QStringLiteral("Appointment_Type")));
        // A category missing from the list is not added here, unlike in KeepUnlistedItem: a new
        // entry has no stored value to preserve.
        if (i >= 0) cboapttype->setCurrentIndex(i);
    } catch (const DbError& e) {
        vl::core::ReportDbError(QStringLiteral("Error setting appointment type. "), e);
    }
}

// Each of these two runs the whole query again; Load calls ReadAlarmDefaults once for both values.
bool frmnore::GetAlarmStatus(const QString& providerId) { return ReadAlarmDefaults(providerId).on; }
std::int16_t frmnore::GetAlarmTime(const QString& providerId) { return ReadAlarmDefaults(providerId).lead; }

// Puts the stored row into the boxes of the current kind. It relies on Load having filled the
// lists, and a failure part way through ends in LoadFailure, which blocks saving.
void frmnore::LoadAppointment() {
    SchedulerState& s = State();
    const int kind = s.EditorEntryKind;
    try {
        vl::db::Recordset rs = LoadQuery(QStringLiteral("SELECT * FROM appointments WHERE nkeyid = ?"), {s.EditApptKey});
        // The row as read is kept for saveappt, which hands it to the entry writer together with
        // the columns as they stood at opening.
        loadedRow_ = RowValues(rs);
        if (rs.Eof()) return;
        // Gives a null value where the result has no such column, so the optional columns read
        // through it do not have to exist.
        auto field = [&](const char* name) { return rs.HasField(QLatin1String(name)) ? rs.Field(QLatin1String(name)) : Value(); };
        ctstart->SetTimeValue(static_cast<int>(rs.Int(QStringLiteral("nStartTime"))));
        // Capped as in BuildColumns, so a stored end past the last minute does not look different
        // between opening and saving.
        ctend->SetTimeValue(static_cast<int>(std::min<long long>(rs.Int(QStringLiteral("nEndTime")), kLastMinute)));
        const QDate date = rs.Field(QStringLiteral("dapptdate")).toDate();
        if (date.isValid()) ctedate->SetDateValue(vl::controls::DateToSerial(date));
        lblcreated->setText(QStringLiteral("Created: ") + StampText(field("createddate"), field("createduid")));
        lblmodified->setText(QStringLiteral("Last Modified: ") + StampText(field("lastmodifieddate"), field("lastmodifieduid")));
        const QString text = rs.Text(QStringLiteral("cappttext"));
        const QString patientId = rs.Text(QStringLiteral("patientid"));
        switch (kind) {
        case 1: {
            txtpatients->setText(text);
            txtpatients->SetTag(patientId);
            // A locked box also makes txtpatients_LostFocus return at once, so an old entry's name
            // is not challenged.
            txtpatients->SetLocked(true);
            txtaccount->setText(rs.Text(QStringLiteral("PatientAcct")));
            // Phones and e-mail come from the patient's current record, not from the copies in the
            // appointment row. If the patient is not found, the labels are left alone.
            if (const auto p = ReadPatient(patientId)) {
                lblHPhone->setText(ShownPhone(p->phoneH, PhonePattern()));
                lblwphone->setText(ShownPhone(p->phoneB, WorkPhonePattern()));
                lblcphone->setText(p->otherPhoneType.isEmpty() ? QString() : ShownPhone(p->otherPhone, PhonePattern()));
                lblemail->setText(p->email);
            }
            break;
        }
        case 2: cboevents->setEditText(text); break;
        case 3: cboavail->setEditText(text); break;
        case 4: {
            // A block's category is found by its text. A name no longer listed is added with the
            // stored colour as its data, so the swatch and the saved values stay those of the
            // entry.
            int i = FindItemText(cbocats, text);
            if (i < 0) {
                cbocats->addItem(text, QVariant::fromValue<qint64>(field("appointment_type").toInt()));
                i = cbocats->count() - 1;
            }
            cbocats->setCurrentIndex(i);
            // Sets swatchColor_, which BuildColumns writes for a block.
            cbocats_Click(i);
            break;
        }
        default: break;
        }
        cbolocation->setEditText(rs.Text(QStringLiteral("CLOCATION")));
        ckAlarm->setChecked(rs.Int(QStringLiteral("BremindIco")) == 1);
        if (kind == 1) {
            cbostatus->setCurrentIndex(vl::core::StatusIndexOfColor(static_cast<std::int32_t>(rs.Int(QStringLiteral("ncolor")))));
            const Value category = field("appointment_type");
            // A category since removed from the list stays the entry's category.
            if (!category.isNull() && cboapttype->count() > 0) KeepUnlistedItem(cboapttype, category.toInt());
            // CapptNote packs two values: field 1 is the service and field 2 the free notes, the
            // pair MakeCapptNote joins when saving.
            const QString service = vl::core::GetPipeField(rs.Text(QStringLiteral("CapptNote")), 1);
            const int si = cbocpt->findText(service);
            if (si >= 0) cbocpt->setCurrentIndex(si);
            // Follows the selection because setCurrentIndex replaces the edit text. A service not
            // on the list stays as plain text with no item chosen.
            cbocpt->setEditText(service);
        }
        txtnotes->setPlainText(vl::core::GetPipeField(rs.Text(QStringLiteral("CapptNote")), 2));
        // The booking is read by the entry's key, apart from the appointment row; a value below 1
        // means no room.
        const std::int32_t room = vl::core::GetScheduledRoomId(s.EditApptKey);
        // A room since removed from the list keeps its booking.
        if (room >= 1) KeepUnlistedItem(cborooms, room);
    } catch (const DbError& e) {
        LoadFailure(QStringLiteral("Error loading appointment. "), e);
    }
}

// An invalid date or a negative time means "leave that box alone", and times beyond kLastMinute
// are pulled back to it. The opening date and time are noted again, since the boxes may just have
// changed.
void frmnore::Preset(const QDate& date, int start, int end) {
    if (date.isValid()) ctedate->SetDateValue(vl::controls::DateToSerial(date));
    if (start >= 0) ctstart->SetTimeValue(std::min(start, kLastMinute));
    if (end >= 0) ctend->SetTimeValue(std::min(end, kLastMinute));
    WhenAtOpening = ctedate->Text() + QStringLiteral(" at ") + ctstart->Text();
}

// ---------------------------------------------------------------------------------------
// What counts as a change

QString frmnore::Snapshot() const {
    // Flattens the boxes into one string. A new input has to be added here too, or changing it
    // alone would count as no change and OK would close without saving. The separator is a control
    // character, so "ab" next to "c" differs from "a" next to "bc".
    QStringList f;
    f << txtpatients->text() << txtpatients->Tag() << txtaccount->text() << lblHPhone->text() << lblwphone->text()
      << lblcphone->text() << lblemail->text() << QString::number(cbostatus->currentIndex()) << cbocpt->currentText()
      << cboapttype->currentData().toString() << QString::number(cboapttype->currentIndex())
      << QString::number(ckemail->isChecked()) << cboevents->currentText() << cboavail->currentText()
      << cbocats->currentText() << cbocats->currentData().toString() << QString::number(ctedate->DateValue())
      << QString::number(ctstart->TimeValue()) << QString::number(ctend->TimeValue())
      << QString::number(SSCheck1->isChecked()) << cbolocation->currentText() << cborooms->currentData().toString()
      << QString::number(cborooms->currentIndex()) << txtnotes->toPlainText() << QString::number(ckAlarm->isChecked());
    return f.join(QChar(0x1F));
}

// To be called once the boxes show the entry as opened; whatever is set afterwards counts as a
// change. The columns are built by the same method that saveappt uses, so the two sets can be
// compared value by value.
void frmnore::TakeSnapshot() {
    snapshot_ = Snapshot();
    snapshotTaken_ = true;
    openedColumns_ = BuildColumns(CurrentProvider(nullptr));
    openedRoom_ = ChosenRoom();
}

// A new entry always counts as changed. A stored one without a snapshot counts as unchanged, so
// TakeSnapshot has to run before OK will save it.
bool frmnore::DataChanged() const {
    if (isNew_) return true;
    if (!snapshotTaken_) return false;
    return Snapshot() != snapshot_;
}

}  // namespace vl::editor

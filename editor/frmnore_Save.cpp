// The editor's OK: the checks before anything is saved, the columns the window writes, the
// save through the entry writer with its questions and messages, and the reminder mail after it.
#include "editor/frmnore.h"

#include "core/apptcodes.h"
#include "core/appthelpers.h"
#include "core/dezazida.h"
#include "core/lookups.h"
#include "core/rights.h"
#include "core/utilities.h"
#include "editor/EditorBoxes.h"
#include "editor/editordb.h"
#include "editor/frmnore_Shared.h"
#include "editor/patients.h"
#include "platform/controls/ctDEdit.h"
#include "platform/controls/ctDateSerial.h"
#include "platform/ui/BusyPointer.h"
#include "platform/ui/Clock.h"
#include "platform/ui/Launch.h"
#include "platform/ui/MsgBox.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <algorithm>
#include <optional>

namespace vl::editor {

using vl::core::SchedulerState;
using vl::core::State;
using vl::db::DbError;
using vl::db::Value;
using namespace vl::ui;

namespace {

const QString kPatientNotChecked = QStringLiteral(
    "The patient could not be looked up: the patient list cannot be read from the database. Check the "
    "connection and type the name again.");

}  // namespace

// In view 4 the provider is that of the chosen column, supplied by a callback; if the callback is
// unset or gives none, the state's provider is used. The name pointer may be null, as TakeSnapshot
// passes it.
QString frmnore::CurrentProvider(QString* name) const {
    const SchedulerState& s = State();
    if (s.CurrentView == 4 && RoadsStore().columnProvider) {
        QString id, display;
        if (RoadsStore().columnProvider(id, display)) {
            if (name) *name = display;
            return id;
        }
    }
    if (name) *name = s.ProviderName;
    return s.ProviderId;
}

// The first box with text wins, in the order patient, event, availability, category. BuildColumns
// picks the colour in the same order; the two must stay in step, or an entry would carry one
// kind's text and another's colour.
QString frmnore::EntryText() const {
    if (!txtpatients->text().isEmpty()) return txtpatients->text();
    if (!cboevents->currentText().isEmpty()) return cboevents->currentText();
    if (!cboavail->currentText().isEmpty()) return cboavail->currentText();
    return cbocats->currentText();
}

// Runs the checks from cheap to costly, then saves, then offers the reminder. The early returns
// leave the window open with its contents, apart from the unchanged entry, which closes.
void frmnore::cmdOk_Click() {
    SchedulerState& s = State();
    if (loadFailed_) return;
    // Comes before the rights check, so a user without write permission can still close an
    // unchanged entry with OK.
    if (!DataChanged()) {
        QDialog::accept();
        return;
    }
    if (!vl::core::HasSchedulerRight(vl::core::SchedulerRight::Write)) {
        MsgBox(QStringLiteral("You do not have permissions for this function."), vbExclamation);
        return;
    }
    // These are the four boxes EntryText draws on; with all of them blank the entry would have no
    // text.
    if (txtpatients->text().isEmpty() && cboevents->currentText().isEmpty() && cboavail->currentText().isEmpty() &&
        cbocats->currentText().isEmpty())
        return;
    // An empty tag after a failed look-up does not mean the patient is missing. Without this stop
    // the user could be offered to add someone who is already in the database.
    if (s.EditorEntryKind == 1 && txtpatients->Tag().isEmpty() && PatientLookupFailed) {
        MsgBox(kPatientNotChecked, vbExclamation, QStringLiteral("Veltrane"));
        return;
    }
    // Starts as true so that the other kinds, which need no patient, pass the test below.
    bool patientThere = true;
    try {
        if (s.EditorEntryKind == 1) patientThere = PatientExists(txtpatients->Tag());
    } catch (const DbError& e) {
        // No answer: nothing is offered or saved on it, and the user hears that it was not saved.
        vl::core::ReportDbError(QStringLiteral("Error saving appointment. The appointment was not saved. "), e);
        return;
    }
    if (!patientThere) {
        // Either answer ends this attempt. After a patient has been added, OK has to be pressed
        // again to save the entry with the panel as it now stands.
        if (MsgBox(QStringLiteral("Patient not found in database. Add patient now?"), vbYesNo, QStringLiteral("Veltrane")) ==
            vbYes) {
            AddNewPatient();
        } else {
            txtaccount->clear();
            for (QLabel* l : {lblHPhone, lblwphone, lblcphone, lblemail}) l->clear();
            if (txtpatients->isEnabled()) txtpatients->setFocus();
        }
        return;
    }
    // The entry's date and times are checked before anything is tested against them.
    auto missing = [](const QString& text, QWidget* focus) {
        MsgBox(text, vbExclamation, QStringLiteral("Missing Data"));
        if (focus->isEnabled()) focus->setFocus();
    };
    if (ctedate->DateValue() < vl::controls::kFirstDateSerial) {
        missing(QStringLiteral("Enter a valid date."), ctedate);
        return;
    }
    // Times are minutes since midnight, and a negative value means the box holds no valid time.
    const int start = ctstart->TimeValue();
    const int end = ctend->TimeValue();
    if (start < 0) {
        missing(QStringLiteral("Enter valid start time."), ctstart);
        return;
    }
    if (end < 0) {
        missing(QStringLiteral("Enter valid end time."), ctend);
        return;
    }
    // Equal times are refused as well. An entry cannot run past midnight: 1380 to 60 (11 PM to 1
    // AM) fails here.
    if (start >= end) {
        missing(QStringLiteral("End time must be greater than start time"), ctstart);
        return;
    }
    // Key 0 marks an entry that does not exist yet.
    const std::int32_t key = s.NewApptMode ? 0 : s.EditApptKey;
    QString providerName;
    const QString providerId = CurrentProvider(&providerName);
    // Optional, so that the pointer changes just for view 4, and can be put back before the mail
    // questions below.
    std::optional<BusyPointer> busy;
    if (s.CurrentView == 4) busy.emplace();
    const bool ok = saveappt(key, providerId, providerName);
    busy.reset();
    // A failed save keeps the window and what was typed; nothing is mailed for it.
    if (!ok) return;
    if (ckemail->isChecked() && s.EditorEntryKind == 1) {
        // The address of the patient the entry was saved for, not of one chosen earlier.
        const vl::core::Lookup<QString> found = txtpatients->Tag().isEmpty()
                                                    ? vl::core::Lookup<QString>::Miss()
                                                    : checkForEmailAddress(txtpatients->Tag());
        const QString address = found.value;
        if (found.Failed()) {
            // Reported by the look-up; the entry is saved, only the reminder was not sent.
        } else if (address.isEmpty()) {
            MsgBox(QStringLiteral("No e-mail address entered for this patient."), vbOKOnly);
        } else {
            const auto therapist = vl::core::GetProviderFullName(providerId);
            SendEmail(address, txtpatients->text(), therapist.value, ctedate->Text(), ctstart->Text());
        }
    }
    // Reached whatever became of the reminder, because the entry itself is already saved.
    QDialog::accept();
}

// Turns the boxes into column values without touching the database. It runs once at opening and
// again at saving, and the comparison between the two rests on both passing through the same
// rules.
EntryColumns frmnore::BuildColumns(const QString& providerId) const {
    const SchedulerState& s = State();
    const int kind = s.EditorEntryKind;
    const int start = ctstart->TimeValue();
    const int end = std::min(ctend->TimeValue(), kLastMinute);
    const QString location = cbolocation->currentText();
    const bool patient = !txtpatients->text().isEmpty();

    EntryColumns cols;
    auto set = [&](const char* column, Value v) { cols.emplace_back(QLatin1String(column), std::move(v)); };
    set("nStartTime", start);
    set("nEndTime", end);
    set("dapptdate", vl::controls::SerialToDate(ctedate->DateValue()));
    set("cappttext", EntryText());
    // Held back until the end, because a block replaces it with the swatch colour. With no
    // category chosen it stays null.
    Value category = cboapttype->currentIndex() >= 0 ? Value(cboapttype->currentData().toLongLong()) : Value();
    set("CLOCATION", location);
    set("BLOCATEICO", location.isEmpty() ? 0 : 1);
    set("BremindIco", ckAlarm->isChecked() ? 1 : 0);
    // A lead below 1 counts as 10 minutes: a start of 540 gives a reminder at 530, and a start of
    // 5 gives 0 rather than -5.
    const int lead = s.AlarmLeadMinutes < 1 ? 10 : s.AlarmLeadMinutes;
    // A reminder before midnight of the day before is still a time of this day.
    set("ReminderTime", ckAlarm->isChecked() ? Value(std::max(0, start - lead)) : Value());
    set("BPrivateIco", 0);
    if (kind == 4) set("appttype", vl::core::kApptTypeBlock);
    if (patient) {
        // If the status has no colour, ncolor is left out of the columns altogether instead of
        // being set to a made-up value.
        if (const auto code = vl::core::ColorOfStatusIndex(cbostatus->currentIndex())) set("ncolor", *code);
        set("BTentIco", cbostatus->currentText() == QLatin1String("Tentative") ? 1 : 0);
        set("patientid", txtpatients->Tag());
        set("PatientAcct", txtaccount->text());
        set("hphone", lblHPhone->text());
        set("wphone", lblwphone->text());
    } else if (!cboevents->currentText().isEmpty()) {
        set("ncolor", vl::core::kColorActivity);
    } else if (!cboavail->currentText().isEmpty()) {
        set("ncolor", vl::core::kColorAvailability);
    } else {
        set("ncolor", swatchColor_);
        // For a block the colour is also the category's key, as loadcats stores it, so both
        // columns get the same number.
        category = swatchColor_;
    }
    set("appointment_type", category);
    set("clinicianid", providerId);
    set("CapptNote", vl::core::MakeCapptNote(cbocpt->currentText(), txtnotes->toPlainText()));
    return cols;
}

// -1 stands for no room, which keeps "none" distinct from a room id when the opening and current
// choices are compared.
qint64 frmnore::ChosenRoom() const { return cborooms->currentIndex() >= 0 ? cborooms->currentData().toLongLong() : -1; }

// Words one field of a column set for the question in saveappt. It serves both the other user's
// columns and this window's, so it reads from the set passed in and not from the boxes. An unknown
// field name gives an empty text.
QString frmnore::FieldText(const QString& field, const EntryColumns& cols) const {
    // Column names are compared without regard to case, since the sets spell them differently,
    // such as "nStartTime" and "nstarttime". A column that is absent reads as null.
    auto value = [&](const char* name) {
        for (const auto& [c, v] : cols)
            if (c.compare(QLatin1String(name), Qt::CaseInsensitive) == 0) return v;
        return Value();
    };
    if (field == QLatin1String("date and time"))
        return vl::core::ShortDateText(value("dapptdate").toDate()) + QStringLiteral(" ") +
               vl::core::MinutesToTimeText(static_cast<std::int16_t>(value("nstarttime").toInt())) + QStringLiteral(" - ") +
               vl::core::MinutesToTimeText(static_cast<std::int16_t>(value("nendtime").toInt()));
    if (field == QLatin1String("text")) return value("cappttext").toText();
    if (field == QLatin1String("status")) {
        // The status is stored only as its colour, so the text is found by way of the list
        // position; a colour that belongs to no status gives a blank.
        const int i = vl::core::StatusIndexOfColor(static_cast<std::int32_t>(value("ncolor").toInt()));
        const QStringList texts = vl::core::StatusListTexts();
        return i >= 0 && i < texts.size() ? texts[i] : QString();
    }
    if (field == QLatin1String("category")) {
        // The stored number is turned back into a name through the loaded list; one that is not
        // listed gives a blank.
        const int i = FindItemData(cboapttype, value("appointment_type").toInt());
        return i >= 0 ? cboapttype->itemText(i) : QString();
    }
    if (field == QLatin1String("location")) return value("clocation").toText();
    if (field == QLatin1String("reminder"))
        return value("bremindico").toInt() == 1
                   ? vl::core::MinutesToTimeText(static_cast<std::int16_t>(value("remindertime").toInt()))
                   : QStringLiteral("none");
    if (field == QLatin1String("note")) {
        const QString note = value("capptnote").toText();
        const QString service = vl::core::GetPipeField(note, 1);
        const QString text = vl::core::GetPipeField(note, 2);
        // Shows "service, text" when both are there, otherwise whichever one is not empty.
        return service.isEmpty() ? text : text.isEmpty() ? service : service + QStringLiteral(", ") + text;
    }
    if (field == QLatin1String("provider")) {
        const QString id = value("clinicianid").toText();
        const auto name = vl::core::GetProviderLastName(id);
        // Falls back to the id, so the question still names someone when no last name is found.
        return name.value.isEmpty() ? id : name.value;
    }
    return QString();
}

// Gathers everything the writer needs into one EntrySave, lets SaveEditorEntry do the work and
// turns its outcome into messages. It returns true only for a saved entry; cmdOk_Click keeps the
// window open otherwise.
bool frmnore::saveappt(std::int32_t key, const QString& providerId, const QString& providerName) {
    SchedulerState& s = State();
    const int kind = s.EditorEntryKind;
    EntrySave e;
    e.key = key;
    e.userId = s.UserId;
    e.now = vl::ui::Now();
    e.columns = BuildColumns(providerId);
    // The state at opening is passed along just for a stored entry with a snapshot. Left empty, it
    // gives the writer nothing to compare with, as is right for a new entry.
    if (snapshotTaken_ && !isNew_) {
        e.opened = openedColumns_;
        e.loadedRow = loadedRow_;
    }
    const QDate date = vl::controls::SerialToDate(ctedate->DateValue());
    e.place.key = key;
    e.place.date = date;
    e.place.start = ctstart->TimeValue();
    e.place.end = ctend->TimeValue();
    e.place.providerId = providerId;
    e.place.patientId = txtpatients->Tag();
    if (cborooms->currentIndex() >= 0) e.place.roomId = static_cast<std::int32_t>(ChosenRoom());
    // The room counts only if one is chosen and the box is enabled, so a choice left in a disabled
    // box does not become a booking.
    e.withRoom = cborooms->currentIndex() >= 0 && cborooms->isEnabled();
    // Without columns from the opening there is no earlier room to compare with, so the room is
    // treated as changed.
    e.roomChanged = e.opened.empty() || ChosenRoom() != openedRoom_;
    // The text that goes with the room depends on the kind: the provider, the event or the block's
    // category. Availability leaves it empty.
    switch (kind) {
    case 1: e.roomText = providerName; break;
    case 2: e.roomText = cboevents->currentText(); break;
    case 4: e.roomText = cbocats->currentText(); break;
    default: break;
    }
    const QString text = EntryText();
    const QString when = ctedate->Text() + QStringLiteral(" at ") + ctstart->Text();
    e.addedNotes = QStringLiteral("Added Appointment on ") + when + QStringLiteral(" for ") + text;
    // Both notes are prepared here, since this is where the old and new times are known in the
    // form the user saw them.
    e.modifiedNotes = QStringLiteral("Modified Appointment (") + WhenAtOpening + QStringLiteral(") to ") + when +
                      QStringLiteral(" for ") + text;

    // Asked for a field that both users changed. Any reply other than Yes gives false, which keeps
    // the other user's value for that field while the remaining changes are still saved.
    auto askField = [this](const FieldClash& c) {
        return MsgBox(QStringLiteral("Another user changed the ") + c.field +
                          QStringLiteral(" of this appointment since you opened it, to \"") + FieldText(c.field, c.theirs) +
                          QStringLiteral("\". Save yours (\"") + FieldText(c.field, c.mine) +
                          QStringLiteral("\") over it?\r\n\r\nYes saves yours; No keeps the other user's ") + c.field +
                          QStringLiteral(" and saves your other changes."),
                      vbYesNo | vbQuestion, QStringLiteral("Changed by Another User")) == vbYes;
    };
    // The writer gets two ways to ask the user: the dialog for schedule conflicts and the question
    // above for clashing fields.
    const SaveResult r = SaveEditorEntry(vl::core::MainDb(), e, vl::core::AskWithConflictDialog, askField);
    using Outcome = SaveResult::Outcome;
    switch (r.outcome) {
    case Outcome::Refused:
        MsgBox(QStringLiteral("You do not have permissions for this function."), vbExclamation);
        return false;
    // Returns without a message; the window stays open with what was entered.
    case Outcome::Declined: return false;
    case Outcome::Failed:
        vl::core::ReportDbError(QStringLiteral("Error saving appointment. "), r.error);
        return false;
    case Outcome::LostUnsaved:
        MsgBox(QStringLiteral("The connection to the database was lost while the appointment was being saved. It was "
                              "not saved: press OK to save it again."),
               vbExclamation, QStringLiteral("Error"));
        return false;
    // Kept apart from LostUnsaved because here a second OK could enter the appointment twice.
    case Outcome::LostUnknown:
        MsgBox(QStringLiteral("The connection to the database was lost while the appointment was being saved, and it "
                              "cannot be told whether it was saved. Look for it in the schedule before you enter it "
                              "again."),
               vbExclamation, QStringLiteral("Error"));
        return false;
    case Outcome::Saved: break;
    }
    // The save went through although the connection dropped, so this is a notice and the method
    // goes on to report success.
    if (r.lostButSaved)
        MsgBox(QStringLiteral("The connection to the database was lost while the appointment was being saved. It was "
                              "saved."),
               vbInformation, QStringLiteral("Veltrane"));
    saved_ = true;
    // Taken from the result, because a new entry went in with key 0 and gets its real key from the
    // writer.
    savedKey_ = r.key;
    return true;
}

// Shows the finished text and, on Yes, opens it as a mailto link, which hands the message to the
// user's mail program. An error is shown but not returned, so the caller closes the window either
// way.
void frmnore::SendEmail(const QString& address, const QString& patientText, const QString& therapist,
                        const QString& dateText, const QString& timeText) {
    const QString body = ReminderText(State().EmailReminderText, dateText, timeText, therapist);
    // This form, with the name in front of the address, is for the question; the link below is
    // built from the address alone.
    const QString to = address.isEmpty() ? patientText : patientText + QStringLiteral(" <") + address + QLatin1Char('>');
    if (MsgBox(QStringLiteral("To: ") + to + QStringLiteral("\r\n") + body, vbYesNo, QStringLiteral("Send e-mail?")) != vbYes)
        return;
    QString error;
    if (!ShellOpen(MailtoLink(address, QLatin1String(kReminderSubject), body), &error))
        MsgBox(QStringLiteral("Error Occurred in sending email. ") + error, vbOKOnly);
}

}  // namespace vl::editor

// The Ledgora appointment dialog: its controls, the load of a new or a scheduled appointment,
// the checks of what was typed, and the save through the appointment writers.
#include "practice/frmLGAppt.h"

#include "core/dezazida.h"
#include "core/lglink.h"
#include "core/lookups.h"
#include "platform/controls/WindowHelpers.h"
#include "platform/controls/ctDEdit.h"
#include "platform/controls/ctDateSerial.h"
#include "platform/controls/ctMDay.h"
#include "platform/controls/ctNEdit.h"
#include "platform/ui/Clock.h"
#include "platform/ui/MsgBox.h"
#include "practice/frmLGAppts.h"
#include "practice/lgappt.h"
#include "practice/lgdata.h"
#include "practice/lgedits.h"

#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>

namespace vl::practice {

using vl::controls::ctDEdit;
using vl::core::State;
using vl::db::DbError;
using vl::ui::MsgBox;

namespace {

// Runs one appointment through the dialog, from filling the lists to writing the row. The caller
// sets ApptId (0 for a new booking) and then calls Load, which fills the lists before it selects
// anything in them. Ok checks rights, entries and provider in turn, gathers the values from the
// controls and hands them to the appointment writers; the dialog closes as accepted only after a
// successful write. The client is not held here but in the calendar window's selection, which
// loading an appointment overwrites and saving reads back.
const char* const kStatusTexts[] = {"", "Not Seen", "Cancelled", "Missed", "Arrived", "Seen"};

// Alerts are kept by patient id, so the client id is translated first. A client without a patient
// id gets no alert and no message.
void ShowAlertFor(std::int32_t clientId, const QString& type) {
    const vl::core::Lookup<QString> patient = vl::core::GetVLPatientId(clientId);
    if (patient.Found() && !patient.value.isEmpty()) vl::core::ShowPatientAlert(type, patient.value);
}

// Gives -1 when no item carries the id; passed on to setCurrentIndex, that leaves the box without
// a selection.
int IndexOfData(QComboBox* box, std::int32_t data) {
    for (int i = 0; i < box->count(); ++i)
        if (box->itemData(i).toInt() == data) return i;
    return -1;
}

}  // namespace

// Only builds and wires the controls. Lists and values come from Load, because ApptId is not yet
// set while the constructor runs.
frmLGAppt::frmLGAppt(frmLGAppts& calendar, QWidget* parent) : QDialog(parent), cal_(calendar) {
    setObjectName(QStringLiteral("frmLGAppt"));
    setWindowTitle(QStringLiteral("Ledgora Appointment"));
    auto* grid = new QGridLayout(this);
    lblClient = new QLabel(QStringLiteral("Client:"), this);
    lblClient->setObjectName(QStringLiteral("lblClient"));
    grid->addWidget(lblClient, 0, 0, 1, 6);
    lblstatus = new QLabel(this);
    lblstatus->setObjectName(QStringLiteral("lblstatus"));
    lblstatus->setStyleSheet(QStringLiteral("color: rgb(255, 0, 0);"));
    grid->addWidget(lblstatus, 1, 0, 1, 6);
    const WhenEdits when = AddWhenLine(grid, 2, this);
    txtdate = when.date;
    txtstarttime = when.start;
    txtduration = when.duration;
    grid->addWidget(new QLabel(QStringLiteral("Provider"), this), 3, 0);
    cboProviders = new QComboBox(this);
    cboProviders->setObjectName(QStringLiteral("cboProviders"));
    grid->addWidget(cboProviders, 3, 1, 1, 6);
    grid->addWidget(new QLabel(QStringLiteral("Charge Type"), this), 4, 0);
    cboChargetype = new QComboBox(this);
    cboChargetype->setObjectName(QStringLiteral("cboChargetype"));
    grid->addWidget(cboChargetype, 4, 1, 1, 6);
    grid->addWidget(new QLabel(QStringLiteral("Status"), this), 5, 0);
    cbostatus = new QComboBox(this);
    cbostatus->setObjectName(QStringLiteral("cbostatus"));
    grid->addWidget(cbostatus, 5, 1, 1, 3);
    grid->addWidget(new QLabel(QStringLiteral("Memo"), this), 6, 0);
    txtmemo = new QPlainTextEdit(this);
    txtmemo->setObjectName(QStringLiteral("txtmemo"));
    grid->addWidget(txtmemo, 6, 1, 1, 6);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    cmdOk = new QPushButton(QStringLiteral("Ok"), this);
    cmdOk->setObjectName(QStringLiteral("cmdOk"));
    cmdCancel = new QPushButton(QStringLiteral("Cancel"), this);
    cmdCancel->setObjectName(QStringLiteral("cmdCancel"));
    // Dialog buttons are auto-default in Qt; switching that off on both keeps Enter in a field
    // from pressing one of them.
    cmdOk->setAutoDefault(false);
    cmdCancel->setAutoDefault(false);
    buttons->addWidget(cmdOk);
    buttons->addWidget(cmdCancel);
    grid->addLayout(buttons, 7, 0, 1, 7);
    connect(cmdOk, &QPushButton::clicked, this, [this] { cmdOk_Click(); });
    connect(cmdCancel, &QPushButton::clicked, this, &QDialog::reject);
}

// The order matters: the lists are filled first because the stored or preset ids are looked up in
// them, and the status signal is connected last so that filling and presetting do not set off the
// check-in alert.
void frmLGAppt::Load() {
    // The position in the list is the stored status number, so "Arrived" is 4. Reordering the
    // texts would change the meaning of stored rows.
    for (int i = 0; i <= 5; ++i) cbostatus->addItem(QString::fromLatin1(kStatusTexts[i]), i);
    // Adding the first item to an empty box selects it. Clearing that lets StatusToStore tell
    // "nothing picked" (-1) from the blank status 0.
    cbostatus->setCurrentIndex(-1);
    LoadProviders();
    LoadTransactions();
    if (ApptId > 0) {
        LoadFailed = !LoadAppt(ApptId);
    } else {
        lblClient->setText(QStringLiteral("Client: ") + cal_.SelectedClientName);
        PresetFromSelection(cal_, {txtdate, txtstarttime, txtduration});
        const std::int32_t prov = cal_.SelectedColumnProvider(false);
        // Provider 0 means that the calendar gave none, so the box stays empty and the user has to
        // choose.
        cboProviders->setCurrentIndex(prov ? IndexOfData(cboProviders, prov) : -1);
        const std::int32_t charge = GetClientStandardCharge(cal_.SelectedClientId);
        cboChargetype->setCurrentIndex(charge ? IndexOfData(cboChargetype, charge) : -1);
        // The box is also empty when the client has a standard charge that is not among the listed
        // charge codes, or when reading it failed; the text appears in these cases too.
        lblstatus->setText(cboChargetype->currentIndex() < 0
                               ? QStringLiteral("Client does not have a standard charge setup in Ledgora")
                               : QString());
    }
    connect(cbostatus, &QComboBox::currentIndexChanged, this, [this] { cbostatus_Click(); });
    // A dialog that could not load what it edits cannot save over it.
    cmdOk->setEnabled(!LoadFailed);
}

// A failed read is reported but does not stop the dialog. With nothing to select, ValidateEntries
// refuses the save.
void frmLGAppt::LoadProviders() {
    try {
        auto lg = OpenLG();
        for (const LGProvider& p : ReadLGProviders(*lg)) cboProviders->addItem(p.name, p.provId);
    } catch (const DbError& e) {
        MsgBox(QStringLiteral("Error loading Ledgora providers. ") + e.Description(), vl::ui::vbExclamation,
               QStringLiteral("Error"));
    }
    // Without this the first provider would stand preselected and could be booked unnoticed.
    cboProviders->setCurrentIndex(-1);
}

void frmLGAppt::LoadTransactions() {
    try {
        auto lg = OpenLG();
        // Only charge codes: the calendar shows no other transaction.
        vl::db::Recordset rs = lg->Query(
            QStringLiteral("SELECT TranId, TranName, TranDescription FROM TransactionCodes WHERE TranType = 'C' "
                           "ORDER BY lower(TranName), TranId"));
        for (; !rs.Eof(); rs.MoveNext())
            cboChargetype->addItem(rs.Text("TranName") + QLatin1Char(' ') + rs.Text("TranDescription"),
                                   static_cast<int>(rs.Int("TranId")));
    } catch (const DbError& e) {
        MsgBox(QStringLiteral("Error loading Ledgora charge types. ") + e.Description(), vl::ui::vbExclamation,
               QStringLiteral("Error"));
    }
    cboChargetype->setCurrentIndex(-1);
}

// Returns false when the row is missing or the read fails; Load then disables Ok. Because of the
// join, an appointment whose client row is missing counts as not found as well. The lists must
// already be filled.
bool frmLGAppt::LoadAppt(std::int32_t id) {
    try {
        auto lg = OpenLG();
        vl::db::Recordset rs = lg->Query(
            QStringLiteral("SELECT t.*, c.ClntLastName, c.ClntFirstName FROM ClientTransactions t "
                           "JOIN Clients c ON c.ClntId = t.ClntID WHERE t.CtrnId = ?"),
            {id});
        if (rs.RecordCount() == 0) {
            MsgBox(QStringLiteral("Appointment not found in database. It may have been deleted by another user."),
                   vl::ui::vbExclamation);
            return false;
        }
        const QDate date = rs.Field("CtrnDate").toDate();
        txtdate->SetDateValue(vl::controls::DateToSerial(date));
        const QTime t = rs.Field("CtrnTime").toDateTime().time();
        // The time field works in minutes since midnight: 14:30 becomes 14 * 60 + 30 = 870.
        txtstarttime->SetTimeValue(t.hour() * 60 + t.minute());
        txtduration->SetValue(static_cast<double>(rs.Int("CtrnDuration")));
        const auto prov = static_cast<std::int32_t>(rs.Int("ProvId"));
        // Remembered so that cmdOk_Click can let a user keep this provider without the right to
        // book for others.
        StoredProvider = prov;
        int pi = IndexOfData(cboProviders, prov);
        // A provider absent from the list is added by name, so that an old appointment can be
        // saved again without changing its provider.
        if (pi < 0 && prov > 0) {
            cboProviders->addItem(GetLGProvider(prov), prov);
            pi = cboProviders->count() - 1;
        }
        cboProviders->setCurrentIndex(pi);
        // A charge code that is not in the list leaves the box empty, and a charge type must then
        // be picked before saving.
        cboChargetype->setCurrentIndex(IndexOfData(cboChargetype, static_cast<std::int32_t>(rs.Int("TranID"))));
        txtmemo->setPlainText(rs.Text("ctrnNotes"));
        const QString client = LastFirst(rs.Text("ClntLastName"), rs.Text("ClntFirstName"));
        // Must be set before cbostatus_Click runs below, which shows the alert of the selected
        // client. ValuesToStore later takes the client from here too.
        cal_.SelectedClientId = static_cast<std::int32_t>(rs.Int("ClntID"));
        cal_.SelectedClientName = client;
        lblClient->setText(QStringLiteral("Client: ") + client);
        // The linked note is known before the status is shown, whatever the status step does.
        if (cal_.SessionIdColumnExists && rs.HasField(QStringLiteral("VLSessionID")) && rs.Int("VLSessionID") > 0) {
            HasLinkedNote = true;
            LoadedDate = date;
            // List positions are recorded, not ids, so this has to follow the selections above,
            // and the lists must not be reordered while the dialog is open.
            LoadedProviderIndex = cboProviders->currentIndex();
            LoadedChargeIndex = cboChargetype->currentIndex();
        }
        const int status = rs.Field("appt_status").isNull() ? 0 : static_cast<int>(rs.Int("appt_status"));
        if (status >= 0 && status <= 5) {
            cbostatus->setCurrentIndex(status);
            // The signal is not connected yet during the load, so the handler is called directly:
            // opening an appointment already marked "Arrived" shows the check-in alert.
            cbostatus_Click();
        } else {
            // A status this dialog does not know stays as stored unless the user picks one.
            KeptStatus = status;
        }
        return true;
    } catch (const DbError& e) {
        MsgBox(QStringLiteral("Error loading client appointment from Ledgora. ") + e.Description(), vl::ui::vbExclamation,
               QStringLiteral("Error"));
        return false;
    }
}

// Returns 0 when the client has no row, the text does not begin with a number, or the read fails.
// Load takes 0 as "no standard charge".
std::int32_t frmLGAppt::GetClientStandardCharge(std::int32_t clientId) {
    try {
        auto lg = OpenLG();
        vl::db::Recordset rs =
            lg->Query(QStringLiteral("SELECT TranIDQuickCharge FROM Clients WHERE ClntId = ?"), {clientId});
        if (rs.RecordCount() == 0) return 0;
        // The leading number of the text, rounded.
        const QString text = rs.Text("TranIDQuickCharge").trimmed();
        int n = 0;
        while (n < text.size() && (text[n].isDigit() || text[n] == QLatin1Char('.'))) ++n;
        // "12.6 abc" gives n = 4, the text "12.6" and the result 13. Text that is empty or no
        // valid number, such as "1.2.3", converts to 0.
        return static_cast<std::int32_t>(qRound(text.left(n).toDouble()));
    } catch (const DbError& e) {
        MsgBox(QStringLiteral("Error retreiving client's standard charge in Ledgora. ") + e.Description(),
               vl::ui::vbExclamation, QStringLiteral("Error"));
        return 0;
    }
}

// Gives an empty name when the provider has no row or the read fails; LoadAppt still adds the
// item, since its id is what gets saved.
QString frmLGAppt::GetLGProvider(std::int32_t provId) {
    try {
        auto lg = OpenLG();
        vl::db::Recordset rs =
            lg->Query(QStringLiteral("SELECT ProvLastName, ProvFirstName FROM Providers WHERE ProvId = ?"), {provId});
        return rs.RecordCount() == 0 ? QString() : LastFirst(rs.Text("ProvLastName"), rs.Text("ProvFirstName"));
    } catch (const DbError& e) {
        MsgBox(QStringLiteral("Error retreiving provider in Ledgora. ") + e.Description(), vl::ui::vbExclamation,
               QStringLiteral("Error"));
        return QString();
    }
}

// Stops at the first bad entry, shows its message and moves the focus there. It has to pass before
// ValuesToStore is used, which converts the controls without checking them.
bool frmLGAppt::ValidateEntries() {
    auto fail = [](const QString& text, QWidget* focus) {
        MsgBox(text, vl::ui::vbExclamation);
        if (focus) focus->setFocus();
        return false;
    };
    if (txtdate->Value() < 100) return fail(QStringLiteral("Enter a valid date."), txtdate);
    const int start = txtstarttime->TimeValue();
    // 1439 is 23:59, the last minute of the day.
    if (txtstarttime->Value() < 0 || start > 1439) return fail(QStringLiteral("Enter a valid time."), txtstarttime);
    const int length = static_cast<int>(txtduration->Value());
    // An appointment may end at midnight but not run past it: a start at 23:00 (1380) allows 60
    // minutes, not 61. The fraction is cut off first, so 0.5 counts as 0 and is refused.
    if (length <= 0 || start + length > 1440) return fail(QStringLiteral("Enter a valid duration."), txtduration);
    if (cboProviders->currentIndex() < 0) return fail(QStringLiteral("Enter a provider."), cboProviders);
    if (cboChargetype->currentIndex() < 0)
        return fail(QStringLiteral("Enter a charge type for the appointment."), cboChargetype);
    return true;
}

int frmLGAppt::StatusToStore() const {
    // With nothing picked, a stored status of 7 is written back as 7, while a new appointment gets
    // 0.
    if (cbostatus->currentIndex() < 0) return KeptStatus >= 0 ? KeptStatus : 0;
    return cbostatus->currentIndex();
}

// Collects the values for both insert and update. An empty list box would yield id 0 here, which
// is why ValidateEntries comes first.
LGApptValues frmLGAppt::ValuesToStore() const {
    LGApptValues v;
    v.clientId = cal_.SelectedClientId;
    v.tranId = cboChargetype->currentData().toInt();
    v.provId = cboProviders->currentData().toInt();
    v.date = vl::controls::SerialToDate(txtdate->DateValue());
    v.start = txtstarttime->TimeValue();
    v.duration = static_cast<int>(txtduration->Value());
    v.memo = txtmemo->toPlainText();
    v.status = StatusToStore();
    v.now = vl::ui::Now();
    v.user = State().LGProviderId;
    return v;
}

// Any result but Written leaves the dialog open with the entries intact, because cmdOk_Click then
// returns without accepting.
bool frmLGAppt::SaveLGAppointment() {
    try {
        return InsertLGAppointment(ValuesToStore()) == LGWriteOutcome::Written;
    } catch (const DbError& e) {
        MsgBox(QStringLiteral("Error saving appointment to Ledgora. Error ") + e.Description(), vl::ui::vbExclamation);
        return false;
    }
}

// An error or an outcome other than Gone leaves the dialog open. Gone closes it as rejected, and
// false is still returned so that cmdOk_Click does not accept it afterwards.
bool frmLGAppt::UpdateAppt(std::int32_t id) {
    LGWriteOutcome outcome;
    try {
        outcome = UpdateLGAppointment(id, ValuesToStore());
    } catch (const DbError& e) {
        MsgBox(QStringLiteral("Error updating appointment in Ledgora. Error ") + e.Description(), vl::ui::vbExclamation);
        return false;
    }
    if (outcome == LGWriteOutcome::Gone) {
        MsgBox(QStringLiteral("Unable to save. The appointment was charged or deleted in Ledgora by another user."),
               vl::ui::vbExclamation);
        // Nothing of it can be saved any more: the calendar shows what is stored.
        reject();
        return false;
    }
    return outcome == LGWriteOutcome::Written;
}

// Only informs; the save goes on whatever was changed. Time, duration, memo and status are not
// compared. A new date and provider are listed as "Date, Provider". Valid only when HasLinkedNote
// is set, as the loaded values are not recorded otherwise.
void frmLGAppt::CompareVLNoteToLGTrans() {
    QStringList changed;
    if (vl::controls::SerialToDate(txtdate->DateValue()) != LoadedDate) changed << QStringLiteral("Date");
    if (cboChargetype->currentIndex() != LoadedChargeIndex) changed << QStringLiteral("Service Code");
    if (cboProviders->currentIndex() != LoadedProviderIndex) changed << QStringLiteral("Provider");
    if (changed.isEmpty()) return;
    MsgBox(QStringLiteral("This appointment has a corresponding note in Veltrane.\r\n\r\nThe change(s) you made to the ") +
               changed.join(QStringLiteral(", ")) + QStringLiteral(" will not be reflected in the note."),
           vl::ui::vbExclamation, QStringLiteral("Veltrane-Ledgora"));
}

void frmLGAppt::cmdOk_Click() {
    const auto& s = State();
    // Ok is disabled after a failed load, but this method can also be called directly.
    if (LoadFailed) return;
    if (s.SchedulerAccess < 2) {
        MsgBox(QStringLiteral("You do not have rights to modify appointments or events."), vl::ui::vbExclamation);
        return;
    }
    if (!ValidateEntries()) return;
    // Without the all-providers right a user books only for their own provider; an edit may
    // keep the provider it was stored with.
    const std::int32_t prov = cboProviders->currentData().toInt();
    // A user whose own provider is 4 may save an appointment stored with provider 7 under 7 or 4,
    // but not under 9. A new booking has no stored provider, so only 4 passes.
    if (s.AllProvidersAccess < 1 && prov != s.LGProviderId && (ApptId == 0 || prov != StoredProvider)) {
        MsgBox(QStringLiteral("You can book appointments only for your own provider."), vl::ui::vbExclamation);
        return;
    }
    if (ApptId == 0) {
        if (!SaveLGAppointment()) return;
        // Shown only once the booking is stored, so a failed save raises no alert.
        ShowAlertFor(cal_.SelectedClientId, QStringLiteral("Appointment"));
        accept();
        return;
    }
    // Runs before the write, while the dialog still holds both the loaded and the changed
    // selections.
    if (HasLinkedNote) CompareVLNoteToLGTrans();
    if (UpdateAppt(ApptId)) accept();
}

// Compares the shown text, so rewording "Arrived" in the status list would silence the alert.
// Choosing another status does nothing here; the value is read when saving.
void frmLGAppt::cbostatus_Click() {
    if (cbostatus->currentText() == QLatin1String("Arrived")) ShowAlertFor(cal_.SelectedClientId, QStringLiteral("Check-In"));
}

}  // namespace vl::practice

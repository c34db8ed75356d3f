// The missed or cancelled appointment note: loading, the save with its audit rows in one
// transaction, the printout, the spell check and the signature.
#include "notes/frmmsdApt.h"

#include "core/apptcodes.h"
#include "core/auditlog.h"
#include "core/currentview.h"
#include "core/dezazida.h"
#include "core/doclink.h"
#include "core/lookups.h"
#include "core/utilities.h"
#include "notes/frmSpell.h"
#include "notes/frmesign.h"
#include "platform/db/Connection.h"
#include "platform/print/VSPrinter.h"
#include "platform/ui/Modal.h"
#include "platform/ui/MsgBox.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>

namespace vl::notes {

using vl::core::State;
using vl::ui::MsgBox;

namespace {

// Shows, edits, saves, prints and signs the note kept for a missed or cancelled appointment.
// Loading fills the member fields from a stored note or from the selected appointment, and
// ShowValues and ApplyAccess carry them to the widgets and decide whether editing is allowed. A
// noteId_ of 0 means the note is not stored yet: the first save inserts it and links it to the
// appointment, later ones write the reason. A save locks the rows, compares them with what was
// loaded and throws a Refusal if another user came in between; the catch then tells the user and
// rereads where there is something to show. Signing saves pending text first.
QString Caption(std::int16_t type) {
    switch (type) {
    case 6: return QStringLiteral("Patient Cancellation Note");
    case 7: return QStringLiteral("Therapist Cancellation Note");
    default: return QStringLiteral("Missed Appointment Note");
    }
}

// Thrown inside the save's transaction when what the save rests on no longer holds; rolls
// the save back and is told after it.
struct Refusal {
    // Gone and Signed are handled by ShowRefusal, the other three by ShowAgain, which opens the
    // note given here or, when it is 0, reads the appointment again.
    enum Kind { Gone, Signed, Taken, Changed, Moved } kind;
    QString message;
    std::int32_t note = 0;  // Taken, Changed: the note to show instead (Moved: the entry again)
};

const QString kSigned = QStringLiteral("This note is signed and can no longer be changed.");

}  // namespace

// The recordset must carry last_name and first_name. If just one of them is blank the comma stays,
// so a missing first name gives the last name followed by ", "; with both blank, as after a join
// that found no patient, the result is empty.
QString PatientNameOf(const vl::db::Recordset& rs) {
    const QString last = rs.Text(QStringLiteral("last_name")).trimmed();
    const QString first = rs.Text(QStringLiteral("first_name")).trimmed();
    if (last.isEmpty() && first.isEmpty()) return QString();
    return last + QStringLiteral(", ") + first;
}

// "Added" alone gets the word "new"; other verbs are put in front as they are, so "Signed" gives
// "Signed Missed Appointment Note of ". The comparison is exact, so the verb must be spelled and
// capitalised as here.
QString MissedNoteAuditText(const QString& verb, const QString& dateText, const QString& patientName) {
    const QString what = verb == QLatin1String("Added") ? QStringLiteral("Added new Missed Appointment Note of ")
                                                        : verb + QStringLiteral(" Missed Appointment Note of ");
    return what + dateText + QStringLiteral(" for patient, ") + patientName;
}

// 0 means that an entry with this status takes no such note. LoadAppointment refuses it, and the
// save compares the result with type_ to notice a status changed meanwhile. Caption titles 6 and 7
// by number and 8 through its default.
std::int16_t MissedNoteTypeOfStatus(std::int32_t ncolor) {
    switch (ncolor) {
    case vl::core::kColorMissed: return 8;
    case vl::core::kColorPatientCancelled: return 6;
    case vl::core::kColorTherapistCancelled: return 7;
    default: return 0;
    }
}

// The lock lasts as long as the caller's transaction, so call it inside one. A missing row and an
// empty reason both return an empty string; pass exists where the difference matters, as the save
// does to choose between UPDATE and INSERT.
QString LockMissedReason(vl::db::Connection& db, std::int32_t noteId, bool* exists) {
    vl::db::Recordset rs = db.Query(QStringLiteral("SELECT reason FROM MissedAppt WHERE id = ? FOR UPDATE"), {noteId});
    if (exists) *exists = rs.RecordCount() > 0;
    return rs.RecordCount() > 0 ? rs.Text(QStringLiteral("reason")) : QString();
}

frmmsdApt::frmmsdApt(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("frmmsdApt"));
    const auto label = [this](const char* name) {
        auto* l = new QLabel(this);
        l->setObjectName(QString::fromLatin1(name));
        // Patient, provider and signer names come from the database. As plain text, a name with
        // angle brackets is shown as it is and not taken for markup.
        l->setTextFormat(Qt::PlainText);
        return l;
    };
    const auto button = [this](const char* name, const QString& text) {
        auto* b = new QPushButton(text, this);
        b->setObjectName(QString::fromLatin1(name));
        return b;
    };
    lblPatient = label("lblPatient");
    lblDate = label("lblDate");
    lblProvider = label("lblProvider");
    lblReason = label("lblReason");
    lblReason->setText(QStringLiteral("Reason:"));
    txtReason = new QPlainTextEdit(this);
    txtReason->setObjectName(QStringLiteral("txtReason"));
    lblSigned = label("lblSigned");
    cmdSpell = button("cmdSpell", QStringLiteral("Spe&lling"));
    cmdPrint = button("cmdPrint", QStringLiteral("&Print..."));
    cmdSign = button("cmdSign", QStringLiteral("Si&gn..."));
    cmdSave = button("cmdSave", QStringLiteral("&Save"));
    cmdClose = button("cmdClose", QStringLiteral("&Close"));

    auto* grid = new QGridLayout(this);
    grid->addWidget(lblPatient, 0, 0, 1, 2);
    grid->addWidget(lblDate, 1, 0, 1, 2);
    grid->addWidget(lblProvider, 2, 0, 1, 2);
    grid->addWidget(lblReason, 3, 0, 1, 2);
    grid->addWidget(txtReason, 4, 0, 1, 2);
    grid->addWidget(lblSigned, 5, 0, 1, 2);
    auto* buttons = new QHBoxLayout;
    for (QPushButton* b : {cmdSpell, cmdPrint, cmdSign}) buttons->addWidget(b);
    buttons->addStretch(1);
    buttons->addWidget(cmdSave);
    buttons->addWidget(cmdClose);
    grid->addLayout(buttons, 6, 0, 1, 2);
    resize(560, 420);

    connect(cmdSave, &QPushButton::clicked, this, [this] { cmdSave_Click(); });
    connect(cmdPrint, &QPushButton::clicked, this, &frmmsdApt::cmdPrint_Click);
    connect(cmdSpell, &QPushButton::clicked, this, &frmmsdApt::cmdSpell_Click);
    connect(cmdSign, &QPushButton::clicked, this, &frmmsdApt::cmdSign_Click);
    connect(cmdClose, &QPushButton::clicked, this, &frmmsdApt::cmdClose_Click);
}

frmmsdApt::~frmmsdApt() = default;

bool frmmsdApt::Load() {
    // Reset here because the path for a new note never sets it, and ApplyAccess would lock the
    // text of a form that still held an earlier signature.
    signature_ = {};
    const std::int32_t id = State().MissedNoteId;
    // A positive MissedNoteId opens that note; otherwise the appointment selected in the grid is
    // used.
    const bool ok = id > 0 ? LoadExisting(id) : LoadNew();
    if (!ok) return false;
    ShowValues();
    // Asks noteId_ and not id, because LoadNew may have ended in a note that another user wrote
    // meanwhile. A note not stored yet leaves no View row.
    if (noteId_ > 0) Audit(QStringLiteral("View"), QStringLiteral("Viewed"));
    return true;
}

bool frmmsdApt::LoadNew() {
    vl::core::CurrentViewGrid* grid = vl::core::GetCurrentViewGrid();
    // Items count from 1, so a missing grid and an empty selection both come out below 1 and get
    // the same message.
    gridItem_ = grid ? grid->SelectedItem() : 0;
    if (gridItem_ < 1) {
        MsgBox(QStringLiteral("No appointment selected. First select a Kept or Missed appointment."), vl::ui::vbExclamation,
               QStringLiteral("Warning"));
        return false;
    }
    // The grid's key is the appointment's nkeyid. It is kept because the save locks the entry by
    // it and ShowAgain reads the entry again with it.
    apptKey_ = grid->ItemKey(gridItem_).toInt();
    return LoadAppointment();
}

bool frmmsdApt::LoadAppointment() {
    try {
        // hasnote is 1 only when the linked note exists: a NoteID of 57 with no session 57 gives
        // 0, and a new note can be started. The left joins keep the appointment even when its
        // patient or provider has no row.
        vl::db::Recordset rs = vl::core::MainDb().Query(
            QStringLiteral("SELECT a.patientid, a.dapptdate, a.clinicianid, a.ncolor, a.NoteID, "
                           "CASE WHEN COALESCE(a.NoteID, 0) > 0 AND EXISTS (SELECT 1 FROM sessions s WHERE s.id = a.NoteID) "
                           "THEN 1 ELSE 0 END AS hasnote, pt.last_name, pt.first_name, p.prov_lastname "
                           "FROM appointments a LEFT JOIN patient_info pt ON lower(pt.id) = lower(a.patientid) "
                           "LEFT JOIN provider_info p ON lower(p.id) = lower(a.clinicianid) WHERE a.nkeyid = ?"),
            {apptKey_});
        if (rs.RecordCount() == 0) {
            MsgBox(QStringLiteral("This appointment no longer exists. Another user may have deleted it."),
                   vl::ui::vbExclamation, QStringLiteral("Warning"));
            return false;
        }
        // Another user may have written the note meanwhile: open that one.
        if (rs.Int(QStringLiteral("hasnote")) == 1) return LoadExisting(static_cast<std::int32_t>(rs.Int(QStringLiteral("NoteID"))));
        const std::int16_t type = MissedNoteTypeOfStatus(static_cast<std::int32_t>(rs.Int(QStringLiteral("ncolor"))));
        if (type == 0) {
            MsgBox(QStringLiteral("Only a missed or cancelled appointment can have this note."), vl::ui::vbExclamation,
                   QStringLiteral("Warning"));
            return false;
        }
        // The fields are filled after the checks, so a refused entry leaves the form's earlier
        // values standing. noteId_ and savedReason_ are not touched, which keeps the note a new
        // one.
        type_ = type;
        patientId_ = rs.Text(QStringLiteral("patientid"));
        patientName_ = PatientNameOf(rs);
        providerId_ = rs.Text(QStringLiteral("clinicianid"));
        providerName_ = rs.Text(QStringLiteral("prov_lastname")).trimmed();
        date_ = rs.Field(QStringLiteral("dapptdate")).toDate();
    } catch (const vl::db::DbError& e) {
        vl::core::ReportDbError(QStringLiteral("Error opening appointment table. "), e);
        return false;
    }
    return true;
}

bool frmmsdApt::LoadExisting(std::int32_t noteId) {
    try {
        // MissedAppt is joined from the left, so a note without a reason row still opens, with an
        // empty reason. The save then inserts the row.
        vl::db::Recordset rs = vl::core::MainDb().Query(
            QStringLiteral("SELECT s.id, s.stype, s.Patient, s.DateMarker, s.providerid, m.reason, "
                           "pt.last_name, pt.first_name, p.prov_lastname FROM sessions s "
                           "LEFT JOIN MissedAppt m ON m.id = s.id "
                           "LEFT JOIN patient_info pt ON lower(pt.id) = lower(s.Patient) "
                           "LEFT JOIN provider_info p ON lower(p.id) = lower(s.providerid) WHERE s.id = ?"),
            {noteId});
        if (rs.RecordCount() == 0) {
            MsgBox(QStringLiteral("This note no longer exists. Another user may have deleted it."), vl::ui::vbExclamation,
                   QStringLiteral("Warning"));
            return false;
        }
        const std::optional<NoteSignature> signature = ReadNoteSignature(vl::core::MainDb(), noteId);
        // From here on the form stands for a stored note, even if it was opened for an
        // appointment: saving updates instead of inserting.
        noteId_ = noteId;
        signature_ = signature.value_or(NoteSignature{});
        type_ = static_cast<std::int16_t>(rs.Int(QStringLiteral("stype")));
        patientId_ = rs.Text(QStringLiteral("Patient"));
        patientName_ = PatientNameOf(rs);
        providerId_ = rs.Text(QStringLiteral("providerid"));
        providerName_ = rs.Text(QStringLiteral("prov_lastname")).trimmed();
        date_ = rs.Field(QStringLiteral("DateMarker")).toDate();
        // The text this user starts from. Dirty compares the box with it, and the save uses it to
        // notice a change made by someone else.
        savedReason_ = rs.Text(QStringLiteral("reason"));
    } catch (const vl::db::DbError& e) {
        vl::core::ReportDbError(QStringLiteral("Error opening session table. "), e);
        return false;
    }
    return true;
}

QString frmmsdApt::DateText() const {
    return vl::core::ShortDateText(date_);
}

// Overwrites the box with savedReason_, so a caller that wants to keep typed text must put it back
// afterwards, as ShowAgain does. Access is applied last and depends on the signature and note id
// just loaded.
void frmmsdApt::ShowValues() {
    setWindowTitle(Caption(type_));
    lblPatient->setText(QStringLiteral("Patient: ") + patientName_);
    lblDate->setText(QStringLiteral("Date: ") + DateText());
    lblProvider->setText(QStringLiteral("Provider: ") + (providerName_.isEmpty() ? providerId_ : providerName_));
    txtReason->setPlainText(savedReason_);
    ApplyAccess();
}

void frmmsdApt::ApplyAccess() {
    // A signed note certifies its text; below note level 2 notes are only read.
    readOnly_ = State().NoteAccess < vl::core::kNoteWriteLevel || signature_.present;
    lblSigned->setText(SignedLabel(signature_));
    txtReason->setReadOnly(readOnly_);
    cmdSpell->setEnabled(!readOnly_);
    cmdSave->setEnabled(!readOnly_);
    // Signing needs a stored row to lock and mark, so a new note has to be saved first.
    cmdSign->setEnabled(!readOnly_ && noteId_ > 0);
}

// A new note is dirty even when empty, because nothing of it is stored; reject makes its own
// exception for that case. A read-only note is never dirty, so closing it asks nothing.
bool frmmsdApt::Dirty() const {
    return !readOnly_ && (noteId_ == 0 || txtReason->toPlainText() != savedReason_);
}

// Takes patient and date from the loaded fields, so it must run after a load. Only the save acts
// on the result; viewing and printing go on either way.
bool frmmsdApt::Audit(const QString& description, const QString& verb) const {
    return vl::core::WriteAuditLog(State().UserId, QStringLiteral("Patient"), description, patientId_,
                                   MissedNoteAuditText(verb, DateText(), patientName_));
}

void frmmsdApt::MarkGridItem() {
    vl::core::CurrentViewGrid* grid = vl::core::GetCurrentViewGrid();
    if (!grid) return;
    const int item = grid->SelectedItem();
    // Marks the item selected at the time of the call, and nothing when none is.
    if (item >= 1) grid->SetItemSessionIcon(item, 2);
}

bool frmmsdApt::cmdSave_Click() {
    if (!vl::core::CheckNoteWriteRight()) return false;
    if (signature_.present) {
        MsgBox(kSigned, vl::ui::vbExclamation, QStringLiteral("Warning"));
        return false;
    }
    // Taken once, so that the text compared, written and later kept as savedReason_ is the same.
    const QString reason = txtReason->toPlainText();
    const bool adding = noteId_ == 0;
    // Kept apart from noteId_ until the commit. If the transaction fails, noteId_ is still 0 and
    // the next attempt inserts again instead of updating a note that was rolled back.
    std::int32_t newId = 0;
    try {
        vl::db::Connection& db = vl::core::MainDb();
        vl::db::Transaction tx(db);
        if (adding) {
            // The entry stays locked until its link is written: a second user saving a note
            // for it waits, then finds this one.
            vl::db::Recordset appt = db.Query(
                QStringLiteral("SELECT NoteID, ncolor, patientid, dapptdate, clinicianid FROM appointments WHERE nkeyid = ? "
                               "FOR UPDATE"),
                {apptKey_});
            if (appt.RecordCount() == 0)
                throw Refusal{Refusal::Gone, QStringLiteral("This appointment no longer exists. Another user may have deleted it.")};
            // The note is written for the entry as it was shown: its status (the note's type),
            // patient, day and provider.
            if (MissedNoteTypeOfStatus(static_cast<std::int32_t>(appt.Int(QStringLiteral("ncolor")))) != type_ ||
                appt.Text(QStringLiteral("patientid")).compare(patientId_, Qt::CaseInsensitive) != 0 ||
                appt.Field(QStringLiteral("dapptdate")).toDate() != date_ ||
                appt.Text(QStringLiteral("clinicianid")).compare(providerId_, Qt::CaseInsensitive) != 0)
                throw Refusal{Refusal::Moved,
                              QStringLiteral("Another user has changed this appointment since the note was opened.")};
            // Asked while the entry is locked, before anything is inserted. A nonzero id travels
            // in the refusal, so that ShowAgain can open the other user's note.
            if (const std::int32_t other = vl::core::LinkedNoteOfLockedAppt(db, appt.Field(QStringLiteral("NoteID"))))
                throw Refusal{Refusal::Taken, QStringLiteral("Another user has already written a note for this appointment."),
                              other};
            vl::db::Recordset incident = db.Query(
                QStringLiteral("SELECT incident_nbr FROM patient_info WHERE lower(id) = lower(?)"), {patientId_});
            // The patient's incident_nbr, or 0 when the patient has no row.
            const vl::db::Value episode =
                incident.RecordCount() > 0 ? vl::db::Value(static_cast<long long>(static_cast<std::int32_t>(
                                                 incident.Int(QStringLiteral("incident_nbr")))))
                                           : vl::db::Value(0);
            vl::db::Recordset inserted = db.Query(
                QStringLiteral("INSERT INTO sessions (stype, Patient, DateMarker, providerid, incident) "
                               "VALUES (?, ?, ?, ?, ?) RETURNING id"),
                {static_cast<int>(type_), patientId_, date_, providerId_, episode});
            // The new id ties the three tables together: MissedAppt uses it as its own id and the
            // appointment links to it. The session must therefore be inserted first.
            newId = static_cast<std::int32_t>(inserted.Int(QStringLiteral("id")));
            db.Execute(QStringLiteral("INSERT INTO MissedAppt (id, reason) VALUES (?, ?)"), {newId, reason});
            db.Execute(QStringLiteral("UPDATE appointments SET NoteID = ? WHERE nkeyid = ?"), {newId, apptKey_});
        } else {
            // The signature is read again after the note's lock: one given meanwhile, by this
            // program or another, ends the save.
            vl::db::Recordset locked = db.Query(QStringLiteral("SELECT id FROM sessions WHERE id = ? FOR UPDATE"), {noteId_});
            const std::optional<NoteSignature> there =
                locked.RecordCount() == 0 ? std::nullopt : ReadNoteSignature(db, noteId_);
            if (!there)
                throw Refusal{Refusal::Gone, QStringLiteral("This note no longer exists. Another user may have deleted it.")};
            if (there->present) throw Refusal{Refusal::Signed, kSigned};
            // The reason as it is now, against the one this user started from: a change saved
            // meanwhile by someone else is shown, not written over.
            bool hasRow = false;
            const QString current = LockMissedReason(db, noteId_, &hasRow);
            // Both tests are needed. Say this user started from "ill" and typed "sick": with "ill"
            // still stored, the save goes on; with "away" stored, it is refused; with "sick"
            // stored, the other user wrote the same text and nothing would be lost.
            if (current != savedReason_ && current != reason)
                throw Refusal{Refusal::Changed, QStringLiteral("Another user has changed this note since you opened it."),
                              noteId_};
            // An UPDATE without a row would change nothing and report no error, so a missing
            // reason row is inserted.
            if (hasRow)
                db.Execute(QStringLiteral("UPDATE MissedAppt SET reason = ? WHERE id = ?"), {reason, noteId_});
            else
                db.Execute(QStringLiteral("INSERT INTO MissedAppt (id, reason) VALUES (?, ?)"), {noteId_, reason});
        }
        // The audit row goes with the note; one that cannot be written (behind a savepoint)
        // does not keep the note from being saved.
        db.Savepoint(QStringLiteral("audit_row"));
        const bool audited = adding ? Audit(QStringLiteral("Add"), QStringLiteral("Added"))
                                    : Audit(QStringLiteral("Modify"), QStringLiteral("Modified"));
        // A false result counts as a failure only while the audit log is on. Rolling back to the
        // savepoint undoes the audit row alone and keeps the note's statements for the commit.
        if (!audited && State().AuditLogOn)
            db.RollbackToSavepoint(QStringLiteral("audit_row"));
        else
            db.ReleaseSavepoint(QStringLiteral("audit_row"));
        tx.Commit();
    } catch (const Refusal& r) {
        // The transaction has ended by now, so the messages and the rereading below hold no lock.
        // ShowAgain is given the typed text because reloading overwrites the box.
        if (r.kind == Refusal::Gone || r.kind == Refusal::Signed)
            ShowRefusal(r.kind == Refusal::Signed, r.message);
        else
            ShowAgain(r.note, r.message, reason);
        return false;
    } catch (const vl::db::DbError& e) {
        // The box, noteId_ and savedReason_ are as they were before the attempt, so the user can
        // simply save again.
        vl::core::ReportDbError(QStringLiteral("Error saving note. "), e);
        return false;
    }
    if (adding) {
        noteId_ = newId;
        // Lets a later Load find the stored note by its id instead of starting from the
        // appointment.
        State().MissedNoteId = newId;
    }
    // The new baseline: Dirty turns false, and the next save looks for other users' changes
    // against this text. ApplyAccess then enables Sign, now that noteId_ is set.
    savedReason_ = reason;
    ApplyAccess();
    MarkGridItem();
    return true;
}

// For a note that is gone the text stays in the box and can still be copied. For one signed
// meanwhile, ShowValues replaces it with the signed text and locks the form.
void frmmsdApt::ShowRefusal(bool signedMeanwhile, const QString& message) {
    MsgBox(message, vl::ui::vbExclamation, QStringLiteral("Warning"));
    // A note signed meanwhile is shown as it was signed.
    if (signedMeanwhile && LoadExisting(noteId_)) ShowValues();
}

void frmmsdApt::ShowAgain(std::int32_t note, const QString& message, const QString& typed) {
    // Another user wrote this entry's note, changed this note or changed the entry while this
    // one typed: show theirs, with this user's text (not saved yet) where it may still be
    // changed. An entry that is gone or no longer takes this note is told by the reading, and
    // the text stays in the box.
    const bool typedSomething = typed != savedReason_ && !typed.trimmed().isEmpty();
    // If the reading fails it has already told the user why, and returning here leaves the box
    // alone.
    if (!(note > 0 ? LoadExisting(note) : LoadAppointment())) return;
    ShowValues();
    // Must follow ShowValues, which sets readOnly_ for the note now loaded. If the other user's
    // note is already signed, the typed text is not added to it.
    const bool keepTyped = typedSomething && !readOnly_;
    if (noteId_ > 0) {
        State().MissedNoteId = noteId_;
        MarkGridItem();
        // With "ill" stored and "phoned late" typed, the box holds "ill", an empty line and
        // "phoned late". savedReason_ stays "ill", so the form is dirty and the next save is
        // checked against the other user's text.
        if (keepTyped) txtReason->setPlainText(savedReason_.isEmpty() ? typed : savedReason_ + QStringLiteral("\n\n") + typed);
    } else if (keepTyped) {
        txtReason->setPlainText(typed);
    }
    const QString shown = !keepTyped      ? QStringLiteral(" It is shown now.")
                          : noteId_ > 0   ? QStringLiteral(" It is shown now, with your text after it; your text is not saved yet.")
                                          : QStringLiteral(" It is shown now, with your text; your text is not saved yet.");
    MsgBox(message + shown, vl::ui::vbExclamation, QStringLiteral("Warning"));
}

// Alignment, font and indent hold for the paragraphs that follow, so each is set back once its
// part is done; a new paragraph has to go where its format applies.
void frmmsdApt::BuildPrintout(vl::print::VSPrinter& vp) const {
    vp.SetExportFile(QString());
    vp.SetPageHeader(QString());
    vp.SetPageFooter(QStringLiteral("||Page %d"));
    vp.StartDoc();
    vp.SetTextAlignment(vl::print::taCenter);
    vp.SetFontSize(14);
    vp.SetFontBold(true);
    vp.AppendParagraph(Caption(type_));
    vp.AppendParagraph(QString());
    vp.SetTextAlignment(vl::print::taLeft);
    vp.SetFontSize(11);
    vp.SetFontBold(false);
    vp.AppendParagraph(QStringLiteral("Patient: ") + patientName_);
    vp.AppendParagraph(QStringLiteral("Date: ") + DateText());
    vp.AppendParagraph(QStringLiteral("Provider: ") + (providerName_.isEmpty() ? providerId_ : providerName_));
    vp.AppendParagraph(QString());
    vp.SetFontBold(true);
    vp.AppendParagraph(QStringLiteral("Reason:"));
    vp.SetFontBold(false);
    vp.SetLeftIndent(300);
    // Prints what the box holds, including changes not saved yet, with line ends made CR LF like
    // those in the closing lines below.
    vp.AppendParagraph(txtReason->toPlainText().replace(QLatin1Char('\n'), QStringLiteral("\r\n")));
    vp.SetLeftIndent(0);
    vp.AppendParagraph(QString());
    // An unsigned note gets a line to sign by hand. A signature that names nobody is printed
    // without "by".
    if (!signature_.present)
        vp.AppendText(QStringLiteral("\r\n______________________________\r\nSignature"));
    else if (signature_.name.isEmpty())
        vp.AppendText(QStringLiteral("\r\nElectronically signed"));
    else
        vp.AppendText(QStringLiteral("\r\nElectronically signed by ") + signature_.name);
    vp.EndDoc();
}

void frmmsdApt::cmdPrint_Click() {
    vl::print::VSPrinter engine(this);
    // The printer is a child widget of this form; hidden, it does not appear on it when used just
    // to print.
    engine.hide();
    BuildPrintout(engine);
    // The audit row is written only when PrintDocument returns true.
    if (engine.PrintDocument(true)) Audit(QStringLiteral("Print"), QStringLiteral("Printed"));
}

void frmmsdApt::cmdSpell_Click() {
    // The result is not needed: replacements are made in the box itself, where Dirty finds them
    // even if the check was stopped halfway. speller_ belongs to the form, so once open it serves
    // later checks too.
    CheckSpelling(txtReason, speller_);
}

void frmmsdApt::cmdSign_Click() {
    if (noteId_ < 1 || readOnly_) return;
    // The signature covers the stored text, so pending changes are saved first, and a save that
    // fails or is refused ends the signing.
    if (Dirty() && !cmdSave_Click()) return;
    frmesign sign(noteId_);
    // After the save this equals the text in the box. The signing dialog compares it with the
    // stored reason under the lock and refuses if they differ.
    sign.SetShownReason(savedReason_);
    if (vl::ui::ShowModal(&sign) == QDialog::Accepted) {
        // Taken from the dialog without another read; ApplyAccess then makes the form read-only.
        signature_ = NoteSignature{true, sign.SignedName()};
        ApplyAccess();
    } else if ((sign.SignedMeanwhile() || sign.ReasonChangedMeanwhile()) && LoadExisting(noteId_)) {
        ShowValues();  // the note as it is now, signed or changed
    }
}

void frmmsdApt::cmdClose_Click() {
    reject();
}

void frmmsdApt::reject() {
    // Close, Escape and the window frame all end here: unsaved text is not lost silently.
    if (Dirty() && !(noteId_ == 0 && txtReason->toPlainText().trimmed().isEmpty())) {
        const int answer = MsgBox(QStringLiteral("Save the changes to this note?"),
                                  vl::ui::vbYesNoCancel | vl::ui::vbQuestion, Caption(type_));
        // Cancel keeps the form open, and so does Yes when the save fails, so the text is not
        // lost. No closes without saving. A new note with nothing but blanks never gets this far
        // and is dropped unasked.
        if (answer == vl::ui::vbCancel || (answer == vl::ui::vbYes && !cmdSave_Click())) return;
    }
    QDialog::reject();
}

void ShowMissedNote() {
    frmmsdApt form;
    // Load has already shown its message, so a failure ends here without opening an empty form.
    if (!form.Load()) return;
    vl::ui::ShowModal(&form);
}

}  // namespace vl::notes

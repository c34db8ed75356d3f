#pragma once
// The note of a missed or cancelled appointment: the reason, kept in sessions and
// MissedAppt, with its audit rows, its printout, its spell check and its signature.
// MissedNoteId 0 starts a new note for the entry selected in the shown view's grid (its
// status gives the type: Missed 8, Patient Cancel 6, Therapist Cancel 7); any other value
// opens that note.

#include "notes/Speller.h"
#include "notes/frmesign.h"

#include <QDate>
#include <QDialog>

#include <cstdint>

class QLabel;
class QPlainTextEdit;
class QPushButton;

namespace vl::print {
class VSPrinter;
}
namespace vl::db {
class Connection;
class Recordset;
}

namespace vl::notes {

// The note type of a status code; 0 for any other code.
std::int16_t MissedNoteTypeOfStatus(std::int32_t ncolor);

// Inside a transaction: the note's MissedAppt.reason, its row locked until the end; "" when
// the note has no such row (*exists then false).
QString LockMissedReason(vl::db::Connection& db, std::int32_t noteId, bool* exists = nullptr);

// The notes of the note's audit rows: "<verb> Missed Appointment Note of <date> for patient,
// <name>" ("Added new ..." for "Added").
QString MissedNoteAuditText(const QString& verb, const QString& dateText, const QString& patientName);
// "Last, First" of a row's last_name and first_name; "" when both are empty.
QString PatientNameOf(const vl::db::Recordset& rs);

class frmmsdApt : public QDialog {
    Q_OBJECT

public:
    explicit frmmsdApt(QWidget* parent = nullptr);
    ~frmmsdApt() override;

    // false (after a message) when there is nothing to open.
    bool Load();

    // Saves in one transaction; false (after a message) when nothing was saved.
    bool cmdSave_Click();
    void cmdPrint_Click();
    void cmdSpell_Click();
    void cmdSign_Click();
    void cmdClose_Click();

    void BuildPrintout(vl::print::VSPrinter& vp) const;
    bool Dirty() const;

    std::int32_t NoteId() const { return noteId_; }
    std::int16_t NoteType() const { return type_; }
    bool ReadOnly() const { return readOnly_; }

    QLabel* lblPatient = nullptr;
    QLabel* lblDate = nullptr;
    QLabel* lblProvider = nullptr;
    QLabel* lblReason = nullptr;
    QPlainTextEdit* txtReason = nullptr;
    QLabel* lblSigned = nullptr;
    QPushButton* cmdSpell = nullptr;
    QPushButton* cmdPrint = nullptr;
    QPushButton* cmdSign = nullptr;
    QPushButton* cmdSave = nullptr;
    QPushButton* cmdClose = nullptr;

public slots:
    void reject() override;

private:
    bool LoadNew();
    // The entry apptKey_ as a new note starts from (or its note, when it has one by now).
    bool LoadAppointment();
    bool LoadExisting(std::int32_t noteId);
    void ShowValues();
    // Read-only below note level 2 and once signed: text, Spelling, Save and Sign.
    void ApplyAccess();
    // After a save that was refused inside its transaction: the message (and the note as
    // signed), or that note (0: the entry) as it is now, with the typed text, then the message.
    void ShowRefusal(bool signedMeanwhile, const QString& message);
    void ShowAgain(std::int32_t note, const QString& message, const QString& typed);
    bool Audit(const QString& description, const QString& verb) const;
    void MarkGridItem();
    QString DateText() const;

    std::int32_t noteId_ = 0;
    std::int32_t apptKey_ = 0;   // the entry of a new note
    int gridItem_ = 0;           // its item in the calling grid
    std::int16_t type_ = 0;
    QString patientId_, patientName_, providerId_, providerName_;
    NoteSignature signature_;
    QDate date_;
    QString savedReason_;
    bool readOnly_ = false;
    Speller speller_;
};

// Shows the note for MissedNoteId modally (the views' "frmmsdApt").
void ShowMissedNote();

}  // namespace vl::notes

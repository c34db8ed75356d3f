// The clinical note of a Ledgora appointment: reading the appointment and its link, creating
// the linked sessions row or opening the existing note in the documentation program.
#include "practice/lgnote.h"

#include "core/dezazida.h"
#include "core/doclink.h"
#include "core/lglink.h"
#include "core/lookups.h"
#include "core/rights.h"
#include "core/utilities.h"
#include "platform/controls/ctMDay.h"
#include "platform/ui/BusyPointer.h"
#include "platform/ui/MsgBox.h"
#include "practice/frmLGAppts.h"
#include "practice/lgdata.h"
#include "practice/lgwindows.h"

namespace vl::practice {

using vl::core::State;
using vl::db::DbError;
using vl::ui::MsgBox;

namespace {

// The transaction as the note is made from it: its client, rendering provider, date,
// times and service, read again when the command runs.
struct Transaction {
    // Stays false when no row has the id, which lets the caller tell a deleted appointment from a
    // failed query; the latter throws.
    bool found = false;
    // note is the linked session's id, and 0 or less means no link.
    std::int32_t client = 0, provider = 0, note = 0;
    QDate date;
    int start = 0, end = 0;
    QString service;
};

// The left join keeps a transaction whose code row is gone; it is still found, with an empty
// service. DbError is passed on to the caller, which tells the user.
Transaction ReadTransaction(std::int32_t ctrnId, bool sessionColumn) {
    auto lg = OpenLG();
    vl::db::Recordset rs = lg->Query(
        QStringLiteral("SELECT t.ClntID, t.ProvId, t.CtrnDate, t.CtrnTime, t.CtrnDuration%1, "
                       "tc.TranName, tc.TranDescription FROM ClientTransactions t "
                       "LEFT JOIN TransactionCodes tc ON tc.TranId = t.TranID WHERE t.CtrnId = ?")
            .arg(sessionColumn ? QStringLiteral(", t.VLSessionID") : QString()),
        {ctrnId});
    Transaction t;
    if (rs.RecordCount() == 0) return t;
    t.found = true;
    t.client = static_cast<std::int32_t>(rs.Int("ClntID"));
    t.provider = static_cast<std::int32_t>(rs.Int("ProvId"));
    // Without the link column the query did not select it, so it must not be asked for here
    // either.
    t.note = sessionColumn ? static_cast<std::int32_t>(rs.Int("VLSessionID")) : 0;
    t.date = rs.Field("CtrnDate").toDate();
    const QTime time = rs.Field("CtrnTime").toDateTime().time();
    t.start = time.hour() * 60 + time.minute();
    // Capped at the end of the day: a start of 23:30 (1410) with 60 minutes gives 1440, not 1470,
    // and the note then ends at "12:00 am".
    t.end = std::min(1440, t.start + static_cast<int>(rs.Int("CtrnDuration")));
    if (!rs.Field("TranName").isNull())
        t.service = rs.Text("TranName") + QLatin1Char(' ') + rs.Text("TranDescription");
    return t;
}

}  // namespace

// Noon and both ends of the day have fixed texts. 1440 can occur because ReadTransaction caps an
// end there. Other minutes go to MinutesToTimeText.
QString NoteTimeText(int minutes) {
    if (minutes == 720) return QStringLiteral("12:00 pm");
    if (minutes == 0 || minutes == 1440) return QStringLiteral("12:00 am");
    return vl::core::MinutesToTimeText(static_cast<std::int16_t>(minutes), false);
}

// Returns the linked note's id, or 0 when there is none. A missing transaction and a failed query
// also give 0, silently, so a caller cannot take 0 as proof that no note exists.
std::int32_t IsNoteLinkedInLG(std::int32_t ctrnId) {
    try {
        auto lg = OpenLG();
        vl::db::Recordset rs =
            lg->Query(QStringLiteral("SELECT VLSessionID FROM ClientTransactions WHERE CtrnId = ?"), {ctrnId});
        if (rs.RecordCount() == 0) return 0;
        return static_cast<std::int32_t>(std::max<long long>(0, rs.Int("VLSessionID")));
    } catch (const DbError&) {
        return 0;
    }
}

// 0 means either that the transaction is gone or that the query failed; only the failure is shown
// to the user.
std::int32_t GetClientID(std::int32_t ctrnId) {
    try {
        auto lg = OpenLG();
        vl::db::Recordset rs = lg->Query(QStringLiteral("SELECT ClntID FROM ClientTransactions WHERE CtrnId = ?"), {ctrnId});
        return rs.RecordCount() == 0 ? 0 : static_cast<std::int32_t>(rs.Int("ClntID"));
    } catch (const DbError& e) {
        MsgBox(QStringLiteral("An error occurred getting Client Info. - ") + ErrorNumberText(e) + QStringLiteral("  ") +
                   e.Description(),
               vl::ui::vbCritical, QStringLiteral("Error Getting Information"));
        return 0;
    }
}

// Runs on the caller's connection, unlike its neighbours, which open their own. Both a missing
// transaction and a failure give 0 without a message.
std::int32_t GetProviderForAppt(vl::db::Connection& lg, std::int32_t ctrnId) {
    try {
        vl::db::Recordset rs = lg.Query(QStringLiteral("SELECT ProvId FROM ClientTransactions WHERE CtrnId = ?"), {ctrnId});
        return rs.RecordCount() == 0 ? 0 : static_cast<std::int32_t>(rs.Int("ProvId"));
    } catch (const DbError&) {
        return 0;
    }
}

// The caller must have checked the user's access to the note's patient first, as RunSessionNote
// does with CanUserSeePatient. A note row that no longer exists ends the call without a message.
void OpenVLNote(std::int32_t noteId) {
    vl::ui::BusyPointer busy;
    try {
        vl::db::Recordset rs =
            vl::core::MainDb().Query(QStringLiteral("SELECT Patient FROM sessions WHERE id = ?"), {noteId});
        if (rs.RecordCount() == 0) return;
        // The documentation program is opened for the signed-in user, who was checked.
        vl::core::StartDocProgram(noteId, vl::core::kDocModeOpen, rs.Text("Patient"));
    } catch (const DbError& e) {
        MsgBox(QStringLiteral("Error opening note. ") + e.Description(), vl::ui::vbExclamation);
    }
}

// The note row and its link live in two databases, so no single transaction covers both. The row
// is inserted first because the link needs its id, and it is deleted again when the link fails.
// False means the user has been told or the right was refused; true comes only after the link is
// written.
bool GenerateNewVLNote(std::int32_t ctrnId, std::int16_t noteType, const QString& patientId, const QDate& noteDate,
                       const QString& providerId, int startMinute, int endMinute, const QString& serviceLabel) {
    // The write checks the right itself, whatever called it.
    if (!vl::core::CheckNoteWriteRight()) return false;
    // No note is written that the documentation program could not be started on.
    if (const QString problem = vl::core::DocIdProblem(State().UserId, patientId); !problem.isEmpty()) {
        MsgBox(problem, vl::ui::vbExclamation);
        return false;
    }
    // Declared outside the try because linking, removal and starting the program all need it.
    std::int32_t noteId = 0;
    try {
        const vl::core::Lookup<std::int32_t> incident = vl::core::GetPatientIncident(patientId);
        // A failed lookup is thrown as DbError so that it meets the same message and return as a
        // failed insert, before any row is written.
        if (incident.Failed()) throw DbError(incident.error);
        // Columns and values are matched by position, so anything added to one must be added to
        // the other at the same place.
        QStringList columns = {QStringLiteral("stype"), QStringLiteral("Patient"), QStringLiteral("DateMarker"),
                               QStringLiteral("providerid"), QStringLiteral("incident")};
        vl::db::Params values = {static_cast<int>(noteType), patientId, noteDate, providerId,
                                 static_cast<int>(static_cast<std::int16_t>(incident.value))};
        if (vl::core::CarriesAppointmentFields(noteType)) {
            // The service label starts with the transaction code's name, so its first five
            // characters are taken as the code: "90834 Psychotherapy" gives "90834". An empty
            // label falls back to the patient's default.
            QString cpt = serviceLabel.left(5);
            if (serviceLabel.isEmpty()) {
                const vl::core::Lookup<QString> dflt =
                    vl::core::GetPatientInfoField(patientId, QString::fromLatin1(vl::core::kPatientDefaultCpt));
                if (dflt.Failed()) throw DbError(dflt.error);
                cpt = dflt.value;
            }
            columns << QStringLiteral("CPTCode") << QStringLiteral("StartTime") << QStringLiteral("EndTime");
            values.insert(values.end(), {cpt, NoteTimeText(startMinute), NoteTimeText(endMinute)});
            // The length is written only when it is positive: 600 to 650 gives 50. With equal
            // times the column is left out of the insert.
            if (endMinute > startMinute) {
                columns << QStringLiteral("sessionlength");
                values.emplace_back(endMinute - startMinute);
            }
        }
        // One marker per column, counted after the optional columns are in, so the statement fits
        // whichever were added.
        QStringList markers;
        for (int i = 0; i < columns.size(); ++i) markers << QStringLiteral("?");
        // The column names come from the fixed list above; every value is bound.
        vl::db::Recordset inserted = vl::core::MainDb().Query(
            QStringLiteral("INSERT INTO sessions (%1) VALUES (%2) RETURNING id")
                .arg(columns.join(QStringLiteral(", ")), markers.join(QStringLiteral(", "))),
            values);
        noteId = static_cast<std::int32_t>(inserted.Int("id"));
    } catch (const DbError& e) {
        MsgBox(QStringLiteral("Error generating note. ") + e.Description(), vl::ui::vbExclamation);
        return false;
    }

    // The link is written only while the transaction still has no note: a second user who
    // linked one meanwhile keeps it, and this note row goes again.
    QString linkError;
    try {
        auto lg = OpenLG();
        // The condition and the write are one statement, so two users cannot both link a note.
        // Null, 0 and negative values all count as no link, and a count of 0 means that the row is
        // gone or already linked.
        const long long n = lg->Execute(
            QStringLiteral("UPDATE ClientTransactions SET VLSessionID = ? WHERE CtrnId = ? AND COALESCE(VLSessionID, 0) <= 0"),
            {noteId, ctrnId});
        if (n == 0) linkError = QStringLiteral("The appointment was deleted, or already has a note, in Ledgora.");
    } catch (const DbError& e) {
        linkError = e.Description();
    }
    if (!linkError.isEmpty()) {
        // Stays empty when the row is deleted. Otherwise it names the leftover note's id, so that
        // the user knows which row remains.
        QString removal;
        try {
            vl::core::MainDb().Execute(QStringLiteral("DELETE FROM sessions WHERE id = ?"), {noteId});
        } catch (const DbError& e) {
            removal = QStringLiteral("\r\n\r\nThe new note ") + QString::number(noteId) +
                      QStringLiteral(" could not be removed again: ") + e.Description();
        }
        MsgBox(QStringLiteral("Error linking appointment/charge in Ledgora to this note. ") + linkError + removal,
               vl::ui::vbExclamation);
        return false;
    }
    // Started only once the link stands, so the program is not opened on a note that is about to
    // be deleted.
    vl::core::StartDocProgram(noteId, vl::core::kDocModeNew, patientId);
    return true;
}

// Decides from the database, not from the grid, whether the selected appointment's note is opened
// or a new one made. Opening needs access to the note's patient; creating needs a paired patient,
// a paired provider who is the signed-in user, and a chosen note type.
void RunSessionNote(frmLGAppts& cal) {
    using vl::controls::ctMDay;
    // Whatever offered the command: it links and writes notes.
    if (!vl::core::CheckNoteWriteRight()) return;
    ctMDay* grid = cal.ShownGrid();
    const int i = grid->SelectedItem();
    // Item numbers start at 1, so anything lower means that nothing is selected.
    if (i < 1 || !grid->ItemExists(i)) {
        MsgBox(QStringLiteral("No appointment selected. First select an appointment."), vl::ui::vbExclamation,
               QStringLiteral("Warning"));
        return;
    }
    // LoadLGItems stores an id on events as well, but it belongs to another table. Without this
    // test an event's id could be read as that of an unrelated transaction.
    if (!IsAppointmentKind(KindOfColor(grid->ItemColor(i)))) {
        MsgBox(QStringLiteral("Select a patient appointment."), vl::ui::vbInformation, QStringLiteral("Veltrane"));
        return;
    }
    const std::int32_t ctrnId = ParseLGKey(grid->ItemData(i));
    if (ctrnId <= 0) return;
    Transaction t;
    try {
        // The grid may be out of date, so the transaction is read afresh; another user may have
        // deleted it or linked a note since the load.
        t = ReadTransaction(ctrnId, cal.SessionIdColumnExists);
    } catch (const DbError& e) {
        MsgBox(QStringLiteral("An error occurred getting Client Info. - ") + ErrorNumberText(e) + QStringLiteral("  ") +
                   e.Description(),
               vl::ui::vbCritical, QStringLiteral("Error Getting Information"));
        return;
    }
    if (!t.found) {
        MsgBox(QStringLiteral("Appointment not found in database. It may have been deleted by another user."),
               vl::ui::vbExclamation);
        cal.ReloadAfterChange();
        return;
    }
    // Both paths below need the paired patient. Failed() means the lookup went wrong, while an
    // empty value means that no patient is paired.
    const vl::core::Lookup<QString> patient = vl::core::GetVLPatientId(t.client);
    if (patient.Failed()) {
        MsgBox(QStringLiteral("Error reading the patient paired with this client. ") + patient.error, vl::ui::vbExclamation);
        return;
    }

    if (t.note > 0) {
        // An existing note opens for anyone allowed to see its own patient, and only when that
        // patient is the one paired with the appointment's client.
        QString notePatient;
        try {
            vl::db::Recordset rs =
                vl::core::MainDb().Query(QStringLiteral("SELECT Patient FROM sessions WHERE id = ?"), {t.note});
            if (rs.RecordCount() == 0) return;
            notePatient = rs.Text("Patient");
        } catch (const DbError& e) {
            MsgBox(QStringLiteral("Error opening note. ") + e.Description(), vl::ui::vbExclamation);
            return;
        }
        // Compared without regard to case. This comes before the access check, so a note of
        // another patient is refused even to a user who may see that patient.
        if (notePatient.compare(patient.value, Qt::CaseInsensitive) != 0) {
            MsgBox(QStringLiteral("The note linked to this appointment belongs to another patient than the one paired "
                                  "with the appointment's client. It is not opened."),
                   vl::ui::vbExclamation, QStringLiteral("Access Denied"));
            return;
        }
        if (!vl::core::CanUserSeePatient(notePatient)) {
            MsgBox(QStringLiteral("You do not have access rights to open the selected note associated with this appointment."),
                   vl::ui::vbExclamation, QStringLiteral("Access Denied"));
            return;
        }
        OpenVLNote(t.note);
        return;
    }

    if (patient.value.isEmpty()) {
        MsgBox(QStringLiteral("This patient is not linked to a patient in Veltrane. Unable to do a note."),
               vl::ui::vbExclamation);
        return;
    }
    // The rendering provider is the transaction's own.
    const vl::core::Lookup<QString> provider = vl::core::GetVLProviderId(t.provider);
    if (provider.Failed()) {
        MsgBox(QStringLiteral("Error reading the provider paired with this appointment. ") + provider.error,
               vl::ui::vbExclamation);
        return;
    }
    if (provider.value.isEmpty()) {
        MsgBox(QStringLiteral("The provider for this session is not linked to a provider in Veltrane. Unable to do a note."),
               vl::ui::vbExclamation);
        return;
    }
    // After this test the provider id written to the note is that of the signed-in user, apart
    // from letter case.
    if (provider.value.compare(State().UserId, Qt::CaseInsensitive) != 0) {
        MsgBox(QStringLiteral("In order to create a note, you must be logged on as the rendering provider for this appointment."),
               vl::ui::vbExclamation, QStringLiteral("Veltrane"));
        return;
    }
    // Cleared first, so a choice left from an earlier note is not taken for this one when the
    // window closes without a new choice.
    State().ChosenNoteType = 0;
    if (!OpenLGWindow(kNoteTypeWindow)) return;
    const std::int16_t type = State().ChosenNoteType;
    if (type < 1) return;
    // Set only after the note type window has closed, so the busy pointer covers just the writing
    // and the start of the program.
    vl::ui::BusyPointer busy;
    if (GenerateNewVLNote(ctrnId, type, patient.value, t.date, provider.value, t.start, t.end, t.service)) {
        // Marks the note on the loaded items instead of reloading. Both grids are searched to the
        // end, since the same appointment may stand in each of them and in the columns of two
        // providers.
        for (ctMDay* g : {cal.ctMDay1, cal.ctMDay2})
            for (int k = 1; k <= g->ItemCount(); ++k)
                if (g->ItemExists(k) && IsAppointmentKind(KindOfColor(g->ItemColor(k))) &&
                    ParseLGKey(g->ItemData(k)) == ctrnId)
                    g->SetItemNoteIcon(k, 1);
    }
}

}  // namespace vl::practice

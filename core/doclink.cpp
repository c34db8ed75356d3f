// Notes made from appointments and opened from them: the note row, the start of the
// documentation program, and the small reads of a note.
#include "core/doclink.h"

#include "core/appthelpers.h"
#include "core/currentview.h"
#include "core/dezazida.h"
#include "core/lookups.h"
#include "core/utilities.h"
#include "platform/ui/BusyPointer.h"
#include "platform/ui/Launch.h"
#include "platform/ui/MsgBox.h"

#include <QDir>
#include <QFileInfo>
#include <QStringList>

namespace vl::core {

namespace {

// The note row keeps the appointment's times as text; noon and midnight in their own form.
QString NoteTimeText(std::int64_t minutes) {
    // A Null time reads as 0, so an appointment with no start is written as "12:00 am"; 540 goes
    // on to MinutesToTimeText.
    if (minutes == 720) return QStringLiteral("12:00 pm");
    if (minutes == 0) return QStringLiteral("12:00 am");
    return MinutesToTimeText(static_cast<std::int16_t>(minutes));
}

// These types get a MissedAppt row beside the note. They lie inside the 3 to 9 range that
// CarriesAppointmentFields refuses, so such a note carries no CPT code, times or session length.
bool IsMissedNoteType(int noteType) { return noteType >= 6 && noteType <= 8; }

// Turns a failed look-up into a DbError, so that CreateNoteFromAppt leaves its transaction without
// committing. A look-up that merely found nothing passes through as an empty text.
QString Checked(const Lookup<QString>& l) {
    if (l.Failed()) throw vl::db::DbError(l.error);
    return l.value;
}

void ShowNoteError(const QString& description) {
    vl::ui::MsgBox(QStringLiteral("Error generating note. ") + description, vl::ui::vbExclamation);
}

// The selected item of the day or week view now has a note.
void MarkSelectedItemNoted() {
    // The selection is read at the moment of marking, and nothing happens when no grid is
    // registered or no item is selected. The all-providers view (4) is left as it is.
    const std::int16_t view = State().CurrentView;
    if (view != 1 && view != 2) return;
    if (CurrentViewGrid* grid = GetCurrentViewGrid()) {
        const int index = grid->SelectedItem();
        if (index >= 1) grid->SetItemSessionIcon(index, 2);
    }
}

// A missing row and a failed query both come back as an empty value, which the callers turn into 0
// or "". Where the two must be told apart, SessionExists is the one to use.
vl::db::Value ReadOne(const QString& sql, std::int32_t id) {
    try {
        vl::db::Recordset rs = MainDb().Query(sql, {id});
        if (rs.RecordCount() == 0) return vl::db::Value();
        return rs.Field(0);
    } catch (const vl::db::DbError&) {
        return vl::db::Value();
    }
}

}  // namespace

// Types 2 and 10 carry the fields, 3 and 9 do not.
bool CarriesAppointmentFields(int noteType) { return noteType < 3 || noteType > 9; }

QString DocProgramPath() {
    return QDir(State().ProgramFolder).filePath(QString::fromLatin1(kDocProgramName));
}

// The fields are told apart by position alone, so an empty one still keeps its place: note 42,
// user "ab", mode 1 and no patient give "42|ab|1|".
QString DocLaunchArgument(std::int32_t noteId, const QString& userId, int mode, const QString& patientId) {
    return QStringList{QString::number(noteId), userId, QString::number(mode), patientId}.join(QLatin1Char('|'));
}

// Returns "" when both ids can be used; when both hold the separator, the user ID is the one
// named. Either argument may be passed empty to test the other alone, as CreateNoteFromAppt does
// at its two stages.
QString DocIdProblem(const QString& userId, const QString& patientId) {
    // A "|" in an id would shift the fields the program reads: another user, mode or patient.
    const bool user = userId.contains(QLatin1Char('|'));
    if (!user && !patientId.contains(QLatin1Char('|'))) return QString();
    return QStringLiteral("The documentation program cannot be started for this note: the %1 \"%2\" contains \"|\".")
        .arg(user ? QStringLiteral("user ID") : QStringLiteral("patient ID"), user ? userId : patientId);
}

// The ids are tested here as well because OpenApptNote comes without having tested them. Every
// failure is told to the user here or in ShellOpenFile, so a caller only passes the false on.
bool StartDocProgram(std::int32_t noteId, int mode, const QString& patientId) {
    const QString userId = State().UserId;
    if (const QString problem = DocIdProblem(userId, patientId); !problem.isEmpty()) {
        vl::ui::MsgBox(problem, vl::ui::vbExclamation);
        return false;
    }
    return ShellOpenFile(DocProgramPath(), DocLaunchArgument(noteId, userId, mode, patientId), QString());
}

bool ShellOpenFile(const QString& file, const QString& parameters, const QString& /*workingFolder*/) {
    QString error;
    bool started = false;
    const QFileInfo info(file);
    // A document without parameters goes to its default handler; a program, or anything given
    // parameters, is started itself, so a program that cannot run says why.
    if (parameters.isEmpty() && info.isFile() && !info.isExecutable()) {
        started = vl::ui::ShellOpen(file, &error);
    } else {
        // The parameters travel as one list entry, so a space inside an id does not split them;
        // empty parameters give no argument at all rather than an empty one.
        started = vl::ui::LaunchProgram(file, parameters.isEmpty() ? QStringList() : QStringList{parameters}, &error);
    }
    if (!started) {
        // Without a reason from the launcher, the message at least names the file.
        if (error.isEmpty()) error = file;
        vl::ui::MsgBox(QStringLiteral("Error starting ") + error, vl::ui::vbOKOnly);
    }
    return started;
}

bool CheckNoteWriteRight() {
    if (State().NoteAccess >= kNoteWriteLevel) return true;
    vl::ui::MsgBox(QStringLiteral("You do not have permissions for this function."), vl::ui::vbExclamation);
    return false;
}

// Answers 0 for no link and also for a link whose sessions row is gone, so a deleted note does not
// block a new one: NoteID 57 without a session 57 gives 0, and CreateNoteFromAppt then overwrites
// the 57. The caller must hold the lock on the appointment row, or the answer can be outdated
// before it is used.
std::int32_t LinkedNoteOfLockedAppt(vl::db::Connection& db, const vl::db::Value& noteId) {
    const auto id = static_cast<std::int32_t>(noteId.toInt());
    if (id <= 0) return 0;
    return db.Query(QStringLiteral("SELECT 1 FROM sessions WHERE id = ?"), {id}).RecordCount() > 0 ? id : 0;
}

// Works in three stages: checks that need no database, then the locked insert and link in one
// transaction, then the messages and the program start. False does not mean that no note exists:
// when the program fails to start, the note stays committed and linked.
bool CreateNoteFromAppt(std::int32_t key, std::int16_t noteType) {
    if (!CheckNoteWriteRight()) return false;
    // Created is only the starting value; it can be relied on below because a DbError returns from
    // the catch block before the outcome is looked at.
    enum class Outcome { Created, NoAppointment, HasNote, BadId } outcome = Outcome::Created;
    std::int32_t noteId = 0;
    QString patientId;
    // The user ID is known already, so it is tested before any row is locked; the patient ID has
    // to wait until the appointment is read.
    QString idProblem = DocIdProblem(State().UserId, QString());
    if (!idProblem.isEmpty()) {
        vl::ui::MsgBox(idProblem, vl::ui::vbExclamation);
        return false;
    }
    try {
        vl::db::Connection& db = MainDb();
        vl::db::Transaction tx(db);
        // The row is locked until the link is written: a second user creating a note for the
        // same appointment waits here and then finds the first user's note.
        vl::db::Recordset appt = db.Query(QStringLiteral(
            "SELECT patientid, dapptdate, clinicianid, CapptNote, nStartTime, nEndTime, clocation, NoteID "
            "FROM appointments WHERE nkeyid = ? FOR UPDATE"),
            {key});
        if (appt.RecordCount() == 0) {
            outcome = Outcome::NoAppointment;
        } else if (LinkedNoteOfLockedAppt(db, appt.Field("NoteID")) > 0) {
            outcome = Outcome::HasNote;
        } else if (idProblem = DocIdProblem(QString(), appt.Text("patientid")); !idProblem.isEmpty()) {
            outcome = Outcome::BadId;
        } else {
            patientId = appt.Text("patientid");
            // A patient without an incident is no error: the look-up's value is then 0, and 0 is
            // stored.
            const Lookup<std::int32_t> incident = GetPatientIncident(patientId);
            if (incident.Failed()) throw vl::db::DbError(incident.error);

            // Columns and values run in parallel: whatever is added to one must be added to the
            // other at the same position, or values land in the wrong columns.
            QStringList columns = {QStringLiteral("stype"), QStringLiteral("Patient"), QStringLiteral("DateMarker"),
                                   QStringLiteral("providerid"), QStringLiteral("incident")};
            vl::db::Params values = {static_cast<int>(noteType), patientId, appt.Field("dapptdate"),
                                     appt.Text("clinicianid"),
                                     static_cast<int>(incident.value)};
            if (CarriesAppointmentFields(noteType)) {
                const QString service = GetPipeField(appt.Text("CapptNote"), 1);
                // The service text wins over the patient's default code, and only its first five
                // characters are kept: "90834 Session" gives "90834".
                const QString cpt = service.isEmpty()
                                        ? Checked(GetPatientInfoField(patientId, QString::fromLatin1(kPatientDefaultCpt)))
                                        : service.left(5);
                const std::int64_t start = appt.Int("nStartTime");
                const std::int64_t end = appt.Int("nEndTime");
                columns << QStringLiteral("CPTCode") << QStringLiteral("StartTime") << QStringLiteral("EndTime")
                        << QStringLiteral("location") << QStringLiteral("program");
                values.insert(values.end(), {cpt, NoteTimeText(start), NoteTimeText(end), appt.Text("clocation"),
                                             Checked(GetLatestTreatmentProgram(patientId))});
                // 540 to 590 stores 50. Equal or reversed times, such as 1410 to 30, leave the
                // column out instead of storing zero or a negative length.
                if (end - start > 0) {
                    columns << QStringLiteral("sessionlength");
                    values.emplace_back(static_cast<long long>(end - start));
                }
            }
            QStringList markers;
            // One marker per column: 5 for the plain row, 10 with the appointment's fields, 11
            // with the session length as well.
            for (int i = 0; i < columns.size(); ++i) markers << QStringLiteral("?");
            // The column names come from the fixed list above; every value is bound.
            vl::db::Recordset inserted = db.Query(QStringLiteral("INSERT INTO sessions (%1) VALUES (%2) RETURNING id")
                                                      .arg(columns.join(QStringLiteral(", ")),
                                                           markers.join(QStringLiteral(", "))),
                                                  values);
            noteId = static_cast<std::int32_t>(inserted.Int("id"));
            if (IsMissedNoteType(noteType))
                db.Execute(QStringLiteral("INSERT INTO MissedAppt (id, reason) VALUES (?, '')"), {noteId});
            // Written before the commit, so the note and its link appear together or not at all.
            db.Execute(QStringLiteral("UPDATE appointments SET NoteID = ? WHERE nkeyid = ?"), {noteId, key});
            tx.Commit();
        }
    } catch (const vl::db::DbError& e) {
        // The transaction object is already destroyed when this runs, so the box does not hold the
        // appointment row locked while the user reads it.
        ShowNoteError(e.Description());
        return false;
    }
    // Told only after the lock is given back.
    if (outcome == Outcome::NoAppointment) {
        vl::ui::MsgBox(QStringLiteral("Appointment not found in database. It may have been deleted by another user."),
                       vl::ui::vbExclamation);
        return false;
    }
    if (outcome == Outcome::HasNote) {
        // Another user's note: the item shows it, so the view opens that note from now on.
        MarkSelectedItemNoted();
        vl::ui::MsgBox(QStringLiteral("A note has already been created for this appointment."), vl::ui::vbExclamation);
        return false;
    }
    if (outcome == Outcome::BadId) {
        vl::ui::MsgBox(idProblem, vl::ui::vbExclamation);
        return false;
    }

    // The note is committed by now, so the item is marked whether or not the program starts.
    MarkSelectedItemNoted();
    return StartDocProgram(noteId, kDocModeNew, patientId);
}

bool OpenApptNote(std::int32_t noteId, std::int32_t key) {
    // The pointer is restored before each message below, so that no box is shown under a busy
    // pointer.
    vl::ui::BusyPointer busy;
    const Lookup<bool> note = SessionExists(noteId);
    if (note.Failed()) {
        busy.Restore();
        ReportDbError(QStringLiteral("Error opening session table. "), vl::db::DbError(note.error));
        return false;
    }
    if (!note.Found()) {
        busy.Restore();
        vl::ui::MsgBox(QStringLiteral("Note for this appointment not found. It may have been deleted."),
                       vl::ui::vbExclamation);
        return false;
    }
    // The key serves only to find the patient ID for the program's argument.
    return StartDocProgram(noteId, kDocModeOpen, GetApptPatientId(key));
}

// Reading can also write: a note without a stamp is given one first, so that later calls find the
// same value. A missing note shows a box, while a failed read returns "" silently.
QString GetSessionTS(std::int32_t noteId) {
    try {
        vl::db::Connection& db = MainDb();
        vl::db::Recordset rs = db.Query(QStringLiteral("SELECT ModifiedDate FROM sessions WHERE id = ?"), {noteId});
        if (rs.RecordCount() == 0) {
            vl::ui::MsgBox(QStringLiteral("GetSessionTS failed!"), vl::ui::vbOKOnly);
            return QString();
        }
        QDateTime stamp = rs.Field("ModifiedDate").toDateTime();
        if (!stamp.isValid()) {
            stamp = GetServerDateTime();
            // Only an empty stamp is set, so a stamp another user wrote meanwhile stands.
            try {
                db.Execute(QStringLiteral("UPDATE sessions SET ModifiedDate = ? WHERE id = ? AND ModifiedDate IS NULL"),
                           {stamp, noteId});
            } catch (const vl::db::DbError& e) {
                // A stamp that was never stored must not be handed out as the note's.
                ReportDbError(QStringLiteral("Error saving note time stamp. "), e);
                return QString();
            }
            // If another user set the stamp first, the update matched no row and theirs is the one
            // to return. When this read finds no valid stamp, the server time taken above is kept.
            rs = db.Query(QStringLiteral("SELECT ModifiedDate FROM sessions WHERE id = ?"), {noteId});
            if (rs.RecordCount() > 0 && rs.Field("ModifiedDate").toDateTime().isValid())
                stamp = rs.Field("ModifiedDate").toDateTime();
        }
        // Seconds are dropped, so 14:05:10 and 14:05:40 on one day both end in "02:05 pm" and
        // cannot be told apart.
        return stamp.toString(QStringLiteral("yyyy/MM/dd hh:mm ap"));
    } catch (const vl::db::DbError&) {
        return QString();
    }
}

// 0 stands for no link, no such appointment and a failed read alike. A number above 0 may still
// point to a deleted note, which SessionExists finds out.
std::int32_t GetApptNoteId(std::int32_t key) {
    return static_cast<std::int32_t>(ReadOne(QStringLiteral("SELECT NoteID FROM appointments WHERE nkeyid = ?"), key).toInt());
}

// 0 for a missing note or a failed read is also a value that CarriesAppointmentFields accepts, so
// it does not prove that the note exists.
std::int16_t GetSessionType(std::int32_t noteId) {
    return static_cast<std::int16_t>(ReadOne(QStringLiteral("SELECT stype FROM sessions WHERE id = ?"), noteId).toInt());
}

// Keeps a deleted note apart from a failed query, which lets OpenApptNote show a different message
// for each.
Lookup<bool> SessionExists(std::int32_t noteId) {
    try {
        vl::db::Recordset rs = MainDb().Query(QStringLiteral("SELECT 1 FROM sessions WHERE id = ?"), {noteId});
        return rs.Eof() ? Lookup<bool>::Miss() : Lookup<bool>::Hit(true);
    } catch (const vl::db::DbError& e) {
        return Lookup<bool>::Fail(e.Description());
    }
}

QString GetSessionProviderId(std::int32_t noteId) {
    return ReadOne(QStringLiteral("SELECT providerid FROM sessions WHERE id = ?"), noteId).toText();
}

}  // namespace vl::core

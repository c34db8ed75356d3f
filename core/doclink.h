#pragma once
// The link between an appointment and its clinical note. Notes are rows of sessions, which
// belongs to the documentation program rarezavav; the scheduler creates the bare note row,
// links it through appointments.NoteID and starts the program to write or show the note.
//
// The program lies in the program folder and is started with one argument of four
// "|"-separated fields: note id, user id, mode (1 a note just created, 2 an existing note),
// patient id.

#include "core/dezazida.h"
#include "platform/db/Connection.h"

#include <QString>
#include <cstdint>

namespace vl::core {

inline constexpr auto kDocProgramName = "rarezavav";
inline constexpr int kDocModeNew = 1;
inline constexpr int kDocModeOpen = 2;

// ProgramFolder + "/rarezavav".
QString DocProgramPath();
// Note types 3 to 9 carry no service, times, length, location or program.
bool CarriesAppointmentFields(int noteType);

// "noteid|userid|mode|patientid"; the ids travel as they are, blanks and quotes included.
QString DocLaunchArgument(std::int32_t noteId, const QString& userId, int mode, const QString& patientId);
// The message refusing ids that the argument cannot carry (one holding "|"); "" when fine.
QString DocIdProblem(const QString& userId, const QString& patientId);
// Starts the documentation program on the note for the signed-in user. An id holding "|"
// starts nothing: it is refused with a message (false).
bool StartDocProgram(std::int32_t noteId, int mode, const QString& patientId);

// Notes are written from note level 2. Whether the signed-in user may; otherwise says
// "You do not have permissions for this function." and answers false.
inline constexpr int kNoteWriteLevel = 2;
bool CheckNoteWriteRight();

// In a transaction that holds the appointment's row lock: the note that NoteID of the locked
// row names, when that note exists, else 0. Its own statement after the lock, so it sees a
// note that another user committed while this one waited.
std::int32_t LinkedNoteOfLockedAppt(vl::db::Connection& db, const vl::db::Value& noteId);

// Starts a program (with parameters as its one argument; no shell) or opens a document or
// address with its default handler. A failure is shown as "Error starting " followed by the
// target and the reason (program title, OK only) and gives false. The working folder is not
// used: no caller gives one.
bool ShellOpenFile(const QString& file, const QString& parameters, const QString& workingFolder);

// Creates the note row of that type from the appointment (with the MissedAppt row for types 6
// to 8) and links it, in one transaction, after checking the right to write notes and, under
// the appointment's row lock, that it has no note yet; then marks the selected item of the day or week view and
// starts the documentation program in mode 1. Returns whether the program was started.
// A note that another user linked meanwhile is told ("A note has already been created for
// this appointment.") and marked on the selected item too; nothing is written.
// A failure is shown as "Error generating note. " with the description; nothing stays written.
bool CreateNoteFromAppt(std::int32_t key, std::int16_t noteType);

// Starts the documentation program on an existing note in mode 2, or says
// "Note for this appointment not found. It may have been deleted.", or reports a failed
// look-up as "Error opening session table. " with the description. Returns whether the
// program was started.
bool OpenApptNote(std::int32_t noteId, std::int32_t key);

// The note's ModifiedDate as "yyyy/mm/dd hh:mm am"; an empty stamp is set to the server's
// clock first. A missing note shows "GetSessionTS failed!" and gives ""; a failed stamp write
// is reported ("Error saving note time stamp. ") and gives ""; other failures "".
QString GetSessionTS(std::int32_t noteId);
// appointments.NoteID; 0 when empty, when there is no row or on a failure.
std::int32_t GetApptNoteId(std::int32_t key);
// sessions.stype; 0 when empty, not found or on a failure.
std::int16_t GetSessionType(std::int32_t noteId);
// Found, NotFound, or Failed with the database's description.
Lookup<bool> SessionExists(std::int32_t noteId);
// sessions.providerid; "" when empty, not found or on a failure.
QString GetSessionProviderId(std::int32_t noteId);

}  // namespace vl::core

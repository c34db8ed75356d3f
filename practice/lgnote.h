#pragma once
// The clinical note of a Ledgora appointment: the linked sessions row (its id is kept in
// ClientTransactions.VLSessionID), created by the rendering provider or opened by anyone
// allowed to see the patient, in the documentation program.

#include <QDate>
#include <QString>
#include <cstdint>

namespace vl::db {
class Connection;
}

namespace vl::practice {

class frmLGAppts;

// The transaction's VLSessionID (0: none, also when it cannot be read).
std::int32_t IsNoteLinkedInLG(std::int32_t ctrnId);
// The transaction's client (0: none). A failure is reported and answers 0.
std::int32_t GetClientID(std::int32_t ctrnId);
// The transaction's provider on the caller's connection (0: none or a failure).
std::int32_t GetProviderForAppt(vl::db::Connection& lg, std::int32_t ctrnId);

// The Session Note command of the calendar window.
void RunSessionNote(frmLGAppts& calendar);

// Creates the note row and links it to the transaction, then starts the documentation
// program on it. When the link cannot be written the note row is removed again and the
// program is not started. False after any failure (reported).
bool GenerateNewVLNote(std::int32_t ctrnId, std::int16_t noteType, const QString& patientId, const QDate& noteDate,
                       const QString& providerId, int startMinute, int endMinute, const QString& serviceLabel);
// Opens an existing note in the documentation program (nothing when its row is gone).
void OpenVLNote(std::int32_t noteId);

// The StartTime/EndTime text of a note: "12:00 pm" for noon, "12:00 am" for midnight, else
// the shown time of day, always in the 12-hour form so stored notes read alike.
QString NoteTimeText(int minutes);

}  // namespace vl::practice

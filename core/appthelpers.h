#pragma once
// The overlap tests every writer of an entry asks before it books a new date, time or room,
// and the small helpers the calendar views, the editor and the dialogs share about one
// entry. All of them work on MainConnection.

#include "core/dezazida.h"

#include <QDate>
#include <QString>
#include <QStringList>
#include <cstdint>
#include <vector>

namespace vl::core {

// One colliding entry (or room booking) as the conflict dialog lists it: its key and the
// cells Date, Start, End, Apt., Provider (or Room).
struct ConflictRow {
    std::int64_t key = 0;
    QStringList cells;
};

// The queries of the two tests below, on a connection of the caller's (inside its
// transaction); nothing is shown. Throw vl::db::DbError.
std::vector<ConflictRow> FindApptConflicts(vl::db::Connection& db, std::int32_t key, const QDate& date, double start,
                                           double end, const QString& patientId, const QString& providerId);
std::vector<ConflictRow> FindRoomConflicts(vl::db::Connection& db, std::int32_t key, const QDate& date, double start,
                                           double end, std::int32_t roomId, std::int32_t ownerFlag);
// The conflict dialog (the room test's captions when room) listing the rows; True when the
// user chose to reschedule or closed it.
bool AskAboutConflicts(const std::vector<ConflictRow>& rows, bool room);

// Entries of the provider (and of the patient when one is given) on that date whose times
// overlap start to end, with a tenth of a minute's margin on the stored interval so that
// entries which only touch do not collide. The entry itself (key; 0 for one not yet saved)
// and appointment-type blocks are left out. Found entries are listed in AppointmentConflict;
// the answer is True when the user chose to reschedule (or closed the dialog), False when
// nothing collides or the user accepted. Nothing is written.
// A failing query shows nothing and throws vl::db::DbError: the caller's operation fails.
bool CheckApptConflict(std::int32_t key, const QDate& date, double start, double end,
                       const QString& patientId, const QString& providerId);

// Bookings of the room on that date that overlap start to end (same margin), stand-alone
// bookings included. ownerFlag not 0: key is the owning entry, whose bookings are left out;
// 0: key is a booking's own key, and only that booking is left out. Every caller passes the
// entry key as both. Same answer and failure as CheckApptConflict.
bool CheckRoomConflict(std::int32_t key, const QDate& date, double start, double end,
                       std::int32_t roomId, std::int32_t ownerFlag);

// Records a status code in appointments.ncolor. Needs the Write right. A refused or failed
// write, or a row another user deleted, is reported and gives false.
bool SetApptColor(std::int32_t key, std::int32_t statusCode);

// Moves every room booking of the entry with it: times and date, and the booking text only
// when text is not "". Room and note stay. Needs the Write right. An entry without a booking
// changes nothing. A refused or failed write, or an entry another user deleted, is reported
// and gives false.
bool UpdateRoomSchedule(std::int32_t key, std::int16_t start, std::int16_t end, const QDate& date,
                        const QString& text);

// Look-ups by entry key; no row (or a failure, unless said otherwise) gives the empty result.
std::int32_t GetApptType(std::int32_t key);
QString GetCourtesyCallStatus(std::int32_t key);
// Found, NotFound, or Failed with the database's description: a failure is no deleted entry.
Lookup<bool> ApptExists(std::int32_t key);
QString GetApptPatientId(std::int32_t key);
// The room of the entry's booking, joined to rooms; a failure shows "Error returning Room
// Assignment" with the description (title "Error").
std::int32_t GetApptRoomId(std::int32_t key);
QString GetApptRoomName(std::int32_t key);
// What the information pane shows of an entry, in one read: its kind code, its room's name,
// its courtesy-call code and that code's description. A failure is reported as the room
// look-up's ("Error returning Room Assignment") and leaves every field empty.
struct ApptPaneFacts {
    std::int32_t appttype = 0;
    QString room;
    QString callCode;
    QString callDescription;
};
ApptPaneFacts GetApptPaneFacts(std::int32_t key);
// roomschedule.croomid of the entry's booking, also for a room that no longer exists.
std::int32_t GetScheduledRoomId(std::int32_t key);
// The key itself when the entry has attendee rows (AppointmentsEvents), else 0; a failure
// shows "Error - IsGroupEvent. " with the description (title "Error").
std::int32_t IsGroupEvent(std::int32_t key);

// Status picture of a courtesy-call code (CourtesyCallCodes, service "CP"): category 1 gives
// 7, 2 gives 4, 3 gives 5, 4 gives 6, another category -1; "" gives -1 without a query; an
// unknown code or a failure 0.
int GetCallCategoryImage(const QString& callCode);
// The status picture of a call category (1 gives 7, 2 gives 4, 3 gives 5, 4 gives 6, another -1).
int CallCategoryImage(long long category);
// CallDescription of the code; "" for "" (without a query), an unknown code or a failure.
QString GetCallDescription(const QString& callCode);

}  // namespace vl::core

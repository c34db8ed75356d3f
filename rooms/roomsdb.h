#pragma once
// The room tables as the room windows read and write them: rooms and their bookings
// (roomschedule). A booking with apptid above 0 belongs to an appointment and is written
// only by whatever writes that appointment; the writers here leave such a booking alone.
// The writers check the signed-in user's right first (telling a refusal, writing nothing).
// Every function throws vl::db::DbError when the database fails.

#include "core/bookingguard.h"

#include <QDate>
#include <QString>
#include <cstdint>
#include <vector>

namespace vl::rooms {

struct Room {
    std::int32_t id = 0;
    QString name;
};

struct Booking {
    std::int32_t key = 0;
    std::int32_t room = 0;
    QDate date;
    int start = 0;
    int end = 0;
    QString text;
    QString note;
    std::int32_t apptid = 0;  // 0 for a stand-alone booking (also when Null)
    QString roomName;         // filled by the readers that join rooms
    bool Linked() const { return apptid > 0; }
};

// Every room, ordered by name (without regard to case), then by key.
std::vector<Room> ReadRooms();
// The bookings of one room on one day, ordered by start.
std::vector<Booking> ReadRoomDay(std::int32_t roomId, const QDate& date);
// The bookings of every existing room on one day, ordered by room, then start; a booking
// whose room is gone is left out.
std::vector<Booking> ReadAllRoomsDay(const QDate& date);

// Inserts a stand-alone booking and returns its key; 0 when refused. Written under the room's
// day lock (no room test: the booking dialog and the grid book without one).
std::int32_t InsertBooking(std::int32_t roomId, const QDate& date, int start, int end, const QString& text);

enum class WriteOutcome { Written, Vanished, Linked, Refused, Declined, MovedMeanwhile };

// What a save changes of a stand-alone booking; unset parts are left as stored.
struct BookingChange {
    int start = 0;
    int end = 0;
    bool withDateAndText = false;
    QDate date;
    QString text;
    std::int32_t room = 0;  // 0 leaves the room
    bool withNote = false;
    QString note;
};
// Under the day lock of the room and day the booking will take.
WriteOutcome SaveBooking(std::int32_t key, const BookingChange& change);
// A drag or resize of a stand-alone booking: new times on its room and day, from where the
// grid showed it (fromStart below 0: not known, not compared).
struct BookingMove {
    std::int32_t key = 0;
    std::int32_t room = 0;
    QDate date;
    int fromStart = -1;
    int fromEnd = -1;
    int start = 0;
    int end = 0;
};
// Under the room's day lock, with the room test run again inside the transaction: a clash
// not accepted before rolls back and is asked about (outside the transaction), then the
// move starts over. Declined: the user chose to reschedule; MovedMeanwhile: another user
// moved the booking since it was shown. Nothing is written but for Written.
WriteOutcome MoveBooking(const BookingMove& move, vl::core::AcceptedClashes& accepted, const vl::core::ClashQuestion& ask);
// Deletes a stand-alone booking (the delete right).
WriteOutcome DeleteBooking(std::int32_t key);

// How many characters the booking text and note columns hold (the text limited to 1000,
// the most the booking dialog takes).
int BookingTextWidth();
int BookingNoteWidth();

}  // namespace vl::rooms

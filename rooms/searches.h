#pragma once
// The reads behind the finders and the availability searches. Each throws
// vl::db::DbError when the database fails.

#include <QDate>
#include <QSet>
#include <QString>
#include <cstdint>
#include <optional>
#include <vector>

namespace vl::rooms {

// The user's text as a LIKE pattern piece: "\", "%" and "_" match themselves.
QString EscapeLike(const QString& text);
// The finder's pattern: one character finds the texts that begin with it, a longer text
// the texts that contain it.
QString AppointmentFindPattern(const QString& text);
QString BookingFindPattern(const QString& text);

struct FoundAppointment {
    std::int32_t key = 0;
    QString text;
    QDate date;
    int start = 0;
    int end = 0;
    QString location;
    std::int32_t ncolor = 0;
};
// The provider's entries whose text matches the pattern (without regard to case), by date
// and time.
std::vector<FoundAppointment> FindAppointments(const QString& providerId, const QString& pattern);

struct FoundBooking {
    std::int32_t key = 0;
    QString text;
    QDate date;
    int start = 0;
    int end = 0;
    QString room;
    std::int32_t roomId = 0;
};
// The bookings of existing rooms whose text matches, by date and time.
std::vector<FoundBooking> FindBookings(const QString& pattern);

// The date and start of one entry; none when it is gone.
std::optional<FoundAppointment> ReadAppointment(std::int32_t key);
// One booking with its room; none when it or its room is gone.
std::optional<FoundBooking> ReadBooking(std::int32_t key);

// The status column of the finder ("" for codes without one).
QString FindStatusText(std::int32_t ncolor);

struct Provider {
    QString id;
    QString name;
};
// The providers the signed-in user may show: active (archive 0), with a sign-in row, not
// kept out of the scheduler (unless it is the user), and only the user himself without
// all-providers access. Ordered by name.
std::vector<Provider> ReadShowableProviders(const QString& userId, bool allProviders);
// The ids (lower case) of the providers busy on the date between start + 1 and end - 1
// (inclusive bounds): every entry in their name and every activity they attend.
QSet<QString> BusyProviders(const QDate& date, int start, int end);

struct Category {
    QString name;
    std::int32_t color = 0;
};
std::vector<Category> ReadCategories();
// Every active provider, by name.
std::vector<Provider> ReadActiveProviders();

struct FreeSlot {
    QDate date;
    int start = 0;
    int end = 0;
};
// The first free stretch of `length` minutes, on 5-minute steps from each block's start,
// in each appointment-type block (appttype 4, ncolor = color) of the provider from
// `today` on; none earlier than `nowMinute` today. Ordered by date and time.
std::vector<FreeSlot> FirstFreeSlots(const QString& providerId, std::int32_t color, int length, const QDate& today,
                                     int nowMinute);

}  // namespace vl::rooms

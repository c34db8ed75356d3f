#pragma once
// The iCalendar export (RFC 5545, written with libical): the selected entry, today, the
// shown week, a date range or all of the shown provider's entries as one VCALENDAR. Times
// are written in UTC from the workstation's time zone (all-day entries as dates); every
// entry keeps one UID across exports.

#include "core/dezazida.h"
#include "output/ScheduleData.h"

#include <QByteArray>
#include <QDate>
#include <QDateTime>
#include <QList>
#include <QString>
#include <cstdint>

namespace vl::output {

enum class ICalRange { Selected = 0, Today = 1, ThisWeek = 2, DateRange = 3, All = 4 };

// What the calling view hands over, and the user's choice.
struct ICalRequest {
    ICalRange range = ICalRange::Today;
    std::int32_t selectedKey = 0;  // the selected entry (Selected)
    QDate shownDate;               // the view's date (ThisWeek when no week is given)
    QDate weekStart;               // the week view's first shown day; invalid: Sunday of shownDate
    int weekDays = 7;
    QDate from, to;                // DateRange
    QString providerId;            // the shown provider
};

// The read the request stands for.
ScheduleRange ICalScheduleRange(const ICalRequest& request);

// The UID of an entry: the same entry of the same database always gets the same one.
QString ICalUid(std::int32_t key);

struct ICalCalendar {
    QByteArray text;  // UTF-8, CRLF, folded
    int events = 0;   // entries written
    int leftOut = 0;  // entries left out: a start or end that is no minute of the day (0 to 1440)
};

// The calendar of the rows; DTSTAMP is `stamp`.
ICalCalendar BuildICalendar(const QList<ScheduleRow>& rows, const QDateTime& stamp);

// Reads the entries and writes the file. Returns the number of entries written, or -1
// after telling the user why nothing was written; 0 entries write no file. `leftOut`
// (when given) gets the number of entries left out for their times.
int ExportICalendarFile(const ICalRequest& request, const QString& path, int* leftOut = nullptr);

}  // namespace vl::output

#pragma once
// What one provider's day holds, read from the product database in a fixed number of
// queries whatever the number of entries: the entries (with their courtesy-call category
// joined in), the holiday of the date and the provider's work hours of the weekday. The
// day view turns the result into grid items.

#include "platform/db/Connection.h"

#include <QDate>
#include <QString>
#include <optional>
#include <utility>
#include <vector>

namespace vl::views::day {

// One grid item as the day view adds it.
struct DayItem {
    int start = 0;
    int end = 0;
    QDate date;
    QString text;
    QString key;  // nkeyid as number text
    qint64 color = 0;
    qint64 category = -1;     // -1: none
    bool hiddenRule = false;  // a patient entry: its text takes the item background while names are hidden
    int statusIcon = 0;
    bool statusIconSet = false;
    QString data;  // CapptNote | patientid | PatientAcct
    bool tentativeIcon = false;
    bool locationIcon = false;
    QString location;
    int noteIcon = 0;
    int sessionIcon = 0;
};

// The status picture of a courtesy-call category (1 gives 7, 2 gives 4, 3 gives 5, 4 gives 6);
// 0 for an unknown code (no category), -1 for another category.
int CallCategoryImage(const vl::db::Value& category);

// The item of the current row of the entry query.
DayItem DayItemOfRow(const vl::db::Recordset& rs);

// The entry query: every entry of the provider on the date, an activity through its attendee
// row but once however many attendee rows it has; by start, then appttype descending.
QString EntryQuerySql();
vl::db::Params EntryQueryParams(const QString& providerId, const QDate& date);

// Throw vl::db::DbError.
std::vector<DayItem> ReadDayEntries(vl::db::Connection& db, const QString& providerId, const QDate& date);
// The name of the first holiday of the date (or of its month and day, for a repeating one).
std::optional<QString> ReadHoliday(vl::db::Connection& db, const QDate& date);

// The provider's work schedule of a weekday (ProvSched): the first row counts.
struct WorkHours {
    bool found = false;
    int start = 0;            // 0: a day off
    std::optional<int> end;   // none: nothing is shaded after the working hours
};
WorkHours ReadWorkHours(vl::db::Connection& db, const QString& providerId, const QDate& date);
// The off-work ranges (inclusive minutes) of a shown range from viewStart to viewEnd.
std::vector<std::pair<int, int>> OffWorkRanges(const WorkHours& hours, int viewStart, int viewEnd);

}  // namespace vl::views::day

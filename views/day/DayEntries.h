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

// The columns of an entry query's result that an item is made of, found once for the whole
// result rather than by name on every row. Throws vl::db::DbError when a column the item
// needs is missing; the columns that later schema steps add may be missing (-1).
struct DayItemColumns {
    explicit DayItemColumns(const vl::db::Recordset& rs);
    int start, end, date, text, key, tentative, color, apptType, note, patient, account, locationIcon, location, noteId,
        callCategory;
    int call, category;  // -1 when the database lacks them
};

// The item of the current row of the entry query.
DayItem DayItemOfRow(const vl::db::Recordset& rs, const DayItemColumns& columns);
DayItem DayItemOfRow(const vl::db::Recordset& rs);

// A column's position in a result (names compare without regard to case, the first of
// equal names counts); -1 when there is none.
int ColumnIndex(const vl::db::Recordset& rs, QStringView name);
// The same, throwing vl::db::DbError (as a look-up by name does) when there is none.
int RequiredColumn(const vl::db::Recordset& rs, QStringView name);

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

#pragma once
// What the week, month and all-providers views read, each load in a fixed number of queries
// whatever the number of entries or provider columns: the entries of the period, the
// holidays of the period, and the work schedules the grid shades. Provider ids compare
// without regard to case.

#include "platform/db/Connection.h"

#include <QDate>
#include <QHash>
#include <QString>
#include <QStringList>
#include <QWidget>
#include <optional>
#include <vector>

namespace vl::views::day {
struct WorkHours;
}

namespace vl::views::multi {

// Holds a widget's repaints while a load fills it (each item and each item member set
// would ask for one); one repaint follows when it ends, also when the load throws.
class RepaintsHeld {
public:
    explicit RepaintsHeld(QWidget& widget) : widget_(widget), held_(widget.updatesEnabled()) {
        if (held_) widget_.setUpdatesEnabled(false);
    }
    ~RepaintsHeld() {
        if (held_) widget_.setUpdatesEnabled(true);
    }
    RepaintsHeld(const RepaintsHeld&) = delete;
    RepaintsHeld& operator=(const RepaintsHeld&) = delete;

private:
    QWidget& widget_;
    bool held_;
};

// The week (from, to exclusive) of one provider, an activity through its attendee row
// (once however many attendee rows it has); by start, then appttype descending. The week
// and all-providers reads carry only the columns their grid items are made of (the columns
// of vl::views::day::DayItemColumns and allday).
QString WeekEntrySql();
vl::db::Params WeekEntryParams(const QString& providerId, const QDate& from, const QDate& toExclusive);

// Every entry of one day of the given providers (and every activity of the day) with its
// provider: clinicianid, or for an activity ("~EVT") one row per attendee; appttype
// descending. The provider comes as column vl_provider.
QString AllProvidersEntrySql();
vl::db::Params AllProvidersEntryParams(const QDate& date, const QStringList& providerIds);
// A text[] value of the texts, for one bound parameter.
QString TextArrayLiteral(const QStringList& values);

// The month of one provider (no order asked for); all-day rows included.
QString MonthEntrySql();
vl::db::Params MonthEntryParams(const QString& providerId, const QDate& first, const QDate& last);

// The holidays that fall into a period (dated in it, or repeating every year).
struct HolidayRow {
    QString name;
    QDate date;
    bool repeat = false;
};
std::vector<HolidayRow> ReadHolidays(vl::db::Connection& db, const QDate& from, const QDate& toExclusive);
// The first holiday of a date (its own date, or a yearly one of the same month and day).
std::optional<QString> HolidayOf(const std::vector<HolidayRow>& rows, const QDate& date);

// Work schedules by lower-case provider id and weekday (1 Sunday .. 7 Saturday), the first
// row of each counting. providerId "" reads every provider of the weekday (weekday 0: all).
using WorkSchedules = QHash<QString, QHash<int, vl::views::day::WorkHours>>;
WorkSchedules ReadWorkSchedules(vl::db::Connection& db, const QString& providerId, int weekday);
// 1 Sunday .. 7 Saturday.
int WeekdayNumber(const QDate& date);

}  // namespace vl::views::multi

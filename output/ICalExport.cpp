// The iCalendar export: the chosen entries read and written as one VCALENDAR through libical,
// times in UTC and a lasting UID per entry.
#include "output/ICalExport.h"

#include "core/apptcodes.h"
#include "platform/db/Connection.h"
#include "platform/db/Value.h"
#include "platform/ui/Clock.h"
#include "platform/ui/MsgBox.h"
#include "platform/win/FileIo.h"

#include <QFile>
#include <QRegularExpression>
#include <QSet>

#include <libical/ical.h>

#include <memory>

namespace vl::output {

using vl::core::State;

namespace {

const QString kTitle = QStringLiteral("iCalendar Export");

struct ComponentDeleter {
    void operator()(icalcomponent* c) const { icalcomponent_free(c); }
};

icaltimetype UtcTime(const QDateTime& when) {
    const QDateTime utc = when.toUTC();
    return icaltime_from_timet_with_zone(static_cast<time_t>(utc.toSecsSinceEpoch()), 0,
                                         icaltimezone_get_utc_timezone());
}

// A minute of a day in the workstation's zone; 1440 is midnight of the next day. A time the
// clocks skip in spring is read as the database layer reads such a stored time.
QDateTime LocalAt(const QDate& date, int minutes) {
    const QDate day = date.addDays(minutes / 1440);
    return vl::db::Value(vl::db::Timestamp{day.toJulianDay(), minutes % 1440 * 60000}).toDateTime();
}

bool IsTimeOfDay(int minutes) { return minutes >= 0 && minutes <= 1440; }

icaltimetype DateOnly(const QDate& d) {
    icaltimetype t = icaltime_null_date();
    t.year = d.year();
    t.month = d.month();
    t.day = d.day();
    return t;
}

QByteArray Utf8(const QString& s) { return s.toUtf8(); }

// User text without the control characters a calendar file must not hold; a line break
// stays one (escaped by the writer), a tab stays.
QByteArray UserText(QString s) {
    s.replace(QStringLiteral("\r\n"), QStringLiteral("\n")).replace(QLatin1Char('\r'), QLatin1Char('\n'));
    QString out;
    out.reserve(s.size());
    for (const QChar c : s)
        if (c.category() != QChar::Other_Control || c == QLatin1Char('\n') || c == QLatin1Char('\t')) out += c;
    return out.toUtf8();
}

QString DatabaseName() {
    const QString cs = State().MainConnectionString;
    try {
        const vl::db::ConnectionParams p = vl::db::ConnectionParams::Parse(cs);
        if (!p.database.isEmpty()) return p.database;
    } catch (...) {
        // A string that cannot be read gives the plain domain.
    }
    return QString();
}

}  // namespace

ScheduleRange ICalScheduleRange(const ICalRequest& r) {
    ScheduleRange range;
    range.providerId = r.providerId;
    switch (r.range) {
    case ICalRange::Selected:
        range.key = r.selectedKey;
        break;
    case ICalRange::Today:
        range.from = range.to = vl::ui::Today();
        break;
    case ICalRange::ThisWeek: {
        QDate first = r.weekStart;
        if (!first.isValid()) first = r.shownDate.addDays(-(r.shownDate.dayOfWeek() % 7));  // its Sunday
        range.from = first;
        range.to = first.addDays(qMax(1, r.weekDays) - 1);
        break;
    }
    case ICalRange::DateRange:
        range.from = r.from;
        range.to = r.to;
        break;
    case ICalRange::All:
        break;
    }
    return range;
}

namespace {
// ".<database>@vlagenda": the entry key is unique within one database.
QString UidSuffix() {
    QString db = DatabaseName().toLower();
    static const QRegularExpression unsafe(QStringLiteral("[^a-z0-9._-]"));
    db.replace(unsafe, QStringLiteral("-"));
    return (db.isEmpty() ? QString() : QStringLiteral(".") + db) + QStringLiteral("@vlagenda");
}
QString UidOf(std::int32_t key, const QString& suffix) {
    return QStringLiteral("appt-") + QString::number(key) + suffix;
}
}  // namespace

QString ICalUid(std::int32_t key) {
    return UidOf(key, UidSuffix());
}

ICalCalendar BuildICalendar(const QList<ScheduleRow>& rows, const QDateTime& stamp) {
    ICalCalendar result;
    // No METHOD: the file is a plain calendar to import, not a message that needs an organiser.
    std::unique_ptr<icalcomponent, ComponentDeleter> cal(icalcomponent_new(ICAL_VCALENDAR_COMPONENT));
    icalcomponent_add_property(cal.get(), icalproperty_new_prodid("-//vlagenda//Scheduler//EN"));
    icalcomponent_add_property(cal.get(), icalproperty_new_version("2.0"));
    icalcomponent_add_property(cal.get(), icalproperty_new_calscale("GREGORIAN"));
    const icaltimetype dtstamp = UtcTime(stamp);
    const QString suffix = UidSuffix();
    QSet<std::int32_t> done;
    for (const ScheduleRow& r : rows) {
        if (r.groupMember || done.contains(r.key)) continue;  // one event per entry
        done.insert(r.key);
        if (!r.allDay && (!IsTimeOfDay(r.start) || !IsTimeOfDay(r.end))) {
            ++result.leftOut;  // no time to write: counted for the user, never guessed
            continue;
        }
        ++result.events;
        icalcomponent* ev = icalcomponent_new(ICAL_VEVENT_COMPONENT);
        icalcomponent_add_property(ev, icalproperty_new_uid(Utf8(UidOf(r.key, suffix)).constData()));
        icalcomponent_add_property(ev, icalproperty_new_dtstamp(dtstamp));
        if (r.allDay) {
            icalcomponent_add_property(ev, icalproperty_new_dtstart(DateOnly(r.date)));
            icalcomponent_add_property(ev, icalproperty_new_dtend(DateOnly(r.date.addDays(1))));
        } else {
            const QDateTime start = LocalAt(r.date, r.start);
            icalcomponent_add_property(ev, icalproperty_new_dtstart(UtcTime(start)));
            // An end not after the start leaves the event without DTEND (an instant). A start
            // in the hour the clocks skip is read later than the clock says: the entry keeps
            // its length rather than end before it starts.
            if (r.end > r.start) {
                QDateTime end = LocalAt(r.date, r.end);
                if (end <= start) end = start.addSecs((r.end - r.start) * 60);
                icalcomponent_add_property(ev, icalproperty_new_dtend(UtcTime(end)));
            }
        }
        // While patient names are hidden a patient's entry goes without its summary.
        if (const QString summary = ShownText(r); !summary.isEmpty())
            icalcomponent_add_property(ev, icalproperty_new_summary(UserText(summary).constData()));
        QStringList description;
        if (!r.service.isEmpty()) description << QStringLiteral("Service: ") + r.service;
        if (!r.note.isEmpty()) description << r.note;
        const QString status = StatusText(r.color);
        if (!status.isEmpty()) description << QStringLiteral("Status: ") + status;
        if (!description.isEmpty())
            icalcomponent_add_property(ev, icalproperty_new_description(UserText(description.join(QLatin1Char('\n'))).constData()));
        if (!r.location.isEmpty())
            icalcomponent_add_property(ev, icalproperty_new_location(UserText(r.location).constData()));
        if (r.color == vl::core::kColorPatientCancelled || r.color == vl::core::kColorTherapistCancelled)
            icalcomponent_add_property(ev, icalproperty_new_status(ICAL_STATUS_CANCELLED));
        else if (r.tentative || r.color == vl::core::kColorTentative)
            icalcomponent_add_property(ev, icalproperty_new_status(ICAL_STATUS_TENTATIVE));
        else
            icalcomponent_add_property(ev, icalproperty_new_status(ICAL_STATUS_CONFIRMED));
        icalcomponent_add_property(ev, icalproperty_new_transp(ICAL_TRANSP_OPAQUE));
        icalcomponent_add_component(cal.get(), ev);
    }
    char* text = icalcomponent_as_ical_string_r(cal.get());
    result.text = QByteArray(text ? text : "");
    icalmemory_free_buffer(text);
    return result;
}

int ExportICalendarFile(const ICalRequest& request, const QString& path, int* leftOut) {
    if (leftOut) *leftOut = 0;
    const ScheduleRange range = ICalScheduleRange(request);
    if (request.range == ICalRange::Selected && range.key < 1) {
        vl::ui::MsgBox(QStringLiteral("No appointment is selected."), vl::ui::vbExclamation, kTitle);
        return -1;
    }
    const auto read = ReadSchedule(range);
    if (read.Failed()) {
        vl::core::ReportDbError(QStringLiteral("Error reading appointments. "), vl::db::DbError(read.error));
        return -1;
    }
    const ICalCalendar cal = BuildICalendar(read.value, vl::ui::Now());
    if (leftOut) *leftOut = cal.leftOut;
    if (cal.events == 0) return 0;
    // The calendar holds patient names: the owner's alone, whatever the umask.
    QString error;
    if (!vl::win::WritePrivateFile(path, cal.text, &error)) {
        vl::ui::MsgBox(QStringLiteral("Unable to write %1. %2").arg(path, error), vl::ui::vbExclamation, kTitle);
        return -1;
    }
    return cal.events;
}

}  // namespace vl::output

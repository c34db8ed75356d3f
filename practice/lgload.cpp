// Filling the Ledgora day and week grids: the appointments, events, recurring events and
// courtesy-call pictures read in a fixed number of queries, then placed in the grid.
#include "practice/lgload.h"

#include "core/appthelpers.h"
#include "core/dezazida.h"
#include "platform/controls/ctMDay.h"
#include "practice/RecurringEvent.h"
#include "practice/lgdata.h"

#include <QHash>
#include <QSet>
#include <QStringList>
#include <QtGlobal>
#include <algorithm>

namespace vl::practice {

using vl::controls::ctMDay;

namespace {

// One row of ReadAppointments. Start is counted in minutes from midnight and length in minutes.
// LoadLGItems keeps pointers to these, so the vector holding them must stay unchanged until the
// grid is filled.
struct Appt {
    std::int32_t id = 0, prov = 0, provAdditional = 0;
    QDate date;
    int start = 0, length = 0;
    QString text;
    // A status other than "S" leaves scheduled false, and the item is then drawn as charged and
    // cannot be moved.
    bool scheduled = false, recurring = false, note = false;
    QString callCode;
};

// A recrId above 0 marks a recurring event. Its date and endDate then bound the series, while for
// a single event they are the days it covers.
struct Event {
    std::int32_t id = 0, recrId = 0;
    QString name;
    QDate date, endDate;
    int start = 0, length = 0;
    bool allDay = false, allProviders = false;
    // Empty means no attendee rows, which EventInColumn takes as every provider.
    QSet<std::int32_t> attendees;
};

// One item to add, built before anything reaches the grid.
struct Pending {
    // 0 in the week grid, where the date places the item and the grid's column is left unset.
    int column = 0;
    QDate date;  // invalid in the day grid
    int start = 0, end = 0;
    bool allDay = false;
    bool isEvent = false;
    bool recurringOccurrence = false;
    // Just one of the two pointers is set, and isEvent tells which. They point into the vectors
    // local to LoadLGItems and own nothing.
    const Appt* appt = nullptr;
    const Event* event = nullptr;
};

// Minutes from midnight, with seconds dropped: 13:45 gives 13 * 60 + 45 = 825.
int MinuteOf(const vl::db::Value& v) {
    const QTime t = v.toDateTime().time();
    return t.hour() * 60 + t.minute();
}

// Each provider once, in column order, even when several columns show the same one.
QList<std::int32_t> ProviderIds(const QList<LGColumn>& columns) {
    QList<std::int32_t> ids;
    for (const LGColumn& c : columns)
        if (!ids.contains(c.provId)) ids << c.provId;
    return ids;
}

// The plain joins drop a transaction whose client or code row is gone. A row must also be of type
// 'C', have a duration above 0 and start after 00:00 to be placed in the grid.
std::vector<Appt> ReadAppointments(vl::db::Connection& lg, const QList<std::int32_t>& provs, const QDate& first,
                                   const QDate& last, bool sessionColumn) {
    // VLSessionID is named only when the caller found the column to exist, since the whole query
    // would fail on a database without it.
    const QString sql =
        QStringLiteral("SELECT t.CtrnId, t.ProvId, t.ProvIdAdditional, c.ClntFirstName, c.ClntLastName, t.CtrnDate, "
                       "t.CtrnTime, t.CtrnDuration, t.CtrnStatus, t.ctrnNotes, t.recurTranID, t.CtrnCallStatus%1 "
                       "FROM ClientTransactions t "
                       "JOIN TransactionCodes tc ON tc.TranId = t.TranID "
                       "JOIN Clients c ON c.ClntId = t.ClntID "
                       "WHERE (t.ProvId = ANY (CAST(? AS integer[])) OR t.ProvIdAdditional = ANY (CAST(? AS integer[]))) "
                       "AND t.CtrnDate BETWEEN ? AND ? AND tc.TranType = 'C' AND t.CtrnDuration > 0 "
                       "AND CAST(t.CtrnTime AS time) > TIME '00:00' "
                       "ORDER BY t.CtrnDate, t.CtrnTime, t.CtrnId")
            .arg(sessionColumn ? QStringLiteral(", t.VLSessionID") : QString());
    const QString ids = IdArray(provs);
    vl::db::Recordset rs = lg.Query(sql, {ids, ids, first, last});
    std::vector<Appt> out;
    out.reserve(static_cast<std::size_t>(rs.RecordCount()));
    for (; !rs.Eof(); rs.MoveNext()) {
        Appt a;
        a.id = static_cast<std::int32_t>(rs.Int("CtrnId"));
        a.prov = static_cast<std::int32_t>(rs.Int("ProvId"));
        a.provAdditional = static_cast<std::int32_t>(rs.Int("ProvIdAdditional"));
        a.date = rs.Field("CtrnDate").toDate();
        a.start = MinuteOf(rs.Field("CtrnTime"));
        a.length = static_cast<int>(rs.Int("CtrnDuration"));
        a.text = LastFirst(rs.Text("ClntLastName"), rs.Text("ClntFirstName"));
        a.scheduled = rs.Text("CtrnStatus").trimmed() == QLatin1String("S");
        a.recurring = rs.Int("recurTranID") > 0;
        // With the link column a note means a linked session. Without it, any text in the
        // transaction's own notes counts.
        a.note = sessionColumn ? rs.Int("VLSessionID") > 0 : !rs.Text("ctrnNotes").isEmpty();
        a.callCode = rs.Text("CtrnCallStatus").trimmed();
        out.push_back(std::move(a));
    }
    return out;
}

// An event without an end date is treated in two ways. With a range of 10 to 14 March, a single
// event of 8 March is left out, but a recurring one that began on 8 March is read, since its
// pattern may still reach these days.
std::vector<Event> ReadEvents(vl::db::Connection& lg, const QList<std::int32_t>& provs, const QDate& first,
                              const QDate& last) {
    // One row per event with its attendees; an event of every provider, or without attendee
    // rows, belongs to every column.
    vl::db::Recordset rs = lg.Query(
        QStringLiteral("SELECT e.CEveId, e.CEveName, e.CEveDate, e.CEveEndDate, e.CEveTime, e.CEveAllDayInd, "
                       "e.CEveDuration, e.RecrId, e.CEveAllProvidersInd, "
                       "(SELECT string_agg(CAST(p.ProvId AS text), ',') FROM CalendarProviderEvents p "
                       " WHERE p.CEveId = e.CEveId) AS Attendees "
                       "FROM CalendarEvents e "
                       "WHERE e.CEveDate <= ? "
                       "AND (e.CEveEndDate >= ? OR (e.CEveEndDate IS NULL AND (e.RecrId > 0 OR e.CEveDate >= ?))) "
                       "AND (e.CEveAllProvidersInd = 1 "
                       "  OR NOT EXISTS (SELECT 1 FROM CalendarProviderEvents p WHERE p.CEveId = e.CEveId) "
                       "  OR EXISTS (SELECT 1 FROM CalendarProviderEvents p WHERE p.CEveId = e.CEveId "
                       "             AND p.ProvId = ANY (CAST(? AS integer[])))) "
                       "ORDER BY e.CEveTime DESC, e.CEveId"),
        {last, first, first, IdArray(provs)});
    std::vector<Event> out;
    out.reserve(static_cast<std::size_t>(rs.RecordCount()));
    for (; !rs.Eof(); rs.MoveNext()) {
        Event e;
        e.id = static_cast<std::int32_t>(rs.Int("CEveId"));
        e.recrId = static_cast<std::int32_t>(rs.Int("RecrId"));
        e.name = rs.Text("CEveName");
        e.date = rs.Field("CEveDate").toDate();
        const vl::db::Value& end = rs.Field("CEveEndDate");
        e.endDate = end.isNull() ? QDate() : end.toDate();
        e.start = MinuteOf(rs.Field("CEveTime"));
        e.length = static_cast<int>(rs.Int("CEveDuration"));
        e.allDay = rs.Int("CEveAllDayInd") == 1;
        e.allProviders = rs.Int("CEveAllProvidersInd") == 1;
        // Skipping empty parts matters: an empty text would otherwise split into one part, read as
        // provider 0, and the event would no longer count as having no attendees.
        for (const QString& p : rs.Text("Attendees").split(QLatin1Char(','), Qt::SkipEmptyParts))
            e.attendees.insert(p.toInt());
        out.push_back(std::move(e));
    }
    return out;
}

// The call pictures of the codes shown, in one query on the product database. A failure
// leaves the pictures off, as a code without a row does.
QHash<QString, int> ReadCallImages(const std::vector<Appt>& appts) {
    // Codes are gathered in lower case and once each. Charged appointments are passed over because
    // they get a fixed icon instead of a call picture.
    QStringList codes;
    for (const Appt& a : appts)
        if (a.scheduled && !a.callCode.isEmpty() && !codes.contains(a.callCode.toLower())) codes << a.callCode.toLower();
    QHash<QString, int> out;
    if (codes.isEmpty()) return out;
    // Every code starts at 0, so one without a row, or a query that fails, still has an entry.
    for (const QString& c : codes) out.insert(c, 0);
    try {
        QStringList quoted;
        // Builds the elements of a PostgreSQL array literal. Backslashes are doubled before quotes
        // are escaped; in the other order the backslash put before a quote would itself be doubled
        // and the quote would end the element early. A comma or brace inside a code is harmless
        // within the quotes.
        for (QString c : codes) quoted << QLatin1Char('"') + c.replace(QLatin1Char('\\'), QStringLiteral("\\\\")).replace(QLatin1Char('"'), QStringLiteral("\\\"")) + QLatin1Char('"');
        vl::db::Recordset rs = vl::core::MainDb().Query(
            QStringLiteral("SELECT lower(CallCode) AS code, CallCategory FROM CourtesyCallCodes "
                           "WHERE CallService = 'CP' AND lower(CallCode) = ANY (CAST(? AS text[]))"),
            {QLatin1Char('{') + quoted.join(QLatin1Char(',')) + QLatin1Char('}')});
        for (; !rs.Eof(); rs.MoveNext())
            out.insert(rs.Text("code"), vl::core::CallCategoryImage(rs.Int("CallCategory")));
    } catch (const vl::db::DbError&) {
    }
    return out;
}

// The query lets an event in when at least one shown provider attends. This applies the same rule
// per column, keeping the event out of the columns of the others.
bool EventInColumn(const Event& e, std::int32_t prov) {
    return e.allProviders || e.attendees.isEmpty() || e.attendees.contains(prov);
}

}  // namespace

// Whole hours become minutes. The view end is the last minute shown, hence one less than the work
// end: a dayEnd of 18 gives 1080 for work and 1079 for view.
void PrepareLGRange(ctMDay& grid, const LGLoadOptions& o) {
    grid.SetWorkStart(o.dayStart * 60);
    grid.SetViewStart(o.dayStart * 60);
    grid.SetWorkEnd(o.dayEnd * 60);
    grid.SetViewEnd(o.dayEnd * 60 - 1);
}

// Works in three passes: read everything, build the Pending list while working out how far the
// view must widen, then set the view and add the items. The order matters because all-day events
// span the final view.
void LoadLGItems(vl::db::Connection& lg, ctMDay& grid, const QList<LGColumn>& columns, const QDate& first,
                 const QDate& last, const LGLoadOptions& o) {
    grid.ClearItems();
    PrepareLGRange(grid, o);
    grid.SetTopTime(grid.ViewStart());
    if (columns.isEmpty()) return;
    // Day grid columns count from 1, so a day grid with a single provider is not mistaken for the
    // week grid.
    const bool week = columns.size() == 1 && columns.front().column == 0;

    const QList<std::int32_t> provs = ProviderIds(columns);
    const std::vector<Appt> appts = ReadAppointments(lg, provs, first, last, o.sessionIdColumnExists);
    const std::vector<Event> events = ReadEvents(lg, provs, first, last);
    QList<std::int32_t> recrIds;
    for (const Event& e : events)
        if (e.recrId > 0 && !recrIds.contains(e.recrId)) recrIds << e.recrId;
    // Not const, because SetRange below changes the pattern for each event in turn.
    std::map<std::int32_t, RecurringEvent> patterns = LoadRecurringPatterns(lg, recrIds);
    const auto exceptions = LoadRecurrenceExceptions(lg, recrIds, first, last);
    // Unlike the reads above, this one handles its own query failure, so missing pictures do not
    // stop the load.
    const QHash<QString, int> callImages = ReadCallImages(appts);

    std::vector<Pending> pending;
    int viewStart = grid.ViewStart(), viewEnd = grid.ViewEnd();
    // Events widen the start down to the hour and appointments to their exact minute: a start of
    // 7:20 (440) gives 420 for an event and 440 for an appointment. An end of 18:30 (1110) against
    // a view end of 1079 gives 19 * 60 - 1 = 1139. The end never passes 1439, the last minute of
    // the day.
    auto widen = [&](int start, int end, bool toHour) {
        if (start < viewStart) viewStart = toHour ? (start / 60) * 60 : start;
        // The end widens too, to the whole hour, so every loaded item is shown and printed.
        if (end - 1 > viewEnd) viewEnd = std::min(1439, ((end + 59) / 60) * 60 - 1);
    };

    // An appointment whose main and additional providers are both shown gets an item in each of
    // their columns.
    for (const Appt& a : appts) {
        for (const LGColumn& c : columns) {
            if (c.provId != a.prov && c.provId != a.provAdditional) continue;
            Pending p;
            p.column = c.column;
            p.date = week ? a.date : QDate();
            p.start = a.start;
            p.end = a.start + a.length;
            p.appt = &a;
            widen(p.start, p.end, false);
            pending.push_back(p);
        }
    }

    // Gives the pointer below something to refer to when an event has no exceptions, so
    // IsDateInSeries can be called the same way each time.
    static const std::vector<RecurrenceException> kNoExceptions;
    for (const Event& e : events) {
        const RecurringEvent* pattern = nullptr;
        const std::vector<RecurrenceException>* exc = &kNoExceptions;
        if (e.recrId > 0) {
            auto it = patterns.find(e.recrId);
            if (it == patterns.end()) continue;  // a pattern that is gone shows on no day
            // Events with the same recrId share one map entry, so the range has to be set for this
            // event before its Problem is read or a date is tested.
            it->second.SetRange(e.date, e.endDate);
            if (!it->second.Problem.isEmpty()) {
                qWarning("Ledgora calendar: event %d is not shown: its recurrence pattern %d cannot be used (%s)",
                         e.id, e.recrId, qPrintable(it->second.Problem));
                continue;
            }
            pattern = &it->second;
            auto ex = exceptions.find(e.recrId);
            if (ex != exceptions.end()) exc = &ex->second;
        }
        for (const LGColumn& c : columns) {
            if (!EventInColumn(e, c.provId)) continue;
            // Each day becomes an item of its own. A single event of 3 to 5 March in a range of 4
            // to 10 March yields two, for the 4th and the 5th.
            for (QDate d = first; d <= last; d = d.addDays(1)) {
                if (pattern) {
                    if (!pattern->IsDateInSeries(d, c.provId, *exc)) continue;
                } else {
                    const QDate end = e.endDate.isValid() ? e.endDate : e.date;
                    if (d < e.date || d > end) continue;
                }
                Pending p;
                p.column = c.column;
                p.date = week ? d : QDate();
                p.isEvent = true;
                p.event = &e;
                p.allDay = e.allDay;
                p.recurringOccurrence = pattern != nullptr;
                p.start = e.start;
                p.end = e.start + e.length;
                // All-day events do not widen the view; they are stretched to it when added.
                if (!p.allDay) widen(p.start, p.end, true);
                pending.push_back(p);
            }
        }
    }

    grid.SetViewStart(viewStart);
    grid.SetViewEnd(viewEnd);
    // Text in the background colour cannot be seen on the item.
    const qint64 hiddenText = grid.ItemBackColor();
    for (const Pending& p : pending) {
        if (p.isEvent) {
            const int start = p.allDay ? viewStart : p.start;
            const int end = p.allDay ? viewEnd : p.end;
            const int i = grid.AddItem(start, end, p.date, p.event->name, LGKeyText(p.event->id));
            // The colour also tells the kind of an item later: RunSessionNote uses it to refuse
            // events, whose ids come from another table than those of appointments.
            grid.SetItemColor(i, kLGEvent);
            grid.SetItemNoResize(i, true);
            grid.SetItemNoMove(i, true);
            if (p.column > 0) grid.SetItemColumn(i, p.column);
            if (p.recurringOccurrence) grid.SetItemStatusIcon(i, kLGRecurringIcon);
            grid.SetItemData(i, LGKeyText(p.event->id));
            continue;
        }
        const Appt& a = *p.appt;
        // While names are hidden the client's name is not kept on the item at all, so neither
        // the screen nor a printout can show it.
        const int i = grid.AddItem(p.start, p.end, p.date, o.hidePatientNames ? QString() : a.text, LGKeyText(a.id));
        if (a.note) grid.SetItemNoteIcon(i, 1);
        if (a.recurring) {
            grid.SetItemStatusIcon(i, kLGRecurringIcon);
            grid.SetItemNoMove(i, true);
        }
        if (p.column > 0) grid.SetItemColumn(i, p.column);
        if (a.scheduled) {
            grid.SetItemColor(i, kLGScheduled);
            // Looked up in lower case, as ReadCallImages stored the keys.
            if (!a.callCode.isEmpty()) grid.SetItemSessionIcon(i, callImages.value(a.callCode.toLower(), 0));
        } else {
            grid.SetItemColor(i, kLGCharged);
            grid.SetItemNoMove(i, true);
            grid.SetItemSessionIcon(i, kLGChargedIcon);
        }
        grid.SetItemNoResize(i, true);
        // Below access level 2 no appointment can be moved, not even a scheduled one that does not
        // recur.
        if (o.schedulerAccess < 2) grid.SetItemNoMove(i, true);
        grid.SetItemTextColor(i, o.hidePatientNames ? hiddenText : grid.ForeColor());
        grid.SetItemData(i, LGKeyText(a.id));
    }
    // Uses the widened start, so the earliest item is in sight.
    grid.SetScrollToTime(grid.ViewStart());
}

}  // namespace vl::practice

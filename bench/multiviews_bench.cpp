// The week, month and all-providers views against the raw libpq run of the same queries
// (prepared once, as the layer prepares a statement it repeats), in one run: the all-providers
// day with 10 providers x 30 entries, the week of one provider with 200 entries and 10
// activities it attends, and the month with 400 entries and 20 activities. Each view's load,
// and its load with the first paint, are measured at 100,000 and at 1,000,000 appointments,
// two databases side by side (ten years of a large practice, one in twenty an activity with
// three attendees: 150,000 attendee rows at 1,000,000). Targets: load at most 1.5 x the raw queries, load with the
// first paint under 50 ms, and the time at 1,000,000 within 1.3 x the time at 100,000.
#include "bench/bench_support.h"
#include "core/dezazida.h"
#include "platform/controls/ctMDay.h"
#include "platform/controls/ctWeek.h"
#include "platform/db/Connection.h"
#include "testsupport/TestDatabase.h"
#include "testsupport/scheduler/SchedulerTest.h"
#include "views/multi/MultiEntries.h"
#include "views/multi/frmall.h"
#include "views/multi/frmmtv.h"
#include "views/multi/frmweekv.h"

#include <QApplication>
#include <libpq-fe.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace {

const QDate kDay(2024, 3, 12);  // a Tuesday; its five-day week starts Monday 11
PGconn* g_raw = nullptr;

using vl::bench::CpuSeconds;
using vl::bench::Seconds;

// The median of interleaved rounds, so that drift of the shared machine hits all sides alike.
struct Timing {
    double raw = 0, load = 0, painted = 0;
    double rawCpu = 0, loadCpu = 0;
};
Timing Measure(const std::function<void()>& raw, const std::function<void()>& load, const std::function<void()>& paint) {
    std::vector<double> r, l, p, rc, lc;
    for (int round = 0; round < 101; ++round) {
        double c0 = CpuSeconds();
        r.push_back(Seconds(raw));
        rc.push_back(CpuSeconds() - c0);
        c0 = CpuSeconds();
        l.push_back(Seconds(load));
        lc.push_back(CpuSeconds() - c0);
        p.push_back(Seconds([&] {
            load();
            paint();
        }));
    }
    auto median = [](const std::vector<double>& v) { return vl::bench::Median(v) * 1000.0; };
    return {median(r), median(l), median(p), median(rc), median(lc)};
}

// The same statement through libpq alone, prepared on its first use and then executed as
// prepared, as the layer does with a statement it runs repeatedly.
// The layer forgets its prepared statements on the shared connection after a statement
// that may change the schema (the fill's VACUUM (ANALYZE)): MeasureAll starts afresh.
std::map<QString, std::string> g_prepared;

void Raw(const QString& sql, const std::vector<std::string>& values) {
    std::map<QString, std::string>& prepared = g_prepared;
    auto it = prepared.find(sql);
    if (it == prepared.end()) {
        QString text;
        vl::db::TranslateMarkers(sql, &text);
        static int count = 0;
        const std::string name = "bench_raw_" + std::to_string(++count);
        PGresult* prep = PQprepare(g_raw, name.c_str(), text.toUtf8().constData(), static_cast<int>(values.size()), nullptr);
        const bool ok = PQresultStatus(prep) == PGRES_COMMAND_OK;
        PQclear(prep);
        if (!ok) {
            std::fprintf(stderr, "raw prepare failed: %s\n", PQerrorMessage(g_raw));
            std::exit(2);
        }
        it = prepared.emplace(sql, name).first;
    }
    std::vector<const char*> p;
    for (const std::string& v : values) p.push_back(v.c_str());
    PGresult* r = PQexecPrepared(g_raw, it->second.c_str(), static_cast<int>(p.size()), p.data(), nullptr, nullptr, 0);
    if (PQresultStatus(r) != PGRES_TUPLES_OK) {
        std::fprintf(stderr, "raw query failed: %s\n", PQerrorMessage(g_raw));
        std::exit(2);
    }
    // Read every value, as the views do.
    long long n = 0;
    for (int row = 0; row < PQntuples(r); ++row)
        for (int col = 0; col < PQnfields(r); ++col) n += PQgetlength(r, row, col);
    PQclear(r);
    if (n < 0) std::puts("");
}

// Ten years of a large practice: appointments of other providers, and one in twenty an
// activity with three attendees (one of P1..P10, two of the others), copied in batches. The
// measured weeks get no activities here, so every size shows the same items.
void Fill(vl::db::Connection& c, int background) {
    static int copied = 0;  // the keys follow one another over both calls
    constexpr int kBatch = 100000;
    constexpr int kFirstKey = 10000000;
    const QDate first(2016, 1, 1), shownFrom(2024, 2, 26), shownTo(2024, 5, 6);
    const QStringList columns = {"nkeyid", "clinicianid", "dapptdate", "nStartTime", "nEndTime", "cappttext", "ncolor",
                                 "appttype", "patientid", "CapptNote", "BTentIco", "BLOCATEICO", "NoteID"};
    for (int done = 0; done < background; done += kBatch) {
        std::vector<vl::db::Params> rows, attendees;
        rows.reserve(kBatch);
        for (int i = done; i < std::min(background, done + kBatch); ++i) {
            const int g = ++copied;
            const int key = kFirstKey + g;
            const bool activity = g % 20 == 0;
            QDate day = first.addDays(g % 3650);
            if (activity && day >= shownFrom && day < shownTo) day = day.addDays(-365);
            rows.push_back({key, activity ? QStringLiteral("~EVT") : QStringLiteral("X%1").arg(g % 60), day,
                            480 + (g % 40) * 15, 510 + (g % 40) * 15,
                            (activity ? QStringLiteral("Group %1") : QStringLiteral("Patient %1")).arg(g), 16711681,
                            activity ? 1 : 0, activity ? vl::db::Value() : vl::db::Value(QStringLiteral("PT%1").arg(g)),
                            QStringLiteral("90834|"), 0, 0, 0});
            if (activity)
                for (const QString& who : {QStringLiteral("P%1").arg(1 + (g / 20) % 10), QStringLiteral("X%1").arg(g % 60),
                                           QStringLiteral("X%1").arg((g + 7) % 60)})
                    attendees.push_back({key, who});
        }
        c.CopyRows(QStringLiteral("appointments"), columns, rows);
        c.CopyRows(QStringLiteral("AppointmentsEvents"), {"nkeyid", "clinicianid"}, attendees);
    }
    c.Execute(QStringLiteral("SELECT setval(pg_get_serial_sequence('appointments', 'nkeyid'), (SELECT max(nkeyid) FROM appointments))"));
}

void Seed(vl::db::Connection& c) {
    for (int p = 1; p <= 10; ++p) {
        const QString id = QStringLiteral("P%1").arg(p);
        c.Execute(QStringLiteral("INSERT INTO provider_info (id, prov_lastname, discipline, archive) VALUES (?, ?, 'Psychology', 0)"),
                  {id, QStringLiteral("Provider %1").arg(p, 2, 10, QLatin1Char('0'))});
        c.Execute(QStringLiteral("INSERT INTO ProvSched (providerid, workdayvalue, starttime, endtime) VALUES (?, 3, 540, 1020)"), {id});
    }
    c.Execute(QStringLiteral("INSERT INTO Holidays (Holiday, HolidayDate, HolidayRepeat) VALUES ('New Year', '2000-01-01', 1)"));
    // The all-providers day: 30 entries for each of P2..P10 (P1's come from the week below).
    c.Execute(QStringLiteral(
        "INSERT INTO appointments (clinicianid, dapptdate, nStartTime, nEndTime, cappttext, ncolor, appttype, patientid, CapptNote, "
        "BTentIco, BLOCATEICO, NoteID) SELECT 'P' || (2 + g % 9), ?, 480 + (g * 7) % 600, 510 + (g * 7) % 600, 'Day ' || g, "
        "CASE g % 3 WHEN 0 THEN 49152 WHEN 1 THEN 16711681 ELSE 16777088 END, 0, 'PT' || g, '90834|n', 0, 0, 0 "
        "FROM generate_series(0, 269) g"),
        {kDay});
    // P1: 200 entries in the week (30 of them on the day), 400 in the month.
    c.Execute(QStringLiteral(
        "INSERT INTO appointments (clinicianid, dapptdate, nStartTime, nEndTime, cappttext, ncolor, appttype, patientid, CapptNote, "
        "BTentIco, BLOCATEICO, NoteID) SELECT 'P1', CASE WHEN g < 30 THEN DATE '2024-03-12' ELSE DATE '2024-03-11' + (g % 7) END, "
        "480 + (g * 11) % 560, 510 + (g * 11) % 560, 'Week ' || g, CASE g % 4 WHEN 0 THEN 49152 WHEN 1 THEN 16711681 "
        "WHEN 2 THEN 192 ELSE 16777088 END, 0, 'PT' || g, '90834|note', g % 2, 0, g % 3 FROM generate_series(0, 199) g"));
    c.Execute(QStringLiteral(
        "INSERT INTO appointments (clinicianid, dapptdate, nStartTime, nEndTime, cappttext, ncolor, appttype, patientid, CapptNote, "
        "BTentIco, BLOCATEICO, NoteID) SELECT 'P1', DATE '2024-03-18' + (g % 14), 480 + (g * 13) % 560, 510 + (g * 13) % 560, "
        "'Month ' || g, 16711681, 0, 'PT' || g, '90834|', 0, 0, 0 FROM generate_series(0, 199) g"));
    // Activities P1 attends: 10 in the week, 10 more in the month.
    c.Execute(QStringLiteral(
        "WITH a AS (INSERT INTO appointments (clinicianid, dapptdate, nStartTime, nEndTime, cappttext, ncolor, appttype, "
        "CapptNote, BTentIco, BLOCATEICO, NoteID) SELECT '~EVT', DATE '2024-03-11' + (g % 5) + 7 * (g / 10), 720, 780, "
        "'Group ' || g, 49152, 1, '|', 0, 0, 0 FROM generate_series(0, 19) g RETURNING nkeyid) "
        "INSERT INTO AppointmentsEvents (nkeyid, clinicianid) SELECT nkeyid, 'P1' FROM a"));
}

const char* const kHolidaySql =
    "SELECT Holiday, HolidayDate, HolidayRepeat FROM Holidays WHERE (HolidayDate >= ? AND HolidayDate < ?) OR HolidayRepeat = 1 "
    "ORDER BY HolidayID";

struct Line {
    const char* what;
    Timing t;
};

std::vector<Line> MeasureAll(vl::views::multi::frmall& all, vl::views::multi::frmweekv& week, vl::views::multi::frmmtv& month) {
    using namespace vl::views::multi;
    g_prepared.clear();
    std::vector<Line> out;
    out.push_back({"all providers, 10 x 30", Measure(
        [] {
            Raw(AllProvidersEntrySql(), {"~EVT", "~EVT", "2024-03-12", "2024-03-13", "{p1,p2,p3,p4,p5,p6,p7,p8,p9,p10}", "~EVT"});
            Raw(QString::fromLatin1(kHolidaySql), {"2024-03-12", "2024-03-13"});
            Raw(QStringLiteral("SELECT providerid, workdayvalue, starttime, endtime FROM ProvSched WHERE workdayvalue = ?"), {"3"});
        },
        [&] { all.loadmdayview(); }, [&] { (void)all.ctMDay1->grab(); })});
    out.push_back({"week of one provider, 210", Measure(
        [] {
            Raw(WeekEntrySql(), {"P1", "2024-03-11", "2024-03-18", "~EVT", "2024-03-11", "2024-03-18", "P1"});
            Raw(QString::fromLatin1(kHolidaySql), {"2024-03-11", "2024-03-18"});
            Raw(QStringLiteral("SELECT providerid, workdayvalue, starttime, endtime FROM ProvSched WHERE "
                               "lower(providerid) = lower(?)"), {"P1"});
        },
        [&] { week.loadmdayview(); }, [&] { (void)week.ctMDay1->grab(); })});
    out.push_back({"month of one provider, 420", Measure(
        [] { Raw(MonthEntrySql(), {"P1", "2024-03-01", "2024-04-01", "~EVT", "2024-03-01", "2024-04-01", "P1"}); },
        [&] { month.LoadMonthView(); }, [&] { (void)month.ctWeek1->grab(); })});
    return out;
}

// VL_BENCH_EXPLAIN=1: the plans of the week and month statements, as the server ran them.
void Explain(vl::db::Connection& c, int rows) {
    if (qEnvironmentVariableIntValue("VL_BENCH_EXPLAIN") != 1) return;
    using namespace vl::views::multi;
    for (const auto& [what, sql] : {std::pair{"week", WeekEntrySql()}, std::pair{"month", MonthEntrySql()}}) {
        const QDate from = what == std::string("week") ? QDate(2024, 3, 11) : QDate(2024, 3, 1);
        const QDate to = what == std::string("week") ? QDate(2024, 3, 18) : QDate(2024, 4, 1);
        vl::db::Recordset rs = c.Query(QStringLiteral("EXPLAIN (ANALYZE, BUFFERS) ") + sql,
                                       {"P1", from, to, "~EVT", from, to, "P1"});
        std::printf("-- %s statement at %d rows\n", what, rows);
        for (; !rs.Eof(); rs.MoveNext()) std::printf("%s\n", rs.Field(0).toText().toUtf8().constData());
    }
}

// The load with its first paint at both sizes, in interleaved rounds over the two databases
// (the main connection swapped between them), so that the machine's drift hits both alike.
std::vector<double> GrowthRatios(std::unique_ptr<vl::db::Connection>& smallConn, std::unique_ptr<vl::db::Connection>& largeConn,
                                 const std::vector<std::function<void()>>& paintedLoads) {
    auto& s = vl::core::State();
    std::vector<std::vector<double>> small(paintedLoads.size()), large(paintedLoads.size());
    for (int round = 0; round < 101; ++round) {
        for (int side = 0; side < 2; ++side) {
            // Alternate which size goes first, so neither always follows the other.
            const bool isSmall = (side == 0) == (round % 2 == 0);
            std::swap(s.MainConnection, isSmall ? smallConn : largeConn);
            for (std::size_t k = 0; k < paintedLoads.size(); ++k)
                (isSmall ? small : large)[k].push_back(Seconds(paintedLoads[k]));
            std::swap(s.MainConnection, isSmall ? smallConn : largeConn);
        }
    }
    std::vector<double> out;
    for (std::size_t k = 0; k < paintedLoads.size(); ++k) out.push_back(vl::bench::Median(large[k]) / vl::bench::Median(small[k]));
    return out;
}

}  // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    constexpr int kSmall = 100000, kLarge = 1000000, kMeasured = 890;
    // Both sizes exist at once, each in a database of its own, vacuumed as well: a maintained
    // database has its hint bits and visibility map set, and no autovacuum of the rows just
    // loaded then runs during the measurement.
    vl::test::TestDatabase smallDb(QStringLiteral("vl_current")), largeDb(QStringLiteral("vl_current"));
    for (auto [db, rows] : {std::pair{&smallDb, kSmall}, std::pair{&largeDb, kLarge}}) {
        Seed(db->Conn());
        Fill(db->Conn(), rows - kMeasured);
        db->Conn().Execute(QStringLiteral("VACUUM (ANALYZE)"));
        Explain(db->Conn(), rows);
    }
    auto& s = vl::core::State();
    vl::core::OpenMainConnection(largeDb.ConnectionString());
    std::unique_ptr<vl::db::Connection> largeMain = std::move(s.MainConnection);
    vl::core::OpenMainConnection(smallDb.ConnectionString());
    s.UserId = s.ProviderId = QStringLiteral("P1");
    s.ProviderName = QStringLiteral("Provider 01");
    s.SchedulerAccess = 3;
    s.AllProvidersAccess = 1;
    s.DayStart = 8;
    s.DayEnd = 18;
    s.TimeUnit = 15;
    vl::test::FakeViewHost host;
    host.SetCurrentDate(kDay);
    vl::views::multi::frmall all(host);
    vl::views::multi::frmweekv week(host);
    vl::views::multi::frmmtv month(host);
    for (QWidget* w : {static_cast<QWidget*>(&all), static_cast<QWidget*>(&week), static_cast<QWidget*>(&month)}) {
        w->resize(1200, 800);
        w->show();
    }
    all.Load();
    week.Load();
    month.Load();
    std::printf("items: all providers %d, week %d, month %d\n", all.ctMDay1->ItemCount(), week.ctMDay1->ItemCount(),
                month.ctWeek1->ItemCount());

    g_raw = smallDb.Conn().Raw();
    const std::vector<Line> small = MeasureAll(all, week, month);
    std::unique_ptr<vl::db::Connection> smallMain = std::move(s.MainConnection);
    s.MainConnection = std::move(largeMain);
    g_raw = largeDb.Conn().Raw();
    const std::vector<Line> large = MeasureAll(all, week, month);
    largeMain = std::move(s.MainConnection);
    const std::vector<double> growth = GrowthRatios(smallMain, largeMain,
        {[&] { all.loadmdayview(); (void)all.ctMDay1->grab(); }, [&] { week.loadmdayview(); (void)week.ctMDay1->grab(); },
         [&] { month.LoadMonthView(); (void)month.ctWeek1->grab(); }});

    bool ok = true;
    for (size_t k = 0; k < small.size(); ++k) {
        for (const auto& [rows, line] : {std::pair{kSmall, small[k]}, std::pair{kLarge, large[k]}}) {
            const double ratio = line.t.load / line.t.raw;
            const bool good =
                vl::bench::RatioHolds(ratio, line.t.loadCpu - line.t.rawCpu, line.t.raw, 1.5) && line.t.painted < 50.0;
            ok = ok && good;
            std::printf("%-28s at %7d rows: load %6.2f ms, raw %6.2f ms, ratio %.2f (<= 1.50, or the program's extra processor time within half the raw time), with first paint %6.2f ms "
                        "(< 50) %s; processor time of the program: load %.2f ms, raw %.2f ms\n",
                        line.what, rows, line.t.load, line.t.raw, ratio, line.t.painted, good ? "OK" : "OVER TARGET",
                        line.t.loadCpu, line.t.rawCpu);
        }
        const bool good = growth[k] <= 1.3;
        ok = ok && good;
        std::printf("%-28s 1,000,000 against 100,000 rows (load with first paint, 101 interleaved rounds): %.2f (<= 1.30) %s\n",
                    small[k].what, growth[k], good ? "OK" : "OVER TARGET");
    }
    s.MainConnection = std::move(smallMain);
    vl::core::CloseMainConnection();
    largeMain.reset();
    return ok ? 0 : 1;
}

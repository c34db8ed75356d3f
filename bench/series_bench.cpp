// A weekly series of 260 dates (five years) with a room booking per copy, written by the
// series writer, which tests the dates once, under the provider's day locks, in the
// statement that writes. Verdicts, each over interleaved rounds (the order of the two sides
// alternating from round to round), so a busy machine hits both sides alike:
//   - a series without a clash, within 1.4 x the bare insert of the same rows;
//   - the series with clashes (one Tuesday in ten is taken), every question answered Yes,
//     within 1.15 x a raw run of the writer's own statements through libpq;
//   - the test reads at most 4 server buffers per date (EXPLAIN BUFFERS of the write), a
//     count that the machine's load does not move;
//   - the conflict test of all dates as one query, faster than one query per date.
// VL_BENCH_ROUNDS sets the rounds (default 41); VL_BENCH_EXPLAIN=1 prints the write's plan.
#include "bench/bench_support.h"
#include "core/dezazida.h"
#include "platform/ui/UiScript.h"
#include "platform/win/InstallSettings.h"
#include "series/serieswriter.h"
#include "testsupport/TestDatabase.h"

#include <QApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <libpq-fe.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <map>

namespace {

constexpr int kDates = 260;
constexpr int kClashStart = 600, kClashEnd = 650;  // 10:00-10:50, taken on one Tuesday in ten
constexpr int kFreeStart = 1000, kFreeEnd = 1050;  // after every entry of the day

int Rounds() {
    const int n = qEnvironmentVariableIntValue("VL_BENCH_ROUNDS");
    return n > 0 ? n : 41;
}

// Answers Yes to every question (each conflict and the room), and counts them.
class AnswerYes : public vl::ui::UiScript {
public:
    int questions = 0;
    int OnMessage(const vl::ui::MessageCall&) override {
        ++questions;
        return vl::ui::vbYes;
    }
    int OnModal(QDialog*) override { return 0; }
    void OnModalWidget(QWidget*) override {}
    QAction* OnPopupMenu(QMenu*) override { return nullptr; }
};

const QDate kStart(2024, 1, 2);  // a Tuesday

std::vector<QDate> Dates() {
    std::vector<QDate> d;
    for (int i = 0; i < kDates; ++i) d.push_back(kStart.addDays(7 * i));
    return d;
}

using vl::bench::Seconds;

void Prepare(vl::db::Connection& c) {
    c.Execute(QStringLiteral("INSERT INTO provider_info (id, prov_lastname, archive) VALUES ('P1', 'Jones', 0), "
                             "('P2', 'Brown', 0)"));
    c.Execute(QStringLiteral("INSERT INTO rooms (room) VALUES ('Blue')"));
    // A busy practice: five years of two providers' days, and an overlap on every tenth Tuesday.
    std::vector<vl::db::Params> rows;
    const QDate first(2024, 1, 1);
    for (int g = 0; g <= 8 * 1830; ++g) {
        const QDate day = first.addDays(g / 8);
        if (g % 8 == 2 && kStart.daysTo(day) % 70 != 0) continue;
        for (const char* p : {"P1", "P2"})
            rows.push_back({QString::fromLatin1(p), day, 480 + (g % 8) * 60, 530 + (g % 8) * 60, QStringLiteral("Busy"), 16711681});
    }
    c.CopyRows(QStringLiteral("appointments"), {"clinicianid", "dapptdate", "nStartTime", "nEndTime", "cappttext", "ncolor"},
               rows);
    // Vacuumed as well: a maintained database has its hint bits and visibility map set.
    c.Execute(QStringLiteral("VACUUM (ANALYZE)"));
}

// One head entry with its room, for each run.
std::int32_t NewHead(vl::db::Connection& c, int start, int end) {
    const auto key = static_cast<std::int32_t>(
        c.Query(QStringLiteral("INSERT INTO appointments (clinicianid, dapptdate, nStartTime, nEndTime, cappttext, "
                               "ncolor, CapptNote, patientid, PatientAcct) VALUES ('P1', ?, ?, ?, 'Smith, Ann', "
                               "16711681, '90834|', 'PT1', 'A1') RETURNING nkeyid"),
                {kStart, start, end})
            .Int("nkeyid"));
    c.Execute(QStringLiteral("INSERT INTO roomschedule (croomid, nApptDate, nStartTime, nEndTime, croomtext, apptid) "
                             "SELECT roomid, ?, ?, ?, 'Blue', ? FROM rooms"),
              {kStart, start, end, key});
    return key;
}

void Clean(vl::db::Connection& c) {
    c.Execute(QStringLiteral("DELETE FROM roomschedule WHERE apptid IN (SELECT nkeyid FROM appointments WHERE "
                             "cappttext = 'Smith, Ann')"));
    c.Execute(QStringLiteral("DELETE FROM appointments WHERE cappttext = 'Smith, Ann'"));
    // A maintained database: the rounds' copies do not pile up as dead rows in the dates they test.
    c.Execute(QStringLiteral("VACUUM appointments, roomschedule"));
}

vl::series::SeriesSource Source(std::int32_t head, int start, int end) {
    vl::series::SeriesSource s;
    s.headKey = head;
    s.start = start;
    s.end = end;
    return s;
}

// A statement as libpq takes it, made before the clock starts.
struct RawStatement {
    QByteArray sql;
    std::vector<QByteArray> values;
    std::vector<bool> nulls;
};

RawStatement RawOf(const QString& sql, const vl::db::Params& params) {
    RawStatement r;
    QString numbered;
    vl::db::TranslateMarkers(sql, &numbered);
    r.sql = numbered.toUtf8();
    for (const vl::db::Value& v : params) {
        r.nulls.push_back(v.isNull());
        r.values.push_back(v.isNull() ? QByteArray() : v.toParameterText());
    }
    return r;
}

PGconn* g_raw = nullptr;

// Fails the benchmark.
void Fail(PGresult* r) {
    std::fprintf(stderr, "raw statement failed: %s\n", PQresultErrorMessage(r));
    std::exit(2);
}

// Runs the statement, prepared on the session the first time as the database layer does for
// a statement that is used again; returns its row count. A failure ends the benchmark.
int Run(const RawStatement& s) {
    static std::map<QByteArray, QByteArray> prepared;
    auto it = prepared.find(s.sql);
    if (it == prepared.end() && !s.values.empty()) {
        const QByteArray name = "bench_" + QByteArray::number(prepared.size() + 1);
        PGresult* p = PQprepare(g_raw, name.constData(), s.sql.constData(), static_cast<int>(s.values.size()), nullptr);
        if (PQresultStatus(p) != PGRES_COMMAND_OK) Fail(p);
        PQclear(p);
        it = prepared.emplace(s.sql, name).first;
    }
    std::vector<const char*> values;
    for (std::size_t i = 0; i < s.values.size(); ++i) values.push_back(s.nulls[i] ? nullptr : s.values[i].constData());
    PGresult* r = s.values.empty() ? PQexec(g_raw, s.sql.constData())
                                   : PQexecPrepared(g_raw, it->second.constData(), static_cast<int>(values.size()),
                                                    values.data(), nullptr, nullptr, 0);
    const ExecStatusType status = PQresultStatus(r);
    if (status != PGRES_TUPLES_OK && status != PGRES_COMMAND_OK) Fail(r);
    const int rows = PQntuples(r);
    PQclear(r);
    return rows;
}

void RunPlain(const char* sql) { Run(RawStatement{sql, {}, {}}); }

// The rows the writer writes for the series, the bare statement: every copy and its booking.
double BareInsert(vl::db::Connection& c, int start, int end) {
    const std::int32_t head = NewHead(c, start, end);
    QStringList days;
    const std::vector<QDate> dates = Dates();
    for (std::size_t i = 1; i < dates.size(); ++i) days << dates[i].toString(Qt::ISODate);
    const RawStatement insert = RawOf(
        QStringLiteral("WITH copies AS (INSERT INTO appointments (nStartTime, nEndTime, dapptdate, cappttext, CLOCATION, "
                       "BLOCATEICO, BTentIco, ncolor, repeating, repeating_ref, clinicianid, CapptNote, patientid, PatientAcct, "
                       "BremindIco, BPrivateIco, appttype, appointment_type, allday) "
                       "SELECT CAST(? AS integer), CAST(? AS integer), d, 'Smith, Ann', '', 0, 0, 16711681, 1, "
                       "CAST(? AS integer), 'P1', '90834|', 'PT1', 'A1', 0, 0, NULL, NULL, 0 FROM unnest(CAST(? AS date[])) "
                       "AS d RETURNING nkeyid, dapptdate, nStartTime, nEndTime) "
                       "INSERT INTO roomschedule (nStartTime, nEndTime, nApptDate, croomtext, croomid, apptid) "
                       "SELECT nStartTime, nEndTime, dapptdate, 'Blue', 1, nkeyid FROM copies"),
        {start, end, head, QLatin1Char('{') + days.join(QLatin1Char(',')) + QLatin1Char('}')});
    const double t = Seconds([&] { Run(insert); });
    Clean(c);
    return t;
}

double WriterRun(vl::db::Connection& c, int start, int end, int* copies) {
    const vl::series::SeriesSource s = Source(NewHead(c, start, end), start, end);
    vl::series::SeriesResult r;
    const double t = Seconds([&] { r = vl::series::SaveProviderApt(s, Dates()); });
    *copies = r.copies;
    Clean(c);
    return t;
}

// The writer's own statements, as it sends them for this series with every question
// answered Yes: the head read, then the attempt that finds the clashes and rolls back, then
// the one that writes. Everything the statements need is made before the clock starts.
double RawWriterRun(vl::db::Connection& c, int start, int end) {
    const vl::series::SeriesSource s = Source(NewHead(c, start, end), start, end);
    const vl::series::SeriesHead head = *vl::series::ReadSeriesHead(s.headKey);
    std::vector<QDate> wanted;
    for (const QDate& d : Dates())
        if (d != head.date) wanted.push_back(d);
    const std::vector<QDate> clashing = vl::series::ConflictingDates(head.provider, wanted, start, end);
    std::vector<QDate> rest;
    for (const QDate& d : wanted)
        if (std::find(clashing.begin(), clashing.end(), d) == clashing.end()) rest.push_back(d);
    const RawStatement read = RawOf(vl::series::SeriesHeadSql(), {s.headKey});
    const vl::core::LockStatement locks = vl::series::SeriesLockStatement(s, head, wanted);
    const RawStatement lock = RawOf(locks.sql, locks.params);
    const vl::series::SeriesStatement first = vl::series::SeriesWriteStatement(s, head, wanted, wanted);
    const vl::series::SeriesStatement second = vl::series::SeriesWriteStatement(s, head, wanted, rest);
    const RawStatement tryWrite = RawOf(first.sql, first.params), write = RawOf(second.sql, second.params);
    const double t = Seconds([&] {
        Run(read);
        RunPlain("BEGIN");
        Run(lock);
        Run(tryWrite);
        if (!clashing.empty()) {
            RunPlain("ROLLBACK");
            RunPlain("BEGIN");
            Run(lock);
            Run(write);
        }
        RunPlain("COMMIT");
    });
    Clean(c);
    return t;
}

// The server buffers the write's test reads: the node of its clash test, counted by EXPLAIN
// (ANALYZE, BUFFERS) inside a transaction that is rolled back.
long long TestBuffers(vl::db::Connection& c, int start, int end, int* dates) {
    const vl::series::SeriesSource s = Source(NewHead(c, start, end), start, end);
    const vl::series::SeriesHead head = *vl::series::ReadSeriesHead(s.headKey);
    std::vector<QDate> wanted;
    for (const QDate& d : Dates())
        if (d != head.date) wanted.push_back(d);
    *dates = static_cast<int>(wanted.size());
    const vl::series::SeriesStatement write = vl::series::SeriesWriteStatement(s, head, wanted, wanted);
    long long blocks = -1;
    {
        vl::db::Transaction tx(c);
        const vl::db::Recordset rs =
            c.Query(QStringLiteral("EXPLAIN (ANALYZE, BUFFERS, FORMAT JSON) ") + write.sql, write.params);
        const QJsonArray plans = QJsonDocument::fromJson(rs.Field(0).toText().toUtf8()).array();
        std::function<void(const QJsonObject&)> find = [&](const QJsonObject& node) {
            if (node.value(QStringLiteral("Subplan Name")).toString() == QLatin1String("CTE unseen")) {
                blocks = node.value(QStringLiteral("Shared Hit Blocks")).toInteger() +
                         node.value(QStringLiteral("Shared Read Blocks")).toInteger();
                return;
            }
            for (const QJsonValue& child : node.value(QStringLiteral("Plans")).toArray()) find(child.toObject());
        };
        if (!plans.isEmpty()) find(plans.at(0).toObject().value(QStringLiteral("Plan")).toObject());
    }
    Clean(c);
    return blocks;
}

// The conflict tests one date at a time, as a query per date would do them.
double PerDateConflicts(vl::db::Connection& c) {
    return Seconds([&] {
        for (const QDate& d : Dates())
            c.Query(QStringLiteral(
                        "SELECT nkeyid FROM appointments WHERE lower(clinicianid) = lower(?) AND dapptdate = ? AND "
                        "(? BETWEEN nstarttime AND nendtime OR ? BETWEEN nstarttime AND nendtime OR nstarttime BETWEEN ? AND ?)"),
                    {QStringLiteral("P1"), d, kClashStart, kClashEnd, kClashStart, kClashEnd});
    });
}

double OneQueryConflicts(int* found) {
    return Seconds([&] {
        *found = static_cast<int>(vl::series::ConflictingDates(QStringLiteral("P1"), Dates(), kClashStart, kClashEnd).size());
    });
}

// Medians of both sides over interleaved rounds, the side that goes first alternating.
std::pair<double, double> Interleaved(int rounds, const std::function<double()>& a, const std::function<double()>& b) {
    std::vector<double> as, bs;
    for (int round = 0; round < rounds; ++round) {
        if (round % 2 == 0) {
            as.push_back(a());
            bs.push_back(b());
        } else {
            bs.push_back(b());
            as.push_back(a());
        }
    }
    return {vl::bench::Median(as), vl::bench::Median(bs)};
}

bool g_ok = true;

void Verdict(bool good, const char* format, double a, double b, double ratio, double target) {
    g_ok = g_ok && good;
    std::printf(format, a, b, ratio, target);
    std::printf(" %s\n", good ? "OK" : "OVER TARGET");
}

}  // namespace

int main(int argc, char** argv) {
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    QApplication app(argc, argv);
    vl::test::TestDatabase db(QStringLiteral("vl_current"));
    Prepare(db.Conn());
    vl::win::SetInstallSettingsOverride(vl::win::InstallSettings::Defaults());
    vl::core::OpenMainConnection(db.ConnectionString());
    vl::core::State().ProviderId = QStringLiteral("P1");
    vl::core::State().SchedulerAccess = 3;  // a user who may write
    AnswerYes ui;
    vl::ui::SetUiScript(&ui);
    vl::db::Connection& c = vl::core::MainDb();
    g_raw = c.Raw();
    if (qEnvironmentVariableIsSet("VL_BENCH_EXPLAIN")) {
        const vl::series::SeriesSource s = Source(NewHead(c, kClashStart, kClashEnd), kClashStart, kClashEnd);
        const vl::series::SeriesHead head = *vl::series::ReadSeriesHead(s.headKey);
        const vl::series::SeriesStatement w = vl::series::SeriesWriteStatement(s, head, Dates(), Dates());
        {
            vl::db::Transaction tx(c);
            vl::db::Recordset rs = c.Query(QStringLiteral("EXPLAIN (ANALYZE, BUFFERS) ") + w.sql, w.params);
            for (; !rs.Eof(); rs.MoveNext()) std::printf("%s\n", rs.Field(0).toText().toUtf8().constData());
        }
        Clean(c);
    }
    const int rounds = Rounds();

    int copies = 0, clashCopies = 0, found = 0;
    // Warm the caches.
    WriterRun(c, kClashStart, kClashEnd, &copies);
    RawWriterRun(c, kClashStart, kClashEnd);
    BareInsert(c, kFreeStart, kFreeEnd);

    const auto [freeWriter, bare] = Interleaved(
        rounds, [&] { return WriterRun(c, kFreeStart, kFreeEnd, &copies); }, [&] { return BareInsert(c, kFreeStart, kFreeEnd); });
    const auto [rawFree, bare2] = Interleaved(
        rounds, [&] { return RawWriterRun(c, kFreeStart, kFreeEnd); }, [&] { return BareInsert(c, kFreeStart, kFreeEnd); });
    // For information: what the statements alone cost against the bare insert.
    std::printf("the writer's statements alone, run raw, without a clash: %.2f ms against the bare insert's %.2f ms (%.2fx)\n",
                rawFree * 1000, bare2 * 1000, rawFree / bare2);
    ui.questions = 0;
    const auto [clashWriter, rawWriter] = Interleaved(
        rounds, [&] { return WriterRun(c, kClashStart, kClashEnd, &clashCopies); },
        [&] { return RawWriterRun(c, kClashStart, kClashEnd); });
    const int questions = ui.questions / rounds;
    int tested = 0;
    const long long buffers = TestBuffers(c, kClashStart, kClashEnd, &tested);
    const auto [one, perDate] = Interleaved(rounds, [&] { return OneQueryConflicts(&found); }, [&] { return PerDateConflicts(c); });

    std::printf("weekly series of %d dates, %d interleaved rounds; without a clash %d copies; with clashes %d copies, "
                "%d questions (%d clashing dates and the room)\n",
                kDates, rounds, copies, clashCopies, questions, found);
    // A writer that wrote fewer copies than the raw side would be measured doing less.
    const double freeRatio = freeWriter / bare, clashRatio = clashWriter / rawWriter;
    Verdict(freeRatio <= 1.4 && copies == kDates - 1,
            "series without a clash: writer %.2f ms, bare insert of the same rows %.2f ms: %.2fx (target <= %.2fx)",
            freeWriter * 1000, bare * 1000, freeRatio, 1.4);
    Verdict(clashRatio <= 1.15 && clashCopies == kDates - 1,
            "series with clashes: writer %.2f ms, raw run of its statements %.2f ms: %.2fx (target <= %.2fx)",
            clashWriter * 1000, rawWriter * 1000, clashRatio, 1.15);
    const double perDateBuffers = tested > 0 && buffers >= 0 ? double(buffers) / tested : 1e9;
    Verdict(perDateBuffers <= 4.0, "the writer's test: %.0f server buffers for %.0f dates, %.2f a date (target <= %.0f)",
            double(buffers), double(tested), perDateBuffers, 4.0);
    Verdict(one < perDate, "conflict tests of all dates: one query %.2f ms, one query per date %.2f ms: %.2fx (target < %.0fx)",
            one * 1000, perDate * 1000, one / perDate, 1.0);
    vl::ui::SetUiScript(nullptr);
    vl::core::CloseMainConnection();
    return g_ok ? 0 : 1;
}

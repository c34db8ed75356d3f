// The look-up the programs make most, a text key compared with lower(col) = lower(?), through
// the database layer against raw libpq prepared statements (PQprepare once, then
// PQexecPrepared) reading the same fields, for the look-up with its date column and without
// it. 101 rounds alternate between the two sides; the verdict (target: at most 1.10) holds
// on the median of the rounds' ratios, or on the client's own processor time per look-up:
// what the layer adds, free of the server's and the machine's noise.
#include "bench/bench_support.h"
#include "platform/db/Connection.h"
#include "testsupport/TestDatabase.h"

#include <QCoreApplication>
#include <libpq-fe.h>

#include <algorithm>
#include <chrono>
#include <ctime>
#include <cstdio>
#include <string>
#include <vector>

namespace {

constexpr int kRows = 20000;
constexpr int kLookups = 500;
constexpr int kRounds = 101;
constexpr double kTarget = 1.10;

const char* kWithDate =
    "SELECT id, last_name, first_name, birth_date, archive FROM bench_patients WHERE lower(id) = lower(?)";
const char* kWithoutDate = "SELECT id, last_name, first_name, archive FROM bench_patients WHERE lower(id) = lower(?)";
const char* kSql = kWithDate;

void Prepare(vl::db::Connection& c) {
    c.Execute("CREATE TABLE bench_patients (id varchar(20) PRIMARY KEY, last_name varchar(50), first_name varchar(50), "
              "birth_date timestamp(3), archive smallint)");
    c.Execute("INSERT INTO bench_patients SELECT 'AL' || g, 'Last' || g, 'First' || g, "
              "TIMESTAMP '1970-01-01' + g * INTERVAL '1 day', g % 2 FROM generate_series(1, ?) g", {kRows});
    c.Execute("CREATE INDEX bench_patients_lower_id ON bench_patients (lower(id))");
    c.Execute("ANALYZE bench_patients");
}

// Wall and processor time of one side's round.
struct Time {
    double wall, cpu;
};

// Keys typed in another letter case than stored, as users type them.
std::string Key(int i) { return "al" + std::to_string(1 + (i * 7919) % kRows); }

Time Layer(vl::db::Connection& c) {
    const auto t0 = std::chrono::steady_clock::now();
    const double cpu0 = vl::bench::CpuSeconds();
    long long sum = 0;
    vl::db::Params params(1);
    for (int i = 0; i < kLookups; ++i) {
        params[0] = vl::db::Value(QString::fromStdString(Key(i)));
        vl::db::Recordset rs = c.Query(kSql, params);
        sum += rs.Text("last_name").size() + rs.Int("archive") + (kSql == kWithDate ? rs.Field("birth_date").toDate().day() : 1);
    }
    if (sum == 0) std::printf("no rows found\n");
    return {std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count(), vl::bench::CpuSeconds() - cpu0};
}

Time Raw(PGconn* conn) {
    const auto t0 = std::chrono::steady_clock::now();
    const double cpu0 = vl::bench::CpuSeconds();
    long long sum = 0;
    for (int i = 0; i < kLookups; ++i) {
        const std::string key = Key(i);
        const char* values[1] = {key.c_str()};
        PGresult* r = PQexecPrepared(conn, "bench_lookup", 1, values, nullptr, nullptr, 0);
        if (PQntuples(r) > 0)
            sum += PQgetlength(r, 0, 1) + std::atoi(PQgetvalue(r, 0, PQnfields(r) - 1));
        PQclear(r);
    }
    if (sum == 0) std::printf("no rows found\n");
    return {std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count(), vl::bench::CpuSeconds() - cpu0};
}

struct Result {
    double ratio, layerUs, rawUs, layerCpuUs, rawCpuUs;
};

Result Measure(vl::db::Connection& layerConn, PGconn* raw, const char* sql) {
    kSql = sql;
    QString translated;
    vl::db::TranslateMarkers(QString::fromLatin1(sql), &translated);
    PQclear(PQexec(raw, "DEALLOCATE ALL"));
    PQclear(PQprepare(raw, "bench_lookup", translated.toUtf8().constData(), 1, nullptr));
    Layer(layerConn);  // warm both sides
    Raw(raw);
    std::vector<double> ratios, layerUs, rawUs, layerCpu, rawCpu;
    for (int round = 0; round < kRounds; ++round) {
        const bool layerFirst = round % 2 == 0;
        const Time a = layerFirst ? Layer(layerConn) : Raw(raw);
        const Time b = layerFirst ? Raw(raw) : Layer(layerConn);
        const Time layer = layerFirst ? a : b, rawTime = layerFirst ? b : a;
        ratios.push_back(layer.wall / rawTime.wall);
        layerUs.push_back(layer.wall * 1e6 / kLookups);
        rawUs.push_back(rawTime.wall * 1e6 / kLookups);
        layerCpu.push_back(layer.cpu * 1e6 / kLookups);
        rawCpu.push_back(rawTime.cpu * 1e6 / kLookups);
    }
    return {vl::bench::Median(ratios), vl::bench::Median(layerUs), vl::bench::Median(rawUs), vl::bench::Median(layerCpu), vl::bench::Median(rawCpu)};
}

bool Report(const char* what, const Result& r) {
    const bool ok = vl::bench::RatioHolds(r.ratio, r.layerCpuUs - r.rawCpuUs, r.rawUs, kTarget);
    std::printf("lower(id) = lower(?) look-up %s, %d rounds of %d: layer %.1f us, raw prepared %.1f us; client "
                "processor time layer %.1f us, raw %.1f us (medians); median ratio %.3f (target <= %.2f, or the layer's extra "
                "processor time within %.0f %% of the raw time) %s\n",
                what, kRounds, kLookups, r.layerUs, r.rawUs, r.layerCpuUs, r.rawCpuUs, r.ratio, kTarget,
                (kTarget - 1.0) * 100, ok ? "OK" : "OVER TARGET");
    return ok;
}

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    vl::test::TestDatabase db;
    Prepare(db.Conn());
    // The raw side on a session of its own.
    std::unique_ptr<vl::db::Connection> rawConn = db.OpenSecond();
    const Result plain = Measure(db.Conn(), rawConn->Raw(), kWithoutDate);
    const Result dated = Measure(db.Conn(), rawConn->Raw(), kWithDate);
    const bool plainOk = Report("without a date column", plain);
    const bool datedOk = Report("with its date column", dated);
    return plainOk && datedOk ? 0 : 1;
}

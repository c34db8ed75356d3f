// 10,000 primary-key look-ups through the database layer against the same through raw
// libpq, in one run; prints the ratio (target: at most 1.3).
#include "platform/db/Connection.h"
#include "testsupport/TestDatabase.h"

#include <QApplication>
#include <benchmark/benchmark.h>
#include <libpq-fe.h>

#include <chrono>
#include <cstdio>
#include <string>

namespace {

constexpr int kLookups = 10000;
constexpr int kRows = 10000;

vl::test::TestDatabase* g_db = nullptr;

void Prepare(vl::db::Connection& c) {
    c.Execute("CREATE TABLE bench_patients (id integer PRIMARY KEY, lastname varchar(50), firstname varchar(50), "
              "dob timestamp(3), active smallint)");
    c.Execute("INSERT INTO bench_patients SELECT g, 'Last' || g, 'First' || g, "
              "TIMESTAMP '1970-01-01' + g * INTERVAL '1 day', g % 2 FROM generate_series(1, ?) g", {kRows});
    c.Execute("ANALYZE bench_patients");
}

double LayerLookups(vl::db::Connection& c) {
    const auto t0 = std::chrono::steady_clock::now();
    long long sum = 0;
    for (int i = 0; i < kLookups; ++i) {
        vl::db::Recordset rs = c.Query("SELECT id, lastname, firstname, dob, active FROM bench_patients WHERE id = ?",
                                       {1 + (i * 7919) % kRows});
        sum += rs.Int("id") + rs.Text("lastname").size();
    }
    benchmark::DoNotOptimize(sum);
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
}

double RawLookups(PGconn* conn) {
    const auto t0 = std::chrono::steady_clock::now();
    long long sum = 0;
    for (int i = 0; i < kLookups; ++i) {
        const std::string key = std::to_string(1 + (i * 7919) % kRows);
        const char* values[1] = {key.c_str()};
        PGresult* r = PQexecParams(conn, "SELECT id, lastname, firstname, dob, active FROM bench_patients WHERE id = $1",
                                   1, nullptr, values, nullptr, nullptr, 0);
        if (PQntuples(r) > 0) sum += std::atoll(PQgetvalue(r, 0, 0)) + PQgetlength(r, 0, 1);
        PQclear(r);
    }
    benchmark::DoNotOptimize(sum);
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
}

void BM_LayerLookups(benchmark::State& state) {
    for (auto _ : state) state.SetIterationTime(LayerLookups(g_db->Conn()));
    state.SetItemsProcessed(state.iterations() * kLookups);
}

void BM_RawLookups(benchmark::State& state) {
    for (auto _ : state) state.SetIterationTime(RawLookups(g_db->Conn().Raw()));
    state.SetItemsProcessed(state.iterations() * kLookups);
}

BENCHMARK(BM_RawLookups)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_LayerLookups)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    vl::test::TestDatabase db;
    g_db = &db;
    Prepare(db.Conn());
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    // Interleaved rounds for the ratio, so drift of the machine hits both sides alike.
    double layer = 0, raw = 0;
    for (int round = 0; round < 3; ++round) {
        raw += RawLookups(db.Conn().Raw());
        layer += LayerLookups(db.Conn());
    }
    const double ratio = layer / raw;
    std::printf("db layer / raw libpq for %d look-ups: %.3f (target <= 1.30) %s\n", kLookups, ratio,
                ratio <= 1.3 ? "OK" : "OVER TARGET");
    benchmark::Shutdown();
    return ratio <= 1.3 ? 0 : 1;
}

// A patient look-up by lower(id) = lower(?), as the programs make it, against a look-up by
// the primary key, at 20,000 and at 200,000 patients of the current schema (with the
// update program's indexes), in 101 interleaved rounds. Prints the medians' ratio (target:
// at most 1.5) and the plans. Both sides are the same client code, so the difference is the
// server's; the client's processor time is printed to show it.
#include "bench/bench_support.h"
#include "platform/db/Connection.h"
#include "testsupport/TestDatabase.h"

#include <QCoreApplication>
#include <libpq-fe.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

namespace {

constexpr int kLookups = 1000;
constexpr int kRounds = 101;

std::string Id(int n) { return "JS" + std::to_string(100000 + n); }

// kLookups look-ups of ids spread over the table; seconds.
double Lookups(PGconn* conn, const char* sql, int patients, bool mixedCase) {
    const auto t0 = std::chrono::steady_clock::now();
    long found = 0;
    for (int i = 0; i < kLookups; ++i) {
        std::string key = Id(1 + static_cast<int>((static_cast<long long>(i) * 7919) % patients));
        if (mixedCase) key[1] = 's';  // "Js...": found only without regard to case
        const char* values[1] = {key.c_str()};
        PGresult* r = PQexecParams(conn, sql, 1, nullptr, values, nullptr, nullptr, 0);
        found += PQntuples(r);
        PQclear(r);
    }
    if (found != kLookups) std::fprintf(stderr, "found %ld of %d\n", found, kLookups);
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
}

std::string Plan(PGconn* conn, const char* sql) {
    std::string explain = std::string("EXPLAIN (COSTS OFF) ") + sql;
    const char* values[1] = {"JS100001"};
    PGresult* r = PQexecParams(conn, explain.c_str(), 1, nullptr, values, nullptr, nullptr, 0);
    std::string plan;
    for (int i = 0; i < PQntuples(r); ++i) plan += std::string(i ? " / " : "") + PQgetvalue(r, i, 0);
    PQclear(r);
    return plan;
}

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    vl::test::TestDatabase db("vl_current");
    vl::db::Connection& c = db.Conn();
    PGconn* raw = c.Raw();
    const char* byKey = "SELECT id, last_name, first_name, provider_id FROM patient_info WHERE id = $1";
    const char* byLower = "SELECT id, last_name, first_name, provider_id FROM patient_info WHERE lower(id) = lower($1)";
    bool ok = true;
    int have = 0;
    for (int patients : {20000, 200000}) {
        c.Execute("INSERT INTO patient_info (id, last_name, first_name, provider_id) "
                  "SELECT 'JS' || (100000 + g), 'Last' || g, 'First' || (g % 97), 'DR' || (g % 40) "
                  "FROM generate_series(CAST(? AS integer), CAST(? AS integer)) g",
                  {have + 1, patients});
        have = patients;
        c.Execute("ANALYZE patient_info");
        Lookups(raw, byKey, patients, false);  // warm the cache
        Lookups(raw, byLower, patients, true);
        std::vector<double> key, lower, keyCpu, lowerCpu;
        for (int round = 0; round < kRounds; ++round) {  // interleaved: drift hits both alike
            double cpu0 = vl::bench::CpuSeconds();
            key.push_back(Lookups(raw, byKey, patients, false));
            keyCpu.push_back(vl::bench::CpuSeconds() - cpu0);
            cpu0 = vl::bench::CpuSeconds();
            lower.push_back(Lookups(raw, byLower, patients, true));
            lowerCpu.push_back(vl::bench::CpuSeconds() - cpu0);
        }
        const double k = vl::bench::Median(key), l = vl::bench::Median(lower), ratio = l / k;
        std::printf("%d patients: key %.1f us, lower(id) %.1f us per look-up (client processor time %.1f us, %.1f us; "
                    "medians of %d rounds); ratio %.2f (target <= 1.50) %s\n",
                    patients, k * 1e6 / kLookups, l * 1e6 / kLookups, vl::bench::Median(keyCpu) * 1e6 / kLookups,
                    vl::bench::Median(lowerCpu) * 1e6 / kLookups, kRounds, ratio, ratio <= 1.5 ? "OK" : "OVER TARGET");
        std::printf("  plan: %s\n", Plan(raw, byLower).c_str());
        ok = ok && ratio <= 1.5;
    }
    return ok ? 0 : 1;
}

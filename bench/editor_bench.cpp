// The editor's patient type-ahead on a practice of 20,000 patients: one look-up per key
// typed, for the administrator and for a user restricted to the shown provider's patients.
// Prints the slowest look-up (target: 50 ms).
#include "core/dezazida.h"
#include "editor/patients.h"
#include "platform/win/InstallSettings.h"
#include "testsupport/TestDatabase.h"

#include <QCoreApplication>
#include <QStringList>
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>

namespace {

constexpr int kPatients = 20000;
const QStringList kTyped = {QStringLiteral("S"), QStringLiteral("Sm"), QStringLiteral("smi"), QStringLiteral("Lastname1"),
                            QStringLiteral("Lastname19999, F"), QStringLiteral("Zz"), QStringLiteral("q_%")};

void Prepare(vl::db::Connection& c) {
    c.Execute(QStringLiteral(
        "INSERT INTO provider_info (id, prov_lastname) VALUES ('P1', 'Jones'), ('P2', 'Brown')"));
    // Names spread over the alphabet, about one in ten archived, half of them the first provider's.
    c.Execute(QStringLiteral(
        "INSERT INTO patient_info (id, last_name, first_name, middle_init, acctnbr, telephone_h, provider_id, archive, "
        "incident_nbr) SELECT 'PT' || g, "
        "CASE WHEN g % 3 = 0 THEN 'Lastname' || g ELSE chr(65 + g % 26) || substr(md5(g::text), 1, 8) END, "
        "'First' || g, chr(65 + g % 26), 'A' || g, '555' || lpad(g::text, 7, '0'), "
        "CASE WHEN g % 2 = 0 THEN 'P1' ELSE 'P2' END, CASE WHEN g % 10 = 0 THEN 1 ELSE 0 END, 1 "
        "FROM generate_series(1, ?) g"),
              {kPatients});
    c.Execute(QStringLiteral("INSERT INTO incident_hx (patient_id, incident_nbr, provider_id) "
                             "SELECT id, 1, provider_id FROM patient_info"));
    c.Execute(QStringLiteral("INSERT INTO PatientAccess (patientid, providerid) "
                             "SELECT id, 'P1' FROM patient_info WHERE provider_id = 'P2' AND right(id, 1) = '7'"));
    c.Execute(QStringLiteral("ANALYZE"));
}

// Seconds of the slowest look-up of one round over every typed text.
double Round(std::int16_t accessType) {
    vl::core::State().UserAccessType = accessType;
    double slowest = 0;
    for (const QString& typed : kTyped) {
        const auto t0 = std::chrono::steady_clock::now();
        auto rows = vl::editor::QueryPatients(typed, true);
        benchmark::DoNotOptimize(rows);
        slowest = std::max(slowest, std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count());
    }
    return slowest;
}

void BM_LookupAdministrator(benchmark::State& state) {
    for (auto _ : state) state.SetIterationTime(Round(2));
}
void BM_LookupRestricted(benchmark::State& state) {
    for (auto _ : state) state.SetIterationTime(Round(0));
}

BENCHMARK(BM_LookupAdministrator)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_LookupRestricted)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    vl::test::TestDatabase db;
    Prepare(db.Conn());
    vl::win::SetInstallSettingsOverride(vl::win::InstallSettings::Defaults());
    vl::core::OpenMainConnection(db.ConnectionString());
    vl::core::State().ProviderId = QStringLiteral("P1");
    Round(2);  // warm the server's caches
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    double worst = 0;
    for (int round = 0; round < 5; ++round) worst = std::max({worst, Round(2), Round(0)});
    const double ms = worst * 1000.0;
    std::printf("slowest patient look-up on %d patients: %.1f ms (target <= 50 ms) %s\n", kPatients, ms,
                ms <= 50.0 ? "OK" : "OVER TARGET");
    vl::core::CloseMainConnection();
    benchmark::Shutdown();
    return ms <= 50.0 ? 0 : 1;
}

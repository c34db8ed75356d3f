// Loading the 90,741-line ICD-10 list (a generated one) the way step 955 does (the plain
// list checked and split, then copied in one transaction with the progress steps) against
// a raw libpq COPY of the same rows in one transaction, in one run; prints the ratio
// (target: at most 1.5).
#include "dbupdate/content/Icd10Content.h"
#include "dbupdate/steps/Step955.h"
#include "testsupport/TestDatabase.h"

#include <QCoreApplication>
#include <benchmark/benchmark.h>
#include <libpq-fe.h>

#include <chrono>
#include <cstdio>

namespace {

constexpr int kLines = vl::dbupdate::kIcd10ProgressLines;

vl::test::TestDatabase* g_db = nullptr;
QByteArray g_plain;     // the list as the content file holds it (CR LF, TAB)
QByteArray g_copyText;  // the same rows as COPY text

void Generate() {
    for (int i = 0; i < kLines; ++i) {
        const QByteArray code = "F" + QByteArray::number(10 + i % 90) + "." + QByteArray::number(i % 1000);
        const QByteArray icd9 = QByteArray::number(290 + i % 30) + "." + QByteArray::number(i % 100);
        const QByteArray shortDesc = "Disorder " + QByteArray::number(i) + ", unspecified";
        const QByteArray longDesc = "Mental disorder number " + QByteArray::number(i) + ", severity unspecified, initial";
        g_plain += code + '\t' + icd9 + '\t' + shortDesc + '\t' + longDesc + "\r\n";
        g_copyText += code + '\t' + icd9 + '\t' + shortDesc + '\t' + longDesc + '\n';
    }
}

void Empty(vl::db::Connection& c) { c.Execute("TRUNCATE ICD10 RESTART IDENTITY"); }

double OurLoad(vl::db::Connection& c) {
    Empty(c);
    const auto t0 = std::chrono::steady_clock::now();
    std::vector<vl::dbupdate::Icd10Code> rows;
    QString error;
    if (!vl::dbupdate::ParseIcd10List(g_plain, &rows, &error)) std::fprintf(stderr, "%s\n", qPrintable(error));
    int last = -1;
    vl::dbupdate::CopyIcd10Codes(c, rows, [&](int p) { last = p; });
    benchmark::DoNotOptimize(last);
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
}

double RawCopy(vl::db::Connection& c) {
    Empty(c);
    PGconn* conn = c.Raw();
    const auto t0 = std::chrono::steady_clock::now();
    PQclear(PQexec(conn, "BEGIN"));
    PQclear(PQexec(conn, "COPY ICD10 (ICD10Code, ICD9Code, ShortDesc, LongDesc) FROM STDIN"));
    PQputCopyData(conn, g_copyText.constData(), static_cast<int>(g_copyText.size()));
    PQputCopyEnd(conn, nullptr);
    while (PGresult* r = PQgetResult(conn)) PQclear(r);
    PQclear(PQexec(conn, "COMMIT"));
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
}

void BM_RawCopy(benchmark::State& state) {
    for (auto _ : state) state.SetIterationTime(RawCopy(g_db->Conn()));
    state.SetItemsProcessed(state.iterations() * kLines);
}

void BM_Icd10Load(benchmark::State& state) {
    for (auto _ : state) state.SetIterationTime(OurLoad(g_db->Conn()));
    state.SetItemsProcessed(state.iterations() * kLines);
}

BENCHMARK(BM_RawCopy)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_Icd10Load)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    vl::test::TestDatabase db;
    g_db = &db;
    db.Conn().Execute(vl::dbupdate::ICD10Table());
    Generate();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    // Interleaved rounds for the ratio, so drift of the machine hits both sides alike.
    double ours = 0, raw = 0;
    for (int round = 0; round < 3; ++round) {
        raw += RawCopy(db.Conn());
        ours += OurLoad(db.Conn());
    }
    const long long loaded = db.Conn().Query("SELECT count(*) AS n FROM ICD10").Int("n");
    const double ratio = ours / raw;
    std::printf("ICD-10 load / raw COPY for %d rows (%lld loaded): %.3f (target <= 1.50) %s\n", kLines, loaded, ratio,
                ratio <= 1.5 && loaded == kLines ? "OK" : "OVER TARGET");
    benchmark::Shutdown();
    return ratio <= 1.5 && loaded == kLines ? 0 : 1;
}

// The complete update chain on a 9.0 practice database that holds the demo practice:
// every one of the 27 steps and the version stamp, timed as one whole run on a fresh
// database each time, and once more with ten years of a large practice's 1,000,000
// appointments in it. Targets: the demo's run (the fastest of five: a busy machine only ever
// adds to a run, so the fastest is the chain's own cost) under 2 s, the large practice's
// under 10 s. Prints the statements a run sends as well.
#include "dbupdate/runner/Runner.h"
#include "dbupdate/steps/Steps.h"
#include "dbupdate/steps/tests/pmhl7_chain_fixture.h"
#include "testsupport/TestDatabase.h"

// The 9.0 tables of the earlier steps' fixtures are kept beside their tests.
#include "dbupdate/content/tests/NineZeroTables.cpp"
#include "dbupdate/steps/tests/step95x_tables.cpp"

#include <QApplication>
#include <QDir>
#include <QFile>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <memory>

namespace {

using namespace vl::dbupdate;
using vl::dbupdate::testing::ChainEnvironment;

QByteArray DemoScript() {
    // The source folder as the build knows it (a compiler cache may rewrite __FILE__).
    QFile f(QDir(QStringLiteral(VL_SOURCE_DIR)).filePath("db/demo/10_demo.sql"));
    if (!f.open(QIODevice::ReadOnly)) {
        std::fprintf(stderr, "cannot read %s\n", qPrintable(f.fileName()));
        std::exit(1);
    }
    return f.readAll();
}

struct Practice {
    vl::test::TestDatabase product{"vl_base"};
    vl::test::TestDatabase master{"vl_base"};
    explicit Practice(int appointments = 0) {
        vl::dbupdate::testing::MakeNineZeroPractice(product.Conn());
        static const QByteArray demo = DemoScript();
        product.Conn().Execute(QString::fromUtf8(demo));
        // Ten years of sixty providers' days, copied in batches.
        constexpr int kBatch = 100000;
        const QStringList columns = {"clinicianid", "dapptdate", "nStartTime", "nEndTime", "cappttext", "ncolor", "patientid"};
        const QDate first(2016, 1, 1);
        for (int done = 0; done < appointments; done += kBatch) {
            std::vector<vl::db::Params> rows;
            rows.reserve(kBatch);
            for (int g = done; g < std::min(appointments, done + kBatch); ++g)
                rows.push_back({QStringLiteral("X%1").arg(g % 60), first.addDays(g % 3650), 480 + (g % 40) * 15,
                                510 + (g % 40) * 15, QStringLiteral("Patient %1").arg(g), 16711681,
                                QStringLiteral("PT%1").arg(g % 200000)});
            product.Conn().CopyRows(QStringLiteral("appointments"), columns, rows);
        }
        if (appointments > 0) product.Conn().Execute(QStringLiteral("ANALYZE"));
    }
};

// One whole run; exits when it does not complete, since its time would mean nothing.
double RunChain(Practice& p, const ChainEnvironment& env) {
    StepContext ctx = env.Context(p.product.Conn(), p.master.Conn());
    const StepRegistry steps = BuiltSteps();
    const auto t0 = std::chrono::steady_clock::now();
    const RunResult r = UpdateDatabase(ctx, steps, getdbversion(&p.product.Conn()));
    const double s = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    if (r.outcome != RunResult::Outcome::Completed) {
        std::fprintf(stderr, "the chain did not complete: %s\n", qPrintable(r.Message()));
        std::exit(1);
    }
    return s;
}

// The statements one run sends, counted on the wire of both connections.
void CountStatements(const ChainEnvironment& env) {
    Practice p;
    long long product = 0, changes = 0, master = 0;
    double seconds = 0;
    {
        vl::dbupdate::testing::StatementRecorder onProduct(p.product.Conn());
        vl::dbupdate::testing::StatementRecorder onMaster(p.master.Conn());
        seconds = RunChain(p, env);
        product = onProduct.Statements().size();
        changes = onProduct.Changes().size() + onMaster.Changes().size();
        master = onMaster.Statements().size();
    }
    std::printf("complete chain, 9.0 demo practice to 120005: %.0f ms (counted run), %lld statements "
                "(%lld product, %lld master; %lld of them changes, the rest probes, reads and transaction "
                "control)\n",
                seconds * 1000, product + master, product, master, changes);
}

}  // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    ChainEnvironment env;
    CountStatements(env);
    std::vector<double> runs;
    for (int round = 0; round < 5; ++round) {
        Practice p;
        runs.push_back(RunChain(p, env));
    }
    std::sort(runs.begin(), runs.end());
    const double demo = runs.front(), demoMedian = runs[runs.size() / 2];
    Practice large(1000000);
    const double big = RunChain(large, env);
    const bool demoOk = demo < 2.0, bigOk = big < 10.0;
    std::printf("complete chain on the demo practice: %.0f ms (fastest of 5, median %.0f ms; target < 2000 ms) %s\n",
                demo * 1000, demoMedian * 1000, demoOk ? "OK" : "OVER TARGET");
    std::printf("complete chain with 1,000,000 appointments: %.0f ms (target < 10000 ms) %s\n", big * 1000,
                bigOk ? "OK" : "OVER TARGET");
    return demoOk && bigOk ? 0 : 1;
}

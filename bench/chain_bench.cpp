// The complete update chain on a 9.0 practice database that holds the demo practice:
// every one of the 27 steps and the version stamp, timed as one whole run on a fresh
// database each time. Prints the time of a run and the statements it sends.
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
#include <QFileInfo>
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <memory>

namespace {

using namespace vl::dbupdate;
using vl::dbupdate::testing::ChainEnvironment;

QByteArray DemoScript() {
    const QDir root = QFileInfo(QStringLiteral(__FILE__)).absoluteDir().filePath("..");
    QFile f(root.filePath("db/demo/10_demo.sql"));
    if (!f.open(QIODevice::ReadOnly)) {
        std::fprintf(stderr, "cannot read %s\n", qPrintable(f.fileName()));
        std::exit(1);
    }
    return f.readAll();
}

struct Practice {
    vl::test::TestDatabase product{"vl_base"};
    vl::test::TestDatabase master{"vl_base"};
    Practice() {
        vl::dbupdate::testing::MakeNineZeroPractice(product.Conn());
        static const QByteArray demo = DemoScript();
        product.Conn().Execute(QString::fromUtf8(demo));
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

ChainEnvironment* g_env = nullptr;

void BM_CompleteChain(benchmark::State& state) {
    for (auto _ : state) {
        state.PauseTiming();
        auto practice = std::make_unique<Practice>();
        state.ResumeTiming();
        state.SetIterationTime(RunChain(*practice, *g_env));
        state.PauseTiming();
        practice.reset();
        state.ResumeTiming();
    }
}

BENCHMARK(BM_CompleteChain)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);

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
    g_env = &env;
    CountStatements(env);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

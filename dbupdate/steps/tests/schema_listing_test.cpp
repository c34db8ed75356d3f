// The schema the whole chain leaves, against the listing kept in db/: every table and
// view, column (type with its size, null rule, default, identity), key, index and
// function, one sorted line each. A 9.0 database and an 11.x database taken through the
// chain must both give exactly that listing, and so must the schema the scheduler's tests
// start from.
//
// After a deliberate schema change, write the listing anew by running
//   build/dbupdate/steps/vl_dbupdate_steps_fullchain_tests --gtest_filter='SchemaListingTest.*'
// with VL_WRITE_SCHEMA_LISTING=1 set, and read the difference before committing it.
#include "dbupdate/steps/Steps.h"
#include "dbupdate/steps/tests/pmhl7_chain_fixture.h"
#include "testsupport/ScriptedUi.h"
#include "testsupport/TestDatabase.h"

#include <QFile>
#include <QSet>
#include <QTextStream>
#include <cstdlib>

namespace vl::dbupdate::testing {
namespace {

const QString kListingFile = QStringLiteral(VL_SOURCE_DIR "/db/schema_after_update.txt");

QStringList SchemaListing(vl::db::Connection& c) {
    QStringList lines;
    auto rs = c.Query(R"sql(
WITH rel AS (
  SELECT c.oid, n.nspname, c.relname, c.relkind FROM pg_catalog.pg_class c
  JOIN pg_catalog.pg_namespace n ON n.oid = c.relnamespace
  WHERE c.relkind IN ('r', 'p', 'v', 'm') AND n.nspname NOT IN ('pg_catalog', 'information_schema')
    AND n.nspname NOT LIKE 'pg\_toast%')
SELECT line FROM (
  SELECT format('%s %s.%s', CASE WHEN r.relkind IN ('v', 'm') THEN 'view' ELSE 'table' END, r.nspname, r.relname) AS line
  FROM rel r
  UNION ALL
  SELECT format('column %s.%s.%s %s%s%s%s', r.nspname, r.relname, a.attname,
                pg_catalog.format_type(a.atttypid, a.atttypmod),
                CASE WHEN a.attnotnull THEN ' not null' ELSE '' END,
                CASE a.attidentity WHEN 'd' THEN ' identity by default' WHEN 'a' THEN ' identity always' ELSE '' END,
                COALESCE(' default ' || pg_catalog.pg_get_expr(d.adbin, d.adrelid), ''))
  FROM rel r JOIN pg_catalog.pg_attribute a ON a.attrelid = r.oid AND a.attnum > 0 AND NOT a.attisdropped
  LEFT JOIN pg_catalog.pg_attrdef d ON d.adrelid = a.attrelid AND d.adnum = a.attnum
  UNION ALL
  SELECT format('key %s.%s %s %s', r.nspname, r.relname, k.conname, pg_catalog.pg_get_constraintdef(k.oid))
  FROM rel r JOIN pg_catalog.pg_constraint k ON k.conrelid = r.oid
  UNION ALL
  SELECT format('index %s.%s %s', r.nspname, r.relname, pg_catalog.pg_get_indexdef(i.indexrelid))
  FROM rel r JOIN pg_catalog.pg_index i ON i.indrelid = r.oid
  UNION ALL
  SELECT format('function %s.%s(%s) returns %s', n.nspname, p.proname,
                pg_catalog.pg_get_function_identity_arguments(p.oid), pg_catalog.pg_get_function_result(p.oid))
  FROM pg_catalog.pg_proc p JOIN pg_catalog.pg_namespace n ON n.oid = p.pronamespace
  WHERE n.nspname NOT IN ('pg_catalog', 'information_schema')
) l ORDER BY line COLLATE "C")sql");
    for (; !rs.Eof(); rs.MoveNext()) lines << rs.Text("line");
    return lines;
}

QStringList ReadListing() {
    QFile f(kListingFile);
    if (!f.open(QIODevice::ReadOnly | QIODevice::Text)) return {};
    QStringList lines = QString::fromUtf8(f.readAll()).split('\n');
    while (!lines.isEmpty() && lines.last().isEmpty()) lines.removeLast();
    return lines;
}

void WriteListing(const QString& path, const QStringList& lines) {
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate | QIODevice::Text)) << path.toStdString();
    f.write((lines.join('\n') + '\n').toUtf8());
}

// Equal, or the lines that differ (at most 30 of each side) and the whole listing
// beside the test for a diff.
void ExpectListing(const QStringList& actual, const char* road) {
    const QStringList golden = ReadListing();
    ASSERT_FALSE(golden.isEmpty()) << "no listing in " << kListingFile.toStdString();
    if (actual == golden) return;
    const QSet<QString> want(golden.begin(), golden.end()), got(actual.begin(), actual.end());
    QStringList missing, extra;
    for (const QString& l : golden)
        if (!got.contains(l) && missing.size() < 30) missing << "  - " + l;
    for (const QString& l : actual)
        if (!want.contains(l) && extra.size() < 30) extra << "  + " + l;
    const QString file = QStringLiteral("schema_after_update.%1.txt").arg(QLatin1String(road));
    WriteListing(file, actual);
    ADD_FAILURE() << road << ": the schema differs from " << kListingFile.toStdString() << " (whole listing in "
                  << file.toStdString() << ")\n"
                  << missing.join('\n').toStdString() << "\n"
                  << extra.join('\n').toStdString();
}

class SchemaListingTest : public ::testing::Test {
protected:
    RunResult Run(vl::db::Connection& product, const StepRegistry& steps) {
        StepContext c = env_.Context(product, master_.Conn());
        return UpdateDatabase(c, steps, getdbversion(&product));
    }

    vl::test::TestDatabase master_{"vl_master"};
    ChainEnvironment env_;
    vl::test::ScriptedUi ui_;
};

TEST_F(SchemaListingTest, TheChainFromNineZeroGivesTheListing) {
    vl::test::TestDatabase base("vl_base");
    const RunResult r = Run(base.Conn(), BuiltSteps());
    ASSERT_EQ(r.outcome, RunResult::Outcome::Completed) << r.Message().toStdString();
    const QStringList listing = SchemaListing(base.Conn());
    if (std::getenv("VL_WRITE_SCHEMA_LISTING")) WriteListing(kListingFile, listing);
    ExpectListing(listing, "nine");
    // The second pass changes no line of it, and makes again an index of the port that
    // someone dropped.
    base.Conn().Execute("DROP INDEX vl_patient_info_lower_id");
    ASSERT_EQ(Run(base.Conn(), BuiltSteps()).outcome, RunResult::Outcome::Completed);
    ExpectListing(SchemaListing(base.Conn()), "nine-again");
}

// An 11.x database: what the 9.x and 11.x releases made, stamped 11.0, then the chain.
TEST_F(SchemaListingTest, TheChainFromElevenGivesTheListing) {
    vl::test::TestDatabase eleven("vl_base");
    const StepRegistry all = BuiltSteps();
    StepRegistry upToEleven;
    for (const ChainEntry& e : Chain())
        if (e.nineOnly || (e.order >= 14 && e.order <= 20)) upToEleven.Register(e.name, *all.Find(e.name));
    ASSERT_NE(Run(eleven.Conn(), upToEleven).outcome, RunResult::Outcome::Stopped);
    eleven.Conn().Execute("UPDATE version_info SET version = ?, DBVersion = ?", {"11.0.0", 110000});
    const RunResult r = Run(eleven.Conn(), all);
    ASSERT_EQ(r.outcome, RunResult::Outcome::Completed) << r.Message().toStdString();
    ExpectListing(SchemaListing(eleven.Conn()), "eleven");
}

// The template every scheduler test clones is that schema too.
TEST_F(SchemaListingTest, TheSchedulerTestTemplateHasTheListing) {
    vl::test::TestDatabase current("vl_current");
    ExpectListing(SchemaListing(current.Conn()), "template");
}

}  // namespace
}  // namespace vl::dbupdate::testing

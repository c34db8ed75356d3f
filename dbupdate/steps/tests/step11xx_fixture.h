#pragma once
// An 11.x product database for steps 1100 to 1205: the base schema, steps 901 to 904, and
// the 9.x and 11.0 changes the later steps build on, at version 110000; a master database
// of its own (a clone of the master schema); the treatment-planner library in memory.

#include "dbupdate/content/PlannerContent.h"
#include "dbupdate/runner/Runner.h"
#include "testsupport/ScriptedUi.h"
#include "testsupport/TestDatabase.h"

#include <gtest/gtest.h>
#include <map>
#include <memory>
#include <ostream>
#include <vector>

inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }

namespace vl::dbupdate::testing {

// Every row of the query, fields joined by "|", Null shown as "<null>".
QStringList Dump(vl::db::Connection& c, const QString& sql);

// The 11.0 state of the fixture over the 9.0 base schema (changed columns, the tables of
// the 9.x steps, a few rows, a view over a column the steps widen).
void CreateElevenTables(vl::db::Connection& conn);

// A small treatment-planner library: two rows per table, one description with an
// apostrophe.
PlannerMemorySource SmallPlannerLibrary();

class ElevenTest : public vl::test::DbTest {
protected:
    void SetUp() override;
    void TearDown() override;

    // The steps of the 11.x and 12.x chain that this database gets, in chain order
    // (the unnumbered practice-management step and the ICD-10 links are not among them).
    void RunElevenChain();
    // The same through the runner, for a database whose shown version is 110000; only the
    // steps of this fixture are registered.
    RunResult RunThroughRunner();
    // The information box of the treatment-planner copy, which every pass of 1100 shows.
    void ExpectPlannerNotice(vl::test::ScriptedUi& ui);
    long long Count(const QString& sqlFrom);
    // Schema (columns, keys, indexes, views) and the rows the steps seed.
    QStringList Snapshot();
    vl::db::Connection& master() { return master_->Conn(); }

    StepContext ctx;
    std::unique_ptr<vl::test::TestDatabase> master_;
    std::vector<int> progress;
    std::vector<int> progress2;
    std::map<QString, QString> settings = {
        {"SignHost", "sign.example.test"},
        {"RemoteSupportHost", "support.example.test"},
        {"MedLinePlusHost", "connect.medline.example.test"},
        {"PQRSProPartnerName", "partner-account"},
        {"PQRSProPartnerPassword", "k8Zq#r2"},
    };
};

}  // namespace vl::dbupdate::testing

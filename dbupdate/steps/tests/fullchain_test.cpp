// The complete update chain: a 9.0 database taken to 12.0.5 and run again, an 11.x
// database taken to 12.0.5, and runs that stop at one step and are resumed.
//
// The chain completes only once every one of its 27 steps is built. Until then a run
// must say which steps are missing and leave the version alone; the assertions on the
// stamped database are skipped with the missing list.
#include "dbupdate/probes/Probes.h"
#include "dbupdate/content/tests/ContentTexts.h"
#include "dbupdate/steps/Steps.h"
#include "dbupdate/steps/tests/pmhl7_chain_fixture.h"
#include "testsupport/ScriptedUi.h"

#include <QFileInfo>
#include <map>
#include <memory>

namespace vl::dbupdate::testing {
namespace {

QStringList AllSteps() {
    QStringList names;
    for (const ChainEntry& e : Chain()) names << e.name;
    return names;
}

QStringList StepsFrom(int order) {
    QStringList names;
    for (const ChainEntry& e : Chain())
        if (e.order >= order) names << e.name;
    return names;
}

// The steps a run of this version would run that are not built.
QStringList MissingFor(const StepRegistry& steps, int version) {
    QStringList missing;
    for (const QString& name : steps.Missing())
        for (const ChainEntry& e : Chain())
            if (name == e.name && (!e.nineOnly || RunsNineSteps(version))) missing << name;
    return missing;
}

class FullChainTest : public vl::test::DbTest {
protected:
    void SetUp() override {
        DbTest::SetUp();
        master_ = std::make_unique<vl::test::TestDatabase>("vl_base");
        env_ = std::make_unique<ChainEnvironment>();
        MakeNineZero(db());
    }
    void TearDown() override {
        env_.reset();
        master_.reset();
        DbTest::TearDown();
    }

    static void MakeNineZero(vl::db::Connection& conn) { MakeNineZeroPractice(conn); }

    RunResult Run(vl::db::Connection& product, const StepRegistry& steps) {
        StepContext c = env_->Context(product, master_->Conn(), [this](int p) { progress.push_back(p); });
        return UpdateDatabase(c, steps, getdbversion(&product));
    }

    // Schema and every row of the product database; date and time columns are left out,
    // since they hold the moment of the run.
    static QStringList Snapshot(vl::db::Connection& c) {
        QStringList s;
        s << Rows(c, "SELECT table_name, column_name, data_type, character_maximum_length, is_nullable, "
                     "column_default, is_identity FROM information_schema.columns WHERE table_schema = 'dbo' "
                     "ORDER BY 1, 2");
        s << Rows(c, "SELECT indexname, indexdef FROM pg_indexes WHERE schemaname = 'dbo' ORDER BY 1");
        s << Rows(c, "SELECT conname, pg_get_constraintdef(oid) FROM pg_constraint "
                     "WHERE connamespace = 'dbo'::regnamespace ORDER BY 1");
        s << Rows(c, "SELECT viewname, definition FROM pg_views WHERE schemaname = 'dbo' ORDER BY 1");
        s << Rows(c, "SELECT proname, prosrc FROM pg_proc WHERE pronamespace = 'dbo'::regnamespace ORDER BY 1");
        const QStringList tables =
            Rows(c, "SELECT c.relname FROM pg_class c WHERE c.relnamespace = 'dbo'::regnamespace AND c.relkind = 'r' "
                    "ORDER BY 1");
        for (const QString& table : tables) {
            const QString times =
                "{" +
                Rows(c, "SELECT a.attname FROM pg_attribute a JOIN pg_class t ON t.oid = a.attrelid "
                        "WHERE t.relname = ? AND t.relnamespace = 'dbo'::regnamespace AND a.attnum > 0 "
                        "AND a.atttypid IN ('timestamp'::regtype, 'timestamptz'::regtype, 'date'::regtype)",
                     {table})
                    .join(',') +
                "}";
            s << table + ":";
            s << Rows(c, QStringLiteral("SELECT (to_jsonb(t) - CAST(? AS text[]))::text AS r FROM dbo.%1 t ORDER BY 1")
                             .arg(vl::db::Connection::QuoteIdentifier(table)),
                      {times});
        }
        return s;
    }

    static void ExpectSame(const QStringList& after, const QStringList& before, const char* what) {
        EXPECT_EQ(after.size(), before.size()) << what;
        int shown = 0;
        for (int i = 0; i < std::min(before.size(), after.size()) && shown < 10; ++i)
            if (after[i] != before[i]) {
                ADD_FAILURE() << what << ": " << before[i].toStdString() << "  became  " << after[i].toStdString();
                ++shown;
            }
    }

    std::unique_ptr<vl::test::TestDatabase> master_;
    std::unique_ptr<ChainEnvironment> env_;
    std::vector<int> progress;
};

TEST_F(FullChainTest, NineZeroToCurrentThenARerunChangesNothing) {
    vl::test::ScriptedUi ui;  // silent: no notice and no message
    const StepRegistry steps = BuiltSteps();
    const QStringList missing = MissingFor(steps, 90000);
    const RunResult first = Run(db(), steps);
    if (!missing.isEmpty()) {
        ASSERT_EQ(first.outcome, RunResult::Outcome::Incomplete) << first.Message().toStdString();
        EXPECT_EQ(first.notBuilt, missing);
        EXPECT_EQ(getdbversion(&db()), 90000) << "no stamp while steps are missing";
        GTEST_SKIP() << "steps not built yet: " << missing.join(", ").toStdString();
    }
    ASSERT_EQ(first.outcome, RunResult::Outcome::Completed) << first.Message().toStdString();
    EXPECT_EQ(first.ran, AllSteps());
    EXPECT_EQ(first.version, kTargetVersion);
    EXPECT_EQ(Rows(db(), "SELECT version, DBVersion FROM version_info"), QStringList{"12.0.5|120005"});
    ASSERT_FALSE(progress.empty());
    EXPECT_EQ(progress.back(), 100);
    // Marks of the numbered steps; the two unnumbered steps write none.
    EXPECT_EQ(Rows(db(), "SELECT Version FROM SchemaInfo ORDER BY 1").join(","),
              "901,902,903,904,905,906,907,950,951,952,953,955,956,957,958,959,960,961,1100,1101,1102,1103,1104,"
              "1150,1151,1200,1201,1202,1203,1205");
    // What the last steps of the chain made is there.
    for (const char* table : {"HL7_Patient_Demographics", "HL7_Orphan_Recs", "LabOrdering_AuditLog", "Lab_Interfaces",
                              "MasterMedListing", "Meds_3rd_Party", "Allergy_3rd_Party", "PMA_Status", "PQRSMeasures"})
        EXPECT_TRUE(IsTableThere(&db(), table)) << table;
    EXPECT_TRUE(IsFunctionThere(&db(), "CVI_SimpleSplit"));
    EXPECT_EQ(Rows(db(), "SELECT race FROM patient_additional ORDER BY patient_id"), QStringList({"Asian", "<null>"}));
    EXPECT_EQ(Rows(db(), "SELECT CI_PMS_Use, CI_LABORDS_Syncing FROM CompanyInfo"), QStringList{"<null>|<null>"});

    // A database at 12.0.5 runs steps 14 to 27 again; only the statements that act on
    // every pass execute, and they leave every row as it was.
    const QStringList before = Snapshot(db());
    progress.clear();
    StatementRecorder recorder(db());
    const RunResult second = Run(db(), steps);
    ASSERT_EQ(second.outcome, RunResult::Outcome::Completed) << second.Message().toStdString();
    EXPECT_EQ(second.ran, StepsFrom(14));
    ExpectSame(Snapshot(db()), before, "second run");
    for (const QString& change : recorder.Changes())
        EXPECT_TRUE(change.startsWith("update", Qt::CaseInsensitive)) << "only every-pass updates: " << change.toStdString();
}

// An 11.x database, left by the 9.x and 11.x steps and stamped 11.0: steps 14 to 27 bring
// it to the same schema and rows as a 9.0 database taken through the whole chain.
TEST_F(FullChainTest, ElevenDatabaseToCurrent) {
    vl::test::ScriptedUi ui;
    const StepRegistry all = BuiltSteps();
    StepRegistry eleven;
    for (const ChainEntry& e : Chain())
        if ((e.nineOnly || (e.order >= 14 && e.order <= 20)) && all.Find(e.name)) eleven.Register(e.name, *all.Find(e.name));
    const RunResult built = Run(db(), eleven);
    ASSERT_NE(built.outcome, RunResult::Outcome::Stopped) << built.Message().toStdString();
    db().Execute("UPDATE version_info SET version = ?, DBVersion = ?", {"11.0.0", 110000});
    EXPECT_FALSE(IsTableThere(&db(), "HL7_Patient_Demographics"));

    const QStringList missing = MissingFor(all, 110000);
    const RunResult r = Run(db(), all);
    if (!missing.isEmpty()) {
        ASSERT_EQ(r.outcome, RunResult::Outcome::Incomplete) << r.Message().toStdString();
        EXPECT_EQ(r.notBuilt, missing);
        EXPECT_EQ(getdbversion(&db()), 110000);
        GTEST_SKIP() << "steps not built yet: " << missing.join(", ").toStdString();
    }
    ASSERT_EQ(r.outcome, RunResult::Outcome::Completed) << r.Message().toStdString();
    EXPECT_EQ(r.ran, StepsFrom(14));
    EXPECT_EQ(getdbversion(&db()), kTargetVersion);

    vl::test::TestDatabase direct;
    MakeNineZero(direct.Conn());
    const RunResult reference = Run(direct.Conn(), all);
    ASSERT_EQ(reference.outcome, RunResult::Outcome::Completed) << reference.Message().toStdString();
    ExpectSame(Snapshot(db()), Snapshot(direct.Conn()), "11.x road against the whole chain");
}

// A statement that fails in a step stops the run there: no stamp, the work of the steps
// before it (and of the failing step up to the failure) stays. Once the cause is gone, a
// run from the start completes and leaves what an uninterrupted run leaves.
TEST_F(FullChainTest, StoppedAtAStepAndResumed) {
    const StepRegistry steps = BuiltSteps();
    if (const QStringList missing = MissingFor(steps, 90000); !missing.isEmpty())
        GTEST_SKIP() << "steps not built yet: " << missing.join(", ").toStdString();
    vl::test::ScriptedUi ui;

    vl::test::TestDatabase reference;
    MakeNineZero(reference.Conn());
    ASSERT_EQ(Run(reference.Conn(), steps).outcome, RunResult::Outcome::Completed);
    const QStringList expected = Snapshot(reference.Conn());

    struct Case {
        const char* pattern;  // the statement that fails
        const char* step;
        const char* madeBefore;  // a table the chain made before the failure
        const char* notYet;      // a table it had not made yet
    } cases[] = {
        {"CREATE TABLE User_Preferences", "Update904", "CourtesyCallCodes", "User_Preferences"},
        {"CREATE TABLE VL_PickList", "Update1100", "ICD10", "VL_PickList"},
        {"CREATE TABLE HL7_Patient_Insurance", "UpdateForOpenandLabs", "HL7_Patient_Demographics",
         "HL7_Patient_Insurance"},
        {"IDX_FormFieldOrder", "Update1202", "HL7_Orphan_Recs", nullptr},
        // Content loads of the 9.x steps, which no later run would come back for.
        {"Insert into Session_Types (", "Update905", "SessionSignatures", nullptr},
        {"Insert into OutcomeQuestionnaires (", "Update907", "ICD9CMDiagnosis", "OutcomeQuestionnairesAnswers"},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.step);
        vl::test::TestDatabase fresh;
        MakeNineZero(fresh.Conn());
        vl::db::FailNextStatement(k.pattern, "42P07", "injected failure");
        const RunResult stopped = Run(fresh.Conn(), steps);
        vl::db::ClearStatementFaults();
        ASSERT_EQ(stopped.outcome, RunResult::Outcome::Stopped);
        EXPECT_EQ(stopped.failedStep, k.step);
        EXPECT_TRUE(stopped.Message().contains("injected failure")) << stopped.Message().toStdString();
        EXPECT_EQ(getdbversion(&fresh.Conn()), 90000) << "no stamp";
        EXPECT_TRUE(IsTableThere(&fresh.Conn(), k.madeBefore));
        if (k.notYet) {
            EXPECT_FALSE(IsTableThere(&fresh.Conn(), k.notYet));
        }
        EXPECT_FALSE(stopped.ran.contains(k.step));

        const RunResult resumed = Run(fresh.Conn(), steps);
        ASSERT_EQ(resumed.outcome, RunResult::Outcome::Completed) << resumed.Message().toStdString();
        EXPECT_EQ(getdbversion(&fresh.Conn()), kTargetVersion);
        ExpectSame(Snapshot(fresh.Conn()), expected, k.step);
    }
}

// The rows made of installation settings: a practice that gives a host only after its
// first complete update gets the row from the next run, and a row is never invented.
TEST_F(FullChainTest, ServiceSettingsGivenAfterACompletedRunReachTheirRowsOnTheNextRun) {
    vl::test::ScriptedUi ui;
    const StepRegistry steps = BuiltSteps();
    std::map<QString, QString> settings;  // none at first
    auto run = [&] {
        StepContext c = env_->Context(db(), master_->Conn());
        c.setting = [&settings](const QString& key) { return settings.count(key) ? settings.at(key) : QString(); };
        return UpdateDatabase(c, steps, getdbversion(&db()));
    };
    const QString waiting =
        "SELECT UP_Pref_Detail, UP_PD_Value FROM User_Preferences WHERE UP_UserID = '![ALL]!' AND UP_Pref_Detail IN "
        "('Dr1StANSURL1', 'Dr1StANSURL2', 'NewCropPreProdAccts', 'NewCropPreProdURLClkThru', 'NewCropProdURLWebSrv', "
        "'RxInfo', 'LabInfo', 'SignURL', 'PMS_GeneralAccessURL') ORDER BY 1";
    const QString contact = "SELECT COALESCE(LI_SupportContact, '<null>') FROM Lab_Interfaces WHERE LI_ID = 2";
    ASSERT_EQ(run().outcome, RunResult::Outcome::Completed);
    EXPECT_EQ(Rows(db(), waiting), QStringList{});
    EXPECT_EQ(Rows(db(), contact), QStringList{"<null>"});

    settings = {{"Dr1StCertHost1", "cert1.example.test"}, {"Dr1StCertHost2", "cert2.example.test"},
                {"NewCropPreProdAccount", "demo"},        {"NewCropPreProdHost", "preprod.example.test"},
                {"NewCropProdHost", "rx.example.test"},   {"RxInfoHost", "drugs.example.test"},
                {"LabInfoHost", "labs.example.test"},     {"SignHost", "sign.example.test"},
                {"PMSHost", "pm.example.test"},           {"LabSupportContact", "Lab desk, 555-0100"}};
    ASSERT_EQ(run().outcome, RunResult::Outcome::Completed);
    const QStringList expected = {
        "Dr1StANSURL1|https://cert1.example.test/getURL",
        "Dr1StANSURL2|https://cert2.example.test/getURL",
        "LabInfo|http://labs.example.test/home/SearchForm?Search=",
        "NewCropPreProdAccts|demo",
        "NewCropPreProdURLClkThru|http://preprod.example.test/InterfaceV7/RxEntry.aspx",
        "NewCropProdURLWebSrv|https://rx.example.test/v7/webservices/",
        "PMS_GeneralAccessURL|https://pm.example.test/login.htm",
        "RxInfo|http://drugs.example.test/vivisimo/cgi-bin/query-meta?v%3Aproject=medlineplus&query=",
        "SignURL|https://sign.example.test/veltmark/vlsign.aspx",
    };
    EXPECT_EQ(Rows(db(), waiting), expected);
    EXPECT_EQ(Rows(db(), contact), QStringList{"Lab desk, 555-0100"});

    // A row the practice has changed since is its own; a contact too long is refused.
    db().Execute("UPDATE User_Preferences SET UP_PD_Value = 'https://mine.example.test/getURL' "
                 "WHERE UP_Pref_Detail = 'Dr1StANSURL1'");
    settings["Dr1StCertHost1"] = "other.example.test";
    settings["LabSupportContact"] = QString(51, 'x');
    db().Execute("UPDATE Lab_Interfaces SET LI_SupportContact = NULL WHERE LI_ID = 2");
    const RunResult refused = run();
    EXPECT_EQ(refused.outcome, RunResult::Outcome::Stopped);
    EXPECT_EQ(refused.Message(), "The database update stopped in UpdateForOpenandLabs. The installation setting "
                                 "[Services] LabSupportContact is 51 characters long, but the laboratory list holds "
                                 "at most 50. Shorten it and run the update again.");
    settings["LabSupportContact"] = "Lab desk";
    ASSERT_EQ(run().outcome, RunResult::Outcome::Completed);
    EXPECT_EQ(Rows(db(), "SELECT UP_PD_Value FROM User_Preferences WHERE UP_Pref_Detail = 'Dr1StANSURL1'"),
              QStringList{"https://mine.example.test/getURL"});
    EXPECT_EQ(Rows(db(), contact), QStringList{"Lab desk"});
}

// The planner copy needs its content file only while a library table is still empty: an
// unattended run on a database whose library is in place passes without the file.
TEST_F(FullChainTest, ASilentRunWithTheLibraryInPlaceNeedsNoPlannerFile) {
    vl::test::ScriptedUi ui;
    const StepRegistry steps = BuiltSteps();
    ASSERT_EQ(Run(db(), steps).outcome, RunResult::Outcome::Completed);
    SetPlannerSourceFactory({});  // the publisher's file, which is not beside the program
    ASSERT_FALSE(QFileInfo::exists(PlannerFilePath()));
    const RunResult again = Run(db(), steps);
    EXPECT_EQ(again.outcome, RunResult::Outcome::Completed) << again.Message().toStdString();

    // One library table emptied: now the file is needed, and its absence stops the run.
    db().Execute("DELETE FROM W_Goal");
    const RunResult stopped = Run(db(), steps);
    EXPECT_EQ(stopped.outcome, RunResult::Outcome::Stopped);
    EXPECT_EQ(stopped.failedStep, "Update1100");
    EXPECT_TRUE(stopped.Message().contains(kPlannerError)) << stopped.Message().toStdString();
}

// Older databases carry the key of authsessions under other names: it is found by the
// catalogue and replaced, and the run completes.
TEST_F(FullChainTest, AuthSessionsWithAKeyOfAnotherNameIsUpdated) {
    vl::test::ScriptedUi ui;
    db().Execute("ALTER TABLE authsessions DROP CONSTRAINT authsessions$PrimaryKey; "
                 "ALTER TABLE authsessions ADD CONSTRAINT \"PK authsessions old\" PRIMARY KEY "
                 "(session_id, authoriz_nbr, additional_nbr)");
    const RunResult r = Run(db(), BuiltSteps());
    ASSERT_EQ(r.outcome, RunResult::Outcome::Completed) << r.Message().toStdString();
    EXPECT_EQ(Rows(db(), "SELECT conname, pg_get_constraintdef(oid) FROM pg_constraint WHERE contype = 'p' "
                         "AND conrelid = 'dbo.authsessions'::regclass"),
              QStringList{"authsessions$primarykey|PRIMARY KEY (session_id, authoriz_nbr, additional_nbr, patient_id)"});
}

}  // namespace
}  // namespace vl::dbupdate::testing

// The whole 9.x chain on a 9.0 database with every built step, the ICD-10 list shipped
// enciphered beside the program, then a second run.
#include "dbupdate/content/Cipher.h"
#include "dbupdate/content/Icd10Content.h"
#include "dbupdate/content/Icd9Content.h"
#include "dbupdate/steps/Steps.h"
#include "dbupdate/steps/tests/content_steps_fixture.h"
#include "dbupdate/steps/tests/step95x_tables.h"
#include "platform/win/DataFolderProvider.h"
#include "platform/win/Environment.h"
#include "platform/win/InstallSettings.h"
#include "testsupport/ScriptedUi.h"

namespace vl::dbupdate::testing {
namespace {

// Runs the 9.x steps in chain order through UpdateDatabase, checks what they leave behind, and
// runs them again to show that nothing changes. SetUp builds the 9.0 tables, puts the enciphered
// ICD-10 list into a program folder of its own and installs the matching passphrase. NineSteps()
// picks the steps to run, and Snapshot() turns the schema and the seeded tables into text rows
// that can be compared before and after the second run. The folder and settings overrides and the
// ICD-9 list outlive a test, so TearDown resets them.
class NineChainTest : public vl::test::DbTest {
protected:
    void SetUp() override {
        DbTest::SetUp();
        // Ours first: where both fixtures know a table, its fuller 9.0 shape wins.
        vl::test::CreateNineZeroDsmTables(db());
        vl::test::CreateNineZeroContentTables(db());
        // The diagnosis 296.2 carries symptom 14 and goal 9, which the F32.9 row of ICD10 must
        // show after the chain. F42 has no diagnosis here and ends with 38 and 23 instead, so the
        // next two inserts supply the ids of both pairs.
        db().Execute("INSERT INTO diag_axis1 (axis1_dsm_code, axis1_dsm_symptom_id, axis1_dsm_trgoal_id) VALUES "
                     "('296.2', 14, 9), ('$5', 1, 1)");
        db().Execute("INSERT INTO symptoms (symptom_id) VALUES (14), (38)");
        db().Execute("INSERT INTO goals (trgoal_id) VALUES (9), (23)");
        db().Execute("INSERT INTO Messages (MsgText) VALUES ('first'), ('second')");
        ctx.product = &db();
        ctx.silentMode = true;
        ctx.setting = TestServiceSetting;
        ctx.setProgress = [this](int p) { progress.push_back(p); };
        ctx.iniFilePath = folder.Write("veltrane.ini", "[SQLServer]\r\nDataSource=db1\r\n");
        vl::win::DataFolders folders;
        folders.separateFolders = true;
        folders.configFolder = folders.dataFolder = folders.scratchFolder = folder.Path();
        vl::win::SetDataFoldersOverride(folders);
        vl::win::SetProgramFolderOverride(program.Path());
        // The passphrase used here must be the one put into the installation settings below, or
        // step 955 cannot decipher the list.
        program.Write(kIcd10EncipheredFileName, EncipherSalted(vl::test::SmallIcd10List(), vl::test::kTestPassphrase));
        vl::win::InstallSettings s = vl::win::InstallSettings::Defaults();
        s.icd10Passphrase = vl::test::kTestPassphrase;
        vl::win::SetInstallSettingsOverride(s);
        LoadICDs(folder.Write("ICD9Diagnosis.txt", Icd9Lines(12)));
    }
    void TearDown() override {
        vl::win::SetDataFoldersOverride(std::nullopt);
        vl::win::SetProgramFolderOverride(std::nullopt);
        vl::win::SetInstallSettingsOverride(std::nullopt);
        // LoadICDs filled a list shared by the whole program; assigning an empty one keeps its
        // codes out of later tests.
        ICD9CodeList() = Icd9CodeList();
        DbTest::TearDown();
    }

    // The schema and the tables the 9.x steps seed.
    QStringList Snapshot() {
        QStringList s;
        s << Dump(db(), "SELECT table_name, column_name, data_type, character_maximum_length, is_nullable, "
                        "column_default, is_identity FROM information_schema.columns WHERE table_schema = 'dbo' "
                        "ORDER BY 1, 2");
        s << Dump(db(), "SELECT indexname, indexdef FROM pg_indexes WHERE schemaname = 'dbo' ORDER BY 1");
        s << Dump(db(), "SELECT conname, pg_get_constraintdef(oid) FROM pg_constraint "
                        "WHERE connamespace = 'dbo'::regnamespace ORDER BY 1");
        s << Dump(db(), "SELECT viewname, definition FROM pg_views WHERE schemaname = 'dbo' ORDER BY 1");
        // These tables share no key column, so each row is sorted by its whole text. Every column
        // is compared, so a second run that only rewrote a date or a generated number would show
        // as a difference.
        for (const char* table : {"SchemaInfo", "User_Preferences", "DocSections", "ICD10", "List_of_Lists",
                                  "Measure_HSQ", "Messages", "CourtesyCallCodes", "Settings", "ICD9CMDiagnosis"})
            s << Dump(db(), QStringLiteral("SELECT * FROM %1 t ORDER BY t::text").arg(table));
        return s;
    }

    // Every built step of the 9.x part of the chain, and the fixed links that follow it;
    // the later steps (and the master database they need) are tested with their own.
    static StepRegistry NineSteps() {
        const StepRegistry built = BuiltSteps();
        StepRegistry nine;
        // Going through Chain() keeps the selection tied to the chain's own nineOnly flag; the
        // link step is added by name. An entry for which Find returns null has no built step and
        // is passed over.
        for (const ChainEntry& e : Chain())
            if (e.nineOnly || QLatin1String(e.name) == QLatin1String("SetICD10SymptomGoalLinks"))
                if (const StepFunction* step = built.Find(e.name)) nine.Register(e.name, *step);
        return nine;
    }

    StepContext ctx;
    std::vector<int> progress;
    vl::test::TempFolder folder;
    vl::test::TempFolder program;
};

TEST_F(NineChainTest, EveryNineStepRunsAndASecondRunChangesNothing) {
    vl::test::ScriptedUi ui;  // silent: no notice, no message
    const RunResult first = UpdateDatabase(ctx, NineSteps(), 90400);
    ASSERT_NE(first.outcome, RunResult::Outcome::Stopped) << first.Message().toStdString();
    for (const char* step : {"Update901", "Update902", "Update903", "Update904", "Update905", "Update907", "Update950",
                             "Update955", "Update956", "Update957", "Update958", "Update959", "Update960",
                             "SetICD10SymptomGoalLinks"})
        EXPECT_TRUE(first.ran.contains(step)) << step;
    const QStringList marks = Dump(db(), "SELECT Version FROM SchemaInfo WHERE Version BETWEEN 950 AND 961 ORDER BY 1");
    // Seven steps leave eleven marks: step 950 writes 950 to 953, and 960 and 961 come together at
    // the end. There is no 954.
    EXPECT_EQ(marks, QStringList({"950", "951", "952", "953", "955", "956", "957", "958", "959", "960", "961"}));
    // The ICD-10 list and its mapped links (F42 without a recorded diagnosis gets the fixed
    // list's), the numbered messages.
    EXPECT_EQ(Dump(db(), "SELECT ICD10Code, COALESCE(symptom_id::text, '-'), COALESCE(trgoal_id::text, '-') FROM ICD10 ORDER BY ID"),
              QStringList({"F32.9|14|9", "F42|38|23", "Z63.0|-|-"}));
    EXPECT_EQ(Dump(db(), "SELECT MsgId, MsgText FROM Messages ORDER BY MsgId"), QStringList({"1|first", "2|second"}));
    EXPECT_EQ(Dump(db(), "SELECT count(*) FROM DocSections WHERE SectnName = 'DSM/ICD Diagnosis'"), QStringList({"1"}));

    const QStringList before = Snapshot();
    const RunResult second = UpdateDatabase(ctx, NineSteps(), 90400);
    ASSERT_NE(second.outcome, RunResult::Outcome::Stopped) << second.Message().toStdString();
    // Shows that the second run really executed a step, so equal snapshots do not merely mean that
    // everything was skipped.
    EXPECT_TRUE(second.ran.contains("Update955"));
    const QStringList after = Snapshot();
    EXPECT_EQ(after.size(), before.size());
    // The loop stops at the shorter list, because a row added or lost would otherwise lead to an
    // index past the end.
    for (int i = 0; i < std::min(before.size(), after.size()); ++i) EXPECT_EQ(after[i], before[i]) << "row " << i;
}

}  // namespace
}  // namespace vl::dbupdate::testing

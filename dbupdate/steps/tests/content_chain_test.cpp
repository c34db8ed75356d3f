// The 9.x chain with the content steps on a 9.0 database, run twice.
#include "dbupdate/steps/Step905.h"
#include "dbupdate/steps/Step907.h"
#include "dbupdate/steps/Step958.h"
#include "dbupdate/steps/Steps901To904.h"
#include "dbupdate/steps/tests/content_steps_fixture.h"
#include "platform/win/DataFolderProvider.h"
#include "testsupport/ScriptedUi.h"

namespace vl::dbupdate::testing {
namespace {

// Runs a shortened chain through the real runner. With only seven steps registered the chain
// cannot complete, so the test asks only that a run is not stopped, and the database version is
// left as it was.
class ContentChainTest : public vl::test::DbTest {
protected:
    void SetUp() override {
        DbTest::SetUp();
        vl::test::CreateNineZeroContentTables(db());
        ctx.product = &db();
        ctx.setting = TestServiceSetting;
        ctx.setProgress = [this](int p) { progress.push_back(p); };
        // The Reminders entry is there to show that step 958 takes a value from the ini file; the
        // test looks for "Off" in the preferences afterwards.
        ctx.iniFilePath = folder.Write("veltrane.ini", "[SQLServer]\r\nDataSource=db1\r\n[GENERAL]\r\nReminders=Off\r\n");
        // All three folders point to the temporary one, so the run does not depend on files of an
        // installation on the test machine.
        vl::win::DataFolders folders;
        folders.separateFolders = true;
        folders.configFolder = folders.dataFolder = folders.scratchFolder = folder.Path();
        vl::win::SetDataFoldersOverride(folders);
        // The code list has to be loaded before step 905 runs, since that step stores it. The last
        // line holds the single byte E9, an é in the Windows Western code page, to check that the
        // file is decoded and not taken as UTF-8.
        LoadICDs(folder.Write("ICD9Diagnosis.txt", Icd9Lines(12) + "y\t003.21\tSalmonella m\xE9ningitis\r\n"));
        // Steps 901 to 904 and these three; the steps of other content are tested with their own.
        registry.Register("Update901", Update901);
        registry.Register("Update902", Update902);
        registry.Register("Update903", Update903);
        registry.Register("Update904", Update904);
        registry.Register("Update905", Update905);
        registry.Register("Update907", Update907);
        registry.Register("Update958", Update958);
    }
    void TearDown() override {
        // The folder override and the code list are shared by the whole process, so both are put
        // back or later tests would see this test's values.
        vl::win::SetDataFoldersOverride(std::nullopt);
        ICD9CodeList() = Icd9CodeList();
        DbTest::TearDown();
    }
    // Collects columns, indexes, constraints and table rows as text lines in a fixed order. Time
    // columns are kept, so a second run that rewrites a row with a new time shows up as a
    // difference.
    QStringList Snapshot() {
        QStringList s;
        s << Dump(db(), "SELECT table_name, column_name, data_type, character_maximum_length, is_nullable, "
                        "column_default, is_identity FROM information_schema.columns WHERE table_schema = 'dbo' "
                        "ORDER BY 1, 2");
        s << Dump(db(), "SELECT indexname, indexdef FROM pg_indexes WHERE schemaname = 'dbo' ORDER BY 1");
        s << Dump(db(), "SELECT conname, pg_get_constraintdef(oid) FROM pg_constraint "
                        "WHERE connamespace = 'dbo'::regnamespace ORDER BY 1");
        // Sorting by the text of the whole row gives a stable order without knowing each table's
        // key.
        for (const char* table : {"SchemaInfo", "User_Preferences", "DocSections", "OutcomeQuestionnaires",
                                  "OutcomeQuestionnairesItems", "OutcomeMeasures", "OutcomeSubScales", "Session_Types",
                                  "ICD9CMDiagnosis", "MedItems", "CourtesyCallCodes", "Settings", "patient_photos",
                                  "SessionSignatures", "diag_icd", "OutcomeQuestionnairesAnswers"})
            s << Dump(db(), QStringLiteral("SELECT * FROM %1 t ORDER BY t::text").arg(table));
        return s;
    }

    StepContext ctx;
    StepRegistry registry;
    std::vector<int> progress;
    vl::test::TempFolder folder;
};

TEST_F(ContentChainTest, ASecondRunChangesNothing) {
    vl::test::ScriptedUi ui;  // a run with its content in place shows nothing
    const RunResult first = UpdateDatabase(ctx, registry, getdbversion(&db()));
    ASSERT_NE(first.outcome, RunResult::Outcome::Stopped) << first.Message().toStdString();
    EXPECT_EQ(first.ran, QStringList({"Update901", "Update902", "Update903", "Update904", "Update905", "Update907",
                                      "Update958"}));
    // The runner's values, with the ICD-9 load's own stages inside step 905.
    const std::vector<int> head(progress.begin(), progress.begin() + 11);
    // The values do not only rise: the ICD-9 load goes up to 98 and the next value falls back to
    // 30.
    EXPECT_EQ(head, std::vector<int>({10, 15, 20, 25, 50, 60, 70, 80, 90, 98, 30}));
    // Eight marks come from seven steps, because Update905 writes both 905 and 906.
    EXPECT_EQ(Dump(db(), "Select Version from SchemaInfo Order by 1"),
              QStringList({"901", "902", "903", "904", "905", "906", "907", "958"}));
    EXPECT_EQ(Dump(db(), "Select UP_PD_Value from User_Preferences Where UP_Pref_Detail = 'Reminders'"), QStringList({"Off"}));
    EXPECT_EQ(Dump(db(), "Select ICDDescription from ICD9CMDiagnosis Where ICDCode = '003.21'"),
              QStringList({QString::fromUtf8("Salmonella m\u00e9ningitis")}));

    const QStringList before = Snapshot();
    // The version is read again and is still 9.0, as an incomplete chain leaves no stamp, so the
    // 9.x steps run once more. The check on Update905 below proves it; without that, equal
    // snapshots could just mean that nothing ran.
    const RunResult second = UpdateDatabase(ctx, registry, getdbversion(&db()));
    ASSERT_NE(second.outcome, RunResult::Outcome::Stopped) << second.Message().toStdString();
    EXPECT_TRUE(second.ran.contains("Update905"));
    const QStringList after = Snapshot();
    EXPECT_EQ(after.size(), before.size());
    // The size check above does not end the test, so the loop stops at the shorter list and still
    // reports each row that differs.
    for (int i = 0; i < std::min(before.size(), after.size()); ++i)
        EXPECT_EQ(after[i], before[i]) << "row " << i;
}

}  // namespace
}  // namespace vl::dbupdate::testing

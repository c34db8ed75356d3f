// The 11.x and 12.x steps from an 11.x database, and an immediate second run.
#include "dbupdate/probes/Probes.h"
#include "dbupdate/steps/tests/step11xx_fixture.h"

using namespace vl::dbupdate;
using namespace vl::dbupdate::testing;
using vl::test::ScriptedUi;

namespace {

// These tests drive the 11.x and 12.x steps as one chain on the fixture's 11.x database. A first
// run brings the schema up to date and a Snapshot records the result; a second run over the same
// ctx is then compared with it, entry by entry. Between the runs one test disturbs rows, to
// separate what each pass corrects from what it leaves to the user. The last test makes the first
// step fail and checks what the runner reports and records.
class ElevenChainTest : public ElevenTest {};

TEST_F(ElevenChainTest, RunThenRerunChangesNothing) {
    ASSERT_EQ(getdbversion(&db()), 110000);
    ctx.setProgress = [this](int p) { progress.push_back(p); };
    const QStringList eleven = {"Update1100", "Update1101", "Update1102", "Update1103", "Update1104", "Update1150",
                                "Update1151", "Update1200", "Update1201", "Update1202", "Update1203", "Update1205"};
    {
        // The block ends this script before the rerun opens its own, so both first-run messages
        // must appear here and neither may appear later.
        ScriptedUi ui;
        ExpectPlannerNotice(ui);
        ui.ExpectMessage("1 attachment(s) had no file name. Their file name is now empty, since every attachment must "
                         "have one.",
                         "VLSchemaLift", vl::ui::vbOK);
        const RunResult result = RunThroughRunner();
        // No 9.x step for an 11.x database; the two steps of other parts are not registered here.
        EXPECT_EQ(result.ran, eleven);
        EXPECT_EQ(result.notBuilt, (QStringList{"UpdateForOpenandLabs", "SetICD10SymptomGoalLinks"}));
        EXPECT_EQ(progress, (std::vector<int>{55, 60, 60, 65, 70, 75, 80, 90, 95, 100}));
    }
    // A version row is expected for each step that ran, so there is no 1204 just as there is no
    // Update1204.
    EXPECT_EQ(Dump(db(), "SELECT Version FROM SchemaInfo WHERE Version >= 1100 ORDER BY 1").join(" "),
              "1100 1101 1102 1103 1104 1150 1151 1200 1201 1202 1203 1205");
    EXPECT_EQ(Count("W_Problem"), 2);
    const QStringList first = Snapshot();

    ScriptedUi ui;  // the library is in place: no planner notice
    EXPECT_EQ(RunThroughRunner().ran, eleven);
    const QStringList second = Snapshot();
    EXPECT_EQ(second.size(), first.size());
    // EXPECT_EQ on the sizes does not stop the test, so the smaller size bounds the loop and keeps
    // both lists in range.
    for (int i = 0; i < std::min(first.size(), second.size()); ++i) EXPECT_EQ(second[i], first[i]);
}

TEST_F(ElevenChainTest, RerunRepeatsOnlyTheEveryPassChanges) {
    {
        ScriptedUi ui;
        ExpectPlannerNotice(ui);
        ui.ExpectMessage("1 attachment(s) had no file name. Their file name is now empty, since every attachment must "
                         "have one.",
                         "VLSchemaLift", vl::ui::vbOK);
        RunElevenChain();
    }
    const QStringList first = Snapshot();
    // What the every-pass statements put right, and a user's own choices they leave.
    db().Execute("INSERT INTO List_of_Lists (list_name, list_name_engl) VALUES ('AllergyList', 'Allergies')");
    db().Execute("ALTER TABLE ROSBodyChart ADD CONSTRAINT PK_ROSBodyChart PRIMARY KEY (session_id)");
    db().Execute("UPDATE settings SET SendChargesToLG = NULL");
    // SectnType is left out here, as UserFormType is in the next insert; the rerun fills them with
    // 1 and 0.
    db().Execute("INSERT INTO DocSections (SectnName, SectnForm, IsUserForm, UserFormID) VALUES ('Own', 'frmOwn', 0, 0)");
    db().Execute("INSERT INTO UserForms (UserFormName) VALUES ('Intake')");
    db().Execute("UPDATE UserFields SET userfield_type = 1 WHERE userfield_nbr = 2");
    db().Execute("UPDATE ICD10 SET symptom_id = 5 WHERE ICD10Code = 'F90.0'");

    ScriptedUi ui;
    RunElevenChain();
    EXPECT_EQ(Count("List_of_Lists where list_name = 'AllergyList'"), 0);
    EXPECT_EQ(GetDropPKSQL(&db(), "ROSBodyChart"), "");
    EXPECT_EQ(Dump(db(), "SELECT SendChargesToLG FROM settings"), QStringList{"0"});
    EXPECT_EQ(Dump(db(), "SELECT SectnType FROM DocSections WHERE SectnForm = 'frmOwn'"), QStringList{"1"});
    EXPECT_EQ(Dump(db(), "SELECT UserFormType FROM UserForms WHERE UserFormName = 'Intake'"), QStringList{"0"});
    // The two values set by hand, 1 for field 2 and 5 for F90.0, survive the pass.
    EXPECT_EQ(Dump(db(), "SELECT userfield_type FROM UserFields WHERE userfield_nbr = 2"), QStringList{"1"});
    EXPECT_EQ(Dump(db(), "SELECT symptom_id FROM ICD10 WHERE ICD10Code = 'F90.0'"), QStringList{"5"});

    // Put the user's choices and the new rows back as they were: then nothing else differs.
    db().Execute("DELETE FROM DocSections WHERE SectnForm = 'frmOwn'");
    db().Execute("DELETE FROM UserForms WHERE UserFormName = 'Intake'");
    db().Execute("UPDATE UserFields SET userfield_type = 0 WHERE userfield_nbr = 2");
    // The allergy list, the key and the SendChargesToLG value need no undoing, because the rerun
    // itself has already dealt with them.
    db().Execute("UPDATE ICD10 SET symptom_id = 9 WHERE ICD10Code = 'F90.0'");
    const QStringList second = Snapshot();
    for (int i = 0; i < std::min(first.size(), second.size()); ++i) EXPECT_EQ(second[i], first[i]);
}

TEST_F(ElevenChainTest, SilentRunWithoutContentFileStopsAtTheCopy) {
    // The source cannot be opened, and its text must come back at the end of errorDescription,
    // behind the step's own prefix.
    SetPlannerSourceFactory([] {
        return std::make_unique<PlannerMemorySource>(
            PlannerMemorySource::Unopenable("Could not find file '/opt/veltrane/TreatmentPlanner.mdb'."));
    });
    ctx.silentMode = true;
    ScriptedUi ui;
    const RunResult result = RunThroughRunner();
    EXPECT_EQ(result.outcome, RunResult::Outcome::Stopped);
    EXPECT_EQ(result.failedStep, "Update1100");
    EXPECT_EQ(result.errorDescription, "Error populating Wiley Treatment Planner Content. Could not find file "
                                       "'/opt/veltrane/TreatmentPlanner.mdb'.");
    // A step that fails is not counted as run, and no later step is started after it.
    EXPECT_TRUE(result.ran.isEmpty());
    // Without its version row step 1100 does not pass for done, even though W_Problem is already
    // there.
    EXPECT_EQ(Count("SchemaInfo where Version = 1100"), 0);
    EXPECT_TRUE(IsTableThere(&db(), "W_Problem"));
}

}  // namespace

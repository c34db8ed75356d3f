// Steps 1100 to 1104 and 1150 on an 11.x database.
#include "dbupdate/probes/Probes.h"
#include "dbupdate/steps/Step1100.h"
#include "dbupdate/steps/Step1101to1104.h"
#include "dbupdate/steps/Step1150.h"
#include "dbupdate/steps/tests/step11xx_fixture.h"

#include <QRegularExpression>

using namespace vl::dbupdate;
using namespace vl::dbupdate::testing;
using vl::test::ScriptedUi;

namespace {

class Step1100Test : public ElevenTest {};

TEST_F(Step1100Test, FirstPassCreatesAndSeedsEverything) {
    ScriptedUi ui;
    // The expected box is set up before the step runs, because the step shows it while it is
    // copying the library.
    ExpectPlannerNotice(ui);
    Update1100(ctx);

    // Going through PlannerTables means a table added to that list is checked here without a
    // change to the test.
    for (const PlannerTable& t : PlannerTables()) EXPECT_TRUE(IsTableThere(&db(), t.name)) << t.name;
    // The library of the (in-memory) content file, copied in the same pass.
    EXPECT_EQ(Dump(db(), "SELECT GroupID, ProblemNumber, InterventionNumber, Description, ShortDescription, IsCustom, "
                         "IsEvidenceBased FROM W_Intervention ORDER BY InterventionNumber"),
              (QStringList{"1|1|1|Teach the client's family the signs.|<null>|0|1", "1|1|2|Assign a sleep log.|<null>|0|0"}));
    // The whole vector is compared, so a progress report that is missing, repeated or out of order
    // fails the test.
    EXPECT_EQ(progress2, (std::vector<int>{20, 40, 60, 80, 90, 100}));

    EXPECT_EQ(Dump(db(), "SELECT SectnName, SectnForm, IsUserForm, UserFormID FROM DocSections ORDER BY SectnID"),
              (QStringList{"Diagnosis|frmDiagnosis|0|0", "Treatment Plan (Wiley)|frmPGOIW|0|0",
                           "Progress Note (Wiley)|frmProgNote|0|0"}));
    // The query has no ORDER BY, so the expected text also depends on the rows coming back in the
    // order the step inserted them.
    EXPECT_EQ(Dump(db(), "SELECT ListType, ListItem FROM VL_PickList").join(" / "),
              "MAR|single / MAR|married / MAR|separated / MAR|divorced / MAR|widowed / MAR|living cooperatively / "
              "MAR|N/A (for child) / MAR|never married / RISK|Victimization / MIL|Active / MIL|Honorable Discharge / "
              "MIL|Medical Discharge / MIL|Dishonorable Discharge / ED|less than high school / ED|some high school / "
              "ED|high school graduate / ED|some college / ED|college graduate / ED|post-graduate work / "
              "EMPLOY|disabled / EMPLOY|employed / EMPLOY|employed/student / EMPLOY|retired / EMPLOY|student / "
              "EMPLOY|unemployed");
    // The ctid is a row's physical place in the table, used here to list the rows in the order
    // they were inserted. The filter leaves out lists that the fixture brings along.
    EXPECT_EQ(Dump(db(), "SELECT list_name, list_name_engl FROM List_of_Lists WHERE list_name IN ('VL_PickList', "
                         "'DxSpecifiers') ORDER BY ctid"),
              (QStringList{"VL_PickList|Military", "VL_PickList|Marital Status", "VL_PickList|Employment Status",
                           "VL_PickList|Education", "VL_PickList|Risk Category", "DxSpecifiers|DSM-5 Specifiers"}));
    // The subquery picks the last twelve ids: with a highest UP_ID of 40, rows 29 to 40. One more
    // or one fewer preference in the step shifts that window and fails the comparison. The cast to
    // int shows the date check as 0 or 1.
    EXPECT_EQ(Dump(db(), "SELECT UP_UserID, UP_Pref_Category, UP_Pref_Detail, UP_PD_Value, UP_LastModUid, "
                         "(UP_DateCreated IS NOT NULL)::int FROM User_Preferences WHERE UP_ID > (SELECT max(UP_ID) - 12 FROM "
                         "User_Preferences) ORDER BY UP_ID"),
              (QStringList{"![ALL]!|Notes|SignURL|https://sign.example.test/veltmark/vlsign.aspx|admin|1",
                           "![ALL]!|Scheduler|AllCols|5|admin|1", "![ALL]!|Notes|SelectCarryover|0|admin|1",
                           "![ALL]!|General|LogoFile||admin|1", "![ALL]!|General|LogoFilePercent|100|admin|1",
                           "![ALL]!|General|ReqAddPromptToDelete|0|admin|1",
                           "![ALL]!|General|RemindersStartTab|Today's Appointments|admin|1",
                           "![ALL]!|General|NoCarryOver|0|admin|1", "![ALL]!|General|CarryOverProvider|0|admin|1",
                           "![ALL]!|General|CarryOverProgram|0|admin|1", "![ALL]!|Notes|NoteReview|N|admin|1",
                           "![ALL]!|Notes|AddCaseManagerSig|N|admin|1"}));
    // Spelling out std::pair in the first entry gives the list its element type; the bare braces
    // after it rely on that.
    for (const auto& [table, column] : {std::pair{"IncidentalNotes", "SignatureDate"}, {"GroupNotes", "SignatureSuper"},
                                        {"patient_info", "BillingGender"}, {"settings", "acctnumber"},
                                        {"diagnosis_icd10", "DSM5Description"}, {"patient_info", "CaseManager"}})
        EXPECT_TRUE(IsColThere(&db(), table, column)) << table << "." << column;
    // The settings row was there before the step, so a 0 here means that existing rows are filled
    // too and not left Null.
    EXPECT_EQ(Dump(db(), "SELECT SendChargesToLG FROM settings"), QStringList{"0"});
    EXPECT_TRUE(IsTableThere(&db(), "ICD10Favorites"));
    // These three probes look at the master database, which the step reaches over its own
    // connection; the product database would not show the changes.
    EXPECT_TRUE(IsTableThereCVIMaster(&master(), "WPP"));
    EXPECT_TRUE(IsColThereCVIMaster(&master(), "Settings", "wpp_amt"));
    EXPECT_TRUE(IsColThereCVIMaster(&master(), "Settings", "EOD"));
    // This Count takes the part of the query that follows FROM, not a whole statement.
    EXPECT_EQ(Count("SchemaInfo where Version = 1100"), 1);
}

// With the library in place a second pass has nothing to copy: no notice, no file.
TEST_F(Step1100Test, SecondPassChangesNothingAndShowsNothing) {
    {
        // The block retires the first ScriptedUi before the second pass. The one created after it
        // expects no box at all, which is how the test notices a notice shown for nothing.
        ScriptedUi ui;
        ExpectPlannerNotice(ui);
        Update1100(ctx);
    }
    // The snapshot is taken after the first pass, not before it, so it holds the finished schema
    // and the seeded rows that the second pass has to leave alone.
    const QStringList before = Snapshot();
    ScriptedUi ui;
    Update1100(ctx);
    EXPECT_EQ(Snapshot(), before);
}

// The database is prepared with a pick list, a preference and plan tables that are partly there
// already. The step has to judge each by its own state: leave filled lists alone, add missing
// columns, and widen only what is too narrow.
TEST_F(Step1100Test, GuardsLookAtWhatIsThere) {
    db().Execute("CREATE TABLE VL_PickList (ListType varchar(50), ListItem varchar(100))");
    // One row is enough to make the list count as filled, so none of the standard entries may join
    // it.
    db().Execute("INSERT INTO VL_PickList VALUES ('MAR', 'partnered')");
    // This row belongs to a single user, and yet it keeps the all-users LogoFile row from being
    // added. The count of 1 further down depends on that.
    db().Execute("INSERT INTO User_Preferences (UP_UserID, UP_Pref_Category, UP_Pref_Detail, UP_PD_Value) "
                 "VALUES ('jdoe', 'General', 'LogoFile', 'mine.png')");
    // Plan tables of an earlier release, narrower and with a view over one column.
    db().Execute("CREATE TABLE W_Interventions (ID integer, session_id integer, Description varchar(500), "
                 "Provider varchar(50))");
    db().Execute("CREATE TABLE W_Objectives (ID integer, session_id integer, Description varchar(2000))");
    // PostgreSQL will not change the type of a column while a view uses it, so this view forces
    // the step to drop it and make it again.
    db().Execute("CREATE VIEW vPlanInterventions AS SELECT session_id, Description FROM W_Interventions");
    db().Execute("INSERT INTO W_Interventions (ID, session_id, Description) VALUES (1, 7, 'Keep the log')");

    ScriptedUi ui;
    ExpectPlannerNotice(ui);
    Update1100(ctx);
    EXPECT_EQ(Dump(db(), "SELECT ListType, ListItem FROM VL_PickList"), QStringList{"MAR|partnered"});
    EXPECT_EQ(Count("User_Preferences where UP_Pref_Detail = 'LogoFile'"), 1);
    // The column starts at 500 and is widened, while the one checked next starts at 2000, above
    // the step's width, and must keep it.
    EXPECT_EQ(GetColumnSize(&db(), "W_Interventions", "Description"), 1000);
    EXPECT_EQ(GetColumnSize(&db(), "W_Objectives", "Description"), 2000);  // never narrowed
    // Neither table had this column when it was created above, so both checks show that columns
    // are added to existing tables too, not just to tables the step creates.
    EXPECT_TRUE(IsColThere(&db(), "W_Objectives", "ObjectiveNumber"));
    EXPECT_TRUE(IsColThere(&db(), "W_Interventions", "ObjectiveNumber"));
    // The view came back over the wider column, with the row.
    EXPECT_EQ(Dump(db(), "SELECT session_id, Description FROM vPlanInterventions"), QStringList{"7|Keep the log"});
    // Names are given in lower case because the information schema stores unquoted names folded
    // that way; a mixed-case literal would find nothing.
    EXPECT_EQ(Dump(db(), "SELECT character_maximum_length FROM information_schema.columns "
                         "WHERE table_name = 'vplaninterventions' AND column_name = 'description'"),
              QStringList{"1000"});
}

// The error comes partway through. Work done before it stays, but version 1100 is not marked, so
// the step is not recorded as done.
TEST_F(Step1100Test, MissingMasterConnectionStopsTheStep) {
    ctx.master = nullptr;
    ScriptedUi ui;
    EXPECT_THROW(Update1100(ctx), vl::db::DbError);
    EXPECT_TRUE(IsTableThere(&db(), "W_Problem"));  // what ran before stays
    EXPECT_EQ(Count("SchemaInfo where Version = 1100"), 0);
}

TEST_F(Step1100Test, ChangeColumnTypeSkipsWhenTheTypeMatches) {
    db().Execute("CREATE TABLE Widen (a varchar(40) NOT NULL, b text)");
    db().Execute("CREATE VIEW vWiden AS SELECT a, b FROM Widen");
    // PostgreSQL gives a view a new oid each time it is created. Comparing oids therefore shows
    // whether the view was dropped and remade, even when its definition looks the same.
    const QString before = Dump(db(), "SELECT oid FROM pg_class WHERE relname = 'vwiden'").join("");
    steps11::ChangeColumnType(ctx, "Widen", "b", "text");                 // same type: the view is untouched
    // The last argument states that the column is not null, as it was declared, so type and null
    // rule both match. The upper-case names show that the lookup ignores case.
    steps11::ChangeColumnType(ctx, "WIDEN", "A", "varchar(40)", true);    // same type and null rule
    EXPECT_EQ(Dump(db(), "SELECT oid FROM pg_class WHERE relname = 'vwiden'").join(""), before);
    // This is a real change, from 40 to 80 characters, so the view has to be remade and its oid
    // must differ.
    steps11::ChangeColumnType(ctx, "Widen", "a", "varchar(80)");
    EXPECT_NE(Dump(db(), "SELECT oid FROM pg_class WHERE relname = 'vwiden'").join(""), before);
    // PostgreSQL reports view columns as nullable whatever the table says, so YES tells nothing
    // about the column of the table. The 80 is what shows that the view follows the new width.
    EXPECT_EQ(Dump(db(), "SELECT is_nullable, character_maximum_length FROM information_schema.columns "
                         "WHERE table_name = 'vwiden' AND column_name = 'a'"),
              QStringList{"YES|80"});
}

class Steps1101To1104Test : public ElevenTest {
protected:
    // Step 1104 alters tables that 1100 creates, so tests of 1104 call this first. It may be
    // called repeatedly: the box is expected only while W_Problem is missing or empty. The table's
    // existence is tested first, so that a missing table is never asked for its rows.
    void Planner() {
        ScriptedUi ui;
        // The notice comes only while the library still has rows to add.
        if (!IsTableThere(&db(), "W_Problem") || !TableHasRows(&db(), "W_Problem")) ExpectPlannerNotice(ui);
        Update1100(ctx);
    }
};

// Three states are covered: a style someone chose, a style that has gone missing, and type 9,
// which has no style and must stay Null through both passes.
TEST_F(Steps1101To1104Test, NoteStylesFillOnlyWhatIsMissing) {
    Update1102(ctx);  // adds the column: every type but 9 gets its style
    EXPECT_EQ(Dump(db(), "SELECT NoteTypeID, COALESCE(NoteStyle::text, 'null') FROM NoteTypes ORDER BY 1").join(" "),
              "1|1 2|1 3|1 4|2 5|2 6|1 7|1 8|1 9|null 10|1 11|1");
    // Type 4 was given style 2 by the step. Setting it to 1 stands for a choice made later, which
    // the next pass must not put back.
    db().Execute("UPDATE NoteTypes SET NoteStyle = 1 WHERE NoteTypeID = 4");
    // These two have lost their style and must get it back, 2 for type 5 and 1 for type 10,
    // although the column itself already exists.
    db().Execute("UPDATE NoteTypes SET NoteStyle = NULL WHERE NoteTypeID IN (5, 10)");
    Update1101(ctx);
    Update1102(ctx);
    Update1103(ctx);
    EXPECT_EQ(Dump(db(), "SELECT NoteTypeID, COALESCE(NoteStyle::text, 'null') FROM NoteTypes ORDER BY 1").join(" "),
              "1|1 2|1 3|1 4|1 5|2 6|1 7|1 8|1 9|null 10|1 11|1");
    // Step 1102 has run twice by now, yet it leaves a single mark.
    EXPECT_EQ(Dump(db(), "SELECT Version FROM SchemaInfo WHERE Version > 1100 ORDER BY 1"),
              (QStringList{"1101", "1102", "1103"}));
}

TEST_F(Steps1101To1104Test, UserFieldDefaultBecomesUnlimitedOnlyAtFifty) {
    // Only a width of exactly 50 is replaced. 2147483647 is the size reported for a column without
    // a limit; widths of 40 and 100 both count as chosen and stay.
    struct Case {
        int size;
        int after;
    } cases[] = {{50, 2147483647}, {40, 40}, {100, 100}};
    for (const Case& c : cases) {
        db().Execute(QStringLiteral("ALTER TABLE UserFormFields ALTER COLUMN UserFieldDefault TYPE varchar(%1)").arg(c.size));
        // The rounds share one database, so only the first call shows the planner notice; in later
        // rounds the library is already filled.
        Planner();
        Update1104(ctx);
        EXPECT_EQ(GetColumnSize(&db(), "UserFormFields", "UserFieldDefault"), c.after) << c.size;
        db().Execute("ALTER TABLE UserFormFields ALTER COLUMN UserFieldDefault TYPE varchar(50)");
    }
}

// Step 1100 creates the planner tables and 1104 widens them right after it. The test guards
// against widths that would be reached only by a second update.
TEST_F(Steps1101To1104Test, PlannerColumnsWidenInTheSameUpdate) {
    Planner();
    Update1104(ctx);
    EXPECT_EQ(GetColumnSize(&db(), "W_Definitions", "pdefinition"), 500);
    EXPECT_EQ(GetColumnSize(&db(), "W_Objectives_Progress", "objective"), 1000);
    EXPECT_EQ(GetColumnSize(&db(), "W_Interventions", "Provider"), 100);
    EXPECT_TRUE(IsColThere(&db(), "W_Objectives", "ObjectiveStatus"));
    for (const char* column : {"patname", "address", "hphone", "wphone", "ProviderName", "ProviderTitle"})
        EXPECT_TRUE(IsColThere(&db(), "sessions", column)) << column;
    EXPECT_EQ(Dump(db(), "SELECT outcome_test_name FROM outcome_msrs"), QStringList{"Measure 7"});
}

// The start value may be written only once. The 42 stands for ids handed out since then; a second
// pass that reset it to -1 would make the numbering start over.
TEST_F(Steps1101To1104Test, LastObjectiveIdStartsAtMinusOneOnce) {
    Planner();
    Update1104(ctx);
    EXPECT_EQ(Dump(db(), "SELECT LastWObjID FROM settings"), QStringList{"-1"});
    db().Execute("UPDATE settings SET LastWObjID = 42");
    Update1104(ctx);
    EXPECT_EQ(Dump(db(), "SELECT LastWObjID FROM settings"), QStringList{"42"});
    EXPECT_EQ(Count("SchemaInfo where Version = 1104"), 1);
}

TEST_F(Steps1101To1104Test, AdhdLinksKeepAChosenLink) {
    Planner();
    // Links an earlier mapping gave: the pass that first marks the step sets 9 and 13.
    db().Execute("UPDATE ICD10 SET symptom_id = 7, trgoal_id = 11 WHERE ICD10Code = 'F90.0'");
    // The first pass replaces even the links 7 and 11 on F90.0, and fills F90.2, which had none
    // set here. The two codes that are not linked stay Null.
    Update1104(ctx);
    const QString links = "SELECT ICD10Code, COALESCE(symptom_id::text, 'null'), COALESCE(trgoal_id::text, 'null') "
                          "FROM ICD10 ORDER BY ID";
    EXPECT_EQ(Dump(db(), links),
              (QStringList{"F90.0|9|13", "F90.2|9|13", "F54|null|null", "F32.9|null|null"}));
    // Someone links one of the codes otherwise; later updates keep it.
    db().Execute("UPDATE ICD10 SET symptom_id = 4, trgoal_id = 6 WHERE ICD10Code = 'F90.2'");
    // Only half of the link is cleared. The next pass has to restore 13 next to the 9 that is
    // still there, while the 4 and 6 on F90.2 stay because neither is Null.
    db().Execute("UPDATE ICD10 SET trgoal_id = NULL WHERE ICD10Code = 'F90.0'");
    Update1104(ctx);
    EXPECT_EQ(Dump(db(), links),
              (QStringList{"F90.0|9|13", "F90.2|4|6", "F54|null|null", "F32.9|null|null"}));
    // A further pass over the repaired links must come to the same result, with nothing left to
    // fill.
    Update1104(ctx);
    EXPECT_EQ(Dump(db(), links),
              (QStringList{"F90.0|9|13", "F90.2|4|6", "F54|null|null", "F32.9|null|null"}));
}

class Step1150Test : public ElevenTest {};

TEST_F(Step1150Test, PhysicalExamTextsAndCorrectionsAreExact) {
    // Row 3 gets one of the wrong words although no correction is listed for it. It shows that
    // corrections go by row number and not by searching all the texts.
    db().Execute("UPDATE MedItems SET MedItem = MedItem || ' horseness' WHERE MedItemType = 'ROS' AND MedItemNo = 3");
    // This is read after the word is planted and before the step, so it is the state the expected
    // texts are worked out from.
    const QStringList rosBefore = Dump(db(), "SELECT MedItemNo, MedItem FROM MedItems WHERE MedItemType = 'ROS' ORDER BY 1");
    Update1150(ctx);
    const QStringList pe = Dump(db(), "SELECT MedItemNo, UID, MedItem FROM MedItems WHERE MedItemType = 'PE' ORDER BY 1");
    // The checks below index as far as pe[13], so a short list has to end the test here. Rows are
    // sorted by number, which puts text n at index n - 1.
    ASSERT_EQ(pe.size(), 14);
    EXPECT_EQ(pe[0], "1|![ALL]!|The patient appears fatigued but well.");
    EXPECT_EQ(pe[3], "4|![ALL]!|Bilaterally the pupils are equally round and reactive to light and accommodation "
                     "(PERRLA). The extra ocular movements are intact (EOMI), and visual fields are within normal "
                     "limits. No scleral icterus, or ptosis observed. ");
    // The texts are compared character by character, irregular spacing included, so tidying them
    // in the step breaks this test.
    EXPECT_EQ(pe[9], "10|![ALL]!|Is soft and non tender .Normally distended abdomen is noted. There are no clear "
                     "scars.  No bruits, tenderness or abdominal masses were palpable.  No abdominal guarding or "
                     "rebound tenderness noted.  Percussion note is normal. There is no suprapubic or "
                     "costovertebral angle tenderness (CVAT). Bowel sounds are normal.");
    EXPECT_EQ(pe[13], "14|![ALL]!|Grossly intact normally. Mental status noted separately in this note. Tone "
                      "strength, gait and station are normal.  Touch sensations, pressure, pain, position and "
                      "vibration felt appropriately. Deep tendon reflexes are normal. Romberg test appear normal.");
    // Only rows 2, 6, 8 and 13 of the review of systems change, and only in the wrong words.
    const QStringList ros = Dump(db(), "SELECT MedItemNo, MedItem FROM MedItems WHERE MedItemType = 'ROS' ORDER BY 1");
    // The loop reads both lists with one index, so their lengths must agree before it starts.
    ASSERT_EQ(ros.size(), rosBefore.size());
    for (int i = 0; i < ros.size(); ++i) {
        // The expected row is worked out by applying the step's own correction list to the earlier
        // text. The number before the first bar selects the corrections: "3|..." gives 3, for
        // which there are none, so that row has to come back unchanged.
        QString expected = rosBefore[i];
        const int no = expected.section('|', 0, 0).toInt();
        for (const RosCorrection& c : RosCorrections())
            if (c.number == no) expected.replace(c.wrong, c.right);
        EXPECT_EQ(ros[i], expected);
    }
    EXPECT_TRUE(ros.join("\n").contains("horseness"));  // row 3 is not one of them
    // The loop above takes its expectations from RosCorrections and would agree with a gap in that
    // list. Here the wrong words are written out, so the check does not depend on it.
    EXPECT_FALSE(Dump(db(), "SELECT MedItem FROM MedItems WHERE MedItemType = 'ROS' AND MedItemNo IN (2, 6, 8, 13)")
                     .join(" ")
                     .contains(QRegularExpression("horseness|meiena|parethesias|dysmenorrea")));
}

// One physical exam row, even a single user's, stops the whole block: no standard texts are added,
// and the corrections to the review of systems are skipped with them.
TEST_F(Step1150Test, ExistingPhysicalExamRowStopsTextsAndCorrections) {
    db().Execute("INSERT INTO MedItems (MedItemType, MedItemNo, MedItem, UID) VALUES ('PE', 1, 'Own text', 'jdoe')");
    const QStringList before = Dump(db(), "SELECT * FROM MedItems ORDER BY 1, 2");
    Update1150(ctx);
    EXPECT_EQ(Dump(db(), "SELECT * FROM MedItems ORDER BY 1, 2"), before);
}

TEST_F(Step1150Test, PreferencesTablesAndEveryPassChanges) {
    // The two planted rows have opposite effects. The RemoteURL row does not stop the all-users
    // row, which goes into the category "Interface", but the PreviewFont row does, so PreviewFont
    // is absent from the list expected below.
    db().Execute("INSERT INTO User_Preferences (UP_UserID, UP_Pref_Category, UP_Pref_Detail, UP_PD_Value) "
                 "VALUES ('jdoe', 'Interfaces', 'RemoteURL', 'x'), ('jdoe', 'General', 'PreviewFont', 'Courier')");
    Update1150(ctx);
    EXPECT_EQ(Dump(db(), "SELECT UP_UserID, UP_Pref_Category, UP_Pref_Detail, UP_PD_Value, UP_LastModUid "
                         "FROM User_Preferences WHERE UP_UserID = '![ALL]!' AND UP_Pref_Detail IN ('RemoteURL', "
                         "'PQRSProPartnerName', 'PQRSProPartnerPassword', 'ERxFromNote', 'RxShowDetailsDD', "
                         "'PreviewFont', 'PreviewFontSize', 'MedLinePlusURL') ORDER BY UP_ID"),
              (QStringList{"![ALL]!|Interface|RemoteURL|http://support.example.test|admin",
                           "![ALL]!|Interfaces|PQRSProPartnerName|partner-account|admin",
                           "![ALL]!|Interfaces|PQRSProPartnerPassword|k8Zq#r2|admin",
                           "![ALL]!|Interfaces|ERxFromNote|1|admin", "![ALL]!|Interfaces|RxShowDetailsDD|1|admin",
                           "![ALL]!|General|PreviewFontSize|10|admin",
                           "![ALL]!|Interfaces|MedLinePlusURL|https://connect.medline.example.test/medlineplus/"
                           "services/mpconnect_service.cfm|admin"}));
    EXPECT_EQ(Dump(db(), "SELECT UP_PD_Value FROM User_Preferences WHERE UP_Pref_Detail = 'PreviewFont'"),
              QStringList{"Courier"});
    for (const char* table : {"MasterMedListing", "Meds_3rd_Party", "Allergy_3rd_Party", "PMA_Status", "PQRSMeasures"})
        EXPECT_TRUE(IsTableThere(&db(), table)) << table;
    // The table is read without a filter, so this is its full content after the step; an
    // AllergyList entry would show up as an extra row.
    EXPECT_EQ(Dump(db(), "SELECT list_name, list_name_engl FROM List_of_Lists ORDER BY ctid"),
              (QStringList{"Locations|Locations", "MedItems|Physical Exam", "MedItems|Review of Systems"}));
    // An empty statement means that there is no primary key to drop, so the step has removed the
    // one on ROSBodyChart.
    EXPECT_EQ(GetDropPKSQL(&db(), "ROSBodyChart"), "");

    // What comes back is removed again; nothing else changes.
    db().Execute("INSERT INTO List_of_Lists (list_name, list_name_engl) VALUES ('AllergyList', 'Allergies')");
    db().Execute("ALTER TABLE ROSBodyChart ADD CONSTRAINT PK_ROSBodyChart PRIMARY KEY (session_id)");
    // Version 1150 is already marked, but the step removes the list entry and the key again. Its
    // other parts are guarded: the mark and the ERxFromNote preference both stay single.
    Update1150(ctx);
    EXPECT_EQ(Count("List_of_Lists where list_name = 'AllergyList'"), 0);
    EXPECT_EQ(GetDropPKSQL(&db(), "ROSBodyChart"), "");
    EXPECT_EQ(Count("SchemaInfo where Version = 1150"), 1);
    EXPECT_EQ(Count("User_Preferences where UP_Pref_Detail = 'ERxFromNote'"), 1);
}

TEST_F(Step1150Test, MedicationTablesKeepTheirRules) {
    Update1150(ctx);
    db().Execute("INSERT INTO Meds_3rd_Party (M3P_PatientID, M3P_Rx_UID) VALUES ('P1', 'R1'), ('P2', 'R2')");
    // The ids count downwards from 0, so the descending sort gives the rows in the order they were
    // inserted.
    EXPECT_EQ(Dump(db(), "SELECT M3P_UID, (M3P_EntryDate IS NOT NULL)::int FROM Meds_3rd_Party ORDER BY 1 DESC"),
              (QStringList{"0|1", "-1|1"}));
    // Rows that leave the prescription and its change time Null: the unique index sees one value.
    db().Execute("INSERT INTO Meds_3rd_Party (M3P_PatientID) VALUES ('P3')");
    // The patients differ, so the refusal shows that the patient is not part of the unique index.
    // PostgreSQL normally lets Nulls repeat in such an index; this one has to treat them as equal.
    EXPECT_THROW(db().Execute("INSERT INTO Meds_3rd_Party (M3P_PatientID) VALUES ('P4')"), vl::db::DbError);
    db().Execute("INSERT INTO Allergy_3rd_Party (A3P_Allergy) VALUES ('Penicillin')");
    EXPECT_EQ(Dump(db(), "SELECT A3P_UID FROM Allergy_3rd_Party"), QStringList{"0"});
    db().Execute("INSERT INTO MasterMedListing (patientid) VALUES ('P1')");
    EXPECT_EQ(Dump(db(), "SELECT EditModification FROM MasterMedListing"), QStringList{"0"});
    db().Execute("INSERT INTO PMA_Status (patient_id, DateCreated, PMAType) VALUES ('P1', '2026/01/02', 'ABC')");
    // The same patient, date and type a second time must be refused by the table itself.
    EXPECT_THROW(db().Execute("INSERT INTO PMA_Status (patient_id, DateCreated, PMAType) VALUES ('P1', '2026/01/02', 'ABC')"),
                 vl::db::DbError);
}

}  // namespace

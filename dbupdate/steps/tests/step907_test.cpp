// Step 907 and the outcome content it loads or brings up to date.
#include "dbupdate/content/OutcomeContent.h"
#include "dbupdate/probes/Probes.h"
#include "dbupdate/steps/Step907.h"
#include "dbupdate/steps/tests/content_steps_fixture.h"
#include "testsupport/ScriptedUi.h"

namespace vl::dbupdate::testing {
namespace {

using vl::test::ScriptedUi;

// An answer list joins its entries with a bar, and each entry is a score, a tab and a label. The
// first entry has a blank as its score, so "No Response" stays distinct from a real 0. Dump also
// puts bars between columns, so an expected row holds the whole list as part of one longer string.
const QString kFrequency =
    " \tNo Response|0\tNot at all|1\tSeveral days|2\tMore than half the days|3\tNearly every day";
const QString kDifficulty =
    " \tNo Response|0\tNot difficult at all|1\tSomewhat difficult|2\tVery difficult|3\tExtremely difficult";
const QString kInstructions = "Over the last 2 weeks how often have you been bothered by any of the following problems";

// The base fixture supplies five outcome measures and no subscales, which is where the counts of 5
// and 7 measures in these tests come from.
class Step907Test : public ContentStepsTest {
protected:
    // Sorting by QItemID keeps the order in which the items were numbered, so a load that mixes up
    // its questions fails the comparison. A NULL is printed as <null>.
    QStringList Items() {
        return Dump(db(), "Select QID, QNumber, QItem, QScore, QItemScale from OutcomeQuestionnairesItems Order by QItemID");
    }
    // The tables are built from the same SQL functions the content code offers, but left empty.
    // What a test then puts in them decides the path of the step: with both empty it loads the
    // questionnaires, with rows present it only brings answer lists up to date.
    void CreateQuestionnaireTables() {
        db().Execute(OutcomeQuestionnaireTable());
        db().Execute(OutcomeQuestionnaireItemsTable());
    }
};

// These texts are stored in the database and compared as a whole, so a changed blank or tab
// matters. The lengths are a second check that does not rest on the constants above. For the
// frequency list the five entries have 13, 12, 14, 25 and 18 characters, a tab counting as one,
// and four bars make it 86.
TEST(OutcomeAnswerListsTest, HaveTheirPublishedForm) {
    EXPECT_EQ(FrequencyAnswerList(), kFrequency);
    EXPECT_EQ(DifficultyAnswerList(), kDifficulty);
    EXPECT_EQ(FrequencyAnswerList().size(), 86);
    EXPECT_EQ(DifficultyAnswerList().size(), 96);
    EXPECT_EQ(OutcomeInstructions(), kInstructions);
    EXPECT_EQ(OutcomeInstructions().size(), 87);
}

TEST_F(Step907Test, FirstRunLoadsTheQuestionnairesAndCreatesTheTables) {
    ScriptedUi ui;
    Update907(ctx);

    // The question counts of 10 and 7 match the seventeen items expected below. The tenth PHQ
    // question is the one about difficulty.
    EXPECT_EQ(Dump(db(), "Select QID, QName, QNumberQuestions, QScales, QInstructions from OutcomeQuestionnaires Order by QID"),
              QStringList({"1|Patient Health Questionnaire-9 (PHQ)|10|1|" + kInstructions,
                           "2|GAD-7|7|1|" + kInstructions}));
    // Items 1 to 9 of the PHQ and all GAD-7 items take the frequency list and have QItemScale 1.
    // Item 10 takes the difficulty list and has scale 0. The long dashes are outside ASCII, hence
    // the conversion from UTF-8.
    EXPECT_EQ(Items(),
              QStringList({
                  "1|1|1. Little interest or pleasure in doing things|" + kFrequency + "|1",
                  "1|2|2. Feeling down, depressed, or hopeless|" + kFrequency + "|1",
                  "1|3|3. Trouble falling or staying asleep, or sleeping too much|" + kFrequency + "|1",
                  "1|4|4. Feeling tired or having little energy|" + kFrequency + "|1",
                  "1|5|5. Poor appetite or overeating|" + kFrequency + "|1",
                  QString::fromUtf8("1|6|6. Feeling bad about yourself \u2014 or that you are a failure or have let "
                                    "yourself or your family down|") + kFrequency + "|1",
                  "1|7|7. Trouble concentrating on things, such as reading the newspaper or watching television|" +
                      kFrequency + "|1",
                  QString::fromUtf8("1|8|8. Moving or speaking so slowly that other people could have noticed? Or the "
                                    "opposite \u2014 being so fidgety or restless that you have been moving around a "
                                    "lot more than usual|") + kFrequency + "|1",
                  "1|9|9. Thoughts that you would be better off dead or of hurting yourself in some way|" + kFrequency +
                      "|1",
                  "1|10|If you checked off any problems, how difficult have these problems made it for you to do your "
                  "work, take care of things at home, or get along with other people?|" + kDifficulty + "|0",
                  "2|1|1. Feeling nervous, anxious, or on edge|" + kFrequency + "|1",
                  "2|2|2. Not being able to stop or control worrying|" + kFrequency + "|1",
                  "2|3|3. Worrying too much about different things|" + kFrequency + "|1",
                  "2|4|4. Trouble relaxing|" + kFrequency + "|1",
                  "2|5|5. Being so restless that it is hard to sit still|" + kFrequency + "|1",
                  "2|6|6. Becoming easily annoyed or irritable|" + kFrequency + "|1",
                  "2|7|7. Feeling afraid, as if something awful might happen|" + kFrequency + "|1",
              }));
    // The new measures follow the five existing ones as 6 and 7, and their last column points back
    // to questionnaires 1 and 2. The top scores come from the highest answer, 3: nine items give
    // 27 and seven give 21. The tenth PHQ item is listed in the item count but adds nothing to the
    // range.
    EXPECT_EQ(Dump(db(), "Select MeasureId, Measure, NbrItems, NbrSubScales, ScoreType, ScoreLo, ScoreHi, "
                         "OutcomeQuestionnaireID from OutcomeMeasures Where MeasureId > 5 Order by MeasureId"),
              QStringList({"6|Patient Health Questionnaire-9 (PHQ)|10|1|Rating|0|27|1", "7|GAD-7|7|1|Rating|0|21|2"}));
    // Each measure needs its subscale row; a measure that cannot get one is not registered at all,
    // as a later test shows.
    EXPECT_EQ(Dump(db(), "Select MeasureID, Order_Of_Scale, SubScale_ID, SubScaleName from OutcomeSubScales Order by MeasureID"),
              QStringList({"6|1|PHQ9|Patient Health Questionnaire", "7|1|GAD7|Anxiety Score"}));
    EXPECT_EQ(GetColumnType(&db(), "OutcomeMeasures", "OutcomeQuestionnaireID"), 3);

    for (const char* table : {"OutcomeQuestionnairesAnswers", "CVIAnnouncements", "DocNewMenu", "EM_PFSH", "EM_PFSHAbrv",
                              "EM_HPI_ChiefComplaint", "EM_HPI_Conditions", "EM_MMSE", "EM_MedDecisionMaking"})
        EXPECT_TRUE(IsTableThere(&db(), table)) << table;
    EXPECT_EQ(Count("OutcomeQuestionnairesAnswers"), 0);
    // The key of EM_HPI_Conditions spans two columns, so one session can hold several conditions,
    // told apart by their order number.
    EXPECT_EQ(Dump(db(), "Select conname, pg_get_constraintdef(oid) from pg_constraint Where conname In "
                         "('pk_em_hpi_conditions', 'pk_cviannouncements', 'pk_outcomequestionnaires') Order by 1"),
              QStringList({"pk_cviannouncements|PRIMARY KEY (cvianouncementsid)",
                           "pk_em_hpi_conditions|PRIMARY KEY (session_id, condition_order)",
                           "pk_outcomequestionnaires|PRIMARY KEY (qid)"}));
    EXPECT_TRUE(IsIndexThere(&db(), "DocNewMenu_idx"));
    EXPECT_TRUE(IsIndexThere(&db(), "CVIAnnouncements_idx"));

    EXPECT_EQ(Dump(db(), "Select SectnName, SectnForm, IsUserForm, UserFormID from DocSections Order by SectnID"),
              QStringList({"Past, Family, Social History|frmPFSH|0|0",
                           "Past, Family, Social History - Short|frmPFSHAbrv|0|0", "HPI|frmHPI|0|0",
                           "Mini Mental Status Exam|frmMMSE|0|0", "Medical Decision Making|frmMedDecision|0|0"}));
    const struct { const char* table; const char* column; int type; int size; } columns[] = {
        {"VitalsExam", "sleep", 200, 300},   {"VitalsExam", "wtnochange", 2, 2},  {"VitalsExam", "alcoholuse", 200, 300},
        {"NoteTypes", "Notestatus", 2, 2},   {"sessions", "visittype", 200, 50},  {"DocSections", "SectnName", 200, 60},
        {"DocListBar", "BarTitle", 200, 60}, {"sessions", "SignatureName", 200, 150},
        {"sessions", "SignatureNameSuper", 200, 150}, {"patient_info", "Minor_other_cphone", 200, 20},
        {"EM_MedDecisionMaking", "Formulation", 201, 2147483647}, {"EM_PFSH", "PastMed_Med_Hx", 200, 300},
    };
    for (const auto& c : columns) {
        SCOPED_TRACE(std::string(c.table) + "." + c.column);
        EXPECT_EQ(GetColumnType(&db(), c.table, c.column), c.type);
        EXPECT_EQ(GetColumnSize(&db(), c.table, c.column), c.size);
    }
    EXPECT_EQ(Count("SchemaInfo Where Version = 907"), 1);
}

// With rows present the step rewrites answer lists and loads nothing. The questionnaire is found
// by name, whatever its case, and of the two PHQ entries only QID 4 is touched, not the later 9.
TEST_F(Step907Test, ExistingItemsGetTheirAnswerListsRewritten) {
    CreateQuestionnaireTables();
    db().Execute("Insert into OutcomeQuestionnaires (QID, QName) Values (4, 'PATIENT HEALTH QUESTIONNAIRE-9 (PHQ)'), "
                 "(9, 'Patient Health Questionnaire-9 (PHQ)'), (5, 'GAD-7'), (6, 'Other')");
    // The question numbers lie on and around the limits. For the PHQ, 1 and 9 get the frequency
    // list and 10 the difficulty list, while 0, 11 and NULL keep their old text. For GAD-7 the
    // number 8 is rewritten as well, so its rows are not limited to its seven questions. QID 6 has
    // another name and stays.
    db().Execute("Insert into OutcomeQuestionnairesItems (QID, QNumber, QScore) Values "
                 "(4, 0, 'old'), (4, 1, 'old'), (4, 9, 'old'), (4, 10, 'old'), (4, 11, 'old'), (4, NULL, 'old'), "
                 "(9, 1, 'old'), (5, 1, 'old'), (5, 8, 'old'), (6, 1, 'old')");
    ScriptedUi ui;
    Update907(ctx);
    EXPECT_EQ(Dump(db(), "Select QID, QNumber, QScore from OutcomeQuestionnairesItems Order by QItemID"),
              QStringList({"4|0|old", "4|1|" + kFrequency, "4|9|" + kFrequency, "4|10|" + kDifficulty, "4|11|old",
                           "4|<null>|old", "9|1|old", "5|1|" + kFrequency, "5|8|" + kFrequency, "6|1|old"}));
    EXPECT_EQ(Count("OutcomeQuestionnaires"), 4);  // no load
    // Registering measures belongs to the load, so without a load the five existing ones remain
    // alone.
    EXPECT_EQ(Count("OutcomeMeasures"), 5);
}

// The fix-up is all or nothing: a failure of its last statement leaves the first one's
// rows as they were, and stops the step (so the run, and a later run repeats it).
TEST_F(Step907Test, AFixUpThatFailsChangesNothingAndStopsTheStep) {
    CreateQuestionnaireTables();
    db().Execute("Insert into OutcomeQuestionnaires (QID, QName) Values (4, 'Patient Health Questionnaire-9 (PHQ)'), "
                 "(5, 'GAD-7')");
    db().Execute("Insert into OutcomeQuestionnairesItems (QID, QNumber, QScore) Values (4, 1, 'old'), (5, 1, 'old')");
    // The GAD-7 rows refuse a new answer list; the PHQ-9 rows are rewritten before them.
    db().Execute("ALTER TABLE OutcomeQuestionnairesItems ADD CONSTRAINT gad_test_refuses CHECK (QID <> 5 OR QScore = 'old')");
    ScriptedUi ui;  // the run's stop message tells
    // The exception is caught by hand because its text and its SQL state are both checked;
    // ADD_FAILURE covers the case that nothing is thrown.
    try {
        Update907(ctx);
        ADD_FAILURE() << "no failure";
    } catch (const vl::db::DbError& e) {
        EXPECT_TRUE(e.Description().startsWith("The answer lists of the PHQ-9 and GAD-7 questionnaires could not be "
                                               "brought up to date; they were left as they were, and the next update "
                                               "tries again. "))
            << e.Description().toStdString();
        // 23514 is PostgreSQL's code for a violated check constraint. The step puts its own
        // explanation in front of the message but must pass the original state on.
        EXPECT_EQ(e.SqlState(), "23514");
    }
    EXPECT_EQ(Dump(db(), "Select QID, QScore from OutcomeQuestionnairesItems Order by QID"),
              QStringList({"4|old", "5|old"}));
    EXPECT_EQ(Count("SchemaInfo Where Version = 907"), 0);
    db().Execute("ALTER TABLE OutcomeQuestionnairesItems DROP CONSTRAINT gad_test_refuses");
    // Because the version was not marked, the same step can simply be run again, and now both rows
    // are rewritten.
    Update907(ctx);
    EXPECT_EQ(Dump(db(), "Select QID, QScore from OutcomeQuestionnairesItems Order by QID"),
              QStringList({"4|" + kFrequency, "5|" + kFrequency}));
}

// A single item row is enough to prevent the load, even with no questionnaire in the other table.
// The row itself stays as it was: the rewrite looks for the questionnaires by name and finds none,
// although QID 1 is the number a fresh load would give the PHQ.
TEST_F(Step907Test, OnlyItemsPresentIsEnoughForTheFixUp) {
    CreateQuestionnaireTables();
    db().Execute("Insert into OutcomeQuestionnairesItems (QID, QNumber, QScore) Values (1, 1, 'old')");
    ScriptedUi ui;
    Update907(ctx);
    EXPECT_EQ(Count("OutcomeQuestionnaires"), 0);
    EXPECT_EQ(Items(), QStringList({"1|1|<null>|old|<null>"}));
}

TEST_F(Step907Test, AMeasureThatCannotBeRegisteredIsToldAndTheQuestionnairesStay) {
    // Without this table the questionnaires still load, but the registration that follows cannot
    // write its subscale.
    db().Execute("DROP TABLE OutcomeSubScales");
    // In silent mode the message goes to the standard error stream, so the test captures that and
    // needs no scripted dialog.
    ctx.silentMode = true;
    ::testing::internal::CaptureStderr();
    Update907(ctx);
    const QString err = QString::fromStdString(::testing::internal::GetCapturedStderr());
    EXPECT_TRUE(err.startsWith("Veltrane Update Error: The outcome questionnaires were loaded, but these could not be "
                               "registered as outcome measures: Patient Health Questionnaire-9 (PHQ) ("))
        << err.toStdString();
    EXPECT_EQ(Count("OutcomeQuestionnaires"), 2);
    EXPECT_EQ(Count("OutcomeQuestionnairesItems"), 17);
    // The measure and its subscale stand or fall together, so the count stays at the original
    // five.
    EXPECT_EQ(Count("OutcomeMeasures"), 5);  // no measure without its subscale
    // A failed registration is only reported and the step still marks its version, unlike a failed
    // load or a failed rewrite, which stop it before the mark.
    EXPECT_EQ(Count("SchemaInfo Where Version = 907"), 1);
}

TEST_F(Step907Test, ALoadMadeToFailPartWayLeavesBothTablesEmptyAndTheRerunLoads) {
    CreateQuestionnaireTables();
    // The refused text is the fourth GAD-7 item, the fourteenth of seventeen in load order. The
    // failure therefore comes after the PHQ has gone in, and empty tables afterwards prove that
    // those rows were taken back too.
    db().Execute("ALTER TABLE OutcomeQuestionnairesItems ADD CONSTRAINT q_test_refuses CHECK (QItem <> '4. Trouble relaxing')");
    ScriptedUi ui;  // the run's stop message tells, not the load
    try {
        Update907(ctx);
        ADD_FAILURE() << "no failure";
    } catch (const vl::db::DbError& e) {
        EXPECT_TRUE(e.Description().startsWith(
            "The outcome questionnaires PHQ-9 and GAD-7 could not be loaded; the questionnaire tables were left empty, "
            "the database keeps its version and the next update loads them again. "))
            << e.Description().toStdString();
        EXPECT_EQ(e.SqlState(), "23514");
    }
    EXPECT_EQ(Count("OutcomeQuestionnaires"), 0);
    EXPECT_EQ(Count("OutcomeQuestionnairesItems"), 0);
    // Measures are registered after the load, so a load that fails must not leave any behind.
    EXPECT_EQ(Count("OutcomeMeasures"), 5);
    EXPECT_EQ(Count("SchemaInfo Where Version = 907"), 0);  // the step stopped there

    db().Execute("ALTER TABLE OutcomeQuestionnairesItems DROP CONSTRAINT q_test_refuses");
    Update907(ctx);
    EXPECT_EQ(Count("OutcomeQuestionnaires"), 2);
    EXPECT_EQ(Count("OutcomeQuestionnairesItems"), 17);
    // The rerun adds two measures to the five, each with one subscale.
    EXPECT_EQ(Count("OutcomeMeasures"), 7);
    EXPECT_EQ(Count("OutcomeSubScales"), 2);
}

// The step adds some missing columns to tables it finds, but not every column a new table would
// have: EM_MedDecisionMaking gains Assets and does not gain Formulation.
TEST_F(Step907Test, OlderTablesGetTheirMissingColumnsOnly) {
    db().Execute("CREATE TABLE DocNewMenu (NoteName varchar(100), NoteId integer, uid varchar(20))");
    db().Execute("CREATE TABLE EM_MedDecisionMaking (session_id integer NOT NULL PRIMARY KEY, TxPlan varchar(700))");
    // The width of 40 is kept, where a first run ends with 60. The longest section name the step
    // adds, "Past, Family, Social History - Short", has 36 characters and still fits.
    db().Execute("ALTER TABLE DocSections ALTER COLUMN SectnName TYPE varchar(40)");
    db().Execute("DROP TABLE DocListBar");
    // The form name is in capitals to show that an existing section is recognized whatever its
    // case. The step then adds four of its five sections, which makes the total 5, and the
    // practice's own title stays.
    db().Execute("Insert into DocSections (SectnName, SectnForm, IsUserForm, UserFormID) Values ('History of illness', 'FRMHPI', 0, 0)");
    ScriptedUi ui;
    Update907(ctx);
    EXPECT_TRUE(IsColThere(&db(), "DocNewMenu", "MenuOrder"));
    EXPECT_TRUE(IsColThere(&db(), "EM_MedDecisionMaking", "Assets"));
    EXPECT_FALSE(IsColThere(&db(), "EM_MedDecisionMaking", "Formulation"));
    EXPECT_EQ(GetColumnSize(&db(), "DocSections", "SectnName"), 40);
    EXPECT_EQ(Count("DocSections Where lower(SectnForm) = 'frmhpi'"), 1);
    EXPECT_EQ(Count("DocSections"), 5);
}

TEST_F(Step907Test, TestNamesFollowTheirMeasureAboveFive) {
    // The doubled quote is SQL for one apostrophe, so the name must pass through the sync intact.
    // Measure 7 has no name, to show what its test rows receive.
    db().Execute("Insert into OutcomeMeasures (MeasureId, Measure) Values (6, 'Children''s Global Assessment'), (7, NULL)");
    // The rows cover each outcome. p1 is renamed and p2 is already right. p3 and p6 have no name
    // and keep NULL. p4 belongs to measure 5, which is not above the limit, and stays. p5 loses
    // its old name and gets an empty text, since its measure has none.
    db().Execute("Insert into outcome_msrs (patient_id, outcome_msr_id, outcome_test_name) Values "
                 "('p1', 6, 'Old name'), ('p2', 6, 'Children''s Global Assessment'), ('p3', 6, NULL), "
                 "('p4', 5, 'Anything'), ('p5', 7, 'Was named'), ('p6', 7, NULL)");
    ScriptedUi ui;
    EXPECT_TRUE(SyncOutcomeTestNames(ctx));
    EXPECT_EQ(Dump(db(), "Select patient_id, outcome_test_name from outcome_msrs Order by patient_id"),
              QStringList({"p1|Children's Global Assessment", "p2|Children's Global Assessment", "p3|<null>",
                           "p4|Anything", "p5|", "p6|<null>"}));
}

TEST_F(Step907Test, MeasureTwelveGetsItsSubscalesOnlyWhenItHasNone) {
    ScriptedUi ui;
    AddMeasure12SubScales(ctx);
    // The second call must find the seven rows of the first and add nothing, or every subscale
    // would appear twice.
    AddMeasure12SubScales(ctx);
    EXPECT_EQ(Dump(db(), "Select MeasureID, Order_Of_Scale, SubScale_ID, SubScaleName from OutcomeSubScales "
                         "Where MeasureID = 12 Order by Order_Of_Scale"),
              QStringList({"12|1|Med|Medical Status", "12|2|Emp|Employment Status", "12|3|D-A|Drugs/Alcohol",
                           "12|4|Fam|Family History", "12|5|F-S|Family/Social History", "12|6|Leg|Legal Status",
                           "12|7|Psy|Psychiatric Status"}));
    // One remaining row is enough to block the insert: the function does not fill gaps, so
    // subscales that a practice has removed do not come back.
    db().Execute("Delete from OutcomeSubScales Where Order_Of_Scale > 1");
    AddMeasure12SubScales(ctx);
    EXPECT_EQ(Count("OutcomeSubScales Where MeasureID = 12"), 1);
}

}  // namespace
}  // namespace vl::dbupdate::testing

// The copy of the treatment-planner library into the product database, from an in-memory
// source.
#include "dbupdate/content/PlannerContent.h"
#include "dbupdate/content/tests/ContentTexts.h"
#include "dbupdate/probes/Probes.h"
#include "testsupport/ScriptedUi.h"
#include "testsupport/TestDatabase.h"

#include <gtest/gtest.h>
#include <ostream>

// Copies an in-memory library into the W_ tables with PopulateWileyContent and checks row counts,
// progress values, messages and which library tables were read. The fixture creates the target
// tables and collects progress; a test scripts the messages it expects in a ScriptedUi before it
// starts the copy. Library() is the intact source, which a test varies to provoke a failure.
// Tables are copied one after another: a failure undoes the table it hits, ends the run and leaves
// the earlier tables filled.
inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }

using namespace vl::dbupdate;
using vl::dbupdate::testing::kIcd10NoticeText;
using vl::dbupdate::testing::kPlannerError;
using vl::dbupdate::testing::kPlannerNotice;
using vl::test::ScriptedUi;
using T = PlannerMemorySource::Table;

namespace {

// Null is written as <null> to keep it apart from empty text. Rows come in the order of the query,
// so a query that can return several needs an ORDER BY.
QStringList Dump(vl::db::Connection& c, const QString& sql) {
    QStringList rows;
    auto rs = c.Query(sql);
    for (; !rs.Eof(); rs.MoveNext()) {
        QStringList fields;
        for (int i = 0; i < rs.FieldCount(); ++i) fields << (rs.Field(i).isNull() ? "<null>" : rs.Field(i).toText());
        rows << fields.join('|');
    }
    return rows;
}

PlannerMemorySource Library() {
    PlannerMemorySource s;
    // 70,004 characters, more than a 16-bit length can count, with an apostrophe near the end that
    // would break a statement if it were pasted in unescaped.
    const QString longText = QString(70000, QChar('x')) + "'end";
    s.SetTable("BehavioralDefinition", T{{"GroupId", "ProblemNumber", "DefinitionNumber", "Description"},
                                         {{1, 1, 1, "Feels sad."}, {1, 1, 2, longText}}});
    s.SetTable("Goal", T{{"GroupId", "ProblemNumber", "GoalNumber", "Description"}, {{1, 1, 1, "Mood lifts."}}});
    s.SetTable("Intervention", T{{"GroupId", "ProblemNumber", "InterventionNumber", "IsEvidenceBased", "Description"},
                                 {{1, 1, 1, 1, "Teach the client's family."}, {1, 1, 2, 0, "Assign a log."}}});
    s.SetTable("Objective", T{{"GroupId", "ProblemNumber", "ObjectiveNumber", "IsEvidenceBased", "Description"},
                              {{1, 1, 1, 1, "Names triggers."}}});
    s.SetTable("Problem", T{{"GroupId", "ProblemNumber", "Description"}, {{1, 1, "Depression"}, {2, 1, "Anxiety"}}});
    s.SetTable("ProblemGroup", T{{"GroupId", "Description"}, {{1, "Adult"}, {2, "Child"}}});
    // The second row has no intervention number. This target accepts the Null, whereas
    // W_Intervention refuses one in its column of that name.
    s.SetTable("ObjectiveIntervention", T{{"GroupId", "ProblemNumber", "ObjectiveNumber", "InterventionNumber"},
                                          {{1, 1, 1, 1}, {1, 1, 1, vl::db::Value()}}});
    return s;
}

// In the order of the copy, which is also the order of the numbers in Counts(): "2 1 0 0 0 0 0"
// means that the run ended at W_Intervention.
const char* const kTargets[] = {"W_BehavioralDefinition", "W_Goal", "W_Intervention", "W_Objective",
                                "W_Problem", "W_ProblemGroup", "W_ObjectiveIntervention"};

class PlannerCopyTest : public vl::test::DbTest {
protected:
    void SetUp() override {
        DbTest::SetUp();
        for (const PlannerTable& t : PlannerTables()) db().Execute(t.text());
        ctx.product = &db();
        // A test that sets its own setProgress2 replaces this one and must fill progress itself.
        ctx.setProgress2 = [this](int p) { progress.push_back(p); };
    }
    void ExpectNotice(ScriptedUi& ui) {
        ui.ExpectMessage(kPlannerNotice, "Veltrane Update", vl::ui::vbOK, vl::ui::vbOKOnly | vl::ui::vbInformation);
    }
    void ExpectError(ScriptedUi& ui, const QString& description) {
        ui.ExpectMessage(kPlannerError + description, "Veltrane Update Error", vl::ui::vbOK,
                         vl::ui::vbOKOnly | vl::ui::vbCritical);
    }
    // Row counts of the seven targets, with -1 for a table that does not exist, so that a dropped
    // table differs from an empty one.
    QString Counts() {
        QStringList n;
        for (const char* t : kTargets)
            n << QString::number(IsTableThere(&db(), t) ? db().Query(QString("Select Count(*) As n from ") + t).Int("n") : -1);
        return n.join(' ');
    }

    StepContext ctx;
    std::vector<int> progress;
};

TEST_F(PlannerCopyTest, EmptyTablesGetTheWholeLibrary) {
    PlannerMemorySource source = Library();
    QStringList panel;  // what the caption and the second panel went through
    ctx.setCaption2 = [&](const QString& caption) { panel << "caption " + caption; };
    ctx.showProgress2 = [&](bool shown) { panel << (shown ? "shown" : "hidden"); };
    ctx.setProgress2 = [&](int p) {
        progress.push_back(p);
        panel << QString::number(p);
    };
    ScriptedUi ui;
    ExpectNotice(ui);
    PopulateWileyContent(ctx, source);
    // Seven tables give only six progress values, so a value does not stand for one table. The
    // panel is shown before the first value and hidden after 100.
    EXPECT_EQ(panel, (QStringList{"shown", "caption Updating for Wiley Treatment Planner Content", "20", "40", "60", "80",
                                  "90", "100", "hidden"}));
    EXPECT_EQ(Counts(), "2 1 2 1 2 2 2");
    EXPECT_EQ(progress, (std::vector<int>{20, 40, 60, 80, 90, 100}));
    EXPECT_FALSE(source.IsOpen());
    // ShortDescription and IsCustom have no field in the library: the copy leaves the first Null
    // and sets the second to 0, which marks the row as not the practice's own.
    EXPECT_EQ(Dump(db(), "SELECT GroupID, ProblemNumber, InterventionNumber, Description, ShortDescription, IsCustom, "
                         "IsEvidenceBased FROM W_Intervention ORDER BY 3"),
              (QStringList{"1|1|1|Teach the client's family.|<null>|0|1", "1|1|2|Assign a log.|<null>|0|0"}));
    EXPECT_EQ(Dump(db(), "SELECT GroupID, ObjectiveNumber, IsCustom, IsEvidenceBased FROM W_Objective"),
              QStringList{"1|1|0|1"});
    // Unlike interventions and objectives, problems keep a Null IsCustom. The cast to text lets
    // COALESCE return the word 'null' for it.
    EXPECT_EQ(Dump(db(), "SELECT GroupID, ProblemNumber, Description, COALESCE(IsCustom::text, 'null') FROM W_Problem "
                         "ORDER BY 1"),
              (QStringList{"1|1|Depression|null", "2|1|Anxiety|null"}));
    // A long description is stored whole.
    EXPECT_EQ(Dump(db(), "SELECT length(Description), right(Description, 4) FROM W_BehavioralDefinition "
                         "WHERE DefinitionNumber = 2"),
              QStringList{"70004|'end"});
    // PostgreSQL sorts Null last in ascending order.
    EXPECT_EQ(Dump(db(), "SELECT InterventionNumber FROM W_ObjectiveIntervention ORDER BY 1"), (QStringList{"1", "<null>"}));
}

TEST_F(PlannerCopyTest, MissingFileIsReportedAndTheUpdateGoesOn) {
    PlannerMemorySource source = PlannerMemorySource::Unopenable("Could not find file '/opt/veltrane/TreatmentPlanner.mdb'.");
    ScriptedUi ui;
    ExpectNotice(ui);
    ExpectError(ui, "Could not find file '/opt/veltrane/TreatmentPlanner.mdb'.");
    // Outside silent mode a failure is a message and not an exception. Progress still ends at 100,
    // without the steps in between.
    EXPECT_NO_THROW(PopulateWileyContent(ctx, source));
    EXPECT_EQ(Counts(), "0 0 0 0 0 0 0");
    EXPECT_EQ(progress, std::vector<int>{100});
}

TEST_F(PlannerCopyTest, FullTablesAreLeftAndTheFileIsNotOpened) {
    // A single row, whatever it holds, makes a table count as filled. The library would have
    // brought two rows for most of these tables, so unchanged counts show that nothing was added
    // beside it.
    db().Execute("INSERT INTO W_BehavioralDefinition (GroupID, ProblemNumber, DefinitionNumber) VALUES (9, 9, 9); "
                 "INSERT INTO W_Goal (GroupID, ProblemNumber, GoalNumber) VALUES (9, 9, 9); "
                 "INSERT INTO W_Intervention (GroupID, ProblemNumber, InterventionNumber, IsCustom) VALUES (9, 9, 9, 1); "
                 "INSERT INTO W_Objective (GroupID, ProblemNumber, ObjectiveNumber, IsCustom) VALUES (9, 9, 9, 1); "
                 "INSERT INTO W_Problem (GroupID, ProblemNumber) VALUES (9, 9); "
                 "INSERT INTO W_ProblemGroup (GroupID) VALUES (9); "
                 "INSERT INTO W_ObjectiveIntervention (GroupID, ProblemNumber, ObjectiveNumber) VALUES (9, 9, 9)");
    EXPECT_EQ(Counts(), "1 1 1 1 1 1 1");
    PlannerMemorySource source = Library();
    ScriptedUi ui;  // nothing to add: no notice either
    PopulateWileyContent(ctx, source);
    EXPECT_EQ(Counts(), "1 1 1 1 1 1 1");
    EXPECT_EQ(source.OpenCount(), 0);
    EXPECT_TRUE(source.TablesRead().isEmpty());
    EXPECT_TRUE(progress.empty());
    // Not even a file that cannot be opened is a failure then, also in silent mode.
    PlannerMemorySource missing = PlannerMemorySource::Unopenable("Could not find file.");
    // In silent mode a failed open would throw, so a run without an exception shows that the
    // source was not opened.
    ctx.silentMode = true;
    EXPECT_NO_THROW(PopulateWileyContent(ctx, missing));
}

TEST_F(PlannerCopyTest, MissingTargetTableIsSkippedQuietly) {
    db().Execute("DROP TABLE W_Goal");
    PlannerMemorySource source = Library();
    ScriptedUi ui;
    ExpectNotice(ui);
    PopulateWileyContent(ctx, source);
    EXPECT_EQ(Counts(), "2 -1 2 1 2 2 2");
    // The target is looked up before its source table is read, so no rows are fetched for a table
    // that is not there.
    EXPECT_FALSE(source.TablesRead().contains("Goal"));
}

TEST_F(PlannerCopyTest, NullIntoNotNullLeavesThatTableEmptyForTheNextRun) {
    PlannerMemorySource bad = Library();
    // The first row is valid and the second breaks the constraint, so the test can tell whether
    // the good row is taken back as well.
    bad.SetTable("Intervention", T{{"GroupId", "ProblemNumber", "InterventionNumber", "IsEvidenceBased", "Description"},
                                   {{1, 1, 1, 1, "Good row"}, {1, 1, vl::db::Value(), 0, "No number"}}});
    {
        ScriptedUi ui;
        ExpectNotice(ui);
        // PostgreSQL folds unquoted names to lower case, hence w_intervention in its own text; the
        // part in brackets is added by the copy and keeps the names as written.
        ExpectError(ui, "null value in column \"interventionnumber\" of relation \"w_intervention\" violates not-null "
                        "constraint (Intervention into W_Intervention; nothing of it was copied)");
        PopulateWileyContent(ctx, bad);
    }
    // The two tables before it are whole, it and the later ones are empty.
    EXPECT_EQ(Counts(), "2 1 0 0 0 0 0");
    // The run reports its first step, fails, and goes straight to 100.
    EXPECT_EQ(progress, (std::vector<int>{20, 100}));
    EXPECT_FALSE(bad.IsOpen());

    PlannerMemorySource good = Library();
    ScriptedUi ui;
    ExpectNotice(ui);
    PopulateWileyContent(ctx, good);
    EXPECT_EQ(Counts(), "2 1 2 1 2 2 2");
    // The rerun picks up where the first one ended: the two tables that already hold rows are not
    // read again, and the other five are.
    EXPECT_EQ(good.TablesRead(), (QStringList{"Intervention", "Objective", "Problem", "ProblemGroup", "ObjectiveIntervention"}));
}

TEST_F(PlannerCopyTest, FailedInsertRollsBackTheWholeTable) {
    // The blank and bracket after the name keep the fault from hitting the statement for
    // W_ProblemGroup, which begins with the same letters.
    vl::db::FailNextStatement("COPY W_Problem (");
    PlannerMemorySource source = Library();
    ScriptedUi ui;
    ExpectNotice(ui);
    ExpectError(ui, "injected failure (Problem into W_Problem; nothing of it was copied)");
    PopulateWileyContent(ctx, source);
    // Disarms a fault that was not reached, so that it cannot strike in a later test.
    vl::db::ClearStatementFaults();
    EXPECT_EQ(Counts(), "2 1 2 1 0 0 0");
}

TEST_F(PlannerCopyTest, EmptyLibraryPassesAndCopiesNothing) {
    ctx.silentMode = true;
    ScriptedUi ui;
    // Here the tables exist but hold no rows. That is no failure, even in silent mode, and all
    // seven are read; a table missing from the source would throw instead.
    PlannerMemorySource source = EmptyPlannerLibrary();
    PopulateWileyContent(ctx, source);
    EXPECT_EQ(Counts(), "0 0 0 0 0 0 0");
    EXPECT_EQ(source.TablesRead().size(), 7);
}

TEST_F(PlannerCopyTest, SilentModeShowsNothingAndStopsOnAFailure) {
    ctx.silentMode = true;
    ScriptedUi ui;
    {
        PlannerMemorySource source = Library();
        PopulateWileyContent(ctx, source);
        EXPECT_EQ(Counts(), "2 1 2 1 2 2 2");
    }
    // With one target empty again the next run has something to add and must open the source; if
    // all were filled, the missing file would go unnoticed.
    db().Execute("DELETE FROM W_Problem");
    PlannerMemorySource missing = PlannerMemorySource::Unopenable("Could not find file '/x/TreatmentPlanner.mdb'.");
    try {
        PopulateWileyContent(ctx, missing);
        ADD_FAILURE() << "a silent run passed without its content";
    } catch (const vl::db::DbError& e) {
        // The exception carries the same text that the error message shows outside silent mode.
        EXPECT_EQ(e.Description(), kPlannerError + "Could not find file '/x/TreatmentPlanner.mdb'.");
    }
    EXPECT_EQ(progress.back(), 100);
    EXPECT_TRUE(ui.Messages().isEmpty());
}

}  // namespace

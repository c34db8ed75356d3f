// The PHQ-9 and GAD-7 questionnaires, their registration as outcome measures, and the fix-ups
// of outcome content a database already holds.
#include "dbupdate/content/OutcomeContent.h"

#include "dbupdate/content/ContentNotice.h"
#include "dbupdate/probes/Probes.h"

namespace vl::dbupdate {

using vl::db::DbError;

namespace {

// Pairs each label with the stored value at the same index, so the order of the labels decides the
// score: label 0 goes with the blank, label 2 with "1". Frequency entry 2 becomes "1", a TAB and
// "Several days". Callers must pass exactly five labels.
QString AnswerList(const char* const labels[5]) {
    static const char* const values[5] = {" ", "0", "1", "2", "3"};
    QStringList entries;
    for (int i = 0; i < 5; ++i) entries << QString::fromLatin1(values[i]) + '\t' + QString::fromUtf8(labels[i]);
    return entries.join('|');
}

// Turns a missing or closed product connection into a DbError with SQLSTATE 08003. The functions
// here that catch DbError therefore report it in the same way as a failed statement.
vl::db::Connection& Product(const StepContext& ctx) {
    if (!ctx.product || !ctx.product->IsOpen()) throw DbError(QStringLiteral("The connection to the database is not open."), "08003");
    return *ctx.product;
}

// Builds nine scored items from the wordings, numbered 1 to 9, and then the closing question as
// item 10. FixOutcomeItems picks the answer list by these numbers, so a change in the numbering
// must be made there too.
QuestionnaireContent Phq9() {
    static const char* const wordings[] = {
        "Little interest or pleasure in doing things",
        "Feeling down, depressed, or hopeless",
        "Trouble falling or staying asleep, or sleeping too much",
        "Feeling tired or having little energy",
        "Poor appetite or overeating",
        "Feeling bad about yourself \u2014 or that you are a failure or have let yourself or your family down",
        "Trouble concentrating on things, such as reading the newspaper or watching television",
        "Moving or speaking so slowly that other people could have noticed? Or the opposite \u2014 being so fidgety "
        "or restless that you have been moving around a lot more than usual",
        "Thoughts that you would be better off dead or of hurting yourself in some way",
    };
    // Aggregate initialisation follows the member order of QuestionnaireContent; the empty braces
    // are the items, filled below. The high score is nine items times the highest answer value: 9
    // x 3 = 27.
    QuestionnaireContent q{QString::fromLatin1(kPhq9Name), 1, {}, 0, 27, "PHQ9", "Patient Health Questionnaire"};
    int number = 0;
    for (const char* w : wordings) {
        ++number;
        // The number goes into the stored text as well as into its own field, so item 1 reads "1.
        // Little interest or pleasure in doing things". The wording is filled in last, so nothing
        // in it is taken for a placeholder.
        q.items.push_back({number, QStringLiteral("%1. %2").arg(number).arg(QString::fromUtf8(w)), false, 1});
    }
    // The closing question is stored without a number and is not scored.
    q.items.push_back({10,
                       "If you checked off any problems, how difficult have these problems made it for you to do your "
                       "work, take care of things at home, or get along with other people?",
                       true, 0});
    return q;
}

// Seven items, all scored and all with the frequency list, so the high score is 7 x 3 = 21. With
// no closing difficulty question, FixOutcomeItems can update its items without looking at QNumber.
QuestionnaireContent Gad7() {
    static const char* const wordings[] = {
        "Feeling nervous, anxious, or on edge",
        "Not being able to stop or control worrying",
        "Worrying too much about different things",
        "Trouble relaxing",
        "Being so restless that it is hard to sit still",
        "Becoming easily annoyed or irritable",
        "Feeling afraid, as if something awful might happen",
    };
    QuestionnaireContent q{QString::fromLatin1(kGad7Name), 1, {}, 0, 21, "GAD7", "Anxiety Score"};
    int number = 0;
    for (const char* w : wordings) {
        ++number;
        q.items.push_back({number, QStringLiteral("%1. %2").arg(number).arg(QString::fromUtf8(w)), false, 1});
    }
    return q;
}

// The QID of the first questionnaire of that name, 0 when there is none.
long long QuestionnaireId(vl::db::Connection& conn, const char* name) {
    vl::db::Recordset rs = conn.Query(
        "Select QID from OutcomeQuestionnaires where lower(QName) = lower(?) Order by QID", {QString::fromLatin1(name)});
    // Zero stands for "not there", which is why callers test for an id above 0 before they update
    // anything.
    return rs.Eof() ? 0 : rs.Int("QID");
}

}  // namespace

QString FrequencyAnswerList() {
    static const char* const labels[5] = {"No Response", "Not at all", "Several days", "More than half the days",
                                          "Nearly every day"};
    return AnswerList(labels);
}

QString DifficultyAnswerList() {
    static const char* const labels[5] = {"No Response", "Not difficult at all", "Somewhat difficult",
                                          "Very difficult", "Extremely difficult"};
    return AnswerList(labels);
}

QString OutcomeInstructions() {
    return QStringLiteral("Over the last 2 weeks how often have you been bothered by any of the following problems");
}

// Built once, on the first call, and shared afterwards, so the reference stays valid. The order
// here is the order in which LoadOutcomeQuestionnaireTables inserts the questionnaires.
const std::vector<QuestionnaireContent>& OutcomeQuestionnaireContent() {
    static const std::vector<QuestionnaireContent> content = {Phq9(), Gad7()};
    return content;
}

// Two dependent inserts: the id returned for the measure links the subscale row to it, and the 1
// written to NbrSubScales matches that single row. If the second insert fails, the first has
// already run, so the caller needs the savepoint to remove both.
void LoadOutcomeMeasuresTables(vl::db::Connection& conn, int mqid, const QString& mmeasure, int nitems,
                               int nscorelow, int nscorehi, const QString& ssubscaleid, const QString& ssubscalename) {
    vl::db::Recordset rs = conn.Query(
        "Insert into OutcomeMeasures (Measure, NbrItems, NbrSubScales, ScoreType, ScoreLo, ScoreHi, "
        "OutcomeQuestionnaireID) Values (?, ?, ?, ?, ?, ?, ?) Returning MeasureId",
        {mmeasure, nitems, 1, "Rating", nscorelow, nscorehi, mqid});
    const long long measureId = rs.Int("MeasureId");
    conn.Execute("Insert into OutcomeSubScales (MeasureID, Order_Of_Scale, SubScale_ID, SubScaleName) "
                 "Values (?, ?, ?, ?)",
                 {measureId, 1, ssubscaleid, ssubscalename});
}

// One transaction spans both questionnaires. The outer handler only records the failure in the
// result; the DbError with the user's message is thrown after the try block, once the transaction
// object is gone.
OutcomeLoadResult LoadOutcomeQuestionnaireTables(const StepContext& ctx) {
    OutcomeLoadResult result;
    try {
        vl::db::Connection& conn = Product(ctx);
        vl::db::Transaction tx(conn);
        for (const QuestionnaireContent& q : OutcomeQuestionnaireContent()) {
            // The item count includes the unscored closing question, so PHQ-9 is stored with 10
            // questions and GAD-7 with 7. The returned QID links both the items and the measure to
            // this row.
            vl::db::Recordset rs = conn.Query(
                "Insert into OutcomeQuestionnaires (QName, QNumberQuestions, QScales, QInstructions) "
                "Values (?, ?, ?, ?) Returning QID",
                {q.name, static_cast<int>(q.items.size()), q.scales, OutcomeInstructions()});
            const long long qid = rs.Int("QID");

            // The questionnaire is kept when its measure cannot be registered.
            conn.Savepoint("vl_outcome_measure");
            // A DbError here must not reach the outer handler, which would give up both
            // questionnaires because of one measure.
            try {
                LoadOutcomeMeasuresTables(conn, static_cast<int>(qid), q.name, static_cast<int>(q.items.size()),
                                          q.scoreLow, q.scoreHigh, q.subscaleId, q.subscaleName);
                conn.ReleaseSavepoint("vl_outcome_measure");
            } catch (const DbError& e) {
                // Undoes a measure row whose subscale failed, which would otherwise be committed
                // with the questionnaire. Rolling back to a savepoint leaves it defined, so it is
                // released as well before the next questionnaire uses the same name.
                conn.RollbackToSavepoint("vl_outcome_measure");
                conn.ReleaseSavepoint("vl_outcome_measure");
                result.measuresFailed << q.name + " (" + e.Description() + ")";
            }

            // All items of a questionnaire go in with one statement: one group of five
            // placeholders per item, with the parameters appended in the column order. PHQ-9 gives
            // 10 groups and 50 parameters, GAD-7 gives 7 and 35.
            QString sql = QStringLiteral("Insert into OutcomeQuestionnairesItems (QID, QNumber, QItem, QScore, QItemScale) Values ");
            vl::db::Params params;
            for (size_t i = 0; i < q.items.size(); ++i) {
                const QuestionnaireItem& item = q.items[i];
                sql += (i ? ", " : "") + QStringLiteral("(?, ?, ?, ?, ?)");
                params.insert(params.end(), {qid, item.number, item.text,
                                             item.difficulty ? DifficultyAnswerList() : FrequencyAnswerList(), item.scale});
            }
            conn.Execute(sql, params);
        }
        tx.Commit();
        result.loaded = true;
    } catch (const DbError& e) {
        result.loaded = false;
        // These entries stand for questionnaires kept without their measure; once the whole load
        // has failed, none was kept.
        result.measuresFailed.clear();
        result.error = e.Description();
        result.errorCode = e.SqlState();
    }
    if (!result.loaded)
        throw DbError(QStringLiteral("The outcome questionnaires PHQ-9 and GAD-7 could not be loaded; the questionnaire "
                                     "tables were left empty, the database keeps its version and the next update loads "
                                     "them again. %1")
                          .arg(result.error),
                      result.errorCode);
    // Reached only after the commit, so a measure that failed is reported without undoing the
    // load.
    if (!result.measuresFailed.isEmpty())
        ContentError(ctx, QStringLiteral("The outcome questionnaires were loaded, but these could not be registered as "
                                         "outcome measures: %1.")
                              .arg(result.measuresFailed.join("; ")));
    return result;
}

// Finds each questionnaire by name and rewrites only QScore. One that is not in the database is
// skipped without an error, and running the step again writes the same lists.
void FixOutcomeItems(const StepContext& ctx) {
    try {
        vl::db::Connection& conn = Product(ctx);
        vl::db::Transaction tx(conn);
        if (const long long phq = QuestionnaireId(conn, kPhq9Name); phq > 0) {
            conn.Execute("Update OutcomeQuestionnairesItems Set QScore = ? Where QID = ? And QNumber Between 1 And 9",
                         {FrequencyAnswerList(), phq});
            // Item 10 is the closing question, the one item that takes the difficulty list.
            conn.Execute("Update OutcomeQuestionnairesItems Set QScore = ? Where QID = ? And QNumber = 10",
                         {DifficultyAnswerList(), phq});
        }
        if (const long long gad = QuestionnaireId(conn, kGad7Name); gad > 0)
            conn.Execute("Update OutcomeQuestionnairesItems Set QScore = ? Where QID = ?", {FrequencyAnswerList(), gad});
        tx.Commit();
    } catch (const DbError& e) {
        // Adds an explanation to the message but keeps the original SQLSTATE, so the caller can
        // still tell what kind of failure it was.
        throw DbError(QStringLiteral("The answer lists of the PHQ-9 and GAD-7 questionnaires could not be brought up to "
                                     "date; they were left as they were, and the next update tries again. %1")
                          .arg(e.Description()),
                      e.SqlState());
    }
}

// Unlike FixOutcomeItems, a database failure is reported and returned as false instead of being
// thrown. The comparison ignores case, so a stored "gad-7" is left alone when the measure is
// called "GAD-7", and rows already in line are not written again.
bool SyncOutcomeTestNames(const StepContext& ctx) {
    try {
        vl::db::Connection& conn = Product(ctx);
        // One statement: every test row of a measure above 5 takes that measure's name.
        conn.Execute(
            "Update outcome_msrs Set outcome_test_name = COALESCE(m.Measure, '') From OutcomeMeasures m "
            "Where m.MeasureID > 5 And outcome_msrs.outcome_msr_id = m.MeasureID "
            "And lower(outcome_msrs.outcome_test_name) <> lower(COALESCE(m.Measure, ''))");
        return true;
    } catch (const DbError& e) {
        ContentError(ctx, QStringLiteral("The names of the outcome tests could not be brought up to date; they were left "
                                         "as they were. %1")
                              .arg(e.Description()));
        return false;
    }
}

// The count makes the step repeatable: a single existing subscale of measure 12 is enough to leave
// the table untouched. Failures are not caught here and reach the caller.
void AddMeasure12SubScales(const StepContext& ctx) {
    vl::db::Connection& conn = Product(ctx);
    vl::db::Recordset rs = conn.Query("Select Count(*) As n from OutcomeSubScales where MeasureId = ?", {12});
    if (rs.Int("n") > 0) return;
    // A single statement, so either all seven rows go in or none. The order 1 to 7 is written in
    // the SQL; each row takes three parameters (measure, id, name), 21 in all, and they must stay
    // in that sequence.
    conn.Execute(
        "Insert into OutcomeSubScales (MeasureId, Order_of_Scale, SubScale_Id, SubScaleName) Values "
        "(?, 1, ?, ?), (?, 2, ?, ?), (?, 3, ?, ?), (?, 4, ?, ?), (?, 5, ?, ?), (?, 6, ?, ?), (?, 7, ?, ?)",
        {12, "Med", "Medical Status", 12, "Emp", "Employment Status", 12, "D-A", "Drugs/Alcohol", 12, "Fam",
         "Family History", 12, "F-S", "Family/Social History", 12, "Leg", "Legal Status", 12, "Psy",
         "Psychiatric Status"});
}

}  // namespace vl::dbupdate

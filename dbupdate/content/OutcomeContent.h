#pragma once
// Outcome content: the PHQ-9 and GAD-7 questionnaires with their items and answer lists,
// their registration as outcome measures, and the fix-ups that bring outcome content a
// database already holds in line with it.

#include "dbupdate/runner/Runner.h"
#include "platform/db/Connection.h"

#include <QString>
#include <vector>

namespace vl::dbupdate {

// Answer lists (QScore): five entries joined by "|", each the stored value, a TAB and the
// label; the first value is one blank ("No Response").
QString FrequencyAnswerList();   // "Not at all" .. "Nearly every day"
QString DifficultyAnswerList();  // "Not difficult at all" .. "Extremely difficult"

// The instruction line shared by both questionnaires.
QString OutcomeInstructions();

inline constexpr const char* kPhq9Name = "Patient Health Questionnaire-9 (PHQ)";
inline constexpr const char* kGad7Name = "GAD-7";

struct QuestionnaireItem {
    int number;
    QString text;     // as stored in QItem
    bool difficulty;  // the difficulty answer list (else frequency)
    int scale;        // QItemScale: 1 counts to the scale, 0 to none
};

struct QuestionnaireContent {
    QString name;  // QName and the measure's name
    int scales;
    std::vector<QuestionnaireItem> items;
    int scoreLow;
    int scoreHigh;
    QString subscaleId;
    QString subscaleName;
};

// PHQ-9, then GAD-7.
const std::vector<QuestionnaireContent>& OutcomeQuestionnaireContent();

// Registers one measure with its one subscale. Throws DbError on failure; inside a
// transaction the caller holds a savepoint around it.
void LoadOutcomeMeasuresTables(vl::db::Connection& conn, int mqid, const QString& mmeasure, int nitems,
                               int nscorelow, int nscorehi, const QString& ssubscaleid, const QString& ssubscalename);

struct OutcomeLoadResult {
    bool loaded = false;        // questionnaires and items are in
    QStringList measuresFailed; // questionnaires loaded without their measure
    QString error;              // !loaded: why
    QString errorCode;          // !loaded: its SQLSTATE
};

// Loads both questionnaires, their items and measures in one transaction: a failure
// leaves both questionnaire tables empty and throws DbError, which stops the run before
// its stamp, so the next run (still 9.x) loads them again. A measure that cannot be
// registered is reported and the questionnaire is kept without it.
OutcomeLoadResult LoadOutcomeQuestionnaireTables(const StepContext& ctx);

// Rewrites the answer lists of the PHQ-9 items 1 to 9 (frequency) and 10 (difficulty)
// and of every GAD-7 item (frequency), in one transaction. A failure is rolled back and
// throws DbError saying so: the run stops, and the next run repeats the fix-up.
void FixOutcomeItems(const StepContext& ctx);

// Copies the name of every measure above 5 into the outcome test rows that refer to it.
// A failure is rolled back and reported; the step goes on.
bool SyncOutcomeTestNames(const StepContext& ctx);

// Gives measure 12 its seven subscales when it has none. Throws on failure (nothing of
// it stays).
void AddMeasure12SubScales(const StepContext& ctx);

}  // namespace vl::dbupdate

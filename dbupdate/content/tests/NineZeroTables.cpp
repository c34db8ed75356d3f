// The content rows of a 9.0 practice, written into a test database.
#include "dbupdate/content/tests/NineZeroTables.h"

namespace vl::test {

void CreateNineZeroContentTables(vl::db::Connection& conn) {
    // A 9.0 catalogue already holds the first measures (ids 1 to 5).
    conn.Execute(
        "INSERT INTO OutcomeMeasures (Measure, NbrItems, NbrSubScales, ScoreType, ScoreLo, ScoreHi) VALUES "
        "('Global Assessment of Functioning', 1, 1, 'Rating', 0, 100), ('Beck Depression Inventory', 21, 1, 'Rating', 0, 63), "
        "('Outcome Questionnaire', 45, 3, 'Rating', 0, 180), ('Symptom Checklist', 90, 9, 'Rating', 0, 360), "
        "('Client Satisfaction', 8, 1, 'Rating', 8, 32)");
}

}  // namespace vl::test

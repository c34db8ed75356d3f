#pragma once
// The symptom and treatment-goal links of the ICD-10 code list: step 956 adds them (with
// the view of the recorded diagnoses' links and a few note and history columns) and fills
// them for the mental-disorder codes from the recorded DSM diagnoses; the fixed link list
// of SetICD10SymptomGoalLinks completes them on every update.
//
// A link always names an existing symptom or goal, or is Null: the mapping leaves a code
// without a recorded link Null (no id is made up), the fixed list then fills such a Null
// link of a listed code, and a fixed link is set only when the symptom or goal it names
// exists.

#include "dbupdate/runner/Runner.h"
#include "platform/db/Connection.h"

#include <QString>
#include <optional>
#include <vector>

namespace vl::dbupdate {

void Update956(StepContext& ctx);
void SetICD10SymptomGoalLinks(StepContext& ctx);

// Creation text of vDiagnosesSxTG: the distinct (code, symptom, goal) of both axes.
QString DiagnosesSxTGView();

// Fills symptom_id and trgoal_id of every ICD10 row whose code begins with "F" and whose
// ICD-9 code begins with a number, from the first recorded axis-I diagnosis whose code is
// that number (296.20 finds 296.2); a link that the diagnosis leaves Null, 0 or negative
// stays Null. One statement: it changes every such row or, failing, none (DbError).
void MapICD10SymptomsGoals(vl::db::Connection& conn);

// The same look-up for one ICD-9 code: nullopt when no recorded diagnosis matches or its
// link is not a positive id. Throws DbError when the query fails.
std::optional<int> GetSymptomIDForCode(vl::db::Connection& conn, const QString& code);
std::optional<int> GetGoalIDForCode(vl::db::Connection& conn, const QString& code);

struct FixedLink {
    const char* icd10Code;
    int symptomId;
    int goalId;
};
// The 47 fixed links, in their order.
const std::vector<FixedLink>& FixedSymptomGoalLinks();

}  // namespace vl::dbupdate

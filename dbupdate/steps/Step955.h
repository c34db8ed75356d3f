#pragma once
// Step 955: the DSM-5 / ICD-10 diagnosis model: the ICD10 code list (filled from the
// enciphered content file), the ICD-10 diagnoses of a note, diagnosis specifiers, phrases,
// the documentation program's toolbar table, the "DSM/ICD Diagnosis" note section and a
// location column of report headers.

#include "dbupdate/runner/Runner.h"

#include <QString>

namespace vl::dbupdate {

void Update955(StepContext& ctx);

QString ICD10Table();
QString ToolbarTable();
QString DxSpecifiersTable();
QString DiagnosisICD10Table();
QString PhrasesTable();
QString PhraseCategoriesTable();

}  // namespace vl::dbupdate

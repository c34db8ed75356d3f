#pragma once
// Step 1150: the medication, allergy, patient-status and quality-reporting tables, their
// user and medication columns, eight preference defaults, the physical-exam texts with
// four review-of-systems corrections, the list registry, the review-of-systems body chart
// without a primary key; mark 1150.

#include "dbupdate/runner/Runner.h"

#include <QString>
#include <vector>

namespace vl::dbupdate {

void Update1150(StepContext& ctx);

// The fourteen physical-exam texts and then the four corrections; tests nothing itself.
void AddPhysicalExamItems(StepContext& ctx);

struct PhysicalExamText {
    int number;
    const char* text;
};
const std::vector<PhysicalExamText>& PhysicalExamTexts();

struct RosCorrection {
    int number;
    const char* wrong;
    const char* right;
};
const std::vector<RosCorrection>& RosCorrections();

// Creation texts of the five tables (each one statement batch with its key, default and
// indexes).
QString MasterMedListingTable();
QString Meds3rdPartyTable();
QString Allergy3rdPartyTable();
QString PMAStatusTable();
QString PQRSMeasuresTable();

}  // namespace vl::dbupdate

#pragma once
// The sixteen treatment-planner tables (the publisher's library, the plans written from it
// and their progress) and the one-time copy of the library into the product database.

#include "dbupdate/content/PlannerSource.h"
#include "dbupdate/runner/Runner.h"

#include <QString>
#include <functional>
#include <memory>
#include <vector>

namespace vl::dbupdate {

// Library tables.
QString WProblemGroupTable();
QString WProblemTable();
QString WBehavioralDefinitionTable();
QString WGoalTable();
QString WObjectiveTable();
QString WInterventionTable();
QString WObjectiveInterventionTable();
// Plan tables.
QString WProblemsTable();
QString WDefinitionsTable();
QString WGoalsTable();
QString WObjectivesTable();
QString WInterventionsTable();
// Progress tables.
QString WProblemsProgressTable();
QString WDefinitionsProgressTable();
QString WObjectivesProgressTable();
QString WInterventionsProgressTable();

struct PlannerTable {
    const char* name;
    QString (*text)();
};
// The sixteen tables in the order step 1100 creates them.
const std::vector<PlannerTable>& PlannerTables();

inline const QString kPlannerNoticeText = QStringLiteral(
    "Adding Wiley Practice Planner Content. This may take several minutes depending on your computer.");
inline const QString kPlannerErrorText = QStringLiteral("Error populating Wiley Treatment Planner Content. ");
inline const QString kPlannerCaption = QStringLiteral("Updating for Wiley Treatment Planner Content");

struct PlannerCopy {
    const char* source;
    const char* target;
    // Source fields, each written to the target column of the same name.
    std::vector<const char*> fields;
    bool isCustomZero;  // the target's IsCustom is written as 0
    int percentAfter;   // pnlprogress2 after the table; -1 leaves it
};
// The seven library tables in the order they are copied.
const std::vector<PlannerCopy>& PlannerCopies();

// TreatmentPlanner.mdb in the program's own folder.
QString PlannerFilePath();

// Where the copy reads the library: by default the shipped file beside the program.
// Tests and embedders may put another source in its place; an empty function restores
// the default.
using PlannerSourceFactory = std::function<std::unique_ptr<PlannerSource>()>;
void SetPlannerSourceFactory(PlannerSourceFactory factory);
// The seven library tables with their fields and no rows: for a run that must pass the
// copy without the publisher's file (a test template), installed with
// SetPlannerSourceFactory([] { return std::make_unique<PlannerMemorySource>(EmptyPlannerLibrary()); }).
PlannerMemorySource EmptyPlannerLibrary();
std::unique_ptr<PlannerSource> MakePlannerSource();

// Copies each library table that exists and is empty, each in one transaction: a table is
// either filled whole or left empty (then the next update fills it). A failure ends the
// copy: without the silent switch it is reported ("Veltrane Update Error") and the update
// goes on; with it the failure is raised (DbError) so that an unattended run stops and
// says so instead of passing with an empty library.
void PopulateWileyContent(StepContext& ctx, PlannerSource& source);
// The same with MakePlannerSource().
void PopulateWileyContent(StepContext& ctx);

}  // namespace vl::dbupdate

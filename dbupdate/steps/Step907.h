#pragma once
// Step 907: the outcome questionnaires (loaded or brought up to date), announcements, the
// per-user note menu, six note-section tables with their DocSections rows, columns of
// VitalsExam, sessions, EM_PFSH and patient_info, four widened name columns; mark 907.

#include "dbupdate/runner/Runner.h"

#include <QString>

namespace vl::dbupdate {

void Update907(StepContext& ctx);

QString OutcomeQuestionnaireTable();
QString OutcomeQuestionnaireItemsTable();
QString OutcomeQuestionnaireAnswersTable();
QString CVIAnnouncementsTable();  // create-if-missing
QString DocNewMenuTable();        // create-if-missing
QString EMPFSHTable();
QString EMPFSHAbrvTable();
QString EMHPITable1();
QString EMHPITable2();
QString EMMMSETable();
QString EMMedDecisionTable();

}  // namespace vl::dbupdate

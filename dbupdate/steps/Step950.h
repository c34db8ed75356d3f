#pragma once
// Step 950: the tables, id columns and default settings of the first e-prescribing
// service's link, internal messaging, attachment types and a few default preferences;
// marks 950 to 953.

#include "dbupdate/runner/Runner.h"

#include <QString>
#include <vector>

namespace vl::dbupdate {

void Update950(StepContext& ctx);

// The five tables of the e-prescribing link, each created only when it is missing.
QString ActionCacheTable();
// The thirteen all-users "Interfaces" rows of the first e-prescribing service, in their
// order. A look-up address whose host setting is missing is not available.
struct EPrescribePref {
    QString detail;
    QString value;
    bool available;
};
std::vector<EPrescribePref> EPrescribePrefs(const StepContext& ctx);
// One insert of `rows` of them (`?` markers, four values a row) when `kind` is 8, else "".
QString EPrescribePrefsSQL(const int& kind, int rows = 13);
QString MessagingTableSQL();

// The bodily-pain item of the health-status questionnaire whose answer mask gets a sixth
// choice.
inline const QString kBodilyPainQuestion = QStringLiteral("How much bodily pain have you had during the past 4 weeks?");

}  // namespace vl::dbupdate

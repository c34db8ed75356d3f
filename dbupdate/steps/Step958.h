#pragma once
// Step 958: patient_photos and MedItems, the site-wide default preferences (from
// veltrane.ini where the installation had them there, else the defaults), the default
// review-of-systems texts; mark 958.

#include "dbupdate/runner/Runner.h"

#include <QString>

namespace vl::dbupdate {

void Update958(StepContext& ctx);

QString PatientPhotosTable();  // create-if-missing
QString MedItemsTable();

// The veltrane.ini the step reads: the one start-up found, else the one in the
// configuration folder when it exists there (a server given on the command line does not
// make the site's own settings go unread); "" when there is none.
QString Step958IniFile(const StepContext& ctx);

}  // namespace vl::dbupdate

// The built steps registered in chain order, and the service settings the steps read.
#include "dbupdate/steps/Steps.h"

#include "dbupdate/content/DsmLinks.h"
#include "dbupdate/steps/Step905.h"
#include "dbupdate/steps/Step907.h"
#include "dbupdate/steps/Step1100.h"
#include "dbupdate/steps/Step1101to1104.h"
#include "dbupdate/steps/Step1150.h"
#include "dbupdate/steps/Step1151.h"
#include "dbupdate/steps/Step1200.h"
#include "dbupdate/steps/Step1201to1205.h"
#include "dbupdate/steps/Step950.h"
#include "dbupdate/steps/Step955.h"
#include "dbupdate/steps/Step957.h"
#include "dbupdate/steps/Step958.h"
#include "dbupdate/steps/Step959.h"
#include "dbupdate/steps/Step960.h"
#include "dbupdate/steps/StepPmHl7.h"
#include "dbupdate/steps/Steps901To904.h"
#include "dbupdate/steps/WaitingRows.h"

namespace vl::dbupdate {

// One line per built step, in chain order. Several people add steps at once: add your
// line, keep every other one.
void RegisterBuiltSteps(StepRegistry& registry) {
    // The string is the key under which the runner finds the function, and the name that run
    // results and error messages show. It has to match the name in the chain table exactly;
    // otherwise the chain counts that step as not built.
    registry.Register("Update901", Update901);
    registry.Register("Update902", Update902);
    registry.Register("Update903", Update903);
    registry.Register("Update904", Update904);
    registry.Register("Update905", Update905);
    // There is no entry for 906 because Update905 writes that mark as well; in the same way
    // Update950 covers 951 to 953 and Update960 covers 961.
    registry.Register("Update907", Update907);
    registry.Register("Update950", Update950);
    registry.Register("Update955", Update955);
    registry.Register("Update956", Update956);
    registry.Register("Update957", Update957);
    registry.Register("Update958", Update958);
    registry.Register("Update959", Update959);
    registry.Register("Update960", Update960);
    registry.Register("SetICD10SymptomGoalLinks", SetICD10SymptomGoalLinks);
    registry.Register("Update1100", Update1100);
    registry.Register("Update1101", Update1101);
    registry.Register("Update1102", Update1102);
    registry.Register("Update1103", Update1103);
    registry.Register("Update1104", Update1104);
    registry.Register("Update1150", Update1150);
    registry.Register("Update1151", Update1151);
    registry.Register("Update1200", Update1200);
    // This step has no number and leaves no mark in SchemaInfo, so its own guards alone decide
    // what it adds on each pass.
    registry.Register("UpdateForOpenandLabs", UpdateForOpenandLabs);
    registry.Register("Update1201", Update1201);
    registry.Register("Update1202", Update1202);
    registry.Register("Update1203", Update1203);
    registry.Register("Update1205", Update1205);
}

// Each call builds a new registry and returns it by value, so a caller can hold or extend its copy
// without affecting another.
StepRegistry BuiltSteps() {
    StepRegistry registry;
    RegisterBuiltSteps(registry);
    return registry;
}

// A step that reads a new key adds it here.
const QStringList& StepServiceKeys() {
    using namespace service_keys;
    // The constants come from several step headers that all add to the same service_keys
    // namespace. A key left out here never reaches the steps: its setting reads as empty and the
    // rows built from it stay out without an error. The list is built on the first call and lives
    // until the program ends, so the returned reference stays valid.
    static const QStringList keys = {kDr1StHost1,       kDr1StHost2,       kNewCropPreProdHost, kNewCropProdHost,
                                     kNewCropPreProdAccount, kRxInfoHost,   kLabInfoHost,        kSignHost,
                                     kRemoteSupportHost, kMedLinePlusHost, kPQRSPartnerName,    kPQRSPartnerPassword,
                                     kPMSHost,          kLabSupportContact};
    return keys;
}

}  // namespace vl::dbupdate

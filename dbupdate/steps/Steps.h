#pragma once
// The version steps of the update chain and their registration.
//
// A new step is added by writing its procedure (`void UpdateNNN(StepContext&)`) in the
// source of its group and adding one Register line to RegisterBuiltSteps (Steps.cpp);
// the chain order and the progress values stay in dbupdate/runner.

#include "dbupdate/runner/Runner.h"

#include <QStringList>

namespace vl::dbupdate {

// Registers every step that is built so far.
void RegisterBuiltSteps(StepRegistry& registry);

// A registry holding every built step.
StepRegistry BuiltSteps();

// The [Services] keys the built steps read through StepContext::Setting; the window hands
// the steps these and nothing else of the installation settings.
const QStringList& StepServiceKeys();

}  // namespace vl::dbupdate

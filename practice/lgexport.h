#pragma once
// The copy of a newly saved patient into the Ledgora client table, paired with the patient
// in ZAZudiRazez list 4.

#include "core/patientexport.h"

namespace vl::practice {

// Creates the Ledgora client (or updates the demographics of the client the patient is
// already paired with) and pairs a new client with the patient. Every failure is told to
// the user; a client whose pairing cannot be written is removed again.
void ExportPatientToLG(const vl::core::NewPatientFields& patient);

// Installs ExportPatientToLG as the new-patient dialog's exporter.
void InstallPatientExport();

// "(000) 000-0000" of the first ten characters; "" when there are fewer than ten.
QString LGPhone(const QString& typed);

}  // namespace vl::practice

#pragma once
// The copy of a newly saved patient into the Ledgora client table, paired with the patient
// in ZAZudiRazez list 4.

#include "core/patientexport.h"

namespace vl::practice {

// Creates the Ledgora client (or updates the demographics of the client the patient is
// already paired with, when that client has the patient's last name and birth date) and
// pairs a new client with the patient. A paired client who is another person is left as
// it is and the user told of the new client. Every failure is told to the user; a client
// whose pairing cannot be written is removed again.
void ExportPatientToLG(const vl::core::NewPatientFields& patient);

// Installs ExportPatientToLG as the new-patient dialog's exporter.
void InstallPatientExport();

// "(000) 000-0000" of the first ten characters; "" when there are fewer than ten.
QString LGPhone(const QString& typed);

}  // namespace vl::practice

// The registered exporter of newly saved patients and the hand-over to it.
#include "core/patientexport.h"

#include "core/dezazida.h"

namespace vl::core {

namespace {
PatientExporter& Exporter() {
    static PatientExporter exporter;
    return exporter;
}
}  // namespace

void SetPatientExporter(PatientExporter exporter) {
    Exporter() = std::move(exporter);
}

void ExportNewPatient(const NewPatientFields& fields) {
    if (!Exporter() || State().LGConnectionString.isEmpty() || !State().AutoExportToLG) return;
    Exporter()(fields);
}

}  // namespace vl::core

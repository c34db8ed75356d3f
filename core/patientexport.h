#pragma once
// The hand-over of a newly saved patient to the practice-management (Ledgora) link. The
// new-patient dialog fills the fields as they were entered; the link, when the program has
// one, installs the exporter. Without an exporter, a link or the site's export switch,
// nothing happens.

#include <QDate>
#include <QString>
#include <functional>

namespace vl::core {

struct NewPatientFields {
    QString patientId;
    QString lastName, firstName, middleInitial, salutation;
    QDate birthDate;     // invalid: none entered
    QDate firstContact;  // invalid: none entered
    QString address;     // several lines, "\r\n" or "\n" apart
    QString city, state, zip;
    int sexIndex = -1;   // 0 Male, 1 Female, -1 not chosen
    QString homePhone, workPhone;  // the characters typed into the phone masks
    QString providerId;
};

using PatientExporter = std::function<void(const NewPatientFields&)>;
void SetPatientExporter(PatientExporter exporter);
// Runs the exporter when one is installed, the Ledgora link is configured and the site
// exports new patients.
void ExportNewPatient(const NewPatientFields& fields);

}  // namespace vl::core

#pragma once
// Small reads of one value about a patient, a provider or the site, so that the windows do
// not each write the same query. Every value that identifies a row is bound; a column is
// chosen from a fixed list of names, never taken as SQL text.

#include "core/dezazida.h"

#include <QDateTime>
#include <QString>
#include <cstdint>

namespace vl::core {

inline constexpr auto kAlertAppointment = "Appointment";
inline constexpr auto kAlertCheckIn = "Check-In";

// Shows the first alert of that type (by key) that is in force today in frmAlert, modally.
// Returns whether one was shown; a failure is reported ("Error opening patient alerts
// table. " with the description) and gives false.
bool ShowPatientAlert(const QString& alertType, const QString& patientId);

// One contact field of the patient ready for display: telephone_h in the site's phone mask,
// telephone_b in the mask with five places for an extension, Other_Phone in the mask only
// while Other_Phone_Type is set, EmailAddress as stored. Any other name gives "".
QString FormatPatientPhone(const QString& patientId, const QString& column);

// A patient's contact columns as stored, read once for a window that shows several of them.
struct PatientContact {
    QString telephone_h, telephone_b, Other_Phone, Other_Phone_Type, EmailAddress, PreferredContactMode;
};
Lookup<PatientContact> ReadPatientContact(const QString& patientId);
// FormatPatientPhone of an already-read row.
QString FormatPatientPhone(const PatientContact& row, const QString& column);
// The phone pattern's layout of a value ("!" + MaskToFormat(mask), places filled from the
// left, blanks for missing characters; characters beyond the places are kept at the end).
QString LayOutWithPattern(const QString& value, const QString& pattern);

Lookup<QString> GetOtherPhoneType(const QString& patientId);
// Reports "Error opening patient table. ".
Lookup<QString> GetPreferredContactMode(const QString& patientId);
// First name, a blank and last name. Reports "Error opening provider table. ".
Lookup<QString> GetProviderFullName(const QString& providerId);
// prov_lastname, the display name. Reports "Error opening provider table. ".
Lookup<QString> GetProviderLastName(const QString& providerId);

// The fields GetPatientInfoField accepts.
inline constexpr auto kPatientIncident = "incident_nbr";
inline constexpr auto kPatientDefaultCpt = "defaultcpt";
inline constexpr auto kPatientNameLastFirst = "last_name + ', ' + first_name";
// One patient_info field (from the list above, plus the name and account columns) as text;
// an unknown name is Failed without a query.
Lookup<QString> GetPatientInfoField(const QString& patientId, const QString& field);
// The patient's current episode (a 32-bit number); 0 when empty.
Lookup<std::int32_t> GetPatientIncident(const QString& patientId);

// treatment_program of the patient's episode with the highest incident_nbr.
Lookup<QString> GetLatestTreatmentProgram(const QString& patientId);
Lookup<QString> GetFacesheetItemLabel(std::int16_t facesheetId);
// facesheetmask of facesheet entry 3 (the phone number).
Lookup<QString> GetPhoneMask();
// The server's current date and time; the computer's own on a failure.
QDateTime GetServerDateTime();

// How many characters a text column of the product database holds, from the catalogue:
// `fallback` when there is no such column, `cap` for text without a limit (and for a limit
// above it). Throws DbError when the catalogue cannot be read.
int TextColumnLength(const QString& table, const QString& column, int fallback, int cap);

}  // namespace vl::core

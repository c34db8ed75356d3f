// The port's own indexes (lower-case keys and name beginnings) and their creation where missing.
#include "dbupdate/steps/PortIndexes.h"

#include "dbupdate/probes/Probes.h"

namespace vl::dbupdate {

const std::vector<PortIndex>& PortIndexes() {
    // The name search of both patient lists: "Last, First" typed from its beginning, in list
    // order; in a database of the C collation a plain index serves lower(last_name) LIKE 'prefix%'.
    static const std::vector<PortIndex> indexes = {
        {"vl_patient_info_lower_id", "patient_info", {"id"}, "lower(id)"},
        {"vl_patient_info_lower_provider_id", "patient_info", {"provider_id"}, "lower(provider_id)"},
        {"vl_patient_info_lower_last_name", "patient_info", {"last_name"}, "lower(last_name)"},
        {"vl_patient_info_lower_first_name", "patient_info", {"first_name"}, "lower(first_name)"},
        {"vl_patient_info_name_order", "patient_info", {"last_name", "first_name", "middle_init", "id"},
         "lower(last_name), lower(first_name), lower(middle_init), id"},
        // The same search among one provider's own patients (a user restricted to them).
        {"vl_patient_info_provider_name_order", "patient_info", {"provider_id", "last_name", "first_name", "middle_init", "id"},
         "lower(provider_id), lower(last_name), lower(first_name), lower(middle_init), id"},
        {"vl_provider_info_lower_id", "provider_info", {"id"}, "lower(id)"},
        {"vl_passwords_lower_user_id", "passwords", {"pswd_user_id"}, "lower(pswd_user_id)"},
        {"vl_user_preferences_lower_key", "User_Preferences", {"UP_UserID", "UP_Pref_Category", "UP_Pref_Detail"},
         "lower(UP_UserID), lower(UP_Pref_Category), lower(UP_Pref_Detail)"},
        // A provider's days; with the times (and the id itself, which an index-only scan of
        // lower(clinicianid) needs) a series' clash test of hundreds of dates reads no table page.
        {"vl_appointments_lower_clinician_day_times", "appointments", {"clinicianid", "dapptdate", "nstarttime", "nendtime"},
         "lower(clinicianid), dapptdate, nstarttime, nendtime, clinicianid"},
        {"vl_appointments_lower_patient", "appointments", {"patientid", "dapptdate"}, "lower(patientid), dapptdate"},
        {"vl_appointmentsevents_lower_clinician", "AppointmentsEvents", {"clinicianid", "nkeyid"},
         "lower(clinicianid), nkeyid"},
        {"vl_todo_lower_clinician", "ToDo", {"ClinicianId"}, "lower(ClinicianId)"},
        {"vl_patientaccess_lower_provider", "PatientAccess", {"providerid", "patientid"},
         "lower(providerid), lower(patientid)"},
        {"vl_patientaccess_lower_patient", "PatientAccess", {"patientid"}, "lower(patientid)"},
        {"vl_provsched_lower_provider", "ProvSched", {"providerid"}, "lower(providerid)"},
        {"vl_patient_alerts_lower_patient_type", "Patient_Alerts", {"patient_id", "alert_type"},
         "lower(patient_id), lower(alert_type)"},
        {"vl_incident_hx_lower_patient", "incident_hx", {"patient_id"}, "lower(patient_id)"},
        {"vl_zazudirazez_lower_vl", "ZAZudiRazez", {"LGDataList", "LGDatabase", "VLDataValue"},
         "LGDataList, LGDatabase, lower(VLDataValue)"},
        {"vl_courtesycallcodes_lower_code", "CourtesyCallCodes", {"CallService", "CallCode"},
         "CallService, lower(CallCode)"},
    };
    return indexes;
}

void AddPortIndexes(StepContext& ctx) {
    for (const PortIndex& index : PortIndexes()) {
        bool there = true;
        for (const char* column : index.columns) there = there && IsColThere(ctx.product, index.table, column);
        if (!there || IsIndexThere(ctx.product, index.name)) continue;
        ctx.Execute(QStringLiteral("CREATE INDEX IF NOT EXISTS %1 ON %2 (%3)")
                        .arg(QLatin1String(index.name), QLatin1String(index.table), QLatin1String(index.keys)));
    }
    // Port indexes that a wider one above replaced: the planner would keep reading the old one.
    static const std::pair<const char*, const char*> retired[] = {
        {"vl_appointments_lower_clinician_date", "vl_appointments_lower_clinician_day_times"},
    };
    for (const auto& [old, replacement] : retired)
        if (IsIndexThere(ctx.product, old) && IsIndexThere(ctx.product, replacement))
            ctx.Execute(QStringLiteral("DROP INDEX IF EXISTS %1").arg(QLatin1String(old)));
}

}  // namespace vl::dbupdate

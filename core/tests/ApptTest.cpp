#include "core/tests/ApptTest.h"

namespace vl::core::test {

void ApptTest::SetUp() {
    CoreDbTest::SetUp();
    // Columns and tables that later schema steps add.
    db().Execute(QStringLiteral("ALTER TABLE appointments ADD COLUMN IF NOT EXISTS CourtesyCallStatus varchar(10)"));
    db().Execute(QStringLiteral("ALTER TABLE sessions ADD COLUMN IF NOT EXISTS ModifiedDate timestamp(3)"));
    db().Execute(QStringLiteral(
        "CREATE TABLE IF NOT EXISTS CourtesyCallCodes (CallService varchar(2), CallCode varchar(20), "
        "CallDescription varchar(100), CallCategory integer)"));
    SchedulerState& s = State();
    s.UserId = QStringLiteral("P1");
    s.ProviderId = QStringLiteral("P1");
    s.SchedulerAccess = 3;
    s.CurrentView = 1;
    s.AuditLogOn = true;
    s.WindowsUser = QStringLiteral("tester");
    s.ComputerName = QStringLiteral("desk1");
    AddProvider(QStringLiteral("P1"), QStringLiteral("Jones"));
    AddProvider(QStringLiteral("P2"), QStringLiteral("Brown"));
    SetCurrentViewGrid(&grid);
}

void ApptTest::TearDown() {
    ClearCurrentViewGrid(&grid);
    CoreDbTest::TearDown();
}

std::int32_t ApptTest::AddAppt(const Entry& e) {
    vl::db::Recordset rs = db().Query(QStringLiteral(
        "INSERT INTO appointments (clinicianid, dapptdate, nStartTime, nEndTime, cappttext, patientid, appttype, "
        "ncolor, repeating, repeating_ref, CapptNote, CLOCATION) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?) "
        "RETURNING nkeyid"),
        {e.clinician, e.date, e.start, e.end, e.text, e.patient, e.appttype, e.ncolor, e.repeating, e.repeatingRef,
         e.capptNote, e.location});
    return static_cast<std::int32_t>(rs.Int("nkeyid"));
}

std::int32_t ApptTest::AddRoom(const QString& name) {
    return static_cast<std::int32_t>(
        db().Query(QStringLiteral("INSERT INTO rooms (room) VALUES (?) RETURNING roomid"), {name}).Int("roomid"));
}

std::int32_t ApptTest::AddBooking(std::int32_t roomId, int start, int end, const vl::db::Value& apptId,
                                  const QString& text, const QDate& date) {
    return static_cast<std::int32_t>(
        db().Query(QStringLiteral("INSERT INTO roomschedule (croomid, nApptDate, nStartTime, nEndTime, croomtext, "
                                  "apptid) VALUES (?, ?, ?, ?, ?, ?) RETURNING nKeyId"),
                   {roomId, date, start, end, text, apptId})
            .Int("nKeyId"));
}

void ApptTest::AddProvider(const QString& id, const QString& displayName) {
    db().Execute(QStringLiteral("INSERT INTO provider_info (id, prov_lastname) VALUES (?, ?)"), {id, displayName});
}

long long ApptTest::Count(const QString& sql, const vl::db::Params& params) {
    return db().Query(sql, params).Field(0).toInt();
}

}  // namespace vl::core::test

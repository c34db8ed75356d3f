#include "series/tests/SeriesTest.h"

#include "platform/db/Connection.h"
#include "platform/win/InstallSettings.h"

#include <QDateTime>

namespace vl::series::test {

void SeriesTest::SetUp() {
    DbTest::SetUp();
    vl::core::ResetState();
    vl::win::SetInstallSettingsOverride(vl::win::InstallSettings::Defaults());
    ui_ = std::make_unique<vl::test::ScriptedUi>();
    ui_->SetNow(QDateTime(QDate(2024, 3, 14), QTime(10, 0)));
    vl::core::OpenMainConnection(database().ConnectionString());
    vl::core::SchedulerState& s = vl::core::State();
    s.UserId = QStringLiteral("P1");
    s.UserName = QStringLiteral("Ann Jones");
    s.ProviderId = QStringLiteral("P1");
    s.ProviderName = QStringLiteral("Jones");
    s.SchedulerAccess = 3;
    s.UserAccessType = 2;
    s.AllProvidersAccess = 1;
    s.CurrentView = 1;
    s.AuditLogOn = true;
    s.DateOrder = 0;
    s.PhoneMask = QStringLiteral("(###) ###-####");
    s.WindowsUser = QStringLiteral("tester");
    s.ComputerName = QStringLiteral("desk1");
    AddProvider(QStringLiteral("P1"), QStringLiteral("Jones"));
    AddProvider(QStringLiteral("P2"), QStringLiteral("Brown"));
    vl::core::SetCurrentViewGrid(&view_);
}

void SeriesTest::TearDown() {
    vl::core::ClearCurrentViewGrid(&view_);
    ui_.reset();
    vl::core::CloseMainConnection();
    vl::core::ResetState();
    vl::db::ClearStatementFaults();
    vl::win::SetInstallSettingsOverride(std::nullopt);
    DbTest::TearDown();
}

void SeriesTest::AddProvider(const QString& id, const QString& displayName, int archive) {
    db().Execute(QStringLiteral("INSERT INTO provider_info (id, prov_lastname, archive) VALUES (?, ?, ?)"),
                 {id, displayName, archive});
}

std::int32_t SeriesTest::AddAppt(const Entry& e) {
    return static_cast<std::int32_t>(
        db().Query(QStringLiteral(
                       "INSERT INTO appointments (clinicianid, dapptdate, nStartTime, nEndTime, cappttext, ncolor, "
                       "appttype, appointment_type, patientid, PatientAcct, CapptNote, CLOCATION, repeating, "
                       "repeating_ref) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?) RETURNING nkeyid"),
                   {e.clinician, e.date, e.start, e.end, e.text, e.ncolor, e.appttype, e.category, e.patient, e.account,
                    e.capptNote, e.location.isEmpty() ? vl::db::Value() : vl::db::Value(e.location), e.repeating,
                    e.repeatingRef})
            .Int("nkeyid"));
}

std::int32_t SeriesTest::AddRoom(const QString& name) {
    return static_cast<std::int32_t>(
        db().Query(QStringLiteral("INSERT INTO rooms (room) VALUES (?) RETURNING roomid"), {name}).Int("roomid"));
}

void SeriesTest::AddBooking(std::int32_t room, std::int32_t appt, int start, int end, const QDate& date) {
    db().Execute(QStringLiteral("INSERT INTO roomschedule (croomid, nApptDate, nStartTime, nEndTime, croomtext, apptid) "
                                "VALUES (?, ?, ?, ?, 'booked', ?)"),
                 {room, date, start, end, appt});
}

void SeriesTest::Select(std::int32_t key, const Entry& e) {
    CallingView::Item& i = view_.item;
    i.key = QString::number(key);
    i.start = e.start;
    i.end = e.end;
    i.text = e.text;
    i.location = e.location;
    i.color = static_cast<std::int32_t>(e.ncolor.toInt());
    i.data = e.capptNote + QLatin1Char('|') + e.patient.toText() + QLatin1Char('|') + e.account.toText();
    i.date = e.date;
    view_.selected = 1;
}

long long SeriesTest::Count(const QString& sql, const vl::db::Params& params) {
    return db().Query(sql, params).Field(0).toInt();
}

}  // namespace vl::series::test

#include "lists/tests/ListsTest.h"

#include "platform/win/InstallSettings.h"

#include <QDateTime>

namespace vl::lists::test {

void ListsTest::SetUp() {
    DbTest::SetUp();
    vl::core::ResetState();
    vl::win::SetInstallSettingsOverride(vl::win::InstallSettings::Defaults());
    ui_ = std::make_unique<vl::test::ScriptedUi>();
    ui_->SetNow(QDateTime(Today(), QTime(10, 0)));
    vl::ui::SetProgramTitle(QStringLiteral("ZEVaduvarur"));
    vl::core::OpenMainConnection(database().ConnectionString());
    vl::core::SchedulerState& s = vl::core::State();
    s.UserId = QStringLiteral("P1");
    s.UserName = QStringLiteral("Ann Jones");
    s.ProviderId = QStringLiteral("P1");
    s.SchedulerAccess = 3;
    s.UserAccessType = 2;
    s.WordUsage = QStringLiteral("Patient");
    s.PhoneMask = QStringLiteral("(###) ###-####");
    s.CurrentView = 1;
}

void ListsTest::TearDown() {
    ui_.reset();
    vl::core::CloseMainConnection();
    vl::core::ResetState();
    vl::db::ClearStatementFaults();
    vl::win::SetInstallSettingsOverride(std::nullopt);
    DbTest::TearDown();
}

long long ListsTest::Count(const QString& sql, const vl::db::Params& params) {
    return db().Query(sql, params).Field(0).toInt();
}

QString ListsTest::Text(const QString& sql, const vl::db::Params& params) {
    vl::db::Recordset rs = db().Query(sql, params);
    return rs.Eof() ? QStringLiteral("<none>") : rs.Field(0).toText();
}

std::int32_t ListsTest::Insert(const QString& sql, const vl::db::Params& params) {
    return static_cast<std::int32_t>(db().Query(sql, params).Field(0).toInt());
}

std::int32_t ListsTest::AddAppt(const vl::db::Value& ncolor, const vl::db::Value& appttype,
                                const vl::db::Value& category, const QString& location) {
    return Insert(QStringLiteral("INSERT INTO appointments (clinicianid, dapptdate, nStartTime, nEndTime, cappttext, ncolor, "
                                 "appttype, appointment_type, CLOCATION) VALUES ('P1', ?, 540, 600, 'Smith, Ann', ?, ?, ?, ?) "
                                 "RETURNING nkeyid"),
                  {Today(), ncolor, appttype, category, location});
}

}  // namespace vl::lists::test

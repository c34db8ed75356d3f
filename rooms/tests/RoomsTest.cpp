#include "rooms/tests/RoomsTest.h"

#include "platform/controls/ctDateSerial.h"
#include "platform/db/Connection.h"
#include "platform/ui/MsgBox.h"
#include "platform/win/InstallSettings.h"
#include "rooms/InstallRooms.h"
#include "views/day/DayWindows.h"

namespace vl::rooms::test {

using vl::core::State;

FakeHost::FakeHost()
    : box(std::make_unique<vl::controls::ctDEdit>(vl::controls::ctDEdit::Kind::Date)), add(std::make_unique<QToolButton>()) {
    box->setObjectName(QStringLiteral("txtdate"));
}

FakeHost::~FakeHost() = default;

QDate FakeHost::CurrentDate() const {
    return vl::controls::SerialToDate(box->DateValue());
}

void FakeHost::SetCurrentDate(const QDate& date) {
    box->SetDateValue(vl::controls::DateToSerial(date));
}

void RoomsTest::SetUp() {
    DbTest::SetUp();
    vl::core::ResetState();
    vl::win::InstallSettings settings = vl::win::InstallSettings::Defaults();
    settings.scrambleShift = 5;
    settings.scrambleMaskBase = 90;
    vl::win::SetInstallSettingsOverride(settings);
    ui_ = std::make_unique<vl::test::ScriptedUi>();
    vl::ui::SetProgramTitle(QStringLiteral("ZEVaduvarur"));
    ui_->SetNow(QDateTime(Day(), QTime(8, 30)));
    vl::core::OpenMainConnection(database().ConnectionString());
    auto& s = State();
    s.UserId = QStringLiteral("P1");
    s.UserName = QStringLiteral("Pat One");
    s.ProviderId = QStringLiteral("P1");
    s.ProviderName = QStringLiteral("One, Pat");
    s.SchedulerAccess = 3;
    s.AllProvidersAccess = 1;
    s.DayStart = 8;
    s.DayEnd = 18;
    s.TimeUnit = 30;
    s.CurrentView = 5;
    s.DateOrder = 0;
    s.WordUsage = QStringLiteral("Patient");
    host_ = std::make_unique<FakeHost>();
    host_->SetCurrentDate(Day());
    SetRoomsHost(host_.get());
}

void RoomsTest::TearDown() {
    SetRoomsHost(nullptr);
    host_.reset();
    vl::views::day::SetDayWindow(QLatin1String(vl::views::day::win::frmlocs), {});
    ui_.reset();
    vl::core::CloseMainConnection();
    vl::core::ResetState();
    vl::db::ClearStatementFaults();
    vl::win::SetInstallSettingsOverride(std::nullopt);
    DbTest::TearDown();
}

std::int32_t RoomsTest::AddRoom(const QString& name) {
    return static_cast<std::int32_t>(
        db().Query(QStringLiteral("INSERT INTO rooms (room) VALUES (?) RETURNING roomid"), {name}).Int(QStringLiteral("roomid")));
}

std::int32_t RoomsTest::AddBooking(std::int32_t room, int start, int end, const QString& text, const QDate& date,
                                   const vl::db::Value& apptid) {
    return static_cast<std::int32_t>(
        db().Query(QStringLiteral("INSERT INTO roomschedule (croomid, nApptDate, nStartTime, nEndTime, croomtext, CroomNOTE, apptid) "
                                  "VALUES (?, ?, ?, ?, ?, 'note', ?) RETURNING nKeyId"),
                   {room, date, start, end, text, apptid})
            .Int(QStringLiteral("nKeyId")));
}

std::int32_t RoomsTest::AddAppt(const Entry& e) {
    return static_cast<std::int32_t>(
        db().Query(QStringLiteral("INSERT INTO appointments (clinicianid, dapptdate, nStartTime, nEndTime, cappttext, ncolor, appttype, "
                                  "CLOCATION, patientid) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?) RETURNING nkeyid"),
                   {e.clinician, e.date, e.start, e.end, e.text, e.ncolor, e.appttype, e.location, e.patient})
            .Int(QStringLiteral("nkeyid")));
}

void RoomsTest::AddProvider(const QString& id, const QString& name, const vl::db::Value& archive, bool withUser,
                            const vl::db::Value& excluded) {
    db().Execute(QStringLiteral("INSERT INTO provider_info (id, prov_lastname, archive, ExcludeFromScheduler) VALUES (?, ?, ?, ?)"),
                 {id, name, archive, excluded});
    if (withUser)
        db().Execute(QStringLiteral("INSERT INTO passwords (pswd_user_id, pswd_type_of_access, pswd_screen_access, pswd_lg_ledger) "
                                    "VALUES (?, 1, '000000003', 0)"),
                     {id});
}

long long RoomsTest::Count(const QString& sql, const vl::db::Params& params) {
    return db().Query(sql, params).Field(0).toInt();
}

}  // namespace vl::rooms::test

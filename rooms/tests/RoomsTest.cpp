// The room tests' fixture: its set-up and tear-down, and builders of rooms, bookings and
// providers.
#include "rooms/tests/RoomsTest.h"

#include "platform/ui/MsgBox.h"
#include "rooms/InstallRooms.h"
#include "views/common/ViewWindows.h"

namespace vl::rooms::test {

using vl::core::State;

// The base runs first, so the program title, time unit, view and host set after it are laid over
// whatever state it prepares.
void RoomsTest::SetUp() {
    SchedulerTest::SetUp();
    vl::ui::SetProgramTitle(QStringLiteral("ZEVaduvarur"));
    State().TimeUnit = 30;
    State().CurrentView = 5;
    SetRoomsHost(&host());
}

// The host pointer is cleared before the base tears down, and the frmlocs entry is emptied, so
// neither reaches the next test.
void RoomsTest::TearDown() {
    SetRoomsHost(nullptr);
    vl::views::SetDayWindow(QLatin1String(vl::views::win::frmlocs), {});
    SchedulerTest::TearDown();
}

// RETURNING hands back the key from the insert itself, so no second query has to find the new row.
std::int32_t RoomsTest::AddBooking(std::int32_t room, int start, int end, const QString& text, const QDate& date,
                                   const vl::db::Value& apptid) {
    return static_cast<std::int32_t>(
        db().Query(QStringLiteral("INSERT INTO roomschedule (croomid, nApptDate, nStartTime, nEndTime, croomtext, CroomNOTE, apptid) "
                                  "VALUES (?, ?, ?, ?, ?, 'note', ?) RETURNING nKeyId"),
                   {room, date, start, end, text, apptid})
            .Int(QStringLiteral("nKeyId")));
}

// With withUser false the provider has no sign-in row, which is the case ReadShowableProviders
// leaves out.
void RoomsTest::AddProvider(const QString& id, const QString& name, const vl::db::Value& archive, bool withUser,
                            const vl::db::Value& excluded) {
    db().Execute(QStringLiteral("INSERT INTO provider_info (id, prov_lastname, archive, ExcludeFromScheduler) VALUES (?, ?, ?, ?)"),
                 {id, name, archive, excluded});
    if (withUser) AddUser(id);
}

}  // namespace vl::rooms::test

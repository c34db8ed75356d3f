// The series fixture: its signed-in state, the selected entry, and activities with attendees.
#include "series/tests/SeriesTest.h"

#include "core/apptcodes.h"

#include <QDateTime>

namespace vl::series::test {

// Gives each series test a fixed clock, a signed-in user, two providers and a calling view
// registered as the current grid. The base SetUp has to run first, and TearDown unregisters the
// view before the base TearDown. Select copies an entry into the view without touching the
// database, while AddActivity stores rows.
void SeriesTest::SetUp() {
    SchedulerTest::SetUp();
    ui().SetNow(QDateTime(QDate(2024, 3, 14), QTime(10, 0)));
    vl::core::SchedulerState& s = vl::core::State();
    s.UserName = QStringLiteral("Ann Jones");
    s.ProviderName = QStringLiteral("Jones");
    s.UserAccessType = 2;
    s.CurrentView = 1;
    s.PhoneMask = QStringLiteral("(###) ###-####");
    s.WindowsUser = QStringLiteral("tester");
    s.ComputerName = QStringLiteral("desk1");
    AddProvider(QStringLiteral("P1"), QStringLiteral("Jones"));
    AddProvider(QStringLiteral("P2"), QStringLiteral("Brown"));
    vl::core::SetCurrentViewGrid(&view_);
}

void SeriesTest::TearDown() {
    vl::core::ClearCurrentViewGrid(&view_);
    SchedulerTest::TearDown();
}

void SeriesTest::Select(std::int32_t key, const Entry& e) {
    CallingView::Item& i = view_.item;
    i.key = QString::number(key);
    i.start = e.start;
    i.end = e.end;
    i.text = e.text;
    i.location = e.location.toText();
    i.color = static_cast<std::int32_t>(e.ncolor.toInt());
    // The default note holds a bar itself, so the joined text has one more bar than the two added
    // here.
    i.data = e.capptNote.toText() + QLatin1Char('|') + e.patient.toText() + QLatin1Char('|') + e.account.toText();
    i.date = e.date;
    view_.selected = 1;
}

std::int32_t SeriesTest::AddActivity(const QStringList& attendees, const QString& location) {
    Entry e;
    e.clinician = QString::fromLatin1(vl::core::kActivityClinician);
    e.ncolor = vl::core::kColorActivity;
    e.text = QStringLiteral("Staff meeting");
    e.start = 600;
    e.end = 660;
    e.patient = vl::db::Value();
    // An empty location leaves the builder's own value in place.
    if (!location.isEmpty()) e.location = location;
    const std::int32_t key = AddAppt(e);
    // The attendee rows refer to the activity by its key, so they come second.
    for (const QString& id : attendees) AddAttendee(key, id);
    return key;
}

}  // namespace vl::series::test

// The month view: the month's entries of the shown provider (all-day rows too), the range of
// the month whatever the date order, the tool tip with names hidden, the heading and the
// menus' rights.

#include "views/multi/tests/MultiTest.h"

#include "core/apptcodes.h"
#include "platform/controls/ctWeek.h"

#include <QListWidget>
#include <QLocale>
#include <QTest>
#include <gtest/gtest.h>

namespace vl::views::multi::test {
namespace {

using namespace vl::core;

class MonthTest : public MultiTest {};

TEST_F(MonthTest, TheMonthOfTheShownProvider) {
    struct Row {
        QDate date;
        QString clinician;
        int start;
        bool allDay, shown;
    } rows[] = {
        {QDate(2024, 2, 1), "P1", 540, false, true},
        {QDate(2024, 2, 29), "P1", 600, false, true},  // a leap day
        {QDate(2024, 3, 1), "P1", 540, false, false},
        {QDate(2024, 1, 31), "P1", 540, false, false},
        {QDate(2024, 2, 10), "p1", 420, true, true},   // all-day, another letter case, early
        {QDate(2024, 2, 10), "P2", 540, false, false},
    };
    for (const Row& r : rows) {
        Entry e;
        e.date = r.date;
        e.clinician = r.clinician;
        e.start = r.start;
        e.end = r.start + 60;
        e.allday = r.allDay ? 1 : 0;
        e.text = r.date.toString(Qt::ISODate);
        AddAppt(e);
    }
    State().DateOrder = 1;  // day-month-year: the range is the same
    host().SetCurrentDate(QDate(2024, 2, 14));
    frmmtv& m = Month();
    QStringList shown;
    for (int k = 0; k < m.List1->count(); ++k) shown << m.List1->item(k)->text();
    std::sort(shown.begin(), shown.end());
    EXPECT_EQ(shown, (QStringList{"2024-02-01", "2024-02-10", "2024-02-29"}));
    EXPECT_EQ(m.ctWeek1->ItemCount(), 3);
    EXPECT_EQ(m.List2->count(), 3);
    EXPECT_EQ(m.ctWeek1->ViewStart(), 420);
    EXPECT_EQ(m.ctWeek1->TopTime(), 420);
    EXPECT_EQ(m.ctWeek1->MonthDays(), 29);
    EXPECT_EQ(host().heading, QStringLiteral("Month of ") + QLocale::system().toString(QDate(2024, 2, 1), QStringLiteral("MMMM")) +
                                  QStringLiteral(", 2024"));
}

TEST_F(MonthTest, ToolTipTellsTextAndTimesButNoHiddenName) {
    Entry patient;
    patient.text = QStringLiteral("Smith, Ann");
    AddAppt(patient);
    Entry meeting;
    meeting.ncolor = kColorActivity;
    meeting.patient = vl::db::Value();
    meeting.text = QStringLiteral("Staff meeting");
    meeting.start = 780;
    meeting.end = 840;
    AddAppt(meeting);
    frmmtv& m = Month();
    auto tipOf = [&](const QString& text) {
        for (int k = 0; k < m.List1->count(); ++k)
            if (m.List1->item(k)->text() == text) {
                m.ctWeek1_ItemHover(k + 1);
                return m.ctWeek1->ToolTipText();
            }
        return QStringLiteral("(none)");
    };
    EXPECT_EQ(tipOf(QStringLiteral("Smith, Ann")), QStringLiteral("Smith, Ann - 9:00 AM - 10:00 AM"));
    State().HidePatientNames = true;
    EXPECT_EQ(tipOf(QStringLiteral("Smith, Ann")), QStringLiteral("9:00 AM - 10:00 AM"));
    EXPECT_EQ(tipOf(QStringLiteral("Staff meeting")), QStringLiteral("Staff meeting - 1:00 PM - 2:00 PM"));
    m.ctWeek1_ItemHover(0);
    EXPECT_EQ(m.ctWeek1->ToolTipText(), QString());
}

// A month that could not be read does not look like an empty month: nothing of it shows, a
// notice says so, and a click on the grid reads it again.
TEST_F(MonthTest, AFailedReadShowsANoticeAndAClickReadsAgain) {
    AddAppt(Entry{});
    vl::db::FailNextStatement(QStringLiteral("FROM appointments a"));
    ui().ExpectMessage(QStringLiteral("Error loading appointments. injected failure"), QStringLiteral("Error"), vl::ui::vbOK);
    frmmtv& m = Month();
    EXPECT_EQ(m.ctWeek1->ItemCount(), 0);
    EXPECT_EQ(m.List1->count(), 0);
    EXPECT_TRUE(m.LoadFailed());
    EXPECT_EQ(m.ctWeek1->Notice(), QStringLiteral("The appointments of this month could not be read from the database.\n"
                                                  "Click here to try again."));
    EXPECT_TRUE(host().heading.startsWith(QStringLiteral("Month of ")));

    m.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&m));
    QTest::mouseClick(m.ctWeek1, Qt::LeftButton, {}, m.ctWeek1->rect().center());
    EXPECT_FALSE(m.LoadFailed());
    EXPECT_EQ(m.ctWeek1->ItemCount(), 1);
    EXPECT_TRUE(m.ctWeek1->Notice().isEmpty());
    // Once read, a click is only a click.
    QTest::mouseClick(m.ctWeek1, Qt::LeftButton, {}, m.ctWeek1->rect().center());
    EXPECT_EQ(m.ctWeek1->ItemCount(), 1);
}

}  // namespace
}  // namespace vl::views::multi::test

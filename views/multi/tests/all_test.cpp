// The all-providers view: its provider list, columns and discipline filter, the Go button
// and its access test, and the loading of the day into the provider columns.

#include "views/multi/tests/MultiTest.h"

#include "core/apptcodes.h"
#include "platform/controls/ctList.h"
#include "platform/controls/ctMDay.h"
#include "platform/db/Connection.h"

#include <QComboBox>
#include <QListWidget>
#include <QLocale>
#include <QTest>
#include <gtest/gtest.h>

namespace vl::views::multi::test {
namespace {

using namespace vl::core;

class AllTest : public MultiTest {
protected:
    void SetUp() override {
        MultiTest::SetUp();
        // The last two arguments are the archived and the excluded flag. P1 and P6 are both
        // excluded, but only P1 is signed in, so the pair shows that the signed-in provider keeps
        // a column that another excluded provider does not get.
        AddProvider(QStringLiteral("P1"), QStringLiteral("Adams"), QStringLiteral("Psychology"), 0, 1);  // excluded, but signed in
        AddProvider(QStringLiteral("P2"), QStringLiteral("Baker"), QStringLiteral("Social Work"));
        AddProvider(QStringLiteral("P3"), QStringLiteral("Carter"), QStringLiteral("psychology"));
        AddProvider(QStringLiteral("P4"), QStringLiteral("Dunn"));
        AddProvider(QStringLiteral("P5"), QStringLiteral("Evans"), {}, 1);  // archived
        AddProvider(QStringLiteral("P6"), QStringLiteral("Ford"), {}, 0, 1);  // excluded
    }
    // The three parallel structures, "caption/id/box" per column.
    static QStringList Columns(frmall& a) {
        QStringList out;
        // Grid columns count from 1 while the rows of List1 and cboprovs count from 0, hence c -
        // 1. The number kept under Qt::UserRole is the grid column, so "Carter/P3/3/Carter" says
        // that P3 fills column 3.
        for (int c = 1; c <= a.ctMDay1->ColumnCount(); ++c)
            out << a.ctMDay1->ColumnCaption(c) + QLatin1Char('/') + a.List1->item(c - 1)->text() + QLatin1Char('/') +
                       QString::number(a.List1->item(c - 1)->data(Qt::UserRole).toInt()) + QLatin1Char('/') +
                       a.cboprovs->itemText(c - 1);
        return out;
    }
    static QStringList Filter(frmall& a) {
        QStringList out;
        for (int k = 0; k < a.cbodisc->count(); ++k) out << a.cbodisc->itemText(k);
        return out;
    }
};

// The filter list joins spellings that differ only in letter case, but choosing an entry compares
// exactly. "Psychology" therefore stands for Adams and Carter in the list, yet selecting it leaves
// only Adams.
TEST_F(AllTest, ProvidersColumnsAndTheDisciplineFilter) {
    frmall& a = All();
    EXPECT_EQ(Columns(a), (QStringList{"Adams/P1/1/Adams", "Baker/P2/2/Baker", "Carter/P3/3/Carter", "Dunn/P4/4/Dunn"}));
    EXPECT_EQ(Filter(a), (QStringList{"Show All", "Psychology", "Social Work"})) << "one entry for two spellings";
    EXPECT_EQ(a.cboprovs->currentIndex(), 0);

    a.cbodisc->setCurrentIndex(1);
    a.cbodisc_Click();
    EXPECT_EQ(Columns(a), (QStringList{"Adams/P1/1/Adams"})) << "the discipline written exactly so";
    a.cbodisc->setCurrentIndex(0);
    a.cbodisc_Click();
    EXPECT_EQ(Columns(a).size(), 4);

    // Unticking Baker rebuilds the columns; unticking the only ticked one ticks it again.
    a.ctList1->SetCellCheck(1, 1, 0);
    a.ctList1_CheckClick(1);
    // The columns close up after a provider is unticked: Carter moves from column 3 to 2 and Dunn
    // from 4 to 3, and the stored column numbers move with them.
    EXPECT_EQ(Columns(a), (QStringList{"Adams/P1/1/Adams", "Carter/P3/2/Carter", "Dunn/P4/3/Dunn"}));
    // Rows 0 and 2 are Adams and Carter. With Baker already off, this leaves Dunn in row 3 as the
    // only ticked provider.
    for (int row : {0, 2}) {
        a.ctList1->SetCellCheck(row, 1, 0);
        a.ctList1_CheckClick(row);
    }
    a.ctList1->SetCellCheck(3, 1, 0);
    a.ctList1_CheckClick(3);
    // The tick comes back because the view keeps at least one provider column.
    EXPECT_EQ(a.ctList1->CellCheck(3, 1), 1);
    EXPECT_EQ(Columns(a), (QStringList{"Dunn/P4/1/Dunn"}));
}

// The rows are all added before All() is called, since the first call builds the view and loads
// the day.
TEST_F(AllTest, TheDayGoesIntoTheProviderColumns) {
    Entry mine;
    mine.clinician = QStringLiteral("p2");  // another letter case than provider_info.id
    const std::int32_t baker = AddAppt(mine);
    Entry archived;
    archived.clinician = QStringLiteral("P5");
    const std::int32_t gone = AddAppt(archived);
    Entry act;
    act.clinician = QString::fromLatin1(kActivityClinician);
    act.ncolor = kColorActivity;
    act.patient = vl::db::Value();
    act.start = 420;  // before the working day
    act.end = 480;
    const std::int32_t activity = AddAppt(act);
    // P3 is listed twice and must still get a single item, and P6 has no column. Four attendee
    // rows thus give two items, in columns 1 and 3.
    for (const char* who : {"P1", "P3", "P6", "P3"}) AddAttendee(activity, QString::fromLatin1(who));
    Entry lonely = act;
    lonely.start = 600;
    // An activity is placed through its attendees, so one without attendees has no column to go
    // to.
    const std::int32_t noAttendees = AddAppt(lonely);
    Entry allDay;
    allDay.clinician = QStringLiteral("P4");
    // 360 is 6:00, earlier than the activity's 420. A view start of 360 can thus come only from
    // this entry, although it gets no item in the columns.
    allDay.start = 360;
    allDay.allday = 1;
    const std::int32_t allDayKey = AddAppt(allDay);
    // The holiday is stored under 2019 but must show on 12 March 2024, so with this flag the year
    // does not count.
    AddHoliday(QStringLiteral("Founders Day"), QDate(2019, 3, 12), 1);
    // Weekday 3 is Tuesday, counting from Sunday as 1, and 540 to 1020 is 9:00 to 17:00. The row
    // for Dunn has neither start nor end, and its "p4" must still match provider P4.
    AddWorkHours(QStringLiteral("P2"), 3, 540, 1020);
    AddWorkHours(QStringLiteral("p4"), 3, {}, {});

    frmall& a = All();
    vl::controls::ctMDay& g = *a.ctMDay1;
    const QList<int> bakers = ItemsOf(g, baker);
    ASSERT_EQ(bakers.size(), 1);
    EXPECT_EQ(g.ItemColumn(bakers[0]), 2);
    EXPECT_TRUE(ItemsOf(g, gone).isEmpty());
    QList<int> columns;
    for (int i : ItemsOf(g, activity)) columns << g.ItemColumn(i);
    std::sort(columns.begin(), columns.end());
    EXPECT_EQ(columns, (QList<int>{1, 3})) << "one item in each shown attendee's column";
    EXPECT_TRUE(ItemsOf(g, noAttendees).isEmpty());
    EXPECT_TRUE(ItemsOf(g, allDayKey).isEmpty());
    EXPECT_EQ(g.ViewStart(), 360) << "the all-day row widens the hours all the same";

    // One locked holiday item per column.
    const QList<int> holidays = ItemsOf(g, 0);
    EXPECT_EQ(holidays.size(), 4);
    for (int i : holidays) {
        EXPECT_TRUE(g.ItemLocked(i));
        EXPECT_EQ(g.ItemText(i), QStringLiteral("Founders Day"));
    }
    EXPECT_EQ(g.DayColor(), kPaintHoliday);
    // Baker before 9 and after 17, Dunn the whole day.
    EXPECT_EQ(g.ShadeCount(), 3);
    EXPECT_EQ(host().heading, QLocale::system().toString(Day(), QLocale::LongFormat));

    // The next day is no holiday and keeps the columns.
    host().SetCurrentDate(Day().addDays(1));
    a.loadmdayview();
    EXPECT_EQ(g.DayColor(), 0x80000018);
    EXPECT_TRUE(ItemsOf(g, 0).isEmpty());
    EXPECT_EQ(g.ColumnCount(), 4);
}

TEST_F(AllTest, GoOpensTheDayOfTheChosenProvider) {
    AddUser(QStringLiteral("P2"));
    frmall& a = All();
    a.cboprovs->setCurrentIndex(0);  // the provider already shown
    a.cmdgo_Click();
    // The host records each view it is asked to show, and 0 is the day view. The list grows only
    // when Go succeeds, so the refused attempt below leaves it at one entry.
    EXPECT_EQ(host().views, (QList<int>{0}));

    // Carter has no user row: told, nothing changes.
    a.cboprovs->setCurrentIndex(2);
    ui().ExpectMessage(QStringLiteral("Error moving to selected provider. "), QStringLiteral("Error"), vl::ui::vbOK);
    a.cmdgo_Click();
    EXPECT_EQ(State().ProviderId, QStringLiteral("P1"));
    EXPECT_EQ(host().views.size(), 1);

    a.cboprovs->setCurrentIndex(1);
    a.cmdgo_Click();
    EXPECT_EQ(State().ProviderId, QStringLiteral("P2"));
    EXPECT_EQ(State().ProviderName, QStringLiteral("Baker"));
    // Three presses of Go write the caption once: only the last one changes the provider.
    EXPECT_EQ(host().captionWrites, 1);
    EXPECT_EQ(host().views, (QList<int>{0, 0}));
}

TEST_F(AllTest, TheViewTestsTheAllProvidersRightItself) {
    SignIn(QStringLiteral("P1"), 3, 0);
    ui().ExpectMessage(QStringLiteral("You do not have access to the schedules of all providers."), QStringLiteral("Veltrane"),
                       vl::ui::vbOK);
    // The view is built here and not through All(), because All() drops the result of Load, and
    // that result is what shows the refusal. The lists stay empty, so the right is tested before
    // any provider is listed.
    frmall view(host());
    EXPECT_FALSE(view.Load());
    EXPECT_EQ(view.List1->count(), 0);
    EXPECT_EQ(view.cboprovs->count(), 0);
}

TEST_F(AllTest, ColumnsShownSideBySideFromThePreference) {
    struct Case {
        QString value;
        // A whole number from 5 to 10 is meant to be used as it is. Values outside that range fall
        // back to 5 and are not moved to the nearer limit, so "11" gives 5 and not 10. Text and a
        // missing preference also give 5, and "6.6" is rounded to 7.
        int columns;
    } cases[] = {{"", 5}, {"4", 5}, {"11", 5}, {"abc", 5}, {"7", 7}, {"10", 10}, {"6.6", 7}};
    for (const Case& c : cases) {
        // The row of the previous case has to go first, or the empty case would find it. Each case
        // also needs a new view, as the preference is applied when the view loads.
        db().Execute(QStringLiteral("DELETE FROM User_Preferences"));
        if (!c.value.isEmpty()) AddPreference(QStringLiteral("![ALL]!"), QStringLiteral("Scheduler"), QStringLiteral("AllCols"), c.value);
        frmall view(host());
        view.Load();
        EXPECT_EQ(view.ctMDay1->Columns(), c.columns) << c.value.toStdString();
    }
}

TEST_F(AllTest, SelectTherapistLeavesTheDateAlone) {
    host().SetCurrentDate(QDate(2024, 5, 20));
    // Takes the place of the provider picker and chooses Baker. The date set above differs from
    // the fixture's Day(), so a jump to any default date would show.
    host().providerPicker = [] { State().ProviderId = QStringLiteral("P2"); };
    frmall& a = All();
    a.mnuFSelect->trigger();
    EXPECT_EQ(host().CurrentDate(), QDate(2024, 5, 20));
    EXPECT_EQ(host().views, (QList<int>{0}));
}

// The database gone as the view opens: one message, not one for the providers and another
// for the day; the grid says what it could not read, and a click on it reads the providers
// and the day again.
TEST_F(AllTest, AFailedOpeningIsToldOnceAndTheRetryReadsTheProvidersToo) {
    Entry e;
    e.clinician = QStringLiteral("P2");
    const std::int32_t key = AddAppt(e);
    // Both reads are set to fail, the providers and the day. If the view still tried the day after
    // the providers had failed, a second message would appear and the count of one below would not
    // hold.
    for (const char* statement : {"FROM provider_info WHERE", "FROM appointments a"})
        vl::db::FailNextStatement(QString::fromLatin1(statement), QStringLiteral("08006"), QStringLiteral("server gone"));
    ui().ExpectMessage(QStringLiteral("Error loading providers. server gone"), QStringLiteral("Error"), vl::ui::vbOK);
    frmall& a = All();
    EXPECT_EQ(ui().Pending(), 0);
    EXPECT_EQ(ui().Messages().size(), 1);
    // A fault that no statement has met would still be waiting and would spoil the retry.
    vl::db::ClearStatementFaults();
    EXPECT_TRUE(a.LoadFailed());
    EXPECT_EQ(a.ctMDay1->Notice(),
              QStringLiteral("The providers could not be read from the database.\nClick here to try again."));
    EXPECT_TRUE(a.ctMDay1->ReadOnly());
    EXPECT_EQ(a.ctList1->ListCount(), 0);

    a.show();
    // The retry hangs on a real mouse click on the grid, so the window must be on screen first.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&a));
    QTest::mouseClick(a.ctMDay1, Qt::LeftButton, {}, a.ctMDay1->rect().center());
    EXPECT_FALSE(a.LoadFailed());
    EXPECT_EQ(Columns(a).size(), 4);
    EXPECT_EQ(Filter(a), (QStringList{"Show All", "Psychology", "Social Work"}));
    EXPECT_EQ(a.ctList1->ListCount(), 4);
    // The entry in the grid proves that the retry read the day as well as the providers.
    EXPECT_GT(ItemOf(*a.ctMDay1, key), 0);
}

}  // namespace
}  // namespace vl::views::multi::test

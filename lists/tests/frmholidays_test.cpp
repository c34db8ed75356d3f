// The holiday list against the real server: the list latest first with its Recurring column,
// add and remove with their button states, read-only users, and failures.

#include "lists/tests/ListsTest.h"

#include "lists/frmholidays.h"
#include "lists/install.h"
#include "platform/controls/ctDate.h"
#include "platform/controls/ctDateSerial.h"
#include "platform/controls/ctList.h"
#include "views/common/ViewWindows.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>
#include <QtTest/QTest>
#include <gtest/gtest.h>

namespace vl::lists::test {

using vl::controls::DateToSerial;
using vl::core::State;
using namespace vl::ui;

// The rows are inserted directly, so a test can also store values that the window itself does not
// write, such as 2 or Null for the repeat.
class HolidaysTest : public ListsTest {
protected:
    // A fixed day that stands for the main window's date, so no result depends on the day the
    // tests run.
    static QDate Shown() { return QDate(2024, 7, 1); }
    // The repeat is a database value and not a bool, because one of the rows needs Null there.
    void AddHoliday(const QString& name, const QDate& date, const vl::db::Value& repeat) {
        db().Execute(QStringLiteral("INSERT INTO Holidays (Holiday, HolidayDate, HolidayRepeat) VALUES (?, ?, ?)"),
                     {name, date, repeat});
    }
    // RowText joins the columns of a row with semicolons. A holiday that does not recur has no
    // third part: "A;03/01/2024" instead of "A;03/01/2024;Y".
    static QStringList Rows(const frmholidays& w) {
        QStringList rows;
        for (int i = 0; i < w.ctList1->ListCount(); ++i) rows << w.ctList1->RowText(i);
        return rows;
    }
};

TEST_F(HolidaysTest, ListsLatestFirstAndMarksRecurringRows) {
    AddHoliday(QStringLiteral("New Year"), QDate(2024, 1, 1), 1);
    AddHoliday(QStringLiteral("Closed; moving"), QDate(2024, 5, 20), 0);
    // Only 0 and Null leave the Recurring column empty. The 2 counts as recurring, so the window
    // must test for a value other than 0 and not for exactly 1.
    AddHoliday(QStringLiteral("Founders"), QDate(2023, 9, 4), 2);  // another program's value
    AddHoliday(QStringLiteral("Retreat"), QDate(2024, 2, 2), vl::db::Value());
    frmholidays w(Shown());
    EXPECT_EQ(w.windowTitle(), "Holidays");
    EXPECT_EQ(w.ctDateCDrop->PickedDate(), DateToSerial(Shown()));  // the main window's date, not today
    ASSERT_EQ(w.ctList1->ListCount(), 4);
    // A stored name may contain the semicolon that separates the columns. It has to stay whole in
    // column 1 and must not push the date into the next one.
    EXPECT_EQ(w.ctList1->CellText(0, 1), "Closed; moving");
    EXPECT_EQ(w.ctList1->CellText(0, 2), "05/20/2024");
    EXPECT_EQ(w.ctList1->CellText(0, 3), "");
    EXPECT_EQ(w.ctList1->CellText(1, 1), "Retreat");
    EXPECT_EQ(w.ctList1->CellText(1, 3), "");
    // The rows went in unordered, and the year counts before month and day: September 2023 comes
    // after January 2024.
    EXPECT_EQ(w.ctList1->RowText(2), "New Year;01/01/2024;Y");
    EXPECT_EQ(w.ctList1->RowText(3), "Founders;09/04/2023;Y");
    EXPECT_EQ(w.ctList1->ListIndex(), 0);
    EXPECT_TRUE(w.cmdremove->isEnabled());
    // Add waits for a name, while Remove is on because the first row is already selected.
    EXPECT_FALSE(w.cmdadd->isEnabled());
}

TEST_F(HolidaysTest, AddStoresTheDayAsTypedAndEveryAddIsARow) {
    frmholidays w(Shown());
    EXPECT_EQ(w.ctList1->ListCount(), 0);
    EXPECT_FALSE(w.cmdremove->isEnabled());

    // The name box drops semicolons and bars as they are typed, so "Staff day;| off" becomes
    // "Staff day off".
    QTest::keyClicks(w.txtholiday, QStringLiteral("Staff day;| off"));
    EXPECT_EQ(w.txtholiday->text(), "Staff day off");
    EXPECT_TRUE(w.cmdadd->isEnabled());
    w.ctDateCDrop->SetPickedDate(DateToSerial(QDate(2024, 12, 24)));
    w.ckRepeat->setChecked(true);
    w.cmdadd->click();

    vl::db::Recordset rs = db().Query(QStringLiteral("SELECT Holiday, HolidayDate, HolidayRepeat FROM Holidays"));
    ASSERT_EQ(rs.RecordCount(), 1);
    EXPECT_EQ(rs.Text("Holiday"), "Staff day off");
    // The column holds a date with a time, and the holiday is stored at midnight of its day.
    EXPECT_EQ(rs.Field("HolidayDate").toDateTime(), QDateTime(QDate(2024, 12, 24), QTime(0, 0)));
    EXPECT_EQ(rs.Int("HolidayRepeat"), 1);
    EXPECT_EQ(Rows(w), QStringList{"Staff day off;12/24/2024;Y"});
    EXPECT_TRUE(w.txtholiday->text().isEmpty());
    EXPECT_FALSE(w.cmdadd->isEnabled());
    // The recurring mark is cleared after an add, and so the names added in the loop below are
    // stored with 0.
    EXPECT_FALSE(w.ckRepeat->isChecked());
    EXPECT_EQ(w.ctDateCDrop->PickedDate(), DateToSerial(QDate(2024, 12, 24)));  // the date stays
    EXPECT_TRUE(w.cmdremove->isEnabled());

    // No duplicate test; blanks only and an apostrophe are names as typed.
    for (const QString& name : {QStringLiteral("Staff day off"), QStringLiteral("   "), QStringLiteral("Founders' Day")}) {
        w.txtholiday->setText(name);
        // Three spaces are enough to enable Add, since a click on a disabled button would do
        // nothing and the counts below would fall short.
        w.cmdadd->click();
    }
    // The first "Staff day off" was stored with 1, so this condition finds only the second one and
    // shows that the equal name made a row of its own.
    EXPECT_EQ(Count(QStringLiteral("SELECT count(*) FROM Holidays WHERE Holiday = 'Staff day off' AND HolidayRepeat = 0")), 1);
    EXPECT_EQ(Count(QStringLiteral("SELECT count(*) FROM Holidays WHERE Holiday IN ('   ', 'Founders'' Day')")), 2);
    EXPECT_EQ(w.ctList1->ListCount(), 4);
    EXPECT_EQ(w.txtholiday->maxLength(), 50);
}

TEST_F(HolidaysTest, RemoveAsksAndSelectsTheFirstRemainingRow) {
    AddHoliday(QStringLiteral("A"), QDate(2024, 3, 1), 0);
    AddHoliday(QStringLiteral("B"), QDate(2024, 2, 1), 0);
    frmholidays w(Shown());
    // The list runs from the latest date down, so index 1 is B of February and not A of March.
    w.ctList1->SetListIndex(1);
    ui().ExpectMessage(QStringLiteral("Are you sure you want to remove the holiday \"B\" on 02/01/2024?"),
                       QStringLiteral("Remove Holiday"), vbNo, vbYesNo | vbQuestion);
    // The question names the selected row by its name and date, and No leaves both rows in place.
    w.cmdremove->click();
    EXPECT_EQ(Count(QStringLiteral("SELECT count(*) FROM Holidays")), 2);

    ui().ExpectMessage(QStringLiteral("Are you sure you want to remove the holiday \"B\" on 02/01/2024?"),
                       QStringLiteral("Remove Holiday"), vbYes);
    w.cmdremove->click();
    EXPECT_EQ(Text(QStringLiteral("SELECT string_agg(Holiday, ',') FROM Holidays")), "A");
    EXPECT_EQ(Rows(w), QStringList{"A;03/01/2024"});
    // After the reload the selection is on the first row again, so Remove can be used at once for
    // the next holiday.
    EXPECT_EQ(w.ctList1->ListIndex(), 0);
    EXPECT_TRUE(w.cmdremove->isEnabled());

    ui().ExpectMessage(QStringLiteral("Are you sure you want to remove the holiday \"A\" on 03/01/2024?"),
                       QStringLiteral("Remove Holiday"), vbYes);
    w.cmdremove->click();
    EXPECT_EQ(w.ctList1->ListCount(), 0);
    // With the last row gone nothing is selected, and Remove goes off.
    EXPECT_FALSE(w.cmdremove->isEnabled());
}

TEST_F(HolidaysTest, BelowWriteAccessTheListIsOnlyShown) {
    AddHoliday(QStringLiteral("A"), QDate(2024, 3, 1), 0);
    // At this level the window still opens and shows the list, but all of its inputs are locked.
    State().SchedulerAccess = 1;
    frmholidays w(Shown());
    EXPECT_EQ(w.ctList1->ListCount(), 1);
    EXPECT_TRUE(w.txtholiday->isReadOnly());
    EXPECT_FALSE(w.ckRepeat->isEnabled());
    EXPECT_FALSE(w.cmdadd->isEnabled());
    EXPECT_FALSE(w.cmdremove->isEnabled());
    // setText also works on a read-only box. At a higher level the name would switch Add on, so
    // the right has to be part of that decision.
    w.txtholiday->setText(QStringLiteral("B"));
    EXPECT_FALSE(w.cmdadd->isEnabled());
    ui().ExpectMessage(QStringLiteral("You do not have permissions for this function."), QStringLiteral("ZEVaduvarur"), vbOK);
    // The handler is called directly, because click() does nothing on a disabled button. The right
    // is therefore checked a second time inside the command.
    w.cmdremove_Click();
    EXPECT_EQ(Count(QStringLiteral("SELECT count(*) FROM Holidays")), 1);
}

// Removing is deleting: at write level holidays are added, and Remove is not offered, also
// after an add has filled the list again.
TEST_F(HolidaysTest, AtWriteAccessHolidaysAreAddedButNotRemoved) {
    AddHoliday(QStringLiteral("A"), QDate(2024, 3, 1), 0);
    // Level 2 allows adding but not removing. The row inserted above makes sure that Remove is off
    // because of the right and not because the list is empty.
    State().SchedulerAccess = 2;
    frmholidays w(Shown());
    EXPECT_FALSE(w.cmdremove->isEnabled());
    QTest::keyClicks(w.txtholiday, QStringLiteral("B"));
    ASSERT_TRUE(w.cmdadd->isEnabled());
    w.cmdadd->click();
    EXPECT_EQ(Count(QStringLiteral("SELECT count(*) FROM Holidays")), 2);
    // The add fills the list and selects a row, which would switch Remove on if only the selection
    // counted.
    EXPECT_FALSE(w.cmdremove->isEnabled());
}

TEST_F(HolidaysTest, FailuresAreToldAndLoseNothing) {
    AddHoliday(QStringLiteral("A"), QDate(2024, 3, 1), 0);
    {
        frmholidays w(Shown());
        // Armed after the window has loaded, so that the failure hits the insert and not the list
        // query.
        vl::db::FailNextStatement(QStringLiteral("INSERT INTO Holidays"));
        w.txtholiday->setText(QStringLiteral("B"));
        w.ckRepeat->setChecked(true);
        ui().ExpectMessage(QStringLiteral("Error adding holiday. injected failure"), QStringLiteral("Error"), vbOK,
                           vbExclamation);
        w.cmdadd->click();
        // The name and the recurring mark are cleared only after a successful add. Here they
        // remain and Add stays on for another try.
        EXPECT_EQ(w.txtholiday->text(), "B");
        EXPECT_TRUE(w.ckRepeat->isChecked());
        EXPECT_TRUE(w.cmdadd->isEnabled());

        vl::db::FailNextStatement(QStringLiteral("DELETE FROM Holidays"));
        // The user is asked before the statement runs, so the question has to be queued ahead of
        // the failure message.
        ui().ExpectMessage(QStringLiteral("Are you sure you want to remove the holiday \"A\" on 03/01/2024?"),
                           QStringLiteral("Remove Holiday"), vbYes);
        ui().ExpectMessage(QStringLiteral("Error deleting holiday. injected failure"), QStringLiteral("Database Error"),
                           vbOK, vbExclamation);
        w.cmdremove->click();
        EXPECT_EQ(w.ctList1->ListCount(), 1);
        EXPECT_EQ(Count(QStringLiteral("SELECT count(*) FROM Holidays")), 1);
    }
    // This text would fit the delete statement as well, but the next statement that contains it is
    // the query in the constructor below.
    vl::db::FailNextStatement(QStringLiteral("FROM Holidays"));
    ui().ExpectMessage(QStringLiteral("Error loading holiday list. injected failure"), QStringLiteral("Error"), vbOK,
                       vbExclamation);
    frmholidays w(Shown());
    w.txtholiday->setText(QStringLiteral("C"));
    // A name is present, which would otherwise enable Add. After a failed load the window offers
    // no changes at all.
    EXPECT_FALSE(w.cmdadd->isEnabled());
    EXPECT_FALSE(w.cmdremove->isEnabled());
}

TEST_F(HolidaysTest, TheViewsWindowTableOpensTheListWindows) {
    // The views open these windows by name through a table, and this call enters the list windows
    // into it.
    InstallListWindows();
    for (const char* name : {vl::views::win::frmlocs, vl::views::win::frmapttypes,
                             vl::views::win::frmholidays, vl::views::win::frmabook})
        EXPECT_TRUE(vl::views::HasDayWindow(QString::fromLatin1(name))) << name;
    int picked = 0;
    // The callback stands in for the user while the dialog is open. It reads the date and then
    // rejects the dialog, so that OpenDayWindow can return.
    ui().ExpectDialog(QStringLiteral("frmholidays"), [&](QDialog* d) {
        // The cast is not checked and relies on the dialog really being a frmholidays, which is
        // the name expected above.
        picked = static_cast<frmholidays*>(d)->ctDateCDrop->PickedDate();
        return int(QDialog::Rejected);
    });
    vl::views::HandOver h;
    // The date travels from the view to the window in the hand-over. If it were lost, picked would
    // hold another day, and if no dialog opened it would still be 0.
    h.date = Shown();
    vl::views::OpenDayWindow(QString::fromLatin1(vl::views::win::frmholidays), h);
    EXPECT_EQ(picked, DateToSerial(Shown()));
    // The entries are taken out again at the end, and the check below shows that the name no
    // longer leads to a window.
    RemoveListWindows();
    EXPECT_FALSE(vl::views::HasDayWindow(QString::fromLatin1(vl::views::win::frmabook)));
}

}  // namespace vl::lists::test

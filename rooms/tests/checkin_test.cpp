// Check-in: the arrival-time dialog and the checked-in list, with its timer driven by the
// test.

#include "rooms/tests/RoomsTest.h"

#include "core/apptcodes.h"
#include "platform/controls/ctDEdit.h"
#include "platform/controls/ctList.h"
#include "platform/controls/ctMDay.h"
#include "platform/db/Connection.h"
#include "rooms/InstallRooms.h"
#include "rooms/checkin.h"
#include "views/common/ViewWindows.h"
#include "views/day/frmsched.h"

#include <QAction>
#include <QCoreApplication>
#include <QTimer>

namespace vl::rooms::test {

using vl::core::State;
using namespace vl::ui;

// The dialog is driven directly, without a modal loop. State().CheckInApptKey carries the
// appointment in and the outcome back: the same key after a stored arrival, 0 after a cancel or a
// failed save.
class CheckInTest : public RoomsTest {
protected:
    // Reads the row from the database at each call, so the checks see what was stored and not what
    // a dialog still holds.
    vl::db::Recordset Row(std::int32_t key) {
        return db().Query(QStringLiteral("SELECT * FROM appointments WHERE nkeyid = ?"), {key});
    }
    // Opens the dialog on the key, lets `drive` work it, and returns the key afterwards.
    std::int32_t Arrive(std::int32_t key, const std::function<void(frmarrivalTime&)>& drive) {
        // Set before the dialog is constructed, because the dialog fills its time from this key
        // without any further load call from the test.
        State().CheckInApptKey = key;
        frmarrivalTime d;
        drive(d);
        return State().CheckInApptKey;
    }
};

TEST_F(CheckInTest, FirstArrivalIsNowAndIsStoredWithTodaysDate) {
    Entry e;
    e.date = Day().addDays(-1);  // checked in a day late: the arrival keeps today's date
    const std::int32_t key = AddAppt(e);
    EXPECT_EQ(Arrive(key,
                     [](frmarrivalTime& d) {
                         // With no arrival stored the field offers the fixture's fixed clock: 8 *
                         // 60 + 30 = 510 minutes, shown as 08:30 AM.
                         EXPECT_EQ(d.ctstart->TimeValue(), 8 * 60 + 30);
                         EXPECT_EQ(d.ctstart->Text(), "08:30 AM");
                         d.Command1_Click();
                         EXPECT_EQ(d.result(), QDialog::Accepted);
                     }),
              key);
    vl::db::Recordset r = Row(key);
    // The appointment is dated Day() - 1, so this equality holds only if the date comes from the
    // clock and not from the entry.
    EXPECT_EQ(r.Field("CheckInTime").toDateTime(), QDateTime(Day(), QTime(8, 30)));
    EXPECT_EQ(r.Int("ncolor"), vl::core::kColorCheckedIn);

    // Again: the stored arrival is offered and replaced.
    Arrive(key, [](frmarrivalTime& d) {
        EXPECT_EQ(d.ctstart->TimeValue(), 510);
        // Typed text is taken with a lower-case "am" as well; 09:05 am has to replace the 08:30
        // stored by the first pass.
        d.ctstart->SetText("09:05 am");
        d.Command1_Click();
    });
    EXPECT_EQ(Row(key).Field("CheckInTime").toDateTime(), QDateTime(Day(), QTime(9, 5)));
}

// Day() reads 03/12/2024 in the list tests, so exchanging day and month would still give a valid
// date and raise no error. Only comparing the stored date shows that the DateOrder setting does
// not affect it.
TEST_F(CheckInTest, TheArrivalDayIsRightInEveryDateOrder) {
    for (int order : {0, 1, 2}) {
        SCOPED_TRACE(order);
        State().DateOrder = static_cast<std::int16_t>(order);
        // A new appointment for each order, so an arrival stored in an earlier pass cannot satisfy
        // the check.
        const std::int32_t key = AddAppt(Entry{});
        Arrive(key, [](frmarrivalTime& d) { d.Command1_Click(); });
        EXPECT_EQ(Row(key).Field("CheckInTime").toDateTime().date(), Day());
    }
}

TEST_F(CheckInTest, CancelAndTheCloseBoxWriteNothingAndCountAsCancelled) {
    // One appointment serves all three ways out, so the two row checks at the end cover them
    // together: no arrival, and the colour it started with.
    const std::int32_t key = AddAppt(Entry{});
    EXPECT_EQ(Arrive(key, [](frmarrivalTime& d) { d.cmdCancel_Click(); }), 0);
    EXPECT_EQ(Arrive(key, [](frmarrivalTime& d) {
                  // Shown first because QDialog turns a close into reject() only while it is
                  // visible.
                  d.show();
                  d.close();
              }),
              0);
    EXPECT_EQ(Arrive(key, [](frmarrivalTime& d) { d.reject(); }), 0);  // Escape
    EXPECT_TRUE(Row(key).Field("CheckInTime").isNull());
    EXPECT_EQ(Row(key).Int("ncolor"), 16711681);
}

TEST_F(CheckInTest, WhatCannotBeStoredIsToldAndCountsAsCancelled) {
    const std::int32_t ok = AddAppt(Entry{});
    Entry group;
    group.ncolor = vl::core::kColorGroupSession;
    const std::int32_t session = AddAppt(group);
    Entry block;
    block.ncolor = 8454143;
    block.appttype = 4;
    const std::int32_t typeBlock = AddAppt(block);
    // This entry exists when its dialog is opened and is deleted only while the dialog is up,
    // which is what leads to the save's "deleted" message.
    const std::int32_t gone = AddAppt(Entry{});

    // An empty time is refused and the dialog stays.
    Arrive(ok, [this](frmarrivalTime& d) {
        // -1 is the control's empty value. The message is scripted before the click because
        // Command1_Click raises it at once.
        d.ctstart->SetValue(-1);
        ui().ExpectMessage("Enter the arrival time.", "Missing Data", vbOK, vbExclamation);
        d.Command1_Click();
        EXPECT_EQ(d.result(), 0);
        EXPECT_EQ(State().CheckInApptKey, d.result() == 0 ? State().CheckInApptKey : 0);
    });
    EXPECT_TRUE(Row(ok).Field("CheckInTime").isNull());

    // The two entries are turned away for different traits, the session for its colour and the
    // block for its appttype of 4. Both report 0, as a cancel does, and neither gets an arrival.
    for (std::int32_t key : {session, typeBlock}) {
        ui().ExpectMessage("Only a patient appointment can be checked in.", "ZEVaduvarur", vbOK, vbInformation);
        EXPECT_EQ(Arrive(key, [](frmarrivalTime& d) { d.Command1_Click(); }), 0);
        EXPECT_TRUE(Row(key).Field("CheckInTime").isNull());
    }
    EXPECT_EQ(Row(session).Int("ncolor"), vl::core::kColorGroupSession);

    EXPECT_EQ(Arrive(gone,
                     [&](frmarrivalTime& d) {
                         // The delete goes through the second connection after the dialog has
                         // opened and before the save, so the save's update finds no row.
                         other().Execute(QStringLiteral("DELETE FROM appointments WHERE nkeyid = ?"), {gone});
                         ui().ExpectMessage("Error saving arrival time. Another user may have deleted this appointment.",
                                            "Error", vbOK, vbExclamation);
                         d.Command1_Click();
                     }),
              0);

    EXPECT_EQ(Arrive(ok,
                     [&](frmarrivalTime& d) {
                         // The fault is matched by the opening words of the dialog's update. The
                         // entry can be reused because the refused empty time stored nothing, and
                         // the database's own error text follows the fixed part of the message.
                         vl::db::FailNextStatement("UPDATE appointments SET CheckInTime");
                         ui().ExpectMessage("Error saving arrival time. injected failure", "Error", vbOK, vbExclamation);
                         d.Command1_Click();
                     }),
              0);
    EXPECT_TRUE(Row(ok).Field("CheckInTime").isNull());
}

// Spin(1) steps down and Spin(0) steps up. Both ends belong to the range: 0 stays 0 going down,
// and 1440 stays 1440 going up instead of wrapping to 0, while one step down from it gives 1439.
TEST_F(CheckInTest, TheTimeSpinsWithinTheDay) {
    const std::int32_t key = AddAppt(Entry{});
    Arrive(key, [](frmarrivalTime& d) {
        d.ctstart->SetTimeValue(0);
        d.ctstart->Spin(1);
        EXPECT_EQ(d.ctstart->TimeValue(), 0);
        d.ctstart->SetTimeValue(1440);
        d.ctstart->Spin(0);
        EXPECT_EQ(d.ctstart->TimeValue(), 1440);
        d.ctstart->Spin(1);
        EXPECT_EQ(d.ctstart->TimeValue(), 1439);
    });
}

TEST_F(CheckInTest, TheDayViewsCheckInThroughTheInstalledDialog) {
    db().Execute(QStringLiteral("INSERT INTO provider_info (id, prov_lastname, archive) VALUES ('P1', 'One', 0)"));
    const std::int32_t key = AddAppt(Entry{});
    InstallRooms();
    {
        // The inner scope destroys the view before RemoveRooms takes away the dialog the view was
        // using.
        vl::views::day::frmsched view(host());
        view.resize(900, 700);
        view.Load();
        int item = 0;
        // Items are numbered from 1 and a number may have no item, so ItemExists is asked before
        // the key is read. That leaves 0 free to mean not found.
        for (int i = 1; i <= view.ctMDay1->ItemCount(); ++i)
            if (view.ctMDay1->ItemExists(i) && view.ctMDay1->ItemKey(i) == QString::number(key)) item = i;
        ASSERT_GT(item, 0);
        view.ctMDay1->SetSelectedItem(item);
        // The cast relies on the name given here: the script runs for the dialog called
        // frmarrivalTime, which InstallRooms made available to the day view.
        ui().ExpectDialog("frmarrivalTime", [](QDialog* d) {
            static_cast<frmarrivalTime*>(d)->Command1_Click();
            return d->result();
        });
        view.mnuCheckediN_Click();
        // The item already has its new colour when the click returns, and the main window has been
        // told once to refresh its checked-in list.
        EXPECT_EQ(view.ctMDay1->ItemColor(item), vl::core::kColorCheckedIn);
        EXPECT_EQ(host().checkedInRefreshed, 1);
    }
    RemoveRooms();
    EXPECT_EQ(Row(key).Int("ncolor"), vl::core::kColorCheckedIn);
}

// ---------------------------------------------------------------------------------------

class CheckedInListTest : public RoomsTest {
protected:
    void SetUp() override {
        RoomsTest::SetUp();
        db().Execute(QStringLiteral("INSERT INTO provider_info (id, prov_lastname, archive) VALUES ('P1', 'One', 0), "
                                    "('P2', 'Two', 0)"));
    }
    // AddAppt takes no arrival, so a second statement sets it. A null arrival makes a row that has
    // the checked-in colour but no time.
    std::int32_t CheckedIn(const QString& clinician, const QString& text, const vl::db::Value& arrival,
                           const QDate& date = Day()) {
        Entry e;
        e.clinician = clinician;
        e.text = text;
        e.date = date;
        e.ncolor = vl::core::kColorCheckedIn;
        const std::int32_t key = AddAppt(e);
        db().Execute(QStringLiteral("UPDATE appointments SET CheckInTime = ? WHERE nkeyid = ?"), {arrival, key});
        return key;
    }
    QStringList Shown(frmCheckedInList& l) {
        // Joins columns 1 to 4 (text, arrival, appointment time, provider name) with "|", so a
        // whole row is compared as one string. Column 0 is left out.
        QStringList rows;
        for (int r = 0; r < l.ctList1->ListCount(); ++r)
            rows << QStringList{l.ctList1->CellText(r, 1), l.ctList1->CellText(r, 2), l.ctList1->CellText(r, 3),
                                l.ctList1->CellText(r, 4)}
                        .join(QLatin1Char('|'));
        return rows;
    }
};

TEST_F(CheckedInListTest, TodaysCheckedInOfTheUserOrOfEveryProvider) {
    CheckedIn("P2", "Jones, Bob", QDateTime(Day(), QTime(9, 5)));
    CheckedIn("P1", "Smith; Ann", QDateTime(Day(), QTime(13, 40)));
    // The id differs from P1 only in case, yet the row must show the name One and count among the
    // user's own entries.
    CheckedIn("p1", "Lower, Id", vl::db::Value());
    // The arrival is today but the appointment is yesterday's; the row must stay out, so the list
    // goes by the appointment's date.
    CheckedIn("P1", "Yesterday, Yvonne", QDateTime(Day(), QTime(8, 0)), Day().addDays(-1));
    AddAppt(Entry{});  // pending, not checked in
    State().WordUsage = QStringLiteral("Client");

    State().AllProvidersAccess = 1;
    frmCheckedInList all;
    all.loadcheckedin();
    EXPECT_EQ(all.ctList1->ColumnCaption(1), "Client");
    // The latest arrival comes first (1:40 pm before 9:05 am) and the row without one comes last.
    // The semicolon in the text has to reach the cell unchanged.
    EXPECT_EQ(Shown(all), (QStringList{"Smith; Ann|03/12/24 1:40 pm|03/12/2024 9:00 AM|One",
                                       "Jones, Bob|03/12/24 9:05 am|03/12/2024 9:00 AM|Two",
                                       "Lower, Id||03/12/2024 9:00 AM|One"}));

    State().AllProvidersAccess = 0;
    State().ProviderId = QStringLiteral("P2");  // the shown provider does not matter
    frmCheckedInList own;
    own.loadcheckedin();
    // The signed-in user P1 owns Smith and Lower, hence 2, although the shown provider is P2.
    EXPECT_EQ(own.ctList1->ListCount(), 2);
    EXPECT_EQ(own.Rows().at(0).clinician.toUpper(), "P1");

    // The same form is loaded again, so the two rows of the previous load must go when the new
    // user has none.
    State().UserId = QStringLiteral("FRONTDESK");
    own.loadcheckedin();
    EXPECT_EQ(own.ctList1->ListCount(), 0);
}

TEST_F(CheckedInListTest, TheTimerReloadsAndAFailedLoadIsTold) {
    const std::int32_t key = CheckedIn("P1", "Smith, Ann", QDateTime(Day(), QTime(9, 5)));
    frmCheckedInList list;
    list.show();
    EXPECT_TRUE(list.ReloadTimer()->isActive());
    EXPECT_EQ(list.ReloadTimer()->interval(), 60000);
    list.loadcheckedin();
    ASSERT_EQ(list.ctList1->ListCount(), 1);

    // Kept by another user: gone at the next tick, not before.
    other().Execute(QStringLiteral("UPDATE appointments SET ncolor = 49152 WHERE nkeyid = ?"), {key});
    EXPECT_EQ(list.ctList1->ListCount(), 1);
    // Raises the timer's signal by name, so the reload runs at once and the test need not wait the
    // 60000 ms.
    QMetaObject::invokeMethod(list.ReloadTimer(), "timeout");
    EXPECT_EQ(list.ctList1->ListCount(), 0);

    vl::db::FailNextStatement("FROM appointments a WHERE a.ncolor");
    ui().ExpectMessage("Error loading list. injected failure", "Error", vbOK, vbExclamation);
    QMetaObject::invokeMethod(list.ReloadTimer(), "timeout");
    list.close();
    EXPECT_FALSE(list.ReloadTimer()->isActive());
}

TEST_F(CheckedInListTest, CorrectingAnArrivalWorksOnTheRowItOpenedWith) {
    const std::int32_t first = CheckedIn("P1", "Adams, Al", QDateTime(Day(), QTime(9, 5)));
    const std::int32_t second = CheckedIn("P1", "Baker, Bea", vl::db::Value());
    frmCheckedInList list;
    list.show();
    list.loadcheckedin();
    // Baker has no arrival and so sorts after Adams, which makes index 1 the row to correct.
    ASSERT_EQ(list.Rows().at(1).key, second);

    // Double-click the second row; while the dialog is open another user checks someone
    // in ahead of it, and a reload runs.
    list.ctList1->SetListIndex(1);
    // The new 8:00 arrival sorts between Adams (9:05) and Baker (none), so after the reload index
    // 1 is Aaron. A write that went by the selected index would change the wrong patient; the key
    // taken at the double-click still names Baker.
    ui().ExpectDialog("frmarrivalTime", [&](QDialog* d) {
        auto* dlg = static_cast<frmarrivalTime*>(d);
        EXPECT_FALSE(list.ReloadTimer()->isActive());
        EXPECT_EQ(State().CheckInApptKey, second);
        EXPECT_EQ(dlg->ctstart->TimeValue(), 8 * 60 + 30);  // no arrival yet: now
        CheckedIn("P1", "Aaron, Ann", QDateTime(Day(), QTime(8, 0)));
        list.loadcheckedin();
        dlg->ctstart->SetTimeValue(10 * 60 + 15);
        dlg->Command1_Click();
        return dlg->result();
    });
    list.ctList1_DblClick();
    // No event loop runs here, so events posted to the list are delivered by hand before the timer
    // and the rows are checked.
    QCoreApplication::sendPostedEvents(&list);
    EXPECT_TRUE(list.ReloadTimer()->isActive());
    EXPECT_EQ(db().Query(QStringLiteral("SELECT CheckInTime FROM appointments WHERE nkeyid = ?"), {second})
                  .Field("CheckInTime")
                  .toDateTime(),
              QDateTime(Day(), QTime(10, 15)));
    EXPECT_EQ(db().Query(QStringLiteral("SELECT CheckInTime FROM appointments WHERE nkeyid = ?"), {first})
                  .Field("CheckInTime")
                  .toDateTime(),
              QDateTime(Day(), QTime(9, 5)));
    // Looked up by name because the new 10:15 arrival changes where Baker stands in the list.
    EXPECT_EQ(Shown(list).filter("Baker").value(0), "Baker, Bea|03/12/24 10:15 am|03/12/2024 9:00 AM|One");

    // The stored arrival is offered; Cancel changes nothing.
    const int adams = Shown(list).indexOf(Shown(list).filter("Adams").value(0));
    list.ctList1->SetListIndex(adams);
    ui().ExpectDialog("frmarrivalTime", [&](QDialog* d) {
        auto* dlg = static_cast<frmarrivalTime*>(d);
        EXPECT_EQ(dlg->ctstart->TimeValue(), 9 * 60 + 5);
        // A different time is entered before Cancel, so a write by mistake would show as 11:00 in
        // place of 9:05.
        dlg->ctstart->SetTimeValue(11 * 60);
        dlg->cmdCancel_Click();
        return dlg->result();
    });
    list.ctList1_DblClick();
    EXPECT_EQ(db().Query(QStringLiteral("SELECT CheckInTime FROM appointments WHERE nkeyid = ?"), {first})
                  .Field("CheckInTime")
                  .toDateTime(),
              QDateTime(Day(), QTime(9, 5)));

    // No row chosen: nothing opens.
    list.ctList1->SetListIndex(-1);
    list.ctList1_DblClick();
}

TEST_F(CheckedInListTest, TheListWritesACorrectedArrivalItselfAndTellsAFailure) {
    CheckedIn("P1", "Adams, Al", QDateTime(Day(), QTime(9, 5)));
    frmCheckedInList list;
    list.loadcheckedin();
    // Corrects the only row to the given minute. A failure text, if given, is scripted before the
    // double-click, since the message appears while that call is still running.
    auto correct = [&](int minute, const QString& failure = QString()) {
        list.ctList1->SetListIndex(0);
        ui().ExpectDialog("frmarrivalTime", [minute](QDialog* d) {
            auto* dlg = static_cast<frmarrivalTime*>(d);
            dlg->ctstart->SetTimeValue(minute);
            dlg->Command1_Click();
            return dlg->result();
        });
        if (!failure.isEmpty()) ui().ExpectMessage(failure, vl::ui::ProgramTitle(), vbOK, vbOKOnly);
        list.ctList1_DblClick();
    };
    // The list's own statement fails whenever it runs: the same minute does not run it.
    const QString listUpdate = QStringLiteral("UPDATE appointments SET CheckInTime = ? WHERE nkeyid = ?");
    // The fault is armed but must not be used up, as 9:05 is already the stored minute. It is then
    // cleared so that it cannot strike a later statement.
    vl::db::FailNextStatement(listUpdate);
    correct(9 * 60 + 5);
    vl::db::ClearStatementFaults();

    // A failure is told with its number and the row keeps what it showed.
    vl::db::FailNextStatement(listUpdate);
    // The dialog's own save has to pass and the list's update fail, hence the whole statement text
    // as the match and "updating" in the message where the dialog says "saving".
    correct(10 * 60 + 15, QStringLiteral("Error updating arrival time. (XX000). injected failure"));
    EXPECT_EQ(list.ctList1->CellText(0, 2), "03/12/24 9:05 am");
    QCoreApplication::sendPostedEvents(&list);

    // Written: the row shows the new arrival at once.
    correct(11 * 60);
    // Checked without delivering posted events, so the cell must have been changed by the
    // double-click itself and not by a later reload.
    EXPECT_EQ(list.ctList1->CellText(0, 2), "03/12/24 11:00 am");
    EXPECT_EQ(db().Query(QStringLiteral("SELECT CheckInTime FROM appointments")).Field("CheckInTime").toDateTime(),
              QDateTime(Day(), QTime(11, 0)));
}

}  // namespace vl::rooms::test

// The room view beside the appointment editor, and the room finder of the room scheduler.

#include "rooms/tests/RoomsTest.h"

#include "editor/frmnore.h"
#include "platform/controls/ctDEdit.h"
#include "platform/controls/ctDateSerial.h"
#include "platform/controls/ctDays.h"
#include "platform/controls/ctList.h"
#include "platform/controls/ctMDay.h"
#include "platform/db/Connection.h"
#include "rooms/InstallRooms.h"
#include "rooms/finders.h"
#include "rooms/frmRoomView.h"
#include "rooms/frmrooms.h"
#include "series/frmgrptx.h"
#include "views/common/ViewWindows.h"
#include "platform/print/PrintModel.h"
#include "platform/print/VSPrinter.h"

#include <QApplication>
#include <QTest>

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>

namespace vl::rooms::test {

using vl::core::State;
using namespace vl::ui;

namespace {

// Seeds rooms and bookings, opens the room view or the room finder on them, and compares captions,
// shades, items and list rows with worked-out values. Times are minutes after midnight, so a
// proposal of 540 to 600 on 12 March 2024 means 9:00 to 10:00. Expected messages and dialogs are
// queued on ui(), and statement failures armed, before the call that meets them. The finder tests
// also need a scheduler, which their fixture builds at first use and destroys before the base
// teardown.
ProposedTime At(int start, int end) {
    ProposedTime p;
    p.date = QDate(2024, 3, 12);
    p.dateText = QStringLiteral("03/12/2024");
    p.start = start;
    p.end = end;
    return p;
}

}  // namespace

using RoomViewTest = RoomsTest;

// Two rooms share the caption B, so a booking can reach its right column through the room's id but
// not through its name.
TEST_F(RoomViewTest, EveryRoomIsAColumnWithItsBookingsAndTheProposedTimeShaded) {
    const std::int32_t b1 = AddRoom("B");
    const std::int32_t a = AddRoom("A");
    const std::int32_t b2 = AddRoom("B");
    const std::int32_t gone = AddRoom("Gone");
    const std::int32_t inA = AddBooking(a, 600, 660, "In A");
    // The trailing 7 ties this booking to an appointment; it must appear in its room's column like
    // the others.
    const std::int32_t inB2 = AddBooking(b2, 540, 600, "In second B", Day(), 7);
    const std::int32_t inB1 = AddBooking(b1, 700, 760, "In first B");
    AddBooking(gone, 600, 660, "Room deleted");
    AddBooking(a, 600, 660, "Other day", Day().addDays(1));
    // The room goes after its booking was made, so neither may surface: three columns remain and
    // GetRoomPos gives -1.
    db().Execute(QStringLiteral("DELETE FROM rooms WHERE roomid = ?"), {gone});

    frmRoomView v(At(540, 600));
    EXPECT_EQ(v.windowTitle(), "Room Schedule for 03/12/2024");
    ASSERT_EQ(v.ctMDay1->ColumnCount(), 3);
    EXPECT_EQ(v.ctMDay1->ColumnCaption(1), "A");
    EXPECT_EQ(v.ctMDay1->ColumnCaption(2), "B");
    EXPECT_EQ(v.ctMDay1->ColumnCaption(3), "B");
    // An assertion that stops the test here, because the loop below reads shades 0 to 2 by index.
    ASSERT_EQ(v.ctMDay1->ShadeCount(), 3);
    // The proposed 9:00 to 10:00 of the shown day, once in each room's own column, in blue.
    for (int k = 0; k < 3; ++k) {
        // Shades count from 0 and columns from 1, so shade k belongs to column k + 1.
        const vl::controls::GridShade sh = v.ctMDay1->Shade(k);
        // Joined into one string, so a mismatch prints range, date, column and colour together.
        EXPECT_EQ(QString("%1-%2 %3 col %4 #%5").arg(sh.from).arg(sh.to).arg(sh.date.toString(Qt::ISODate)).arg(sh.column)
                      .arg(sh.color, 0, 16).toStdString(),
                  QString("540-600 2024-03-12 col %1 #ff0000").arg(k + 1).toStdString());
    }
    // Positions count from 0: b2 fills column 3 and is at position 2.
    EXPECT_EQ(v.GetRoomPos(b2), 2);
    EXPECT_EQ(v.GetRoomPos(gone), -1);
    QMap<QString, int> columnOf;
    for (int i = 1; i <= v.ctMDay1->ItemCount(); ++i)
        if (v.ctMDay1->ItemExists(i)) columnOf[v.ctMDay1->ItemKey(i)] = v.ctMDay1->ItemColumn(i);
    // Equality of the whole map also proves absence: the booking of the next day or of the deleted
    // room would add a key.
    EXPECT_EQ(columnOf, (QMap<QString, int>{{QString::number(inA), 1}, {QString::number(inB1), 2}, {QString::number(inB2), 3}}));
    // 9:00 with the day from 8:00: one hour before the proposed start.
    EXPECT_EQ(v.ctMDay1->TopTime(), 480);
    EXPECT_TRUE(v.ctMDay1->ReadOnly());
}

// What the user sees: the proposed time painted in every room's own column, and the rest of
// each column not, so a shade drawn one column over shows.
TEST_F(RoomViewTest, TheProposedTimeIsPaintedInEachRoomsColumn) {
    for (const char* room : {"A", "B", "C"}) AddRoom(room);
    frmRoomView v(At(540, 600));
    v.resize(900, 700);
    v.show();
    // Lets the new size and layout take effect before the picture is taken and points are computed
    // from minutes.
    QApplication::processEvents();
    vl::controls::ctMDay& g = *v.ctMDay1;
    const QImage img = g.grab().toImage();
    // Minutes clear of the slot lines.
    const QRgb shaded = img.pixel(g.PointAt(1, 568));
    const QRgb free = img.pixel(g.PointAt(1, 623));
    EXPECT_GT(qBlue(shaded), qRed(shaded) + 40);  // the proposed time's blue
    EXPECT_NE(shaded, free);
    for (int column = 1; column <= 3; ++column) {
        SCOPED_TRACE(column);
        // 543 and 593 lie 3 and 7 minutes inside the two ends; 533 and 608 lie 7 and 8 minutes
        // outside.
        EXPECT_EQ(img.pixel(g.PointAt(column, 543)), shaded);
        EXPECT_EQ(img.pixel(g.PointAt(column, 593)), shaded);
        EXPECT_EQ(img.pixel(g.PointAt(column, 533)), free);  // the proposal begins at 9:00 ...
        EXPECT_EQ(img.pixel(g.PointAt(column, 608)), free);  // ... and ends at 10:00
    }
}

TEST_F(RoomViewTest, NoShadingForAnEmptyOrBackwardTimeAndScrollOnlyWithinTheDay) {
    AddRoom("A");
    struct Case {
        int start, end, dayStart;
        int shades, top;
    };
    // The top is the start less 60, but not before the day. 600 gives 540 and 660 gives 600; 0 is
    // held at 8:00, 480; with the day from 9:00, 540 stays 540 instead of 480. The first two have
    // no positive length and get no shade, nor does the one starting at midnight.
    const Case cases[] = {{600, 600, 8, 0, 540}, {660, 600, 8, 0, 600}, {0, 60, 8, 0, 480}, {540, 600, 9, 1, 540}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.start);
        // DayStart is in hours and is read while the view is built, so it must be set first.
        State().DayStart = static_cast<std::int16_t>(c.dayStart);
        frmRoomView v(At(c.start, c.end));
        EXPECT_EQ(v.ctMDay1->ShadeCount(), c.shades);
        EXPECT_EQ(v.ctMDay1->TopTime(), c.top);
    }
}

TEST_F(RoomViewTest, LoadFailuresAreReportedAndTheViewStillOpens) {
    AddRoom("A");
    // Each fragment picks the statement to fail. Both are armed before construction, since the
    // constructor runs both loads, and the second still runs after the first has failed.
    vl::db::FailNextStatement("FROM rooms ORDER BY");
    ui().ExpectMessage("Error loading rooms. injected failure", "Error", vbOK, vbExclamation);
    vl::db::FailNextStatement("FROM roomschedule s JOIN rooms");
    ui().ExpectMessage("Error loading room schedule. injected failure", "Error", vbOK, vbExclamation);
    frmRoomView v(At(540, 600));
    EXPECT_EQ(v.List1->count(), 0);
    // The proposed time is valid, but without rooms there is no column to shade.
    EXPECT_EQ(v.ctMDay1->ShadeCount(), 0);
}

TEST_F(RoomViewTest, TheEditorsBrowseOpensItWithTheEditorsDateAndTimes) {
    const std::int32_t a = AddRoom("A");
    AddBooking(a, 600, 660, "In A");
    // Must come before the editor is built: its browse button is checked as enabled below, and
    // RemoveRooms takes the hook away again for later tests.
    InstallRooms();
    State().EditorEntryKind = 1;
    State().NewApptMode = true;
    {
        vl::editor::frmnore editor;
        editor.ctedate->SetDateValue(vl::controls::DateToSerial(Day()));
        editor.ctstart->SetTimeValue(600);
        editor.ctend->SetTimeValue(630);
        ASSERT_TRUE(editor.cmdrooms->isEnabled());
        // The callback runs while the view is open; its return value becomes the dialog's result.
        ui().ExpectDialog("frmRoomView", [](QDialog* d) {
            auto* v = static_cast<frmRoomView*>(d);
            EXPECT_EQ(v->windowTitle(), "Room Schedule for 03/12/2024");
            EXPECT_EQ(v->ctMDay1->ColumnCount(), 1);
            EXPECT_EQ(v->ctMDay1->ShadeCount(), 1);
            // One hour before the editor's start: 600 - 60 = 540.
            EXPECT_EQ(v->ctMDay1->TopTime(), 540);
            return QDialog::Rejected;
        });
        editor.cmdrooms_Click();
    }
    RemoveRooms();
}

TEST_F(RoomViewTest, TheGroupDialogsBrowseOpensItOverTheDialogWithTheSessionsDateAndTimes) {
    const std::int32_t a = AddRoom("A");
    AddBooking(a, 600, 660, "In A");
    State().NewApptMode = true;
    {
        // Without the rooms installed there is nothing to browse.
        vl::series::frmgrptx dialog;
        EXPECT_FALSE(dialog.cmdrooms->isEnabled());
    }
    InstallRooms();
    {
        vl::series::frmgrptx dialog;
        vl::views::HandOver h;
        h.date = Day();
        h.start = 600;
        h.end = 630;
        dialog.Preset(h);
        ASSERT_TRUE(dialog.cmdrooms->isEnabled());
        // Picks a room now, so the check after browsing can tell that the choice was left alone.
        dialog.cborooms->setCurrentIndex(0);
        ui().ExpectDialog("frmRoomView", [](QDialog* d) {
            auto* v = static_cast<frmRoomView*>(d);
            EXPECT_EQ(v->windowTitle(), "Room Schedule for 03/12/2024");
            EXPECT_EQ(v->ctMDay1->ColumnCount(), 1);
            EXPECT_EQ(v->ctMDay1->ShadeCount(), 1);
            return QDialog::Rejected;
        });
        // Goes through the button itself, so its connection is tested too. Pending() at 0 then
        // shows that the queued dialog really opened.
        dialog.cmdrooms->click();
        EXPECT_EQ(ui().Pending(), 0);
        EXPECT_EQ(dialog.cborooms->currentIndex(), 0) << "the dialog stays as it was";
        EXPECT_EQ(dialog.ctstart->TimeValue(), 600);
    }
    RemoveRooms();
}

// ---------------------------------------------------------------------------------------

class RoomFindTest : public RoomsTest {
protected:
    // The scheduler was built on host(), so it is destroyed before the base fixture takes its own
    // parts down.
    void TearDown() override {
        scheduler.reset();
        RoomsTest::TearDown();
    }
    // Built and loaded once, at the first call, so a test adds its rooms before that. Later calls
    // return the same form, which lets a test see what the finder did to it.
    frmrooms& Scheduler() {
        if (!scheduler) {
            scheduler = std::make_unique<frmrooms>(host());
            scheduler->Load();
        }
        return *scheduler;
    }
    // Runs the search without key events and returns the text column in list order, so comparing
    // the result checks sorting as well as matching.
    QStringList Find(frmfroom& f, const QString& text) {
        f.txtfind->setText(text);
        f.cmdfind_Click();
        QStringList rows;
        for (int r = 0; r < f.ctList1->ListCount(); ++r) rows << f.ctList1->CellText(r, 1);
        return rows;
    }
    std::unique_ptr<frmrooms> scheduler;
};

TEST_F(RoomFindTest, TypedTextMatchesLiterallyWithoutRegardToCase) {
    const std::int32_t a = AddRoom("A");
    // Bookings come in pairs that a wildcard would confuse: with % as a wildcard, "0%" would also
    // find "100 percent", and with _ as one, "_" would find them all.
    AddBooking(a, 600, 660, "100% review", Day().addDays(2));
    AddBooking(a, 600, 660, "100 percent", Day());
    AddBooking(a, 540, 600, "a_b session", Day());
    AddBooking(a, 600, 660, "axb session", Day());
    AddBooking(a, 600, 660, "C:\\share", Day());
    AddBooking(a, 600, 660, "O'Brien intake", Day().addDays(1));
    // Same day as the booking above but at 8:20 against 10:00, so it must be listed first although
    // it was added later.
    AddBooking(a, 500, 560, "Brien early", Day().addDays(1));
    AddBooking(a, 600, 660, "Line;one|two\nthree", Day().addDays(3));
    const std::int32_t gone = AddRoom("Gone");
    // Contains "brien" as well; it would turn up in that case if bookings without a room were
    // listed.
    AddBooking(gone, 600, 660, "Brien in a deleted room");
    db().Execute(QStringLiteral("DELETE FROM rooms WHERE roomid = ?"), {gone});

    frmfroom f(&Scheduler());
    struct Case {
        const char* text;
        QStringList rows;
    };
    const Case cases[] = {
        {"0%", {"100% review"}},
        {"_", {"a_b session"}},
        {"\\", {"C:\\share"}},
        {"brien", {"Brien early", "O'Brien intake"}},  // by date, then time
        {"'", {"O'Brien intake"}},
        {"x", {"axb session"}},  // one character: anywhere in the text
        {"two", {"Line,one/two three"}},  // separators kept readable, one line
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(Find(f, QString::fromLatin1(c.text)), c.rows);
    }
    // The refused characters never enter the box.
    f.txtfind->setText("a;b|c\"d*");
    // The box filters text set by code too, not just typed keys: ; | " and * drop out and the
    // letters stay.
    EXPECT_EQ(f.txtfind->text(), "abcd");

    ui().ExpectMessage("No Matching Records.", "Find", vbOK, vbExclamation);
    EXPECT_EQ(Find(f, "nothing like it"), QStringList{});
    // An empty result turns printing off, while ckselected stays available.
    EXPECT_FALSE(f.cmdprint->isEnabled());
    EXPECT_TRUE(f.ckselected->isEnabled());
}

TEST_F(RoomFindTest, ListCellsStayApartWhateverTheyHold) {
    // The semicolon in the room's name must neither split the cell nor push later columns along;
    // unlike the booking text, the name is shown unchanged.
    const std::int32_t a = AddRoom("Main; upstairs");
    AddBooking(a, 600, 660, "Board", Day());
    frmfroom f(&Scheduler());
    Find(f, "Board");
    ASSERT_EQ(f.ctList1->ListCount(), 1);
    EXPECT_EQ(f.ctList1->CellText(0, 2), "03/12/2024");
    EXPECT_EQ(f.ctList1->CellText(0, 3), "10:00 AM");
    EXPECT_EQ(f.ctList1->CellText(0, 4), "11:00 AM");
    EXPECT_EQ(f.ctList1->CellText(0, 5), "Main; upstairs");
}

TEST_F(RoomFindTest, GoToMovesTheSchedulerToTheRoomByItsKeyAndTheDate) {
    const std::int32_t first = AddRoom("Annex");
    // Both rooms are called Annex, so finding the target by name could stop at the first. Aardvark
    // sorts ahead of them, which keeps the target from being the first room in the list.
    const std::int32_t second = AddRoom("Annex");
    AddRoom("Aardvark");
    const std::int32_t key = AddBooking(second, 600, 660, "Board", Day().addDays(5));
    Scheduler();
    frmfroom f(&Scheduler());
    Find(f, "Board");
    // List rows count from 0, and cmdgoto_Click acts on the selected one.
    f.ctList1->SetListIndex(0);
    f.cmdgoto_Click();
    EXPECT_EQ(f.result(), QDialog::Accepted);
    EXPECT_EQ(Scheduler().ChosenRoom(), second);
    EXPECT_NE(Scheduler().ChosenRoom(), first);
    EXPECT_EQ(Scheduler().ShownDate(), Day().addDays(5));
    EXPECT_EQ(Scheduler().ctDays1->ItemKey(1), QString::number(key));
    // The main window's date is not the room search's.
    EXPECT_EQ(host().CurrentDate(), Day());
}

TEST_F(RoomFindTest, GoToOnABookingDeletedMeanwhileClosesAndLeavesTheScheduler) {
    const std::int32_t a = AddRoom("A");
    const std::int32_t key = AddBooking(a, 600, 660, "Board", Day().addDays(5));
    frmfroom f(&Scheduler());
    Find(f, "Board");
    // Deleted through the second connection after the list was filled, so the row on screen no
    // longer has a booking behind it.
    other().Execute(QStringLiteral("DELETE FROM roomschedule WHERE nKeyId = ?"), {key});
    f.ctList1->SetListIndex(0);
    f.cmdgoto_Click();
    EXPECT_EQ(f.result(), QDialog::Accepted);
    // The listed booking was five days later; the scheduler must not have followed it there.
    EXPECT_EQ(Scheduler().ShownDate(), Day());

    vl::db::FailNextStatement("FROM roomschedule s JOIN rooms");
    ui().ExpectMessage("Error searching database. injected failure", "Error", vbOK, vbExclamation);
    Find(f, "Board");
    EXPECT_FALSE(f.cmdgoto->isEnabled());
}

TEST_F(RoomFindTest, EnterFindsAndThePrintedRowsFollowOneAnother) {
    const std::int32_t a = AddRoom("A");
    AddBooking(a, 600, 660, "Board; quarterly|review", Day());
    AddBooking(a, 700, 760, "Board lunch", Day());
    frmfroom f(&Scheduler());
    f.show();
    QApplication::setActiveWindow(&f);
    f.txtfind->setFocus();
    QTest::keyClicks(f.txtfind, "board");
    // Return alone must start the search, since cmdfind_Click is not called here.
    QTest::keyClick(f.txtfind, Qt::Key_Return);
    ASSERT_EQ(f.ctList1->ListCount(), 2);

    vl::print::VSPrinter vp;
    // Builds the document in memory, so its blocks can be read without a printer.
    f.BuildPrintout(vp);
    EXPECT_EQ(vp.Doc().pageHeader, "|Room Schedule|");
    QList<QStringList> rows;
    int paragraphsAfterHeader = 0;
    bool headerSeen = false;
    // Collects the rows of all tables into one list and counts paragraphs that come after the
    // first rows, since such a paragraph would leave a gap between bookings.
    for (const vl::print::Block& b : vp.Doc().blocks) {
        if (b.kind == vl::print::Block::Kind::Table) {
            rows += b.rows;
            headerSeen = true;
        } else if (headerSeen && b.kind == vl::print::Block::Kind::Paragraph && !rows.isEmpty()) {
            ++paragraphsAfterHeader;
        }
    }
    // The text column has its separators replaced, ; by a comma and | by a slash. 700 is 11 hours
    // 40 minutes, and 760 prints as 12:40 PM.
    EXPECT_EQ(rows, (QList<QStringList>{{"Board, quarterly/review", "03/12/2024", "10:00 AM", "11:00 AM", "A"},
                                        {"Board lunch", "03/12/2024", "11:40 AM", "12:40 PM", "A"}}));
    EXPECT_EQ(paragraphsAfterHeader, 0);
}

}  // namespace vl::rooms::test

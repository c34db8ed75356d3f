// The appointment finder, the search for free providers and the first free slot of an
// appointment type, as tables of cases against the real server.

#include "rooms/tests/RoomsTest.h"

#include "core/apptcodes.h"
#include "platform/controls/ctDEdit.h"
#include "platform/controls/ctDateSerial.h"
#include "platform/controls/ctList.h"
#include "platform/db/Connection.h"
#include "platform/print/PrintModel.h"
#include "platform/print/VSPrinter.h"
#include "rooms/finders.h"
#include "rooms/frmfirstatype.h"
#include "rooms/frmsavail.h"
#include "rooms/searches.h"
#include "rooms/InstallRooms.h"
#include "views/common/ViewWindows.h"

#include <QCheckBox>
#include <functional>
#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>

namespace vl::rooms::test {

using vl::core::State;
using namespace vl::ui;

// Fixture for the finder: one helper types a text and searches, the other puts appointments into
// the table. The dialogs are never shown; the tests call their click handlers directly and read
// the list and the buttons afterwards.
class FindTest : public RoomsTest {
protected:
    // Returns column 1, the appointment text, of the rows in list order, so a comparison with the
    // result checks the sorting as well as the matches. The handler is called whether or not the
    // button is enabled, which lets a test search for a text and look at the buttons separately.
    QStringList Find(frmfinda& f, const QString& text) {
        f.txtfind->setText(text);
        f.cmdfind_Click();
        QStringList rows;
        for (int r = 0; r < f.ctList1->ListCount(); ++r) rows << f.ctList1->CellText(r, 1);
        return rows;
    }
    // Adds a one-hour entry and returns its key. The defaults give 9:00 on Day() for P1, the
    // provider whose entries the finder lists; a test names just what differs.
    std::int32_t Add(const QString& text, int start = 540, const QDate& date = Day(), const vl::db::Value& ncolor = 16711681,
                     const QString& clinician = QStringLiteral("P1")) {
        Entry e;
        e.text = text;
        e.start = start;
        e.end = start + 60;
        e.date = date;
        e.ncolor = ncolor;
        e.clinician = clinician;
        return AddAppt(e);
    }
};

// The data holds near misses next to the wanted rows: "1000 done" beside "100% done", "axb" beside
// "a_b", and a Smith of provider P2 that must not turn up in P1's results.
TEST_F(FindTest, TheShownProvidersEntriesByTheirText) {
    Add("Smith, Anna", 600);
    Add("Jones, Sam", 540);
    Add("Keith Group", 540, Day().addDays(-30), vl::core::kColorGroupSession);
    Add("O'Brien, Pat", 540, Day().addDays(2));
    Add("100% done", 540, Day().addDays(3));
    Add("1000 done", 540, Day().addDays(3));
    Add("a_b", 540, Day().addDays(4));
    Add("axb", 540, Day().addDays(4));
    Add("x\\y", 540, Day().addDays(5));
    Add("smith, lower", 480);
    Add("Smith, Other provider", 540, Day(), 16711681, QStringLiteral("P2"));
    frmfinda f(host().box.get());
    EXPECT_FALSE(f.cmdfind->isEnabled());
    EXPECT_FALSE(f.ckselected->isEnabled());
    struct Case {
        const char* text;
        QStringList rows;
    };
    // A single letter matches beginnings, so "S" leaves out "Jones, Sam"; longer texts match
    // anywhere and without regard to case. The last three hold the wildcards and the escape
    // character of LIKE, which have to stand for themselves: taken as a wildcard, the percent sign
    // in "0%" would bring in "1000 done" too, and the underscore in "a_" would bring in "axb".
    const Case cases[] = {
        {"S", {"smith, lower", "Smith, Anna"}},  // one letter: the texts that begin with it
        {"ith", {"Keith Group", "smith, lower", "Smith, Anna"}},  // by date, then time
        {"o'brien", {"O'Brien, Pat"}},
        {"0%", {"100% done"}},
        {"a_", {"a_b"}},
        {"x\\", {"x\\y"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(Find(f, QString::fromLatin1(c.text)), c.rows);
    }
    EXPECT_TRUE(f.cmdprint->isEnabled());
    EXPECT_TRUE(f.ckselected->isEnabled());
    // Rows are listed but none has been chosen, so there is nowhere to go yet.
    EXPECT_FALSE(f.cmdgoto->isEnabled());

    // "_" is a single character and so is looked for at the beginning of the text; "a_b" contains
    // it but starts with another letter. The empty result also has to switch off the two controls
    // that the searches before had switched on.
    ui().ExpectMessage("No Matching Records.", "Find", vbOK, vbExclamation);
    EXPECT_EQ(Find(f, "_"), QStringList{});
    EXPECT_FALSE(f.cmdprint->isEnabled());
    EXPECT_FALSE(f.ckselected->isEnabled());
}

// The status column comes from the colour number alone; the last three colours have no status and
// must show an empty cell rather than a guess.
TEST_F(FindTest, RowsShowDateTimesLocationAndStatus) {
    struct Case {
        std::int32_t ncolor;
        const char* status;
    };
    const Case cases[] = {{126322256, "Tentative"}, {16711681, "Pending"},      {49152, "Kept"},
                          {192, "Missed"},          {193, "Pt Cancelled"},      {194, "Th Cancelled"},
                          {16777215, ""},           {vl::core::kColorGroupSession, ""}, {16711680, ""}};
    // Raised by ten before each use, so the first row starts at 490 (8:10 AM) and the ninth at
    // 570. The list sorts by time, which makes row r belong to cases[r]; keep the minutes rising
    // when cases are added.
    int minute = 480;
    for (const Case& c : cases) {
        minute += 10;
        Add(QStringLiteral("Row %1").arg(minute), minute, Day(), c.ncolor);
    }
    // Start minute 490 belongs to the first case alone, so row 0 shows a location and row 1 an
    // empty cell.
    db().Execute(QStringLiteral("UPDATE appointments SET CLOCATION = 'Main; upstairs' WHERE nStartTime = 490"));
    frmfinda f(host().box.get());
    Find(f, "Row");
    ASSERT_EQ(f.ctList1->ListCount(), 9);
    for (int r = 0; r < 9; ++r) EXPECT_EQ(f.ctList1->CellText(r, 6), QString::fromLatin1(cases[r].status)) << r;
    EXPECT_EQ(f.ctList1->CellText(0, 2), "03/12/2024");
    EXPECT_EQ(f.ctList1->CellText(0, 3), "8:10 AM");
    EXPECT_EQ(f.ctList1->CellText(0, 4), "9:10 AM");
    EXPECT_EQ(f.ctList1->CellText(0, 5), "Main; upstairs");
    EXPECT_EQ(f.ctList1->CellText(1, 5), "");

    // Set before the second dialog is built; the same 12 March then reads 12/03/2024 instead of
    // 03/12/2024.
    State().DateOrder = 1;
    frmfinda dayFirst(host().box.get());
    Find(dayFirst, "Row");
    EXPECT_EQ(dayFirst.ctList1->CellText(0, 2), "12/03/2024");
}

// Go To is tried three times: on an entry deleted in the meantime, with a failing statement, and
// normally. The first two must leave the date of the host where it was.
TEST_F(FindTest, GoToPutsTheDateAndStartMinuteIntoTheDateBox) {
    const std::int32_t key = Add("Smith, Anna", 540, QDate(2024, 3, 5));
    const std::int32_t gone = Add("Smith, Bob", 600, QDate(2024, 3, 6));
    frmfinda f(host().box.get());
    Find(f, "Smith");
    ASSERT_EQ(f.ctList1->RowData(0), key);

    // The list was filled before this delete, so row 1, the later date, still stands for an entry
    // that the table no longer has. Go To has to look the entry up again to notice.
    other().Execute(QStringLiteral("DELETE FROM appointments WHERE nkeyid = ?"), {gone});
    f.ctList1->SetListIndex(1);
    f.cmdgoto_Click();
    EXPECT_EQ(f.result(), 0);  // gone: nothing happens
    EXPECT_EQ(host().CurrentDate(), Day());

    f.ctList1->SetListIndex(0);
    // The injected failure hits one statement and is then used up, which is why the same click
    // succeeds a few lines further down.
    vl::db::FailNextStatement("FROM appointments WHERE nkeyid");
    ui().ExpectMessage("Error going to specified view. injected failure", "Error", vbOK, vbExclamation);
    f.cmdgoto_Click();
    EXPECT_EQ(host().CurrentDate(), Day());

    f.cmdgoto_Click();
    EXPECT_EQ(f.result(), QDialog::Accepted);
    EXPECT_EQ(host().CurrentDate(), QDate(2024, 3, 5));
    // The tag carries the start minute as text: 540 is 9:00.
    EXPECT_EQ(host().box->Tag(), "540");
}

// Covers what leaves the dialog: the printed table, the printout limited to selected rows, and the
// state of the buttons after a search that fails.
TEST_F(FindTest, SearchFailureAndThePrintout) {
    Add("Smith, Anna", 540);
    // The semicolon and the bar separate cells and rows in a printed table; left in the text they
    // would break Bob's line into extra cells.
    const std::int32_t bob = Add("Smith; Bob|Jr", 600);
    db().Execute(QStringLiteral("UPDATE appointments SET CLOCATION = 'Annex; room|2' WHERE nkeyid = ?"), {bob});
    frmfinda f(host().box.get());
    Find(f, "Smith");

    vl::print::VSPrinter vp;
    f.BuildPrintout(vp);
    QList<QStringList> rows;
    // Gathers the body rows of the table blocks. Two entries give two rows, so the header is not
    // among them.
    for (const vl::print::Block& b : vp.Doc().blocks)
        if (b.kind == vl::print::Block::Kind::Table) rows += b.rows;
    ASSERT_EQ(rows.size(), 2);
    // The separators in the text and the location print as "," and "/", as in every printout.
    EXPECT_EQ(rows.at(1), (QStringList{"Smith, Bob/Jr", "03/12/2024", "10:00 AM", "11:00 AM", "Annex, room/2", "Pending"}));
    EXPECT_EQ(vp.Doc().pageHeader, "|Appointments|");

    // Selected only, with none selected: the header row alone.
    f.ckselected->setChecked(true);
    // A fresh printer, because the document of the first one still holds the two rows and would
    // spoil the count.
    vl::print::VSPrinter only;
    f.BuildPrintout(only);
    int bodyRows = 0;
    for (const vl::print::Block& b : only.Doc().blocks)
        if (b.kind == vl::print::Block::Kind::Table) bodyRows += static_cast<int>(b.rows.size());
    EXPECT_EQ(bodyRows, 0);

    // The search before this one succeeded and enabled Print; the failed one has to take that
    // back, or the button would offer results that are no longer there.
    vl::db::FailNextStatement("lower(cappttext) LIKE");
    ui().ExpectMessage("Error searching database. injected failure", "Error", vbOK, vbExclamation);
    Find(f, "Smith");
    EXPECT_FALSE(f.cmdprint->isEnabled());
    EXPECT_FALSE(f.cmdgoto->isEnabled());
}

// ---------------------------------------------------------------------------------------

class FreeProvidersTest : public RoomsTest {
protected:
    // "baker" is in lower case on purpose: the expected order Able, baker, Cole holds only if
    // names sort without regard to case, as a plain character sort would put it last.
    void SetUp() override {
        RoomsTest::SetUp();
        AddProvider("P1", "Able");
        AddProvider("P2", "baker");
        AddProvider("P3", "Cole");
    }
    // Fills the three boxes, with start and end as minutes of the day, runs the search and returns
    // the names in list order. The date has to go through DateToSerial, since the date box works
    // with serial numbers.
    QStringList Search(frmsavail& d, int start, int end, const QDate& date = Day()) {
        d.ctdate->SetDateValue(vl::controls::DateToSerial(date));
        d.ctstart->SetTimeValue(start);
        d.ctend->SetTimeValue(end);
        d.cmdsearch_Click();
        QStringList names;
        for (int i = 0; i < d.List1->count(); ++i) names << d.List1->item(i)->text();
        return names;
    }
    // Puts an entry on the default day into the given provider's calendar; the colour decides its
    // kind, such as 193 for a cancelled appointment.
    void Busy(const QString& clinician, int start, int end, const vl::db::Value& ncolor = 16711681) {
        Entry e;
        e.clinician = clinician;
        e.start = start;
        e.end = end;
        e.ncolor = ncolor;
        AddAppt(e);
    }
};

TEST_F(FreeProvidersTest, WhoIsFreeForTheRange) {
    struct Case {
        const char* what;
        int busyStart, busyEnd;
        int from, to;
        QStringList free;
    };
    // Touching is not overlapping: with 540 to 600 wanted, an entry from 480 to 540 leaves baker
    // free, while one that starts at 599 takes the last minute and makes him busy. The one-minute
    // range is held to a stricter rule: 540 to 541 counts as taken by an entry that ends at 540.
    const Case cases[] = {
        {"ends at the start", 480, 540, 540, 600, {"Able", "baker", "Cole"}},
        {"starts at the end", 600, 660, 540, 600, {"Able", "baker", "Cole"}},
        {"one minute inside", 599, 630, 540, 600, {"Able", "Cole"}},
        {"one-minute range touched", 480, 540, 540, 541, {"Able", "Cole"}},
        {"around the range", 480, 700, 540, 600, {"Able", "Cole"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Leaves the case's own entry as the single one in the table; the providers from SetUp
        // stay.
        db().Execute(QStringLiteral("DELETE FROM appointments"));
        Busy("p2", c.busyStart, c.busyEnd);  // ids compare without regard to case
        frmsavail d;
        EXPECT_EQ(Search(d, c.from, c.to), c.free);
    }
}

// Separates two reasons for a missing name. P1 and P3 are busy from 540 to 600 and come back for
// 600 to 660; P4 to P7 are missing from both searches, so it is not an entry that keeps them out.
TEST_F(FreeProvidersTest, WhatMakesBusyAndWhoIsOffered) {
    Busy("P1", 540, 600, 193);  // a cancelled appointment still blocks
    // An activity is stored under the clinician id ~EVT, not under the people who attend. The row
    // in AppointmentsEvents ties P3 to it, and without that row Cole would be listed as free.
    Entry staff;
    staff.clinician = QStringLiteral("~EVT");
    staff.text = QStringLiteral("Staff");
    staff.ncolor = 16777088;
    const std::int32_t activity = AddAppt(staff);
    db().Execute(QStringLiteral("INSERT INTO AppointmentsEvents (nkeyid, clinicianid) VALUES (?, 'P3')"), {activity});
    // The third argument marks an archived provider. Null is not taken as "not archived": Earl is
    // left out just like Dale.
    AddProvider("P4", "Dale", 1);
    AddProvider("P5", "Earl", vl::db::Value());
    AddProvider("P6", "Finn", 0, false);            // no sign-in: cannot be shown
    AddProvider("P7", "Gray", 0, true, 1);          // kept out of the scheduler
    frmsavail d;
    EXPECT_EQ(Search(d, 540, 600), QStringList{"baker"});
    EXPECT_EQ(Search(d, 600, 660), (QStringList{"Able", "baker", "Cole"}));

    // Without access to the other providers the search offers just the shown one, P1, even though
    // baker and Cole are free at that time.
    State().AllProvidersAccess = 0;
    frmsavail own;
    EXPECT_EQ(Search(own, 600, 660), QStringList{"Able"});
}

// Walks through one dialog from refused inputs to Go To, then checks that a second dialog starts
// clean and survives a failing query.
TEST_F(FreeProvidersTest, ChecksGoToAndCancel) {
    frmsavail d;
    EXPECT_EQ(State().OpeningSearchResult, "");
    EXPECT_EQ(vl::controls::SerialToDate(d.ctdate->DateValue()), Day());
    struct Case {
        int date, start, end;
        const char* text;
    };
    const int day = vl::controls::DateToSerial(Day());
    // Each row spoils one input and keeps the rest valid, so the message shows which check spoke.
    // Serial 1 stands for a missing date and -1 for a missing time; 600 to 600 shows that a range
    // of no length is refused.
    const Case cases[] = {{1, 540, 600, "Enter a valid date."},
                          {day, -1, 600, "Enter a start time"},
                          {day, 540, -1, "Enter an end time."},
                          {day, 600, 600, "End time must be later than start time"}};
    for (const Case& c : cases) {
        d.ctdate->SetDateValue(c.date);
        d.ctstart->SetTimeValue(c.start);
        d.ctend->SetTimeValue(c.end);
        ui().ExpectMessage(c.text, "Missing Data", vbOK, vbExclamation);
        d.cmdsearch_Click();
    }
    Search(d, 540, 600, Day().addDays(1));
    // Row 1 is baker, as nobody is busy and the names are sorted. Choosing a row is what enables
    // Go To.
    d.List1->setCurrentRow(1);
    EXPECT_TRUE(d.cmdgoto->isEnabled());
    // The date changed after the search: Go To keeps the day that was searched.
    d.ctdate->SetDateValue(vl::controls::DateToSerial(Day().addDays(7)));
    d.cmdgoto_Click();
    EXPECT_EQ(d.result(), QDialog::Accepted);
    EXPECT_EQ(State().ProviderId, "P2");
    EXPECT_EQ(State().ProviderName, "baker");
    EXPECT_EQ(State().OpeningSearchResult, "03/13/2024");

    // Building a dialog clears the date that the previous one left behind, so closing it without
    // Go To leaves an empty result and not 03/13/2024.
    frmsavail cancelled;
    EXPECT_EQ(State().OpeningSearchResult, "");
    cancelled.cmdgoto_Click();  // nothing chosen
    EXPECT_EQ(State().ProviderId, "P2");

    vl::db::FailNextStatement("JOIN AppointmentsEvents");
    ui().ExpectMessage("Unable to retreive available clinicians. injected failure", "Error", vbOK, vbExclamation);
    Search(cancelled, 540, 600);
}

// Opened from a view, the search starts on the day the view shows; a list that no longer
// answers a search that could be made is emptied at once.
TEST_F(FreeProvidersTest, StartsOnTheShownDayAndDropsResultsForInvalidInputs) {
    InstallRooms();
    host().SetCurrentDate(Day().addDays(5));
    // The handler stands in for the person at the dialog: it reads the date and closes with
    // Rejected. The cast relies on the name given to ExpectDialog matching the class.
    ui().ExpectDialog("frmsavail", [](QDialog* dialog) {
        auto* d = static_cast<frmsavail*>(dialog);
        EXPECT_EQ(vl::controls::SerialToDate(d->ctdate->DateValue()), Day().addDays(5));
        return int(QDialog::Rejected);
    });
    vl::views::OpenDayWindow(QLatin1String(vl::views::win::frmsavail));
    RemoveRooms();

    struct Case {
        const char* what;
        std::function<void(frmsavail&)> change;
        bool kept;
    };
    // The results stay as long as the inputs still make a search that could be run, even for
    // another day. An end of 500 lies before the start of 540, so it empties the list just as a
    // missing date or start does.
    const Case cases[] = {
        {"another day", [](frmsavail& d) { d.ctdate->SetDateValue(vl::controls::DateToSerial(Day().addDays(7))); }, true},
        {"the date wiped", [](frmsavail& d) { d.ctdate->SetValue(1); }, false},
        {"no start", [](frmsavail& d) { d.ctstart->SetValue(-1); }, false},
        {"the end before the start", [](frmsavail& d) { d.ctend->SetTimeValue(500); }, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        frmsavail d;
        ASSERT_EQ(Search(d, 540, 600).size(), 3);
        d.List1->setCurrentRow(0);
        c.change(d);
        EXPECT_EQ(d.List1->count(), c.kept ? 3 : 0);
        // List2 runs parallel to the names in List1, so both must be emptied together; a leftover
        // there would pair names of the next search with the wrong entries.
        EXPECT_EQ(d.List2.size(), c.kept ? 3 : 0);
        EXPECT_EQ(d.cmdgoto->isEnabled(), c.kept);
    }
}

// ---------------------------------------------------------------------------------------

class FirstSlotTest : public RoomsTest {
protected:
    // A type block belongs to a category through its colour: the numbers stored in AptCategories
    // are the ones the blocks carry in ncolor.
    static constexpr std::int32_t kIntake = 0x80FF80;
    static constexpr std::int32_t kFollowUp = 0x8080FF;
    // Cole is archived, and "follow-up" is in lower case to show that the categories sort without
    // regard to case. The clock stands at 10:02 on Day(), so slots of that day have a fixed lower
    // limit.
    void SetUp() override {
        RoomsTest::SetUp();
        AddProvider("P1", "Able");
        AddProvider("P2", "Baker");
        AddProvider("P3", "Cole", 1);
        db().Execute(QStringLiteral("INSERT INTO AptCategories (aptcategory, aptcategorycolor) VALUES ('Intake', ?), ('follow-up', ?)"),
                     {kIntake, kFollowUp});
        ui().SetNow(QDateTime(Day(), QTime(10, 2)));
    }
    // Adds time set aside for a category. It takes appttype 4 together with the category's colour
    // to make a type block; a test passes 0 to get an entry that merely looks like one.
    void Block(const QDate& date, int start, int end, std::int32_t color = kIntake, const QString& who = QStringLiteral("P1"),
               const vl::db::Value& appttype = 4) {
        Entry e;
        e.clinician = who;
        e.date = date;
        e.start = start;
        e.end = end;
        e.ncolor = color;
        e.appttype = appttype;
        e.text = QStringLiteral("block");
        AddAppt(e);
    }
    // Adds an entry that takes time away from P1's blocks. With appttype 4 it is itself a type
    // block and takes nothing away.
    void Busy(const QDate& date, int start, int end, const vl::db::Value& appttype = 0, std::int32_t ncolor = 16711681) {
        Entry e;
        e.date = date;
        e.start = start;
        e.end = end;
        e.appttype = appttype;
        e.ncolor = ncolor;
        AddAppt(e);
    }
    // Runs the search without the dialog, from Day() at minute 602 (10:02), and writes each slot
    // as date, start and end, for example "2024-03-12 605-635". It passes the time itself, so it
    // does not depend on the clock set in SetUp.
    QStringList Slots(const QString& provider, std::int32_t color, int length) {
        QStringList out;
        for (const FreeSlot& s : FirstFreeSlots(provider, color, length, Day(), 10 * 60 + 2))
            out << QStringLiteral("%1 %2-%3").arg(s.date.toString(Qt::ISODate)).arg(s.start).arg(s.end);
        return out;
    }
};

// A block yields its first free stretch of the wanted length or nothing. Candidates start at the
// beginning of the block and move on in steps of five minutes.
TEST_F(FirstSlotTest, OneFreeStretchPerBlock) {
    const QDate d1 = Day().addDays(1), d2 = Day().addDays(2), d3 = Day().addDays(3);
    Block(Day().addDays(-1), 540, 600);  // before today
    // The steps from 540 reach 600, which is before 602, and then 605, so today's slot is 605 to
    // 635.
    Block(Day(), 540, 720);              // today: nothing before 10:02
    // Candidates are 543, 548, 553 and so on. The entry up to 548 overlaps the first and merely
    // touches the second, which gives 548 to 578; steps on the full five minutes would give 550.
    Block(d1, 543, 603);                 // 9:03: steps of 5 from the block's start
    Busy(d1, 500, 548);
    Block(d1, 840, 900);                 // a second block of the date, listed after the first
    // Rules out the starts from 840 to 865. At 870 the thirty minutes end at 900, exactly with the
    // block, and still count.
    Busy(d1, 840, 870, vl::db::Value());  // Null appttype blocks the candidates it overlaps
    Block(d2, 540, 570);                 // exactly the length
    Busy(d2, 510, 540);                  // touches the start: free
    Busy(d2, 570, 600);                  // touches the end: free
    // One minute short of the thirty asked for, so this date lists one slot and not two.
    Block(d2, 600, 629);                 // shorter than the length
    Block(d3, 540, 544);                 // shorter than 5 minutes
    Block(d3, 600, 660);
    Busy(d3, 600, 660, 4, kFollowUp);    // another category's type block never blocks
    Block(d3, 700, 760, kFollowUp);      // another category
    // The right category but another provider's block; P1's search must not list it.
    Block(d3, 800, 860, kIntake, QStringLiteral("P2"));
    const QDate d4 = Day().addDays(4);
    // The entry takes the first half, and 570 to 600 remains as the slot for 16 March.
    Block(d4, 540, 600);
    Busy(d4, 540, 570, 0, 8454143);      // a block colour without appttype 4 is an entry
    Block(Day().addDays(5), 600, 660, kIntake, QStringLiteral("P1"), 0);  // no type block

    // The lower-case id has to find the blocks stored under P1. The two slots of 13 March show
    // that the limit is one per block, not one per date.
    EXPECT_EQ(Slots("p1", kIntake, 30), (QStringList{"2024-03-12 605-635", "2024-03-13 548-578", "2024-03-13 870-900",
                                                      "2024-03-14 540-570", "2024-03-15 600-630", "2024-03-16 570-600"}));
}

// Each case lays one entry over the first hour of a two-hour block. If it blocks, the first slot
// moves from 540 to 600; the type block leaves it at 540, because appttype 4 is not counted as
// busy.
TEST_F(FirstSlotTest, BusyEntriesOfEveryKindBlock) {
    const QDate d = Day().addDays(1);
    struct Case {
        const char* what;
        std::int32_t ncolor;
        vl::db::Value appttype;
        QStringList expected;
    };
    const Case cases[] = {
        {"cancelled", 193, 0, {"2024-03-13 600-630"}},
        {"activity", 16777088, 0, {"2024-03-13 600-630"}},
        {"availability", 16744703, vl::db::Value(), {"2024-03-13 600-630"}},
        {"type block", 8454143, 4, {"2024-03-13 540-570"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        db().Execute(QStringLiteral("DELETE FROM appointments"));
        Block(d, 540, 660);
        Busy(d, 540, 600, c.appttype, c.ncolor);
        EXPECT_EQ(Slots("P1", kIntake, 30), c.expected);
    }
}

// Follows the dialog from its opening state through a refused length and a search to Go To, with a
// provider other than the one shown before.
TEST_F(FirstSlotTest, TheDialogSearchesAndGoesToTheProviderOfItsResults) {
    Block(Day().addDays(1), 540, 600, kIntake, QStringLiteral("P2"));
    frmfirstatype d(&host());
    EXPECT_EQ(d.cboatypes->count(), 2);
    EXPECT_EQ(d.cboatypes->itemText(0), "follow-up");
    EXPECT_EQ(d.cboatypes->currentIndex(), -1);
    EXPECT_EQ(d.cboProviders->count(), 2);  // the archived provider is not offered
    EXPECT_EQ(d.cboProviders->currentText(), "Able");
    EXPECT_FALSE(d.cmdsearch->isEnabled());

    d.cboatypes->setCurrentIndex(1);
    // In Qt setCurrentIndex does not emit activated, which reports a choice by the user, so the
    // test emits it by hand. Search must still stay off, because the length is empty.
    d.cboatypes->activated(1);
    EXPECT_FALSE(d.cmdsearch->isEnabled());
    // Some text in the length box is enough to enable Search; that "000" amounts to no length is
    // found out on the click, with a message.
    d.txtlength->setText("000");
    EXPECT_TRUE(d.cmdsearch->isEnabled());
    ui().ExpectMessage("Enter length of time slot", "Veltrane", vbOK, vbInformation);
    d.cmdsearch_Click();

    d.txtlength->setText("30");
    d.cboProviders->setCurrentIndex(1);
    d.cmdsearch_Click();
    ASSERT_EQ(d.ctList1->ListCount(), 1);
    EXPECT_EQ(d.ctList1->CellText(0, 1), "Wed, Mar 13, 2024");
    // Times have two-digit hours here, unlike the finder's "9:10 AM".
    EXPECT_EQ(d.ctList1->CellText(0, 2), "09:00 AM");
    EXPECT_EQ(d.ctList1->CellText(0, 3), "09:30 AM");
    // The search selects the first row itself, so Go To is ready without a click in the list.
    EXPECT_EQ(d.ctList1->ListIndex(), 0);
    EXPECT_TRUE(d.cmdgoto->isEnabled());

    // The provider box moved after the search: Go To keeps the provider of the results.
    d.cboProviders->setCurrentIndex(0);
    d.cmdgoto_Click();
    EXPECT_EQ(d.result(), QDialog::Accepted);
    EXPECT_EQ(State().ProviderId, "P2");
    EXPECT_EQ(State().ProviderName, "Baker");
    EXPECT_EQ(host().CurrentDate(), Day().addDays(1));
    // The provider changed from P1 to P2, so the caption is written, and once only.
    EXPECT_EQ(host().captionWrites, 1);
}

// A search that finds no free time says so, and leaves nothing to go to; the blocks it
// found before are gone from the list.
TEST_F(FirstSlotTest, ASearchWithoutASlotSaysSo) {
    Block(Day().addDays(1), 540, 600, kIntake, QStringLiteral("P1"));
    frmfirstatype d(&host());
    // Index 1 is Intake, as "follow-up" sorts first. The provider box is left on Able, the name
    // that the message below repeats.
    d.cboatypes->setCurrentIndex(1);
    d.cboatypes->activated(1);
    d.txtlength->setText("30");
    d.cmdsearch_Click();
    ASSERT_EQ(d.ctList1->ListCount(), 1);
    d.txtlength->setText("90");  // longer than the block
    ui().ExpectMessage("No free time of 90 minutes was found in the Intake blocks of Able from today on.", "Veltrane", vbOK,
                       vbInformation);
    d.cmdsearch_Click();
    EXPECT_EQ(d.ctList1->ListCount(), 0);
    EXPECT_FALSE(d.cmdgoto->isEnabled());
}

// Go To writes the provider and the caption only when the provider changes. The second half covers
// a provider that can be searched but not shown, and a query that fails.
TEST_F(FirstSlotTest, GoToTheShownProviderMovesOnlyTheDateAndFailuresAreTold) {
    Block(Day().addDays(1), 540, 600);
    AddProvider("P9", "Zed", 0, false);
    Block(Day().addDays(2), 540, 600, kIntake, QStringLiteral("P9"));
    // Locks the provider box for the person at the screen; the test can still set its index from
    // code, which it does for Zed.
    State().AllProvidersAccess = 0;
    frmfirstatype d(&host());
    EXPECT_FALSE(d.cboProviders->isEnabled());
    d.cboatypes->setCurrentIndex(1);
    d.txtlength->setText("30");
    d.cmdsearch_Click();
    d.cmdgoto_Click();
    EXPECT_EQ(State().ProviderId, "P1");
    EXPECT_EQ(host().CurrentDate(), Day().addDays(1));
    // P1 was already shown, so the date moves and the caption stays untouched.
    EXPECT_EQ(host().captionWrites, 0);

    // A provider without a sign-in cannot be shown.
    frmfirstatype z(&host());
    z.cboatypes->setCurrentIndex(1);
    z.txtlength->setText("30");
    z.cboProviders->setCurrentIndex(z.cboProviders->findText("Zed"));
    z.cmdsearch_Click();
    ui().ExpectMessage("Error moving to selected provider. ", "Veltrane", vbOK, vbExclamation);
    z.cmdgoto_Click();
    // The refused Go To leaves the dialog open and P1 as the provider.
    EXPECT_EQ(z.result(), 0);
    EXPECT_EQ(State().ProviderId, "P1");
    // Still the name from before the first Go To, not the "Able" of the provider box: going to the
    // provider already shown does not rewrite it.
    EXPECT_EQ(State().ProviderName, "One, Pat");

    // Picks out the query for busy entries. Its COALESCE turns a Null appttype into 0, which is
    // why such entries block time. After the failure the slot found before must be gone as well,
    // since it no longer answers the search.
    vl::db::FailNextStatement("COALESCE(appttype, 0) <> 4");
    ui().ExpectMessage("Error searching for available time. injected failure", "Veltrane", vbOK, vbExclamation);
    z.cmdsearch_Click();
    EXPECT_EQ(z.ctList1->ListCount(), 0);
    EXPECT_FALSE(z.cmdgoto->isEnabled());
}

}  // namespace vl::rooms::test

// Who may write what: every window that writes, driven as a user of each scheduler level
// would (0 none, 1 read, 2 write, 3 write and delete), with the rows it changes counted
// before and after (the note windows and commands by the note level). Below its level a
// window says "You do not have permissions for this function." and writes nothing,
// whatever opened it. Then a read-only desk in the assembled
// main window, with pictures of the refusals kept in <build>/artefacts.

#include "app/ProgramWindows.h"
#include "core/apptcodes.h"
#include "core/deleteappt.h"
#include "core/dezazida.h"
#include "core/doclink.h"
#include "core/scrambler.h"
#include "editor/dayview_road.h"
#include "lists/frmabook.h"
#include "lists/frmapttypes.h"
#include "lists/frmcontact.h"
#include "lists/frmholidays.h"
#include "lists/frmlocs.h"
#include "lists/install.h"
#include "core/lglink.h"
#include "notes/frmSNoteType.h"
#include "notes/frmesign.h"
#include "notes/frmmsdApt.h"
#include "platform/controls/ctDEdit.h"
#include "platform/controls/ctDateSerial.h"
#include "platform/controls/ctList.h"
#include "platform/controls/ctNEdit.h"
#include "platform/controls/ctMDay.h"
#include "platform/db/Connection.h"
#include "platform/ui/Clock.h"
#include "platform/ui/MsgBox.h"
#include "platform/win/InstallSettings.h"
#include "practice/frmLGAppts.h"
#include "practice/lgdata.h"
#include "practice/lgnote.h"
#include "practice/lgwindows.h"
#include "rooms/InstallRooms.h"
#include "rooms/checkin.h"
#include "rooms/frmRoomAppt.h"
#include "rooms/roomsdb.h"
#include "series/frmDeleteEvent.h"
#include "series/frmRecurAppt.h"
#include "series/frmactsc.h"
#include "series/frmdelrepeat.h"
#include "series/frmgrptx.h"
#include "series/install.h"
#include "series/serieswriter.h"
#include "series/tests/SeriesTest.h"
#include "shell/mdisched.h"
#include "shell/tests/ShellTest.h"
#include "views/common/ViewWindows.h"
#include "views/day/DayView.h"
#include "views/multi/MultiViews.h"
#include "views/multi/frmweekv.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QLineEdit>
#include <QListWidget>
#include <QMessageBox>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTableWidget>
#include <QTest>
#include <functional>
#include <gtest/gtest.h>
#include <vector>

namespace vl::rights::test {
namespace {

using vl::core::State;
using vl::ui::vbOK;
using vl::ui::vbYes;

// Proves the rights rules twice: once against each writing window or command alone, once in the
// assembled main window. The table test runs a row at levels 0 to 3 on one database: sign in,
// prepare rows, count, queue the refusal if the level is too low, drive the window, then count
// again. Rows of earlier passes stay in the tables, so names and start times are derived from the
// level held in g_level. Windows take much of their input from the shared State(), which the rows
// set before building them. The desk fixture then signs in one read-only user, checks that menu
// commands are off and calls handlers directly to meet the refusal, whose text is this constant.
const QString kNoRight = QStringLiteral("You do not have permissions for this function.");

// The level the table is going through.
int g_level = 0;

// A text of this level's pass (a name the lists do not hold yet).
QString Nth(const char* text) {
    // "Annex" becomes "Annex 2" at level 2, so a search for this pass's row does not find one left
    // by level 0 or 1.
    return QString::fromLatin1(text) + QLatin1Char(' ') + QString::number(g_level);
}
// A start time of this level's pass: the passes' entries never overlap.
int NthStart() {
    // Levels 0 to 3 give 420, 540, 660 and 780 (7:00, 9:00, 11:00 and 13:00). The entries made
    // from it last at most 60 minutes, which leaves a gap before the next pass's start.
    return 420 + 120 * g_level;
}

// Declared ahead because the row type's functions take the fixture, while the fixture's own base
// class needs the row type.
class RightsTable;

// Which of the user's levels a row goes through 0 to 3: the scheduler level, or the note
// level (the scheduler level then stays at 3).
enum class RightsLevel { Scheduler, Note };

// One row of the table. `name` names the window or command (letters, digits and "_"; it
// becomes the case's name); from level `writesFrom` on it writes (2 writes, 3 deletes).
// `prepare` adds the rows the window starts from, before `counted` (SQL giving one
// number) is read; `drive` works the real window. `allowed` says whether this level
// writes, for the questions the window asks on the way to its write; below that level the
// table expects the refusal itself.
struct RightsCase {
    // Must be unique in the table, since GoogleTest refuses two cases of one suite with the same
    // name.
    const char* name;
    // The test compares level >= writesFrom: 2 is refused at levels 0 and 1, 3 also at level 2.
    int writesFrom;
    // Only a change in this number counts as a write, in either direction, so inserts and deletes
    // use the same check. An update needs a condition that the changed row newly meets.
    const char* counted;
    // May be null when the window needs no rows; the test checks before calling it. `drive` is
    // called unchecked and must be set.
    std::function<void(RightsTable&)> prepare;
    std::function<void(RightsTable&, bool allowed)> drive;
    // Stands last with a default, so that only the note rows have to name it.
    RightsLevel levels = RightsLevel::Scheduler;
};

// The case's name in test output, in place of its bytes.
void PrintTo(const RightsCase& c, std::ostream* os) {
    *os << c.name;
}

// One fixture serves one row through its four levels. Helpers are public, and inherited ones are
// made public below, because the table's lambdas stand outside the class and reach everything
// through a reference to it.
class RightsTable : public vl::series::test::SeriesTest, public ::testing::WithParamInterface<RightsCase> {
public:
    // The base comes first: the rooms host is the fixture's own host(), and the windows are
    // installed over a prepared base.
    void SetUp() override {
        SeriesTest::SetUp();
        vl::series::InstallSeriesWindows();
        vl::rooms::InstallRooms();
        vl::rooms::SetRoomsHost(&host());
    }
    // Undoes the setup in reverse. The calendar goes first, while the host and the Ledgora
    // database it was built on still exist, and the Ledgora database goes only after the main
    // connection is closed. For rows that never booked in Ledgora, both resets do nothing.
    void TearDown() override {
        calendar.reset();
        vl::views::SetDayWindow(QLatin1String(vl::practice::kNoteTypeWindow), {});
        vl::rooms::SetRoomsHost(nullptr);
        vl::rooms::RemoveRooms();
        vl::series::RemoveSeriesWindows();
        vl::core::CloseMainConnection();
        ledgora.reset();
        SeriesTest::TearDown();
    }

    using SchedulerTest::Day;
    using SeriesTest::Entry;
    using SchedulerTest::AddAppt;
    using SchedulerTest::AddRoom;
    using SchedulerTest::AddBooking;
    using SchedulerTest::Count;
    using SchedulerTest::db;
    using SchedulerTest::ui;
    using SeriesTest::Select;

    using SeriesTest::AddActivity;
    // A patient's entry today (the clock's day), checked in without an arrival time.
    std::int32_t AddCheckedIn() {
        // Uses the clock's day where most rows use Day(). The missing arrival time keeps the entry
        // out of the row's count until the arrival dialog writes one.
        Entry e;
        e.date = vl::ui::Today();
        e.ncolor = vl::core::kColorCheckedIn;
        return AddAppt(e);
    }
    // The booking dialog filled for 10:00-11:00 on Day(), then OK.
    static void Book(vl::rooms::frmRoomAppt& d, const QString& text) {
        // The hours are fixed, yet passes do not collide: both callers work in a room added in the
        // same pass.
        d.ctedate->SetDateValue(vl::controls::DateToSerial(Day()));
        d.ctstart->SetTimeValue(600);
        d.ctend->SetTimeValue(660);
        d.txtsubject->setPlainText(text);
        d.cmdOk_Click();
    }
    static void Tick(vl::series::frmactsc& d, const QString& name) {
        const auto items = d.List1->findItems(name, Qt::MatchExactly);
        // Guards front() on an empty result. A failed ASSERT returns from Tick only, so the
        // caller's drive goes on to press OK.
        ASSERT_EQ(items.size(), 1) << name.toStdString();
        items.front()->setCheckState(Qt::Checked);
    }

    // A missed-appointment note of PT1 on Day(); its id.
    static std::int32_t AddMissedNote(RightsTable& t) {
        // The session's new id is also the key of its MissedAppt row, so the session has to be
        // inserted first.
        const auto id = static_cast<std::int32_t>(
            t.db().Query(QStringLiteral("INSERT INTO sessions (stype, Patient, DateMarker, providerid) "
                                        "VALUES (8, 'PT1', ?, 'P1') RETURNING id"),
                         {t.Day()})
                .Int("id"));
        t.db().Execute(QStringLiteral("INSERT INTO MissedAppt (id, reason) VALUES (?, 'No show')"), {id});
        return id;
    }

    // A Ledgora appointment of this level's pass, by P1's paired provider for PT1's paired
    // client, selected in a freshly loaded Ledgora calendar. The first call links a fresh
    // Ledgora database as a practice does and puts the real note-type chooser in place.
    void BookInLedgora() {
        // The same id is written to the Ledgora database, to the pairing rows and to the shared
        // state, so the three agree.
        static const QString kDbId = QStringLiteral("LG-DB-1");
        // A row calls this once per level, but the database, the pairings and the chooser are set
        // up on the first call only. A non-null pointer marks that as done.
        if (!ledgora) {
            ledgora = std::make_unique<vl::test::TestDatabase>(QStringLiteral("vl_ledgora"));
            const vl::db::ConnectionParams p = vl::db::ConnectionParams::Parse(ledgora->ConnectionString());
            // The settings row takes only the server and database name; the login goes through the
            // install settings override. Both must be in place before the connection string is
            // built further down.
            db().Execute(QStringLiteral("UPDATE Settings SET LGServer = ?, LGDatabaseName = ?"), {p.host, p.database});
            vl::win::InstallSettings install = TestSettings();
            install.ledgoraLogin = p.user;
            install.ledgoraPassword = QString();
            vl::win::SetInstallSettingsOverride(install);
            vl::db::Connection& lg = ledgora->Conn();
            lg.Execute(QStringLiteral("INSERT INTO DefaultFieldValues (dfltfieldname, DfltValue) VALUES ('DBID', ?)"), {kDbId});
            // The generated ids are kept in members because later passes skip this block and still
            // need them for their transactions.
            lgProvider = static_cast<int>(
                lg.Query(QStringLiteral("INSERT INTO Providers (ProvLastName, ProvFirstName) VALUES ('Jones', 'Ann') "
                                        "RETURNING ProvId"))
                    .Int("ProvId"));
            lgClient = static_cast<int>(
                lg.Query(QStringLiteral("INSERT INTO Clients (ClntLastName, ClntFirstName) VALUES ('Smith', 'Ann') "
                                        "RETURNING ClntId"))
                    .Int("ClntId"));
            lgCode = static_cast<int>(
                lg.Query(QStringLiteral("INSERT INTO TransactionCodes (TranName, TranDescription, TranType) "
                                        "VALUES ('90834', 'Psychotherapy 45', 'C') RETURNING TranId"))
                    .Int("TranId"));
            // The four values fill two pairings in turn: list 1 ties the Ledgora provider to P1,
            // list 4 ties the Ledgora client to PT1.
            db().Execute(QStringLiteral("INSERT INTO ZAZudiRazez (LGDataList, LGDatabase, LGDataValue, VLDataValue) "
                                        "VALUES (1, ?, ?, 'P1'), (4, ?, ?, 'PT1')"),
                         {kDbId, lgProvider, kDbId, lgClient});
            // Type 1 may or may not exist already. The insert adds it if absent and the update
            // after it sets ApplyAuths on an existing one, so both starts end the same.
            db().Execute(QStringLiteral("INSERT INTO NoteTypes (NoteTypeID, NoteType, ApplyAuths) SELECT 1, 'Progress Note', 1 "
                                        "WHERE NOT EXISTS (SELECT 1 FROM NoteTypes WHERE NoteTypeID = 1)"));
            db().Execute(QStringLiteral("UPDATE NoteTypes SET ApplyAuths = 1 WHERE NoteTypeID = 1"));
            // Without this handler the session-note command would have no chooser to open;
            // teardown clears it again.
            vl::views::SetDayWindow(QLatin1String(vl::practice::kNoteTypeWindow), [](const vl::views::HandOver&) {
                vl::notes::ShowNoteTypeChooser();
                return QString();
            });
        }
        // Outside the first-call block, so the shared state is set anew on every pass, after that
        // pass's sign-in.
        State().LGConnectionString = vl::core::BuildLGConnectionString();
        State().LGDatabaseId = kDbId;
        const int start = NthStart();
        // The start in minutes is split into hour and minute: 780 at level 3 gives 13:00. The key
        // returned is what the calendar search and the link check use.
        key = static_cast<std::int32_t>(
            ledgora->Conn()
                .Query(QStringLiteral("INSERT INTO ClientTransactions (ClntID, TranID, ProvId, CtrnDate, CtrnTime, "
                                      "CtrnDuration, CtrnStatus) VALUES (?, ?, ?, ?, ?, 50, 'S') RETURNING CtrnId"),
                       {lgClient, lgCode, lgProvider, Day(), QDateTime(Day(), QTime(start / 60, start % 60))})
                .Int("CtrnId"));
        // Built and loaded after the insert, so that the new appointment is among its items; the
        // previous pass's calendar is dropped here.
        calendar = std::make_unique<vl::practice::frmLGAppts>(host());
        calendar->Load();
        vl::controls::ctMDay& g = *calendar->ctMDay1;
        // Items count from 1 and may have gaps, hence the existence test before colour and data
        // are read. The key tells this pass's appointment from those of earlier passes, which are
        // on the same day.
        for (int i = 1; i <= g.ItemCount(); ++i)
            if (g.ItemExists(i) && g.ItemColor(i) == vl::practice::kLGScheduled && vl::practice::ParseLGKey(g.ItemData(i)) == key)
                g.SetSelectedItem(i);
        ASSERT_GE(g.SelectedItem(), 1) << "the appointment is on the calendar";
    }

    std::int32_t key = 0;  // what prepare made for drive
    QString tag;           // the contact editor's hand-over
    // Declared before the calendar, so that even without TearDown it would be destroyed after it:
    // members go in reverse order.
    std::unique_ptr<vl::test::TestDatabase> ledgora;
    std::unique_ptr<vl::practice::frmLGAppts> calendar;
    int lgProvider = 0, lgClient = 0, lgCode = 0;
};

// The lambdas capture nothing from the table, so a row passes what it prepared to its drive
// through the fixture's members. Names and times from Nth and NthStart are worked out when a
// lambda runs, not when the table is built, and so follow the current level.
const std::vector<RightsCase> kCases = {
    {"frmactsc_Ok", 2, "SELECT count(*) FROM appointments WHERE ncolor = 16777088", nullptr,
     [](RightsTable& t, bool) {
         // Set before the form is built, so that no activity key left in the shared state reaches
         // it.
         State().GroupEventKey = 0;
         vl::series::frmactsc d(t.Day());
         d.cboevents->setEditText(QStringLiteral("Fire drill"));
         d.ctstart->SetTimeValue(600);
         d.ctend->SetTimeValue(660);
         RightsTable::Tick(d, QStringLiteral("Jones"));
         d.cmdOk_Click();
     }},
    {"frmactsc_TypedName", 2, "SELECT count(*) FROM Events", nullptr,
     [](RightsTable& t, bool allowed) {
         vl::series::frmactsc d(t.Day());
         d.cboevents->setEditText(Nth("Fire drill"));
         // The question is queued only for a level that may write. Below it the refusal must come
         // before the question, or the test would meet a message it did not script.
         if (allowed)
             t.ui().ExpectMessage(QStringLiteral("Event is not on the list. Do you want to add it?"),
                                  QStringLiteral("Item Not Found"), vbYes);
         d.AddTypedName(d.cboevents);
     }},
    {"frmDeleteEvent_All", 3, "SELECT count(*) FROM appointments",
     [](RightsTable& t) { t.key = t.AddActivity({QStringLiteral("P1"), QStringLiteral("P2")}); },
     [](RightsTable& t, bool) {
         // The form takes its activity from the shared state, so the key made by prepare goes
         // there before construction.
         State().GroupEventKey = t.key;
         vl::series::frmDeleteEvent d;
         d.optdelete[2]->setChecked(true);
         d.Command1->click();
     }},
    {"frmgrptx_Ok", 2, "SELECT count(*) FROM appointments WHERE ncolor = 12632064",
     [](RightsTable& t) {
         // Prepare runs once per level on the same database, so the group is added only if an
         // earlier pass has not done so.
         t.db().Execute(QStringLiteral("INSERT INTO Groups (GroupID, GroupName, Leader) SELECT 7, 'Anger group', 'P1' "
                                       "WHERE NOT EXISTS (SELECT 1 FROM Groups WHERE GroupID = 7)"));
     },
     [](RightsTable& t, bool) {
         // Shared state that outlives the form: set before construction and put back at the end,
         // so later code does not start in new-appointment mode.
         State().NewApptMode = true;
         vl::series::frmgrptx d;
         vl::views::HandOver h;
         h.start = NthStart();
         h.end = NthStart() + 60;
         h.date = t.Day();
         d.Preset(h);
         // show() delivers the form's show event without waiting for a user, and hide() takes the
         // form away again. Both come after the preset values and before the group is looked up.
         d.show();
         d.hide();
         d.cbogroup->setCurrentIndex(d.cbogroup->findText(QStringLiteral("Anger group")));
         d.cbogroup_Click();
         d.cmdOk_Click();
         State().NewApptMode = false;
     }},
    {"frmgrptx_TypedLocation", 2, "SELECT count(*) FROM Locations", nullptr,
     [](RightsTable& t, bool allowed) {
         vl::series::frmgrptx d;
         d.cbolocation->setEditText(Nth("Annex"));
         // Setting the text in code is not typing in Qt's sense, so the flag is set by hand before
         // the lost-focus handler is called.
         d.LocationTyped = true;
         if (allowed)
             t.ui().ExpectMessage(QStringLiteral("Location is not on the list. Do you want to add it?"),
                                  QStringLiteral("Item Not Found"), vbYes);
         d.cbolocation_LostFocus();
     }},
    {"frmRecurAppt_Ok", 2, "SELECT count(*) FROM appointments",
     [](RightsTable& t) {
         RightsTable::Entry e;
         e.start = NthStart();
         e.end = NthStart() + 50;
         t.key = t.AddAppt(e);
         // The recurrence form is given no key, so the entry has to be the selected one before it
         // opens.
         t.Select(t.key, e);
     },
     [](RightsTable&, bool) {
         vl::series::frmRecurAppt d;
         d.txtRecrWeeklyWeeks->SetValue(1);
         d.txtRecrMaxEvents->SetValue(3);
         d.cmdRecur_Click(0);
     }},
    {"SaveProviderApt", 2, "SELECT count(*) FROM appointments",
     [](RightsTable& t) { t.key = t.AddAppt(RightsTable::Entry{}); },
     [](RightsTable& t, bool) {
         // No window is involved: the writer itself has to refuse, so that a caller without its
         // own check is stopped too. One date a week ahead is enough to change the count.
         vl::series::SeriesSource source;
         source.headKey = t.key;
         source.start = NthStart();
         source.end = NthStart() + 50;
         vl::series::SaveProviderApt(source, {t.Day().addDays(7)});
     }},
    {"frmdelrepeat_Ok", 3, "SELECT count(*) FROM appointments",
     [](RightsTable& t) {
         RightsTable::Entry e;
         t.key = t.AddAppt(e);
         e.date = t.Day().addDays(7);
         t.AddAppt(e);
         // Ties the two entries just made into one series. Pairs left by refused passes already
         // have a reference, so the NULL condition keeps them out and each pass deletes its own
         // series.
         t.db().Execute(QStringLiteral("UPDATE appointments SET repeating = 1, repeating_ref = ? WHERE repeating_ref IS NULL"),
                        {t.key});
     },
     [](RightsTable& t, bool) {
         vl::series::frmdelrepeat d;
         d.Fill(vl::core::ReadSeriesMembers(t.key));
         d.cmdok->click();
     }},
    {"frmRoomAppt_New", 2, "SELECT count(*) FROM roomschedule",
     [](RightsTable& t) { t.key = t.AddRoom(Nth("Blue")); },
     [](RightsTable& t, bool) {
         vl::rooms::frmRoomAppt d;
         // The tag decides which key goes with it: a new booking names its room, an edit names the
         // booking.
         d.OkTag = QStringLiteral("NEW");
         d.RoomId = t.key;
         RightsTable::Book(d, QStringLiteral("Staff"));
     }},
    {"frmRoomAppt_Edit", 2, "SELECT count(*) FROM roomschedule WHERE croomtext = 'Moved'",
     [](RightsTable& t) { t.key = t.AddBooking(t.AddRoom(Nth("Blue")), 0); },
     [](RightsTable& t, bool) {
         // An edit leaves the number of bookings alone, so this row counts those whose text has
         // become "Moved". Each pass edits a booking of its own, so level 3 adds one more after
         // level 2.
         vl::rooms::frmRoomAppt d;
         d.OkTag = QStringLiteral("EDIT");
         d.BookingKey = t.key;
         RightsTable::Book(d, QStringLiteral("Moved"));
     }},
    {"DeleteBooking", 3, "SELECT count(*) FROM roomschedule",
     [](RightsTable& t) { t.key = t.AddBooking(t.AddRoom(Nth("Blue")), 0); },
     [](RightsTable& t, bool) { vl::rooms::DeleteBooking(t.key); }},
    {"frmarrivalTime_Ok", 2, "SELECT count(*) FROM appointments WHERE CheckInTime IS NOT NULL",
     [](RightsTable& t) { t.key = t.AddAppt(RightsTable::Entry{}); },
     [](RightsTable& t, bool) {
         // The arrival form is told its appointment through the shared state, so this comes before
         // construction.
         State().CheckInApptKey = t.key;
         vl::rooms::frmarrivalTime d;
         d.Command1_Click();
     }},
    {"frmCheckedIn_DblClick", 2, "SELECT count(*) FROM appointments WHERE CheckInTime IS NOT NULL",
     [](RightsTable& t) { t.key = t.AddCheckedIn(); },
     [](RightsTable& t, bool allowed) {
         vl::rooms::frmCheckedInList list;
         list.loadcheckedin();
         // Entries of earlier passes are still in the table, so the list can hold several. Rows
         // count from 0, hence the minus one.
         list.ctList1->SetListIndex(list.ctList1->ListCount() - 1);
         // The arrival dialog is expected only where writing is allowed: below that the double
         // click must refuse before opening anything.
         if (allowed)
             t.ui().ExpectDialog(QStringLiteral("frmarrivalTime"), [](QDialog* d) {
                 static_cast<vl::rooms::frmarrivalTime*>(d)->Command1_Click();
                 return d->result();
             });
         list.ctList1_DblClick();
     }},
    {"frmcontact_Ok", 2, "SELECT count(*) FROM ContactList", nullptr,
     [](RightsTable& t, bool) {
         t.tag = QStringLiteral("0");
         // The form reads the hand-over through a callback, which stays valid because the fixture
         // outlives the form.
         vl::lists::frmcontact d([&t] { return t.tag; });
         // Real key events, so the form sees the name being typed as from a user.
         QTest::keyClicks(d.txtlname, QStringLiteral("Young"));
         d.cmdOk_Click();
     }},
    {"frmabook_Delete", 3, "SELECT count(*) FROM ContactList",
     [](RightsTable& t) {
         t.db().Execute(QStringLiteral("INSERT INTO ContactList (uid, lname, fname) VALUES ('P1', 'Moore', 'Max')"));
     },
     [](RightsTable& t, bool allowed) {
         vl::lists::frmabook d;
         // Which contact is first does not matter: refused passes leave theirs behind, and the
         // count falls by one whichever is deleted.
         d.ctList1->SetListIndex(0);
         if (allowed)
             t.ui().ExpectMessage(QStringLiteral("Are you sure you want to delete this contact."),
                                  QStringLiteral("Delete Contact"), vbYes);
         d.mnuFDelete_Click();
     }},
    {"frmlocs_Add", 2, "SELECT count(*) FROM Locations", nullptr,
     [](RightsTable&, bool) {
         // One form edits several lists and this value picks Locations, so it is set before
         // construction.
         State().ListEditorKind = 1;
         vl::lists::frmlocs d;
         d.txtlocation->setText(Nth("Annex"));
         d.cmdadd_Click();
     }},
    // Deleting from a list editor is deleting: write level is not enough.
    {"frmlocs_Delete", 3, "SELECT count(*) FROM Locations",
     [](RightsTable& t) { t.db().Execute(QStringLiteral("INSERT INTO Locations (Location) VALUES (?)"), {Nth("Annex")}); },
     [](RightsTable& t, bool allowed) {
         State().ListEditorKind = 1;
         vl::lists::frmlocs d;
         // By level 3 the list also holds "Annex 0" to "Annex 2" from the refused passes. The
         // exact match finds this pass's entry alone, and the question below quotes its name.
         const auto items = d.List1->findItems(Nth("Annex"), Qt::MatchExactly);
         ASSERT_EQ(items.size(), 1);
         d.List1->setCurrentItem(items.front());
         if (allowed)
             t.ui().ExpectMessage(QStringLiteral("Are you sure you want to delete \"%1\"?").arg(Nth("Annex")),
                                  QStringLiteral("Delete"), vbYes);
         d.cmddelete_Click();
     }},
    {"frmholidays_Add", 2, "SELECT count(*) FROM Holidays", nullptr,
     [](RightsTable& t, bool) {
         vl::lists::frmholidays d(t.Day());
         d.txtholiday->setText(QStringLiteral("Founders' day"));
         d.cmdadd_Click();
     }},
    {"frmholidays_Remove", 3, "SELECT count(*) FROM Holidays",
     [](RightsTable& t) {
         t.db().Execute(QStringLiteral("INSERT INTO Holidays (Holiday, HolidayDate, HolidayRepeat) VALUES (?, ?, 0)"),
                        {Nth("Retreat"), QDate(2030, 7, 4)});
     },
     [](RightsTable& t, bool allowed) {
         vl::lists::frmholidays d(t.Day());
         d.ctList1->SetListIndex(0);  // the latest: this pass's
         // The holidays of all passes share one date, so the order within it decides which is
         // first. This stops the row before a wrong one is removed.
         ASSERT_EQ(d.ctList1->CellText(0, 1), Nth("Retreat"));
         if (allowed)
             t.ui().ExpectMessage(
                 QStringLiteral("Are you sure you want to remove the holiday \"%1\" on 07/04/2030?").arg(Nth("Retreat")),
                 QStringLiteral("Remove Holiday"), vbYes);
         d.cmdremove_Click();
     }},
    {"frmapttypes_Save", 2, "SELECT count(*) FROM AptCategories", nullptr,
     [](RightsTable& t, bool allowed) {
         vl::lists::frmapttypes d;
         // Below the level the form stays as it opened and Save alone must refuse, since only one
         // refusal is queued.
         if (allowed) {
             d.cmdadd->click();
             d.txttype->setText(Nth("Intake"));
             // The colour differs by pass too (blue 0x32 at level 2, 0x33 at level 3). It is
             // queued before the click, which opens the colour choice.
             t.ui().ExpectColor(QColor(0x10, 0x20, 0x30 + g_level));
             d.PnlPickColor->click();
         }
         d.cmdsave_Click();
     }},
    {"frmapttypes_Delete", 3, "SELECT count(*) FROM AptCategories",
     [](RightsTable& t) {
         t.db().Execute(QStringLiteral("INSERT INTO AptCategories (aptcategory, aptcategorycolor) VALUES (?, ?)"),
                        {Nth("Intake"), 0x405060 + g_level});
     },
     [](RightsTable& t, bool allowed) {
         vl::lists::frmapttypes d;
         const auto items = d.fg->findItems(Nth("Intake"), Qt::MatchExactly);
         ASSERT_EQ(items.size(), 1);
         // The cell has to be current before Delete, which works on the current row.
         d.fg->setCurrentCell(items.front()->row(), 1);
         if (allowed)
             t.ui().ExpectMessage(QStringLiteral("Are you sure you want to delete this appointment type?"),
                                  QStringLiteral("Delete"), vbYes);
         d.cmddelete_Click();
     }},
    // The notes go by the note level (the scheduler level stays 3).
    {"frmmsdApt_Save", 2, "SELECT count(*) FROM MissedAppt WHERE reason LIKE 'Called back%'",
     [](RightsTable& t) { t.key = RightsTable::AddMissedNote(t); },
     [](RightsTable& t, bool) {
         // Load reads the note named here, so it comes first. The saved reason, "Called back 2" at
         // level 2, then meets the row's LIKE condition.
         State().MissedNoteId = t.key;
         vl::notes::frmmsdApt d;
         ASSERT_TRUE(d.Load());
         d.txtReason->setPlainText(Nth("Called back"));
         d.cmdSave_Click();
     },
     RightsLevel::Note},
    {"frmesign_Sign", 2, "SELECT count(*) FROM SessionSignatures",
     [](RightsTable& t) {
         // The table holds the scrambled form of the password, while the signing form below is
         // given the plain text. Both must come from the same word or signing would fail for a
         // reason other than rights.
         const auto stored = vl::core::ScrambleText(RightsTable::kScrambleShift, QStringLiteral("Secret1"));
         t.db().Execute(QStringLiteral("INSERT INTO passwords (pswd_user_id, pswd_password, pswd_type_of_access, "
                                       "pswd_screen_access) SELECT 'P1', ?, 1, '000002003' "
                                       "WHERE NOT EXISTS (SELECT 1 FROM passwords WHERE pswd_user_id = 'P1')"),
                        {stored.value_or(QByteArray())});
         t.key = RightsTable::AddMissedNote(t);
     },
     [](RightsTable& t, bool) {
         vl::notes::frmesign d(t.key);
         d.txtPassword->setText(QStringLiteral("Secret1"));
         d.cmdSign_Click();
     },
     RightsLevel::Note},
    {"CreateNoteFromAppt", 2, "SELECT count(*) FROM sessions",
     [](RightsTable& t) {
         RightsTable::Entry e;
         // The note is made from a kept appointment, so an allowed level has nothing but its
         // rights to pass.
         e.ncolor = vl::core::kColorKept;
         t.key = t.AddAppt(e);
     },
     [](RightsTable& t, bool) { vl::core::CreateNoteFromAppt(t.key, 1); },
     RightsLevel::Note},
    // The Ledgora calendar's Session Note on an appointment without a note: the chooser,
    // then the note row and its link in Ledgora.
    {"RunSessionNote", 2, "SELECT count(*) FROM sessions", [](RightsTable& t) { t.BookInLedgora(); },
     [](RightsTable& t, bool allowed) {
         if (allowed)
             t.ui().ExpectDialog(QStringLiteral("frmSNoteType"), [](QDialog* d) {
                 auto* list = d->findChild<QListWidget*>(QStringLiteral("List1"));
                 // Finds the note type by the id stored with the list row, not by its place or
                 // text, so other types in the list do not matter.
                 for (int row = 0; row < list->count(); ++row)
                     if (list->item(row)->data(Qt::UserRole).toInt() == 1) list->setCurrentRow(row);
                 d->findChild<QPushButton*>(QStringLiteral("cmdOK"))->click();
                 return d->result();
             });
         vl::practice::RunSessionNote(*t.calendar);
         // The row's count covers only the new session. The link back is in the other database, so
         // it is read there by this pass's key; a NULL link does not count as greater than 0.
         const long long linked =
             t.ledgora->Conn()
                 .Query(QStringLiteral("SELECT count(*) AS n FROM ClientTransactions WHERE CtrnId = ? AND VLSessionID > 0"),
                        {t.key})
                 .Int("n");
         EXPECT_EQ(linked, allowed ? 1 : 0) << "the Ledgora appointment's link";
     },
     RightsLevel::Note},
};

TEST_P(RightsTable, EachLevelWritesOrIsRefusedWithNothingWritten) {
    const RightsCase& c = GetParam();
    for (int level = 0; level <= 3; ++level) {
        SCOPED_TRACE(testing::Message() << c.name << " at level " << level);
        // Must come before prepare and drive, which derive their names and times from it.
        g_level = level;
        if (c.levels == RightsLevel::Note) {
            SignIn(QStringLiteral("P1"), 3);
            // Set after sign-in, so that it replaces whatever note level the sign-in gave. With
            // the scheduler level at 3, a refusal can only come from the note level.
            State().NoteAccess = static_cast<std::int16_t>(level);
        } else {
            SignIn(QStringLiteral("P1"), level);
        }
        // Cleared so that a row without prepare cannot work on the previous pass's key.
        key = 0;
        if (c.prepare) c.prepare(*this);
        // Taken after prepare, so the prepared rows are in both counts and only what drive does
        // makes a difference.
        const long long before = Count(QString::fromLatin1(c.counted));
        const bool allowed = level >= c.writesFrom;
        // Queued before drive, because the message comes up inside it.
        if (!allowed) ui().ExpectMessage(kNoRight, vl::ui::ProgramTitle(), vbOK);
        c.drive(*this, allowed);
        // Catches a window that silently does nothing: the counts would match, but the refusal
        // would still be waiting.
        EXPECT_EQ(ui().Pending(), 0) << "a message or dialog the row expected did not come";
        const long long after = Count(QString::fromLatin1(c.counted));
        if (allowed)
            EXPECT_NE(after, before) << "written";
        else
            EXPECT_EQ(after, before) << "refused with nothing written";
    }
}

INSTANTIATE_TEST_SUITE_P(Windows, RightsTable, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<RightsCase>& info) { return std::string(info.param.name); });

// ---------------------------------------------------------------------------------------
// The read-only desk: a user of level 1 who sees every provider, signed in to the assembled
// main window with every window installed.

class ReadOnlyDesk : public vl::shell::test::ShellTest {
protected:
    void SetUp() override {
        ShellTest::SetUp();
        vl::app::InstallProgramWindows();
        AddUser("AHARPER", 0, "000006004", "Secret7", "Harper");  // scheduler digit 4: read, all providers
        // Queued here for every test of the fixture, so each has to load the main window with an
        // empty argument, which brings up the sign-in.
        ui().ExpectDialog("frmvlspl", [](QDialog* d) {
            TypeAndOk(d, "AHARPER", "Secret7");
            return d->result();
        });
    }
    void TearDown() override {
        vl::rooms::RemoveRooms();
        vl::lists::RemoveListWindows();
        vl::series::RemoveSeriesWindows();
        vl::editor::RemoveEditorFromDayView();
        vl::views::multi::UnregisterMultiViews();
        ShellTest::TearDown();
    }
    // The window with the dialog (if any) and the refusal over it, as the user sees them;
    // the message itself is scripted, so a message box of its text is drawn in its place.
    void Picture(QWidget* window, QWidget* dialog, const QString& name) {
        QApplication::processEvents();
        QPixmap shot = window->grab();
        {
            // The painter has a block of its own so that it has finished with the picture before
            // the picture is saved.
            QPainter p(&shot);
            QMessageBox box(QMessageBox::Warning, vl::ui::ProgramTitle(), kNoRight, QMessageBox::Ok);
            // The box is never shown, so it is given its size here before being drawn.
            box.adjustSize();
            const QPixmap message = box.grab();
            // Without a dialog this is a null pixmap of height 0, so the sums below then centre
            // the message alone.
            const QPixmap form = dialog ? dialog->grab() : QPixmap();
            // The message just below the dialog where both fit, so that neither hides the other.
            const int height = form.height() + message.height();
            // For a window 800 high, a dialog of 400 and a message of 150 fit: the dialog starts
            // at 125 and the message at 525. A dialog of 700 does not fit, so it is centred at 50
            // and the message is drawn over it at 325.
            int top = (shot.height() - (height <= shot.height() ? height : message.height())) / 2;
            if (!form.isNull()) {
                p.drawPixmap((shot.width() - form.width()) / 2, height <= shot.height() ? top : (shot.height() - form.height()) / 2, form);
                if (height <= shot.height()) top += form.height();
            }
            p.drawPixmap((shot.width() - message.width()) / 2, top, message);
        }
        const QDir dir(QStringLiteral(VL_ARTEFACT_DIR));
        // Makes the folder if needed and also succeeds when it exists; saving alone would fail
        // without it.
        ASSERT_TRUE(dir.mkpath(QStringLiteral(".")));
        const QString file = dir.filePath(name + QLatin1Char('_') + QGuiApplication::platformName() + QStringLiteral(".png"));
        ASSERT_TRUE(shot.save(file));
        RecordProperty("screenshot", file.toStdString());
    }
};

TEST_F(ReadOnlyDesk, NoViewOffersACommandThatWrites) {
    vl::shell::mdisched w;
    ASSERT_TRUE(w.Load(QString()));
    // The views name the same commands differently (mnuANew in one, mnuNew in another), so each
    // has its own list. The number is what changeview takes.
    const struct {
        int view;
        QStringList commands;
    } views[] = {
        {0, {"mnuANew", "mnuAEdit", "mnuADelete", "mnuARepeat", "mnuFLoc", "mnuFRoomList", "mnuFActList", "mnuFAtypes",
             "mnuVActivity", "mnuFHolidays", "mnuFAvail"}},
        {1, {"mnuANew", "mnuAEdit", "mnuADelete", "mnuARepeat", "mnuFLoc", "mnuFRoomList", "mnuFActList", "mnuFAtypes",
             "mnuFHolidays", "mnuFAvail", "mnuVAct"}},
        {2, {"mnuFLoc", "mnuFRoom", "mnuFActList", "mnuVAct"}},
        {3, {"mnuNew", "mnuEdit", "mnuDelete", "mnuRepeating", "mnuFLocList", "mnuFRoom", "mnuFAct", "mnuFAtypes",
             "mnuFHoliday", "mnuFAvail", "mnuVAct"}},
        {4, {"mnuNew", "mnuEdit", "mnuDelete", "mnuRoomList"}},
    };
    for (const auto& v : views) {
        w.changeview(v.view);
        ASSERT_NE(w.CurrentViewObject(), nullptr) << v.view;
        QWidget* form = w.CurrentViewObject()->Window();
        for (const QString& name : v.commands) {
            SCOPED_TRACE(testing::Message() << "view " << v.view << ", " << name.toStdString());
            auto* a = form->findChild<QAction*>(name);
            // A name that is not found fails the test, so a renamed command cannot pass as one
            // that is switched off.
            ASSERT_NE(a, nullptr);
            // Either being disabled or being hidden is enough.
            EXPECT_FALSE(a->isEnabled() && a->isVisible());
        }
    }
}

TEST_F(ReadOnlyDesk, TheWeekViewsActivitySchedulerRefusesToSave) {
    vl::shell::mdisched w;
    ASSERT_TRUE(w.Load(QString()));
    w.resize(1200, 800);
    w.show();
    (void)QTest::qWaitForWindowExposed(&w);
    w.changeview(1);
    // The cast gives null if view 1 is not the week form, and the next line stops the test.
    auto* week = dynamic_cast<vl::views::multi::frmweekv*>(w.CurrentViewObject()->Window());
    ASSERT_NE(week, nullptr);
    EXPECT_FALSE(week->mnuVAct->isEnabled());

    // However the window is reached, its OK writes nothing for this user.
    QDialog* shown = nullptr;
    // Both this and the refusal are queued before the handler runs, since the dialog opens and the
    // message appears within that one call.
    ui().ExpectDialog(QStringLiteral("frmactsc"), [&shown](QDialog* d) {
        // Kept for the picture: the refusal comes while OK is being handled, so the dialog is
        // still alive when it is drawn.
        shown = d;
        auto* a = static_cast<vl::series::frmactsc*>(d);
        a->cboevents->setEditText(QStringLiteral("Fire drill"));
        a->ctstart->SetTimeValue(600);
        a->ctend->SetTimeValue(660);
        a->List1->item(0)->setCheckState(Qt::Checked);
        a->cmdOk_Click();
        EXPECT_FALSE(a->Saved());
        return d->result();
    });
    ui().ExpectMessage(kNoRight, vl::ui::ProgramTitle(), vbOK, [&] { Picture(&w, shown, QStringLiteral("rights_week_activity")); });
    // The menu command is disabled, so its handler is called directly to reach the window anyway.
    week->mnuVAct_Click();
    // This test adds no appointments itself, so 0 in both tables means that neither the entries
    // nor their event links were written.
    EXPECT_EQ(Count(QStringLiteral("SELECT count(*) FROM appointments")), 0);
    EXPECT_EQ(Count(QStringLiteral("SELECT count(*) FROM AppointmentsEvents")), 0);
}

TEST_F(ReadOnlyDesk, TheCheckedInListRefusesToCorrectAnArrival) {
    const QDateTime arrival(kToday, QTime(9, 50));
    // A 10:00 appointment with a 9:50 arrival already recorded, so the double click would be a
    // correction, not a first entry.
    db().Execute("INSERT INTO appointments (clinicianid, dapptdate, nStartTime, nEndTime, cappttext, ncolor, patientid, CheckInTime) "
                 "VALUES ('AHARPER', ?, 600, 660, 'Quinn, Pat', 16777215, 'PT1', ?)",
                 {kToday, arrival});
    vl::shell::mdisched w;
    ASSERT_TRUE(w.Load(QString()));
    w.cmdCheckedin_Click();
    auto* list = dynamic_cast<vl::rooms::frmCheckedInList*>(w.CheckedInList());
    ASSERT_NE(list, nullptr);
    ASSERT_EQ(list->ctList1->ListCount(), 1);
    (void)QTest::qWaitForWindowExposed(list);
    list->ctList1->SetListIndex(0);
    // No dialog is open at this point, so the picture shows the list with the message alone.
    ui().ExpectMessage(kNoRight, vl::ui::ProgramTitle(), vbOK, [&] { Picture(list, nullptr, QStringLiteral("rights_checked_in")); });
    list->ctList1_DblClick();
    // Checks the order as well as the result: the refusal has to come instead of the arrival
    // dialog, not after it.
    EXPECT_FALSE(ui().Dialogs().contains(QStringLiteral("frmarrivalTime"))) << "no dialog opens for nothing";
    // Matches on both the arrival and the colour, so a change to either would bring the count to
    // 0.
    EXPECT_EQ(Count(QStringLiteral("SELECT count(*) FROM appointments WHERE CheckInTime = ? AND ncolor = 16777215"), {arrival}), 1);
    // The list's own text must also be unchanged, so that the screen agrees with the table.
    EXPECT_EQ(list->ctList1->CellText(0, 2), "03/14/24 9:50 am");
}

}  // namespace
}  // namespace vl::rights::test

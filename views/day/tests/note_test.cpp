// Session Note with the documentation program's stand-in (recorded launches), opening
// entries in their windows, the search by opening, the printout and a screenshot.

#include "views/day/tests/DayTest.h"

#include "core/apptcodes.h"
#include "core/doclink.h"
#include "platform/controls/ctMDay.h"
#include "platform/print/VSPrinter.h"
#include "testsupport/TempFolder.h"

#include <QDir>
#include <QFile>
#include <QPixmap>
#include <QProcess>
#include <stdexcept>

namespace vl::views::day::test {
namespace {

using namespace vl::core;

// Runs the day view's commands on single entries and compares what comes out: messages, recorded
// launches, database rows and grid items. The usual path is to add a row, load the day, select the
// item by its key and call the click handler directly. Expected messages are registered before the
// command that raises them. Windows are replaced by functions that receive a HandOver and answer
// through the shared State(), so values left there carry over to later steps of the same test.
class NoteTest : public DayTest {
protected:
    // Inserts a note for patient PT1 and takes its id from the same statement through RETURNING.
    // The note is not linked to any entry; the caller has to set NoteID.
    std::int32_t AddNote(int type, const QString& provider) {
        return static_cast<std::int32_t>(
            db().Query(QStringLiteral("INSERT INTO sessions (stype, Patient, providerid) VALUES (?, 'PT1', ?) RETURNING id"),
                       {type, provider})
                .Int(QStringLiteral("id")));
    }
    // Needs a loaded day, since ItemOf searches the grid and gives 0 for a key that is not there.
    // The index is returned for later checks on the same item.
    int Select(std::int32_t key) {
        const int i = ItemOf(key);
        Grid().SetSelectedItem(i);
        return i;
    }
};

// The steps build on each other: the note created first is later given other types, and the number
// of launches goes from 0 to 1 to 2 and then stays there. Moving a step changes what the following
// ones expect.
TEST_F(NoteTest, SessionNoteCases) {
    State().ProgramFolder = QStringLiteral("/opt/vl");
    AddUser(QStringLiteral("P1"), 0, QStringLiteral("000020002"));
    AddPatient(QStringLiteral("PT1"), QStringLiteral("P1"));
    // Answers the question for a note type with 2, which the command reads back from State().
    SetDayWindow(QString::fromLatin1(win::frmSNoteType), [](const HandOver&) {
        State().ChosenNoteType = 2;
        return QString();
    });
    QStringList missedNotes;
    SetDayWindow(QString::fromLatin1(win::frmmsdApt), [&](const HandOver&) {
        // Records the note id the command has set by the time the window opens. An id of 0 stands
        // for a new missed note.
        missedNotes << QString::number(State().MissedNoteId);
        return QString();
    });

    // Nothing selected.
    ui().ExpectMessage(QStringLiteral("No appointment selected. First select a Kept or Missed appointment."),
                       QStringLiteral("Warning"), vl::ui::vbOK);
    View().mnuANote_Click();

    // Kept, no note yet, the shown provider signed in: a new note of the chosen type, only for a
    // user whose note level lets them write notes.
    Entry kept;
    kept.ncolor = static_cast<long long>(kColorKept);
    const std::int32_t k1 = AddAppt(kept);
    View().LoadDayView();
    const int i1 = Select(k1);
    State().NoteAccess = 1;
    ui().ExpectMessage(QStringLiteral("You do not have permissions for this function."), QStringLiteral("Veltrane"), vl::ui::vbOK);
    View().mnuANote_Click();
    // The refused attempt must leave no trace: 0 means that no note is linked, and nothing was
    // launched.
    EXPECT_EQ(Row(k1).Int("NoteID"), 0);
    EXPECT_TRUE(ui().Launches().empty());
    State().NoteAccess = 2;
    View().mnuANote_Click();
    // The id is given out by the database, so it is read back from the entry's row before the
    // launch argument can be compared.
    const std::int32_t note = static_cast<std::int32_t>(Row(k1).Int("NoteID"));
    ASSERT_GT(note, 0);
    ASSERT_EQ(ui().Launches().size(), 1);
    EXPECT_EQ(ui().Launches()[0].program, QStringLiteral("/opt/vl/rarezavav"));
    // The launch gets one argument with note id, user id, mode and patient joined by bars. For
    // note 12 it is 12|P1|1|PT1, where mode 1 stands for the new note.
    EXPECT_EQ(ui().Launches()[0].args, QStringList{QString::number(note) + QStringLiteral("|P1|1|PT1")});
    // The day is not reloaded after the click, so the command itself must have put the icon on the
    // item.
    EXPECT_EQ(Grid().ItemSessionIcon(i1), 2);

    // The note exists now: it opens in mode 2, for a user whose id differs only in case too.
    State().UserId = QStringLiteral("p1");
    View().mnuANote_Click();
    ASSERT_EQ(ui().Launches().size(), 2);
    EXPECT_EQ(ui().Launches()[1].args, QStringList{QString::number(note) + QStringLiteral("|p1|2|PT1")});
    State().UserId = QStringLiteral("P1");

    // A note of type 9 does nothing; a missed note opens its own window.
    db().Execute(QStringLiteral("UPDATE sessions SET stype = 9 WHERE id = ?"), {note});
    // The type was changed in the database only and the day is not reloaded, so the command has to
    // read the note's current type at each click.
    View().mnuANote_Click();
    db().Execute(QStringLiteral("UPDATE sessions SET stype = 8 WHERE id = ?"), {note});
    View().mnuANote_Click();
    // Exactly one entry in the list shows that type 9 did not open this window either; the
    // unchanged launch count below covers both types.
    EXPECT_EQ(missedNotes, QStringList{QString::number(note)});
    EXPECT_EQ(ui().Launches().size(), 2);

    // Missed without a note: a new missed note.
    Entry missed;
    missed.ncolor = static_cast<long long>(kColorMissed);
    missed.start = 700;
    missed.end = 750;
    const std::int32_t k2 = AddAppt(missed);
    View().LoadDayView();
    Select(k2);
    View().mnuANote_Click();
    // The list already holds the id from the type 8 step, so the last element is the one to look
    // at.
    EXPECT_EQ(missedNotes.last(), QStringLiteral("0"));

    // Another provider's schedule: no note is created.
    State().ProviderId = QStringLiteral("P2");
    Entry other;
    other.clinician = QStringLiteral("P2");
    other.ncolor = static_cast<long long>(kColorKept);
    const std::int32_t k3 = AddAppt(other);
    View().LoadDayView();
    Select(k3);
    ui().ExpectMessage(QStringLiteral("In order to create a note or view an existing associated note, you must be logged on "
                                      "as the rendering provider for this appointment."),
                       QStringLiteral("Veltrane"), vl::ui::vbOK);
    View().mnuANote_Click();

    // Someone else's note of a patient the user may not see.
    State().AllProvidersAccess = 0;
    const std::int32_t foreign = AddNote(2, QStringLiteral("P2"));
    // Links the foreign note and moves the entry to another patient in one update. The reload that
    // follows brings both changes into the grid before the entry is selected.
    db().Execute(QStringLiteral("UPDATE appointments SET NoteID = ?, patientid = 'PT9' WHERE nkeyid = ?"), {foreign, k3});
    View().LoadDayView();
    Select(k3);
    ui().ExpectMessage(QStringLiteral("You do not have access rights to open the selected note associated with this appointment."),
                       QStringLiteral("Access Denied"), vl::ui::vbOK);
    View().mnuANote_Click();
    // Still 2: neither the missed note nor the two refusals started the documentation program.
    EXPECT_EQ(ui().Launches().size(), 2);
}

// Another user linked a note to the entry after this user's day was loaded: Session Note
// tells so and opens that note, and creates none.
TEST_F(NoteTest, SessionNoteOnAnEntryAnotherUserNotedMeanwhileOpensTheirNote) {
    State().ProgramFolder = QStringLiteral("/opt/vl");
    State().NoteAccess = 2;
    AddPatient(QStringLiteral("PT1"), QStringLiteral("P1"));
    // Should the type window be asked, it gives a valid choice, so the absence of a second note
    // cannot come from a cancelled choice.
    SetDayWindow(QString::fromLatin1(win::frmSNoteType), [](const HandOver&) {
        State().ChosenNoteType = 2;
        return QString();
    });
    Entry kept;
    kept.ncolor = static_cast<long long>(kColorKept);
    const std::int32_t key = AddAppt(kept);
    View().LoadDayView();
    const int i = Select(key);
    // This has to happen after the load. The grid then still holds the entry without a note while
    // the database already links one.
    const std::int32_t theirs = AddNote(1, QStringLiteral("P1"));
    other().Execute(QStringLiteral("UPDATE appointments SET NoteID = ? WHERE nkeyid = ?"), {theirs, key});

    ui().ExpectMessage(QStringLiteral("A note has already been created for this appointment."), QStringLiteral("Veltrane"),
                       vl::ui::vbOK);
    View().mnuANote_Click();
    // One row means that only the other user's note exists, and the link on the entry must still
    // point to it.
    EXPECT_EQ(Count(QStringLiteral("SELECT count(*) FROM sessions")), 1);
    EXPECT_EQ(Row(key).Int("NoteID"), theirs);
    // The item had no note when it was loaded, so the command also has to bring the stale icon up
    // to date.
    EXPECT_EQ(Grid().ItemSessionIcon(i), 2);
    ASSERT_EQ(ui().Launches().size(), 1);
    EXPECT_EQ(ui().Launches()[0].args, QStringList{QString::number(theirs) + QStringLiteral("|P1|2|PT1")});
}

TEST_F(NoteTest, OpeningEntriesByKind) {
    InstallAllWindows();
    QList<HandOver> groupPresets;
    // Replaces the function set by InstallAllWindows, so it must come after that call. This one
    // keeps the hand-over for the checks on the group below.
    SetDayWindow(QString::fromLatin1(win::frmgrptx), [&](const HandOver& h) {
        groupPresets << h;
        opened << QStringLiteral("frmgrptx");
        return QString();
    });
    QList<int> kinds;
    SetDayWindow(QString::fromLatin1(win::frmnore), [&](const HandOver&) {
        // The kind is copied while the window is open, because the same State() field is
        // overwritten by the next command.
        kinds << State().EditorEntryKind;
        return QString();
    });
    Entry avail;
    avail.ncolor = static_cast<long long>(kColorAvailability);
    const std::int32_t kAvail = AddAppt(avail);
    Entry block;
    block.ncolor = static_cast<long long>(kColorKept);
    // This entry has the colour of a kept appointment on purpose: the appointment type has to win
    // over the colour.
    block.appttype = 4;
    block.start = 600;
    const std::int32_t kBlock = AddAppt(block);
    Entry odd;
    odd.ncolor = 255;
    odd.patient = vl::db::Value();
    odd.start = 660;
    const std::int32_t kOdd = AddAppt(odd);
    Entry group;
    group.ncolor = static_cast<long long>(kColorGroupSession);
    group.text = QStringLiteral("Anx");
    group.start = 720;
    // The field holds parts separated by bars, and the note is the second one. The group editor
    // must get just "bring workbook".
    group.capptNote = QStringLiteral("|bring workbook|||");
    const std::int32_t kGroup = AddAppt(group);
    // The group number is not in the appointment row. It has to be found through this member row,
    // which gives 7.
    db().Execute(QStringLiteral("INSERT INTO AppointmentsGroup (nKeyId, PatientName, GroupId) VALUES (?, 'Ames, Al', 7)"), {kGroup});

    State().EditorEntryKind = 3;  // left by an earlier command
    for (std::int32_t k : {kAvail, kBlock}) {
        Grid().SetSelectedItem(ItemOf(k));
        View().mnuAEdit_Click();
    }
    // The availability entry gives 3 and the type block 4.
    EXPECT_EQ(kinds, (QList<int>{3, 4}));
    // A colour of no kind is not opened as whatever kind came before.
    Grid().SetSelectedItem(ItemOf(kOdd));
    ui().ExpectMessage(QStringLiteral("This entry is of no known kind and cannot be opened."), QStringLiteral("ZEVaduvarur"),
                       vl::ui::vbOK);
    // The caption is taken from the program title when the message appears, so setting it after
    // the expectation but before the click is enough. The message about the deleted entry relies
    // on it too.
    vl::ui::SetProgramTitle(QStringLiteral("ZEVaduvarur"));
    View().mnuAEdit_Click();
    EXPECT_EQ(kinds.size(), 2);

    // The group editor gets the session's own group.
    Grid().SetSelectedItem(ItemOf(kGroup));
    View().mnuAEdit_Click();
    ASSERT_EQ(groupPresets.size(), 1);
    EXPECT_EQ(groupPresets[0].groupId, 7);
    EXPECT_EQ(groupPresets[0].groupName, QStringLiteral("Anx"));
    EXPECT_EQ(groupPresets[0].note, QStringLiteral("bring workbook"));
    EXPECT_EQ(groupPresets[0].date, Day());

    // A deleted entry is reported and the day reloaded.
    other().Execute(QStringLiteral("DELETE FROM appointments WHERE nkeyid = ?"), {kAvail});
    Grid().SetSelectedItem(ItemOf(kAvail));
    ui().ExpectMessage(QStringLiteral("Appointment not found in database. It may have been deleted by another user."),
                       QStringLiteral("ZEVaduvarur"), vl::ui::vbOK);
    View().mnuAEdit_Click();
    // The index 0 shows that the reload dropped the item.
    EXPECT_EQ(ItemOf(kAvail), 0);

    // A failed look-up is no deleted entry: reported with the reason, nothing opened, the item stays.
    vl::db::FailNextStatement(QStringLiteral("SELECT 1 FROM appointments WHERE nkeyid"), "XX000", "connection lost");
    Grid().SetSelectedItem(ItemOf(kBlock));
    ui().ExpectMessage(QStringLiteral("Error opening appointment table. connection lost"), QStringLiteral("Error"),
                       vl::ui::vbOK, vl::ui::vbExclamation);
    View().mnuAEdit_Click();
    // Still the two openings from the start of the test, so the failure opened no editor.
    EXPECT_EQ(kinds.size(), 2);
    EXPECT_NE(ItemOf(kBlock), 0);
}

TEST_F(NoteTest, CancelledOpeningSearchKeepsTheDate) {
    InstallAllWindows();
    const QDate shown(2024, 5, 20);
    host().SetCurrentDate(shown);
    View().mnuASearchbyOpening_Click();  // the window sets no result: cancelled
    EXPECT_EQ(host().CurrentDate(), shown);
    SetDayWindow(QString::fromLatin1(win::frmsavail), [](const HandOver&) {
        State().ProviderId = QStringLiteral("P2");
        // Month comes first: 06/03/2024 must lead to 3 June and not to 6 March.
        State().OpeningSearchResult = QStringLiteral("06/03/2024");
        return QString();
    });
    View().mnuASearchbyOpening_Click();
    EXPECT_EQ(host().CurrentDate(), QDate(2024, 6, 3));
    // One write over both searches: the successful one renewed the caption, the cancelled one left
    // it alone.
    EXPECT_EQ(host().captionWrites, 1);
    EXPECT_EQ(View().ShownDate(), QDate(2024, 6, 3));
}

TEST_F(NoteTest, PrintoutCoversEveryEntryAndHidesNames) {
    State().SchedulerIni = QString();
    Entry early;
    // Times are minutes after midnight, so this entry runs from 7:00 to 7:30 and the late one from
    // 19:00 to 20:00.
    early.start = 420;
    early.end = 450;
    early.text = QStringLiteral("Early, Edna");
    AddAppt(early);
    Entry late;
    late.start = 1140;
    late.end = 1200;
    late.text = QStringLiteral("Late, Larry");
    AddAppt(late);
    Entry activity;
    activity.ncolor = static_cast<long long>(kColorActivity);
    activity.text = QStringLiteral("Staff meeting");
    AddAppt(activity);
    State().HidePatientNames = true;
    View().LoadDayView();
    vl::test::TempFolder tmp;
    vl::print::VSPrinter vp;
    View().BuildPrintout(vp);
    // The printed range stretches from the earliest start, 420, to the latest end, 1200.
    EXPECT_EQ(Grid().PrintStart(), 420);
    EXPECT_EQ(Grid().PrintEnd(), 1200);
    EXPECT_EQ(Grid().PrintTitle(), QStringLiteral("Tuesday  March 12, 2024"));
    EXPECT_EQ(Grid().PrintSubtitle(), QStringLiteral("One, Pat"));
    EXPECT_EQ(Grid().PrintTitleFont().family(), QStringLiteral("Arial"));
    EXPECT_TRUE(Grid().PrintTaskbar());
    const QString pdf = tmp.Path() + QStringLiteral("/day.pdf");
    ASSERT_TRUE(vp.SavePdf(pdf));
    QProcess p;
    // The finished PDF is turned back into text, with the dash sending it to standard output. The
    // test therefore needs pdftotext installed and stops at the next check without it.
    p.start(QStringLiteral("pdftotext"), {pdf, QStringLiteral("-")});
    ASSERT_TRUE(p.waitForFinished(20000));
    const QString text = QString::fromUtf8(p.readAllStandardOutput());
    // An activity has no patient name to hide, so its text stays. One word is enough here and
    // still matches if the title is wrapped.
    EXPECT_TRUE(text.contains(QStringLiteral("meeting"))) << text.toStdString();
    EXPECT_FALSE(text.contains(QStringLiteral("Early")));
    EXPECT_FALSE(text.contains(QStringLiteral("Larry")));
    // The start of the printed range, 420 minutes, as a time on the page.
    EXPECT_TRUE(text.contains(QStringLiteral("7:00")));
    // The names are back on screen.
    bool found = false;
    // Blanking works on the items of the grid itself, so the full text must be found there again
    // after printing.
    for (int i = 1; i <= Grid().ItemCount(); ++i) found |= Grid().ItemText(i) == QStringLiteral("Late, Larry");
    EXPECT_TRUE(found);
}

TEST_F(NoteTest, NamesComeBackWhenThePrintoutFails) {
    const std::int32_t k = AddAppt(Entry());
    State().HidePatientNames = true;
    View().LoadDayView();
    const int i = ItemOf(k);
    ASSERT_GT(i, 0);
    // A start value other than the empty string, so that an empty result proves the work ran and
    // saw a blanked name.
    QString duringWork = QStringLiteral("not run");
    // The error has to pass through to the caller, and the names must be restored on the way out.
    EXPECT_THROW(View().WithPatientNamesBlanked([&] {
        duringWork = Grid().ItemText(i);
        throw std::runtime_error("printer gone");
    }),
                 std::runtime_error);
    EXPECT_EQ(duringWork, QString());
    EXPECT_EQ(Grid().ItemText(i), QStringLiteral("Smith, Ann"));
}

// Fills a day with entries of different kinds and saves a picture of it to look at. Only the
// saving is checked, no pixels are compared.
TEST_F(NoteTest, ScreenshotOfADay) {
    // The hours run from 540 to 1020, that is 9:00 to 17:00, so the first entry at 7:30 lies
    // outside them.
    db().Execute(QStringLiteral("INSERT INTO ProvSched VALUES ('P1', 3, 540, 1020)"));
    // Defines the code 106 that each entry below carries in its call field.
    db().Execute(QStringLiteral("INSERT INTO CourtesyCallCodes VALUES ('CP', '106', 'Confirmed', 3)"));
    struct {
        int start, end;
        const char* text;
        long long color;
        int appttype;
    } rows[] = {{450, 480, "Early, Edna", kColorPending, 0},       {540, 600, "Smith, Ann", kColorKept, 0},
                {600, 660, "Jones, Bob", kColorCheckedIn, 0},      {660, 720, "Anxiety Group", kColorGroupSession, 0},
                {720, 780, "Lunch - unavailable", kColorAvailability, 0}, {780, 840, "Intake block", 33023, 4},
                {840, 900, "Staff meeting", kColorActivity, 0},    {900, 960, "Brown, Cy", kColorMissed, 0},
                {960, 1020, "Green, Di", kColorTentative, 0}};
    for (const auto& r : rows) {
        Entry e;
        e.start = r.start;
        e.end = r.end;
        e.text = QString::fromLatin1(r.text);
        e.ncolor = r.color;
        e.appttype = r.appttype;
        e.capptNote = QStringLiteral("90834|a note");
        e.call = QStringLiteral("106");
        AddAppt(e);
    }
    // Set before the load so that the day is laid out with this time unit.
    State().TimeUnit = 30;
    View().resize(1100, 900);
    View().show();
    View().LoadDayView();
    // Scrolls to 7:00 after the load, which brings the 7:30 entry into the picture.
    Grid().SetTopTime(420);
    const QPixmap shot = View().grab();
    ASSERT_FALSE(shot.isNull());
    // The folder comes from the build as a string literal, which QStringLiteral requires. It is no
    // temporary folder, so the picture remains after the test.
    const QString path = QStringLiteral(VL_DAY_ARTEFACT_DIR) + QStringLiteral("/dayview.png");
    ASSERT_TRUE(shot.save(path));
    EXPECT_TRUE(QFile::exists(path));
}

}  // namespace
}  // namespace vl::views::day::test

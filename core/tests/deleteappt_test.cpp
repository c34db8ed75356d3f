// Deleting the entry selected in the shown view.

#include "core/deleteappt.h"
#include "core/tests/ApptTest.h"
#include "platform/db/Connection.h"

namespace vl::core::test {
namespace {

// The question and its title are the same for a single entry and for a series, so the tests share
// them here.
const QString kQuestion = QStringLiteral("Are you sure you want to delete this appointment?");
const QString kQuestionTitle = QStringLiteral("Delete Appointment");

// Each test writes its rows to the database, puts a matching item into the grid, queues the
// message boxes it expects and then calls DeleteSelectedAppt. The outcome is read back in three
// places: the rows left for the key, the audit notes and the removed mark of the grid item.
class DeleteApptTest : public ApptTest {
protected:
    void SetUp() override {
        ApptTest::SetUp();
        room = AddRoom(QStringLiteral("Room A"));
    }
    void TearDown() override {
        // The dialog callbacks that tests install capture their local variables by reference.
        // Emptying the hook keeps a later test from calling one whose locals are gone, and the
        // test without a dialog relies on finding no callback here.
        SetSeriesDatesDialog({});
        ApptTest::TearDown();
    }

    // An entry of a kind with its child rows, selected in the grid.
    std::int32_t AddWithChildren(std::int32_t ncolor, const QString& text) {
        Entry e;
        e.ncolor = ncolor;
        e.text = text;
        const std::int32_t key = AddAppt(e);
        AddBooking(room, key, 540, 600);
        // The colour number decides which child rows an entry gets. A group session ends up with 1
        // appointment, 1 booking and 2 members, so Rows gives 4; the two colours that match
        // neither branch stay at 2.
        if (ncolor == 12632064) {
            db().Execute(QStringLiteral("INSERT INTO AppointmentsGroup (nKeyId, PatientId) VALUES (?, 'A'), (?, 'B')"),
                         {key, key});
        }
        if (ncolor == 16777088) {
            db().Execute(QStringLiteral("INSERT INTO AppointmentsEvents (nkeyid, clinicianid) VALUES (?, 'P1'), (?, 'P2')"),
                         {key, key});
        }
        // Add returns the index of the new item, so the entry added last is the selected one. The
        // 540 is minutes after midnight: 540 / 60 = 9, which the audit note shows as 9:00 AM.
        grid.selected = grid.Add(key, 540, text, Day());
        return key;
    }
    // Adds up the rows that the four tables hold for one key, which is why the key is bound four
    // times. No count can be negative, so a sum of 0 proves that no table kept a row.
    long long Rows(std::int32_t key) {
        return Count(QStringLiteral("SELECT (SELECT count(*) FROM appointments WHERE nkeyid = ?) + "
                                    "(SELECT count(*) FROM roomschedule WHERE apptid = ?) + "
                                    "(SELECT count(*) FROM AppointmentsGroup WHERE nKeyId = ?) + "
                                    "(SELECT count(*) FROM AppointmentsEvents WHERE nkeyid = ?)"),
                     {key, key, key, key});
    }
    // Reads the scheduler's deletion notes in the order they were written. Tests compare the whole
    // list, so a missing, doubled or extra note fails them as well as a wrong text.
    QStringList AuditNotes() {
        QStringList notes;
        vl::db::Recordset rs = db().Query(QStringLiteral(
            "SELECT LogNotes FROM AuditLog WHERE LogDescription = 'Delete Appointment' AND LogLocation = 'Scheduler' "
            "ORDER BY LogID"));
        for (; !rs.Eof(); rs.MoveNext()) notes << rs.Text("LogNotes");
        return notes;
    }
    std::int32_t room = 0;
};

TEST_F(DeleteApptTest, EveryKindGoesWithItsChildRowsAndAnAuditRow) {
    struct Case {
        const char* name;
        std::int32_t ncolor;
    };
    const Case cases[] = {{"patient appointment", 16711681},
                          {"group session", 12632064},
                          {"activity with attendees", 16777088},
                          {"availability block", 16744703}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The comparison below takes in the complete list of notes, so the note of the previous
        // case has to go first.
        db().Execute(QStringLiteral("DELETE FROM AuditLog"));
        const QString text = QString::fromLatin1(c.name);
        const std::int32_t key = AddWithChildren(c.ncolor, text);
        // A second entry with the same time and the same room. A delete that picked its rows by
        // slot or room instead of by key would take this one too; its appointment and its booking
        // must both survive, hence the 2 below.
        const std::int32_t bystander = AddAppt(540, 600);
        AddBooking(room, bystander, 540, 600);
        // Without child rows in place, the 0 expected after the delete would say nothing about
        // them.
        ASSERT_GT(Rows(key), 1);

        ui().ExpectMessage(kQuestion, kQuestionTitle, vl::ui::vbYes, vl::ui::vbYesNo);
        DeleteSelectedAppt();

        EXPECT_EQ(Rows(key), 0);
        EXPECT_EQ(Rows(bystander), 2);
        EXPECT_EQ(AuditNotes(), QStringList{"Deleted appointment - " + text + " at 9:00 AM on 03/12/2024"});
        // A single delete marks the item in place and does not reload the view, unlike the series
        // path.
        EXPECT_TRUE(grid.At(grid.selected).removed);
        EXPECT_EQ(grid.reloads, 0);
    }
}

TEST_F(DeleteApptTest, AFailingChildDeleteLeavesEverythingAsItWas) {
    const std::int32_t key = AddWithChildren(12632064, QStringLiteral("Group"));
    const long long before = Rows(key);
    // The failure strikes at the booking, when other child rows may already be deleted, so only a
    // rollback can bring the count back to 4. Its text, "disk full", has to reappear at the end of
    // the error message.
    vl::db::FailNextStatement(QStringLiteral("DELETE FROM roomschedule"), "XX000", "disk full");

    ui().ExpectMessage(kQuestion, kQuestionTitle, vl::ui::vbYes)
        .ExpectMessage(QStringLiteral("Error deleting appointment. disk full"), QStringLiteral("Error Deleting"),
                       vl::ui::vbOK, vl::ui::vbExclamation);
    DeleteSelectedAppt();

    // The group members deleted before the failure are back.
    EXPECT_EQ(Rows(key), before);
    EXPECT_TRUE(AuditNotes().isEmpty());
    EXPECT_FALSE(grid.At(grid.selected).removed);
}

TEST_F(DeleteApptTest, AnAuditFailureAfterTheDeleteIsNoFailedDelete) {
    const std::int32_t key = AddWithChildren(16711681, QStringLiteral("Smith"));
    // The audit insert shares the transaction with the delete, so its refusal must not undo the
    // deletion. The rows are gone, the item is marked, and no error box is expected after the
    // question.
    vl::db::RejectNextStatement(QStringLiteral("INSERT INTO AuditLog"));
    ui().ExpectMessage(kQuestion, kQuestionTitle, vl::ui::vbYes);
    DeleteSelectedAppt();
    EXPECT_EQ(Rows(key), 0);
    EXPECT_TRUE(grid.At(grid.selected).removed);
}

// The audit row is part of the deletion's transaction: a deletion the server carried out
// though its answer was lost keeps its audit row, and the user hears that it may be saved.
TEST_F(DeleteApptTest, ADeletionWhoseCommitAnswerIsLostKeepsItsAuditRow) {
    const std::int32_t key = AddWithChildren(16711681, QStringLiteral("Smith"));
    vl::db::LoseNextAnswer(QStringLiteral("COMMIT"));
    ui().ExpectMessage(kQuestion, kQuestionTitle, vl::ui::vbYes)
        .ExpectMessage(QStringLiteral("Error deleting appointment. The connection to the database was lost while the "
                                      "change was being saved, so it is not known whether it was saved. Check whether "
                                      "it was saved before you make it again."),
                       QStringLiteral("Error Deleting"), vl::ui::vbOK, vl::ui::vbExclamation);
    DeleteSelectedAppt();
    // The delete and its audit row were committed together, so finding one without the other would
    // mean that they had been split over two transactions.
    EXPECT_EQ(Rows(key), 0);
    EXPECT_EQ(AuditNotes(), QStringList{"Deleted appointment - Smith at 9:00 AM on 03/12/2024"});
}

// The refusals run one after another on the same entry. Nothing recreates it in between, so the
// checks at the end cover every step.
TEST_F(DeleteApptTest, NothingHappensWithoutSelectionAnswerViewOrRight) {
    const std::int32_t key = AddWithChildren(16711681, QStringLiteral("Smith"));
    const long long before = Rows(key);

    // Index 0 stands for no selection; the first item added has index 1, which is restored below
    // for the remaining steps.
    grid.selected = 0;
    DeleteSelectedAppt();  // nothing selected: no question either
    grid.selected = 1;

    // The answer No ends the deletion after the question, with no further box.
    ui().ExpectMessage(kQuestion, kQuestionTitle, vl::ui::vbNo);
    DeleteSelectedAppt();

    // In these views the call must end before the question, so no message is queued for them.
    for (std::int16_t view : {3, 5, 6}) {
        State().CurrentView = view;
        DeleteSelectedAppt();
    }
    // Back to a view in which deleting works, so that the next refusal can come from the access
    // level alone.
    State().CurrentView = 1;

    // Level 2 is not enough to delete an existing entry. The refusal takes the place of the
    // question, so one box is expected and not two.
    State().SchedulerAccess = 2;
    ui().ExpectMessage(QStringLiteral("You do not have permissions for this function."), vl::ui::ProgramTitle(),
                       vl::ui::vbOK);
    DeleteSelectedAppt();

    EXPECT_EQ(Rows(key), before);
    EXPECT_FALSE(grid.At(1).removed);
    EXPECT_TRUE(AuditNotes().isEmpty());
}

TEST_F(DeleteApptTest, AnEntryAnotherUserDeletedEndsSilently) {
    const std::int32_t key = AddWithChildren(16711681, QStringLiteral("Smith"));
    // The second connection removes the appointment after the grid item was made, so the grid
    // still offers a key that is no longer in the table. The user is asked as usual, but then gets
    // no error, no removed mark and no audit note.
    other().Execute(QStringLiteral("DELETE FROM appointments WHERE nkeyid = ?"), {key});
    ui().ExpectMessage(kQuestion, kQuestionTitle, vl::ui::vbYes);
    DeleteSelectedAppt();
    EXPECT_FALSE(grid.At(1).removed);
    EXPECT_TRUE(AuditNotes().isEmpty());
}

TEST_F(DeleteApptTest, WeekViewAuditCarriesTheItemsOwnDate) {
    State().CurrentView = 2;
    Entry e;
    // The item lies three days after the shown day, 03/12 + 3 = 03/15. An audit note built from
    // the calendar's current day would say 03/12 and fail. The 600 minutes give 10:00 AM.
    e.date = Day().addDays(3);
    e.text = QStringLiteral("Thursday");
    const std::int32_t key = AddAppt(e);
    grid.selected = grid.Add(key, 600, e.text, e.date);
    ui().ExpectMessage(kQuestion, kQuestionTitle, vl::ui::vbYes);
    DeleteSelectedAppt();
    EXPECT_EQ(AuditNotes(), QStringList{QStringLiteral("Deleted appointment - Thursday at 10:00 AM on 03/15/2024")});
}

TEST_F(DeleteApptTest, AnEditorAbandoningANewEntryDeletesWithoutAsking) {
    State().NewApptMode = true;
    State().SchedulerAccess = 2;  // the right to create is enough here
    const std::int32_t key = AddWithChildren(16777088, QStringLiteral("Staff meeting"));
    // No message is queued: in this mode neither the question nor the refusal for level 2 may
    // appear. The audit note is still written.
    DeleteSelectedAppt();
    EXPECT_EQ(Rows(key), 0);
    EXPECT_EQ(AuditNotes().size(), 1);
    EXPECT_TRUE(grid.At(1).removed);
}

TEST_F(DeleteApptTest, SeriesMarksDecideTheRoad) {
    // Only a member with repeating not 0 and a series key above 0 goes to the series dialog.
    struct Case {
        const char* name;
        // Database values rather than integers, so that Null and 0 can be told apart in the cases.
        vl::db::Value repeating;
        vl::db::Value ref;
    };
    // Each case misses at least one of the two conditions: the first has no repeating mark, the
    // second no series key, and the third a key of 0, which is not above 0. All three must take
    // the path of a single entry.
    const Case direct[] = {{"repeating Null", vl::db::Value(), vl::db::Value()},
                           {"repeating 1 without a series key", 1, vl::db::Value()},
                           {"repeating 1 with series key 0", 1, 0}};
    int dialogs = 0;
    // The callback just counts its calls. A count other than 0 at the end means that an entry went
    // down the series path by mistake.
    SetSeriesDatesDialog([&dialogs](const std::vector<SeriesMember>&) { ++dialogs; });
    for (const Case& c : direct) {
        SCOPED_TRACE(c.name);
        Entry e;
        e.repeating = c.repeating;
        e.repeatingRef = c.ref;
        const std::int32_t key = AddAppt(e);
        AddBooking(room, key, 540, 600);
        grid.selected = grid.Add(key, 540, e.text, Day());
        ui().ExpectMessage(kQuestion, kQuestionTitle, vl::ui::vbYes);
        DeleteSelectedAppt();
        EXPECT_EQ(Rows(key), 0);
        EXPECT_TRUE(grid.At(grid.selected).removed);
    }
    EXPECT_EQ(dialogs, 0);
}

// Adds a stored series to the plain fixture. The members belong together through repeating_ref,
// which holds the key of the first one.
class SeriesDeleteTest : public DeleteApptTest {
protected:
    void SetUp() override {
        DeleteApptTest::SetUp();
        // A series of five weekly dates; the third is a group session.
        for (int i = 0; i < 5; ++i) {
            Entry e;
            e.date = Day().addDays(7 * i);
            e.text = QStringLiteral("Series %1").arg(i + 1);
            e.repeating = 1;
            e.ncolor = i == 2 ? 12632064 : 16711681;
            const std::int32_t key = AddAppt(e);
            if (i == 0) head = key;
            // The key is known only after the insert, so the reference is set by a second
            // statement. For i = 0 head has just been set, so the first member points to itself.
            db().Execute(QStringLiteral("UPDATE appointments SET repeating_ref = ? WHERE nkeyid = ?"), {head, key});
            AddBooking(room, key, 540, 600);
            // The third member therefore has 3 rows, the others 2.
            if (i == 2) db().Execute(QStringLiteral("INSERT INTO AppointmentsGroup (nKeyId) VALUES (?)"), {key});
            keys.push_back(key);
        }
        // The grid shows the second member and not the head, so the series has to be found through
        // the reference of the selected entry. Its date is 03/12 + 7 = 03/19.
        grid.selected = grid.Add(keys[1], 540, QStringLiteral("Series 2"), Day().addDays(7));
    }
    std::int32_t head = 0;
    std::vector<std::int32_t> keys;
};

TEST_F(SeriesDeleteTest, TheSeriesGoesToTheDatesDialogAndTheViewReloads) {
    std::vector<SeriesMember> listed;
    // Plays the part of the dialog: it receives the members and deletes the chosen ones itself
    // through DeleteSeriesMember. DeleteSelectedAppt just asks the question, passes the list on
    // and reloads afterwards.
    SetSeriesDatesDialog([&listed](const std::vector<SeriesMember>& members) {
        listed = members;
        // The user keeps the second and the third date ticked.
        for (const SeriesMember& m : members)
            if (m.text == QStringLiteral("Series 2") || m.text == QStringLiteral("Series 3")) {
                EXPECT_EQ(DeleteSeriesMember(m).status, DeleteStatus::Deleted);
            }
    });
    ui().ExpectMessage(kQuestion, kQuestionTitle, vl::ui::vbYes);
    DeleteSelectedAppt();

    // Stops here if the size is wrong, because the loop indexes five members.
    ASSERT_EQ(listed.size(), 5u);
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(listed[i].key, keys[i]);
        EXPECT_EQ(listed[i].date, Day().addDays(7 * i));
        EXPECT_EQ(listed[i].startText, QStringLiteral("9:00 AM"));
        EXPECT_EQ(listed[i].groupSession, i == 2);
    }
    EXPECT_EQ(Rows(keys[1]), 0);
    EXPECT_EQ(Rows(keys[2]), 0);  // the group session with its member row
    EXPECT_EQ(Rows(keys[0]), 2);
    EXPECT_EQ(Rows(keys[3]), 2);
    EXPECT_EQ(AuditNotes(), (QStringList{QStringLiteral("Deleted appointment - Series 2 at 9:00 AM on 03/19/2024"),
                                         QStringLiteral("Deleted appointment - Series 3 at 9:00 AM on 03/26/2024")}));
    // One reload for the whole series, not one for each deleted date. The selected item keeps its
    // unmarked state although its row is gone, since the reload brings the view up to date.
    EXPECT_EQ(grid.reloads, 1);
    EXPECT_FALSE(grid.At(grid.selected).removed);
}

TEST_F(SeriesDeleteTest, WithoutTheDatesDialogNothingIsDeletedAndTheViewReloads) {
    ui().ExpectMessage(kQuestion, kQuestionTitle, vl::ui::vbYes);
    DeleteSelectedAppt();
    // At least 2, because the group session has 3 rows and the other members 2.
    for (std::int32_t key : keys) EXPECT_GE(Rows(key), 2);
    EXPECT_EQ(grid.reloads, 1);
}

TEST_F(SeriesDeleteTest, AFailedMemberDeleteLeavesThatMemberWhole) {
    // The text ends in WHERE so that it matches the delete of the appointment row itself and not
    // one on AppointmentsGroup or AppointmentsEvents. Reading the members does not use the failure
    // up.
    vl::db::FailNextStatement(QStringLiteral("DELETE FROM appointments WHERE"));
    std::vector<SeriesMember> members = ReadSeriesMembers(head);
    ASSERT_EQ(members.size(), 5u);
    // Called directly, without the question; the failure comes back in the outcome and no message
    // box is expected.
    const DeleteOutcome outcome = DeleteSeriesMember(members[2]);
    EXPECT_EQ(outcome.status, DeleteStatus::Failed);
    EXPECT_EQ(Rows(keys[2]), 3);  // row, booking, group member
    EXPECT_TRUE(AuditNotes().isEmpty());
}

}  // namespace
}  // namespace vl::core::test

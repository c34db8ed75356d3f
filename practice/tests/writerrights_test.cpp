// Every writer that places or moves an entry checks the user's right itself, whatever window
// led to it: called directly at read-only level it writes nothing, at write level it writes.

#include "practice/tests/LGTest.h"

#include "core/bookingguard.h"
#include "core/dezazida.h"
#include "core/entrymove.h"
#include "editor/editordb.h"
#include "platform/ui/MsgBox.h"
#include "practice/lgappt.h"
#include "rooms/roomsdb.h"
#include "series/activitywriter.h"

#include <gtest/gtest.h>
#include <functional>

namespace vl::practice::test {
namespace {

// Runs one table of writer functions first at right level 1 and then at level 2, calling each
// directly with no window in between. A case pairs a call to the writer with a count of the rows
// that call should leave behind, and the loop compares both with what the level allows. The count
// means something only after the write has run, because the tables are emptied before each case
// and the rows to be moved or edited are added inside the write itself. Provider, client, code and
// room are created once and shared by the cases that need them.
class WriterRightsTest : public LGTest {};

TEST_F(WriterRightsTest, EachWriterWritesAtWriteLevelAndRefusesAtReadLevel) {
    const QDateTime now(Day(), QTime(8, 30));
    const int brown = AddProvider(QStringLiteral("Brown"), QStringLiteral("Ann"));
    const int client = AddClient(QStringLiteral("Smith"), QStringLiteral("John"));
    const int code = AddCode(QStringLiteral("90834"));
    const std::int32_t room = AddRoom(QStringLiteral("Room A"));
    auto count = [this](const QString& sql) { return Count(sql); };
    // Goes through lg(), the same connection the loop clears ClientTransactions on.
    auto lgCount = [this](const QString& sql) { return lg().Query(sql).Field(0).toInt(); };
    // Accepts whatever clash is put to it, so a refusal in the table cannot come from a declined
    // clash question.
    auto noQuestion = [](const vl::core::Clashes&) { return true; };
    LGApptValues lgValues;
    lgValues.clientId = client;
    lgValues.tranId = code;
    lgValues.provId = brown;
    lgValues.date = Day();
    lgValues.start = 660;
    lgValues.duration = 60;
    lgValues.now = now;

    // The functions capture the locals above by reference and run only inside the loop, after the
    // sign-in for that level, not while the table is being built.
    struct Case {
        const char* name;
        bool tells;  // says "You do not have permissions for this function." when it refuses
        std::function<bool()> write;   // true: the writer says it wrote
        std::function<bool()> landed;  // what it writes is in the database
    };
    const Case cases[] = {
        {"SaveEditorEntry", false,
         [&] {
             vl::editor::EntrySave e;
             e.userId = QStringLiteral("P1");
             e.now = now;
             e.columns = {{QStringLiteral("clinicianid"), QStringLiteral("P1")}, {QStringLiteral("dapptdate"), Day()},
                          {QStringLiteral("nStartTime"), 780}, {QStringLiteral("nEndTime"), 840},
                          {QStringLiteral("cappttext"), QStringLiteral("Saved")}};
             // Repeats the date, provider and times of the columns above: 780 to 840 minutes is
             // 13:00 to 14:00.
             e.place = vl::core::Placement{.date = Day(), .start = 780, .end = 840, .providerId = QStringLiteral("P1"),
                                           .patientId = {}};
             return vl::editor::SaveEditorEntry(vl::core::MainDb(), e, noQuestion, [](const auto&) { return true; })
                        .outcome == vl::editor::SaveResult::Outcome::Saved;
         },
         [&] { return count(QStringLiteral("SELECT count(*) FROM appointments WHERE cappttext = 'Saved'")) == 1; }},
        {"MoveEntry", false,
         [&] {
             vl::test::SchedulerTest::Entry en;
             en.text = QStringLiteral("Moved");
             vl::core::EntryMove m;
             // The row exists even when the move is refused, so the count below also asks for the
             // new start of 900. The qualified name picks the helper that takes a scheduler entry;
             // the plain AddAppt further down takes an Appt.
             m.key = SchedulerTest::AddAppt(en);
             m.to = vl::core::Placement{.date = Day(), .start = 900, .end = 960, .providerId = QStringLiteral("P1"),
                                        .patientId = {}};
             m.userId = QStringLiteral("P1");
             m.now = now;
             vl::core::AcceptedClashes accepted;
             return vl::core::MoveEntry(vl::core::MainDb(), m, accepted, noQuestion).outcome ==
                    vl::core::MoveOutcome::Moved;
         },
         [&] { return count(QStringLiteral("SELECT count(*) FROM appointments WHERE cappttext = 'Moved' AND nStartTime = 900")) == 1; }},
        {"MoveBooking", true,
         [&] {
             vl::rooms::BookingMove m;
             // Starts at 540 and is moved to 1000, so finding the text "Dragged" alone would not
             // prove the move.
             m.key = AddBooking(room, 0, 540, 570, Day(), QStringLiteral("Dragged"));
             m.room = room;
             m.date = Day();
             m.start = 1000;
             m.end = 1030;
             vl::core::AcceptedClashes accepted;
             return vl::rooms::MoveBooking(m, accepted, noQuestion) == vl::rooms::WriteOutcome::Written;
         },
         [&] { return count(QStringLiteral("SELECT count(*) FROM roomschedule WHERE croomtext = 'Dragged' AND nStartTime = 1000")) == 1; }},
        {"SaveBooking", true,
         [&] {
             const std::int32_t key = AddBooking(room, 0, 600, 630, Day(), QStringLiteral("Edited"));
             // Only the times are set. The count still looks for the text "Edited", so it also
             // needs the text to survive a change that leaves it out.
             vl::rooms::BookingChange change;
             change.start = 1100;
             change.end = 1130;
             return vl::rooms::SaveBooking(key, change) == vl::rooms::WriteOutcome::Written;
         },
         [&] { return count(QStringLiteral("SELECT count(*) FROM roomschedule WHERE croomtext = 'Edited' AND nStartTime = 1100")) == 1; }},
        {"InsertBooking", true,
         [&] { return vl::rooms::InsertBooking(room, Day(), 1200, 1230, QStringLiteral("Inserted")) > 0; },
         [&] { return count(QStringLiteral("SELECT count(*) FROM roomschedule WHERE croomtext = 'Inserted'")) == 1; }},
        {"InsertLGAppointment", true, [&] { return InsertLGAppointment(lgValues) == LGWriteOutcome::Written; },
         [&] { return lgCount(QStringLiteral("SELECT count(*) FROM ClientTransactions WHERE CtrnDuration = 60")) == 1; }},
        {"UpdateLGAppointment", true,
         [&] {
             Appt a;
             a.client = client;
             a.provider = brown;
             a.code = code;
             a.length = 45;
             // A copy, so the insert case keeps its 60 minutes. The row starts at 45 and must end
             // at 90, a length no other case uses.
             LGApptValues moved = lgValues;
             moved.duration = 90;
             return UpdateLGAppointment(AddAppt(a), moved) == LGWriteOutcome::Written;
         },
         [&] { return lgCount(QStringLiteral("SELECT count(*) FROM ClientTransactions WHERE CtrnDuration = 90")) == 1; }},
        {"WriteActivity", true,
         [&] {
             vl::series::ActivityWrite a;
             a.date = Day();
             a.start = 600;
             a.end = 660;
             a.text = QStringLiteral("Staff meeting");
             a.attendees = {QStringLiteral("P1")};
             return vl::series::WriteActivity(a) == vl::series::ActivityOutcome::Written;
         },
         [&] { return count(QStringLiteral("SELECT count(*) FROM appointments WHERE clinicianid = '~EVT'")) == 1; }},
    };
    // Level 1 must be refused and level 2 must write, so both sides of the limit are covered for
    // every case.
    for (const int level : {1, 2}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(testing::Message() << c.name << " at level " << level);
            // Leftovers from the case before could clash with the next one or spoil its count,
            // which must be exactly 1 after a write and 0 after a refusal.
            db().Execute(QStringLiteral("DELETE FROM appointments"));
            db().Execute(QStringLiteral("DELETE FROM roomschedule"));
            lg().Execute(QStringLiteral("DELETE FROM ClientTransactions"));
            SignIn(QStringLiteral("P1"), level);
            const bool refused = level < 2;
            // The expectation has to be in place before the write, since the message box opens
            // while the writer is running.
            if (refused && c.tells)
                ui().ExpectMessage(QStringLiteral("You do not have permissions for this function."), vl::ui::ProgramTitle(),
                                   vl::ui::vbOK);
            EXPECT_EQ(c.write(), !refused);
            // Zero means the announced refusal message was really shown and used up.
            EXPECT_EQ(ui().Pending(), 0);
            // Checked apart from the return value, so a writer that reports a refusal but has
            // already stored its row still fails.
            EXPECT_EQ(c.landed(), !refused);
        }
    }
}

}  // namespace
}  // namespace vl::practice::test

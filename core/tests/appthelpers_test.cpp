// The small shared helpers of an entry: status code, room bookings and the look-ups.

#include "core/appthelpers.h"
#include "core/tests/ApptTest.h"
#include "platform/db/Connection.h"

namespace vl::core::test {
namespace {

// Drives the entry helpers against a real database and checks what each call returns, which
// messages it shows and which rows it leaves behind. Messages are scripted before the call that
// shows them, and a database failure is armed by naming a piece of the statement that is to fail.
// Rows that a helper must not touch are created next to those it may, so a condition that reaches
// too far shows up as a changed neighbour.
const QString kNoRight = QStringLiteral("You do not have permissions for this function.");

class ApptHelpersTest : public ApptTest {
protected:
    // The base part runs first because adding a room needs the open database. Room A then exists
    // in each test and is the usual target of bookings.
    void SetUp() override {
        ApptTest::SetUp();
        room = AddRoom(QStringLiteral("Room A"));
    }
    std::int32_t room = 0;
};

// The second entry guards the condition on the key: it must keep 16711681, the colour a new entry
// gets from the builder, while the first goes to 192.
TEST_F(ApptHelpersTest, SetApptColorWritesOnlyTheCode) {
    const std::int32_t key = AddAppt(540, 600);
    const std::int32_t other = AddAppt(600, 660);
    EXPECT_TRUE(SetApptColor(key, 192));
    EXPECT_EQ(Count(QStringLiteral("SELECT ncolor FROM appointments WHERE nkeyid = ?"), {key}), 192);
    EXPECT_EQ(Count(QStringLiteral("SELECT ncolor FROM appointments WHERE nkeyid = ?"), {other}), 16711681);
}

TEST_F(ApptHelpersTest, WritersTellAnEntryAnotherUserDeleted) {
    const std::int32_t kept = AddAppt(540, 600);
    const std::int32_t gone = AddAppt(600, 660);
    // The row is removed by plain SQL behind the helpers' back, so the later update raises no
    // database error and simply finds no row. The helper has to notice that by itself and report
    // it.
    db().Execute(QStringLiteral("DELETE FROM appointments WHERE nkeyid = ?"), {gone});

    ui().ExpectMessage(QStringLiteral("Error saving appointment. Another user may have deleted this appointment. "),
                       QStringLiteral("Error"), vl::ui::vbOK, vl::ui::vbExclamation);
    EXPECT_FALSE(SetApptColor(gone, 193));

    // With the entry its booking went too: nothing moved, and the caller must not say it did.
    ui().ExpectMessage(QStringLiteral("Error saving room booking. Another user may have deleted this appointment. "),
                       QStringLiteral("Error"), vl::ui::vbOK, vl::ui::vbExclamation);
    // Neither entry was given a booking, so no booking can move in this call or in the one for the
    // kept entry below. The results differ only because this entry is gone and the other still
    // exists.
    EXPECT_FALSE(UpdateRoomSchedule(gone, 700, 760, Day(), QString()));

    // An entry still there whose booking another user removed: nothing to move, no failure.
    EXPECT_TRUE(UpdateRoomSchedule(kept, 600, 660, Day(), QString()));
}

TEST_F(ApptHelpersTest, WritersReportFailureAndRefuseWithoutTheRight) {
    const std::int32_t key = AddAppt(540, 600);
    AddBooking(room, key, 540, 600);

    // The failure hits the next statement containing this text, and its last argument comes back
    // as the description at the end of the message.
    vl::db::FailNextStatement(QStringLiteral("UPDATE appointments SET ncolor"), "XX000", "disk full");
    ui().ExpectMessage(QStringLiteral("Error saving appointment. disk full"), QStringLiteral("Error"), vl::ui::vbOK,
                       vl::ui::vbExclamation);
    EXPECT_FALSE(SetApptColor(key, 192));

    vl::db::FailNextStatement(QStringLiteral("UPDATE roomschedule"), "XX000", "disk full");
    ui().ExpectMessage(QStringLiteral("Error saving room booking. disk full"), QStringLiteral("Error"), vl::ui::vbOK,
                       vl::ui::vbExclamation);
    EXPECT_FALSE(UpdateRoomSchedule(key, 600, 660, Day(), QString()));

    // With access level 1 both writers refuse. Two messages are scripted because each writer
    // checks the right and tells the user by itself.
    State().SchedulerAccess = 1;
    ui().ExpectMessage(kNoRight, vl::ui::ProgramTitle(), vl::ui::vbOK)
        .ExpectMessage(kNoRight, vl::ui::ProgramTitle(), vl::ui::vbOK);
    EXPECT_FALSE(SetApptColor(key, 192));
    EXPECT_FALSE(UpdateRoomSchedule(key, 600, 660, Day(), QString()));

    // After two failed and two refused calls the stored values must be the initial ones: the
    // colour is still 16711681 and the booking still starts at 540, not 600.
    EXPECT_EQ(Count(QStringLiteral("SELECT ncolor FROM appointments WHERE nkeyid = ?"), {key}), 16711681);
    EXPECT_EQ(Count(QStringLiteral("SELECT nStartTime FROM roomschedule WHERE apptid = ?"), {key}), 540);
}

TEST_F(ApptHelpersTest, UpdateRoomScheduleMovesEveryBookingOfTheEntry) {
    const std::int32_t key = AddAppt(540, 600);
    const std::int32_t b1 = AddBooking(room, key, 540, 600, Day(), QStringLiteral("first"));
    // The second booking is in another room, which shows that the move goes by the entry's key and
    // not by room.
    const std::int32_t b2 = AddBooking(AddRoom(QStringLiteral("Room B")), key, 540, 600, Day(), QStringLiteral("second"));
    const std::int32_t standAlone = AddBooking(room, 0, 540, 600, Day(), QStringLiteral("alone"));
    const QDate moved = Day().addDays(2);

    // An empty text keeps each booking's text.
    EXPECT_TRUE(UpdateRoomSchedule(key, 600, 660, moved, QString()));
    vl::db::Recordset rs = db().Query(QStringLiteral(
        "SELECT nKeyId, nStartTime, nEndTime, nApptDate, croomtext FROM roomschedule ORDER BY nKeyId"));
    ASSERT_EQ(rs.RecordCount(), 3);
    for (; !rs.Eof(); rs.MoveNext()) {
        const std::int32_t b = static_cast<std::int32_t>(rs.Int("nKeyId"));
        SCOPED_TRACE(b);
        // Rows are told apart by key, so the checks don't depend on the order in which they are
        // read. The two bookings of the entry must show 600 to 660 on the moved date, the
        // stand-alone one 540 to 600 on the old date.
        const bool ours = b == b1 || b == b2;
        EXPECT_EQ(rs.Int("nStartTime"), ours ? 600 : 540);
        EXPECT_EQ(rs.Int("nEndTime"), ours ? 660 : 600);
        EXPECT_EQ(rs.Field("nApptDate").toDate(), ours ? moved : Day());
        EXPECT_EQ(rs.Text("croomtext"), b == b1 ? "first" : b == b2 ? "second" : "alone");
    }

    // A text that isn't empty replaces the text of both bookings. The count of 2 also proves that
    // the stand-alone booking kept its own.
    EXPECT_TRUE(UpdateRoomSchedule(key, 600, 660, moved, QStringLiteral("Brown")));
    EXPECT_EQ(Count(QStringLiteral("SELECT count(*) FROM roomschedule WHERE croomtext = 'Brown'")), 2);

    // Key 0 is no entry: the stand-alone bookings (apptid 0) stay where they are.
    EXPECT_TRUE(UpdateRoomSchedule(0, 700, 760, moved, QStringLiteral("x")));
    // The start would be 700 if key 0 were matched against apptid like an ordinary key.
    EXPECT_EQ(Count(QStringLiteral("SELECT nStartTime FROM roomschedule WHERE nKeyId = ?"), {standAlone}), 540);
    // An entry without a booking: nothing happens.
    EXPECT_TRUE(UpdateRoomSchedule(AddAppt(700, 760), 700, 760, moved, QString()));
}

TEST_F(ApptHelpersTest, LookUpsByEntryKey) {
    Entry e;
    e.patient = QStringLiteral("PAT1");
    e.appttype = 4;
    const std::int32_t key = AddAppt(e);
    db().Execute(QStringLiteral("UPDATE appointments SET CourtesyCallStatus = 'LM' WHERE nkeyid = ?"), {key});
    AddBooking(room, key, 540, 600);
    const std::int32_t activity = AddAppt(600, 660);
    // Two rows share one entry key, one for each clinician. The look-up must still answer with
    // that single key.
    db().Execute(QStringLiteral("INSERT INTO AppointmentsEvents (nkeyid, clinicianid) VALUES (?, 'P1'), (?, 'P2')"),
                 {activity, activity});
    // A booking whose room row is gone.
    const std::int32_t orphan = AddAppt(700, 760);
    AddBooking(9999, orphan, 700, 760);
    const std::int32_t missing = 987654;

    EXPECT_EQ(GetApptType(key), 4);
    // A missing entry gives 0, which is also the type of a plain entry, so this result alone can't
    // tell the two apart. ApptExists can.
    EXPECT_EQ(GetApptType(missing), 0);
    EXPECT_EQ(GetCourtesyCallStatus(key), QStringLiteral("LM"));
    EXPECT_EQ(GetCourtesyCallStatus(missing), QString());
    EXPECT_TRUE(ApptExists(key).Found());
    EXPECT_TRUE(ApptExists(missing).NotFound());
    EXPECT_EQ(GetApptPatientId(key), QStringLiteral("PAT1"));
    EXPECT_EQ(GetApptPatientId(activity), QString());
    EXPECT_EQ(GetApptRoomId(key), room);
    EXPECT_EQ(GetApptRoomName(key), QStringLiteral("Room A"));
    // The orphan booking names room 9999, which has no room row. GetApptRoomId and GetApptRoomName
    // need that row and give 0 and an empty text, while GetScheduledRoomId gives the number stored
    // in the booking.
    EXPECT_EQ(GetApptRoomId(orphan), 0);
    EXPECT_EQ(GetApptRoomName(orphan), QString());
    EXPECT_EQ(GetScheduledRoomId(orphan), 9999);
    EXPECT_EQ(GetScheduledRoomId(activity), 0);
    // The answer is the entry's own key rather than a plain yes, and 0 stands for an entry without
    // event rows.
    EXPECT_EQ(IsGroupEvent(activity), activity);
    EXPECT_EQ(IsGroupEvent(key), 0);
}

TEST_F(ApptHelpersTest, ReportedLookUpFailures) {
    const std::int32_t key = AddAppt(540, 600);
    vl::db::FailNextStatement(QStringLiteral("FROM roomschedule r"), "XX000", "gone");
    // The description follows the fixed text without a blank, so "Assignment" and "gone" run
    // together in the expected message.
    ui().ExpectMessage(QStringLiteral("Error returning Room Assignmentgone"), QStringLiteral("Error"), vl::ui::vbOK,
                       vl::ui::vbExclamation);
    EXPECT_EQ(GetApptRoomId(key), 0);
    vl::db::FailNextStatement(QStringLiteral("FROM AppointmentsEvents"), "XX000", "gone");
    ui().ExpectMessage(QStringLiteral("Error - IsGroupEvent. gone"), QStringLiteral("Error"), vl::ui::vbOK,
                       vl::ui::vbExclamation);
    EXPECT_EQ(IsGroupEvent(key), 0);
    // A failure is kept apart from a deleted entry, with the database's description.
    vl::db::FailNextStatement(QStringLiteral("FROM appointments"), "XX000", "gone");
    // No message is scripted here: this look-up hands the failure to its caller instead of showing
    // it.
    const Lookup<bool> failed = ApptExists(key);
    EXPECT_TRUE(failed.Failed());
    EXPECT_EQ(failed.error, QStringLiteral("gone"));
}

TEST_F(ApptHelpersTest, CourtesyCallCodes) {
    // The last row belongs to service XX. It is there to prove that a code of another service
    // isn't found, even though its category 1 would otherwise give image 7.
    db().Execute(QStringLiteral(
        "INSERT INTO CourtesyCallCodes (CallService, CallCode, CallDescription, CallCategory) VALUES "
        "('CP', 'C1', 'Confirmed', 1), ('CP', 'C2', 'Left message', 2), ('CP', 'C3', 'No answer', 3), "
        "('CP', 'C4', 'Wrong number', 4), ('CP', 'C9', 'Other', 9), ('XX', 'C5', 'Other service', 1)"));
    struct Case {
        const char* code;
        int image;
        const char* description;
    };
    // Categories 1 to 4 give images 7, 4, 5 and 6. C9 is found, but its category 9 has no image,
    // so it gives -1 and still has its description. An unknown code gives 0, an empty one -1.
    const Case cases[] = {{"C1", 7, "Confirmed"}, {"C2", 4, "Left message"}, {"C3", 5, "No answer"},
                          {"C4", 6, "Wrong number"}, {"C9", -1, "Other"}, {"C5", 0, ""},
                          {"nope", 0, ""}, {"", -1, ""}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code);
        EXPECT_EQ(GetCallCategoryImage(QString::fromLatin1(c.code)), c.image);
        EXPECT_EQ(GetCallDescription(QString::fromLatin1(c.code)), QString::fromLatin1(c.description));
    }
    // An empty code is answered without the database.
    vl::db::FailNextStatement(QStringLiteral("CourtesyCallCodes"));
    EXPECT_EQ(GetCallCategoryImage(QString()), -1);
    // The armed failure is still waiting after the empty code, so it strikes here and turns the 7
    // expected for C1 into 0. Had the empty code used up the failure, this call would give 7.
    EXPECT_EQ(GetCallCategoryImage(QStringLiteral("C1")), 0);
}

}  // namespace
}  // namespace vl::core::test

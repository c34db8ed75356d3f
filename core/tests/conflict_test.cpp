// The two overlap tests against the server, and the conflict dialog's answer.

#include "core/AppointmentConflict.h"
#include "core/appthelpers.h"
#include "core/tests/ApptTest.h"
#include "platform/controls/ctList.h"

#include <QLabel>
#include <QTest>
#include <functional>

namespace vl::core::test {
namespace {

// What a dialog showed, and how the user left it.
struct Shown {
    QString title;
    QString message;
    // Holds the caption of the list's last column, which tells the two tests apart: "Provider" for
    // entries, "Room" for bookings.
    QString lastColumn;
    QStringList rows;  // the cells of each row joined by ";"
    // The Tag of the accept button once the dialog was left, "Y" for an accepted conflict and "N"
    // otherwise.
    QString tag;
};

// The four ways out of the dialog. Only the first accepts the conflict.
enum class Leave { Accept, Reschedule, Escape, CloseBox };

// Builds the handler that plays the user. It keeps a reference to the record, which must therefore
// outlive the dialog, but copies the way of leaving.
std::function<int(QDialog*)> Answer(Shown& shown, Leave leave) {
    return [&shown, leave](QDialog* d) {
        auto* dialog = qobject_cast<AppointmentConflict*>(d);
        // A fatal assertion can't be used in a function that returns a value, so a wrong dialog is
        // recorded as a failure and then answered with Rejected.
        EXPECT_NE(dialog, nullptr);
        if (!dialog) return int(QDialog::Rejected);
        // Title, message and rows are read while the dialog is still open, before the chosen way
        // of leaving closes it.
        shown.title = dialog->windowTitle();
        shown.message = dialog->Label1->text();
        shown.lastColumn = dialog->ctList1->ColumnCaption(5);
        for (int r = 0; r < dialog->ctList1->ListCount(); ++r) shown.rows << dialog->ctList1->RowText(r);
        switch (leave) {
            case Leave::Accept: dialog->cmdaccept->click(); break;
            case Leave::Reschedule: dialog->cmdreschedule->click(); break;
            case Leave::Escape: QTest::keyClick(dialog, Qt::Key_Escape); break;
            case Leave::CloseBox: dialog->close(); break;
        }
        // The tag is read after leaving, so it shows the final answer rather than the state at
        // opening.
        shown.tag = dialog->cmdaccept->Tag();
        EXPECT_FALSE(dialog->isVisible());
        return dialog->result();
    };
}

// The helper method has the same name as the base class and hides it here, so ApptTest(...) in the
// tests below is a call of this method and constructs no fixture.
class ConflictTest : public ApptTest {
protected:
    // Runs the appointment test, answering a dialog (when one is expected) with Reschedule.
    bool ApptTest(std::int32_t key, int start, int end, const QString& patient, bool expectDialog, Shown* shown) {
        // The record is used only when a dialog is expected, which is why calls that expect none
        // may pass a null pointer.
        if (expectDialog) ui().ExpectDialog(QStringLiteral("AppointmentConflict"), Answer(*shown, Leave::Reschedule));
        // The result is true when the user is to go back and reschedule. As the scripted answer is
        // Reschedule, true here means that a conflict was found and shown.
        return CheckApptConflict(key, Day(), start, end, patient, QStringLiteral("P1"));
    }
};

// One proposed interval, in minutes after midnight, and whether it must collide with the stored
// one. Both the appointment and the room test run through the same table.
struct OverlapCase {
    const char* name;
    int start;
    int end;
    bool collides;
};

// The stored interval is 540 to 600 (9:00 to 10:00).
const OverlapCase kOverlapCases[] = {
    {"touches the end", 600, 630, false},
    {"touches the start", 480, 540, false},
    {"well before", 400, 500, false},
    {"shares the last minute", 599, 630, true},
    {"shares the first minute", 500, 541, true},
    {"around the entry", 480, 660, true},
    {"inside the entry", 555, 585, true},
    {"the same interval", 540, 600, true},
};

// Two intervals collide when each starts before the other ends. Against 540 to 600, a start at 599
// collides and one at 600 doesn't; an end at 541 collides and one at 540 doesn't. Entries that
// merely touch are thus allowed.
TEST_F(ConflictTest, ApptOverlapRuleAgainstTheServer) {
    const std::int32_t key = AddAppt(540, 600);
    for (const OverlapCase& c : kOverlapCases) {
        SCOPED_TRACE(c.name);
        Shown shown;
        // Key 0 stands for an entry not yet saved, so no stored entry is left out of the search.
        EXPECT_EQ(ApptTest(0, c.start, c.end, QString(), c.collides, &shown), c.collides);
        if (c.collides) {
            // This check stops the test when the count is wrong, so the next line never reads a
            // row that isn't there.
            ASSERT_EQ(shown.rows.size(), 1);
            EXPECT_EQ(shown.rows[0], QStringLiteral("03/12/2024;9:00 AM;10:00 AM;Smith, Ann;Jones"));
            EXPECT_EQ(shown.title, QStringLiteral("Appointment Conflict"));
            EXPECT_EQ(shown.lastColumn, QStringLiteral("Provider"));
        }
        // A scripted dialog that never appeared would still be pending and would otherwise spill
        // over into the next case.
        EXPECT_EQ(ui().Pending(), 0);
    }
    // The entry being edited is never its own conflict.
    EXPECT_FALSE(ApptTest(key, 540, 600, QString(), false, nullptr));
}

TEST_F(ConflictTest, ApptTestKindsAndDates) {
    struct Case {
        const char* name;
        // A database value instead of a number, so that a case can store Null as well as 0 or 4.
        vl::db::Value appttype;
        QDate date;
        QString clinician;
        bool listed;
    };
    const Case cases[] = {
        {"a patient entry", 0, Day(), "P1", true},
        {"an entry without appttype", vl::db::Value(), Day(), "P1", true},
        {"an appointment-type block", 4, Day(), "P1", false},
        {"another date", 0, Day().addDays(1), "P1", false},
        {"another provider", 0, Day(), "P2", false},
        {"the provider id in other letter case", 0, Day(), "p1", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case starts without entries, so only the entry it adds can decide the result.
        db().Execute(QStringLiteral("DELETE FROM appointments"));
        Entry e;
        e.appttype = c.appttype;
        e.date = c.date;
        e.clinician = c.clinician;
        AddAppt(e);
        Shown shown;
        // The proposal 550 to 560 lies inside the entry's hour. Time therefore always collides,
        // and only type, date or provider can keep an entry off the list.
        EXPECT_EQ(ApptTest(0, 550, 560, QString(), c.listed, &shown), c.listed);
        EXPECT_EQ(ui().Pending(), 0);
    }
}

TEST_F(ConflictTest, PatientHalfAndListingByKey) {
    Entry other;
    other.clinician = QStringLiteral("P2");
    other.patient = QStringLiteral("PAT1");
    other.text = QStringLiteral("Doe, Jane");
    // This entry belongs to provider P2, while the tests ask for P1, so only the search by patient
    // can reach it.
    AddAppt(other);

    // Without a patient only the provider's own entries are searched.
    EXPECT_FALSE(ApptTest(0, 550, 560, QString(), false, nullptr));

    // With the patient, the other provider's entry is listed with that provider's name.
    Shown shown;
    EXPECT_TRUE(ApptTest(0, 550, 560, QStringLiteral("PAT1"), true, &shown));
    EXPECT_EQ(shown.rows, QStringList{QStringLiteral("03/12/2024;9:00 AM;10:00 AM;Doe, Jane;Brown")});

    // An entry that is the provider's and the patient's is listed once; two entries that look
    // alike are two entries and both are listed.
    Entry both;
    both.patient = QStringLiteral("PAT1");
    both.text = QStringLiteral("Doe, Jane");
    AddAppt(both);
    AddAppt(both);
    Shown three;
    EXPECT_TRUE(ApptTest(0, 550, 560, QStringLiteral("PAT1"), true, &three));
    // Three entries are stored by now: one of P2 and two alike of P1. The last two match by
    // provider and by patient; counting each match instead of each key would give five rows.
    EXPECT_EQ(three.rows.size(), 3);
    EXPECT_EQ(three.rows.count(QStringLiteral("03/12/2024;9:00 AM;10:00 AM;Doe, Jane;Jones")), 2);
}

// Checks both channels of the answer, the function's result and the button's tag, for each way of
// leaving. Accepting gives false and "Y"; the other three give true and "N".
TEST_F(ConflictTest, TheDialogAnswersThroughItsTag) {
    AddAppt(540, 600);
    struct Case {
        Leave leave;
        bool reschedule;
        const char* tag;
    };
    // Leaving by Escape or the close box goes back to reschedule: no booking over a conflict
    // the user did not accept.
    const Case cases[] = {{Leave::Accept, false, "Y"},
                          {Leave::Reschedule, true, "N"},
                          {Leave::Escape, true, "N"},
                          {Leave::CloseBox, true, "N"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.tag);
        Shown shown;
        ui().ExpectDialog(QStringLiteral("AppointmentConflict"), Answer(shown, c.leave));
        // The stored entry stays the same in all cases and always collides, so the result depends
        // on the way of leaving alone.
        EXPECT_EQ(CheckApptConflict(0, Day(), 550, 560, QString(), QStringLiteral("P1")), c.reschedule);
        EXPECT_EQ(shown.tag, QString::fromLatin1(c.tag));
    }
}

TEST_F(ConflictTest, TheDialogBecomesSizableOnlyWhenTheSiteAllowsIt) {
    AddAppt(540, 600);
    for (bool allow : {false, true}) {
        SCOPED_TRACE(allow);
        State().AllowSizing = allow;
        // Starts as the opposite of the expected value, so the test also fails when the handler
        // never runs.
        bool sizable = !allow;
        ui().ExpectDialog(QStringLiteral("AppointmentConflict"), [&sizable](QDialog* d) {
            auto* dialog = static_cast<AppointmentConflict*>(d);
            // A dialog of fixed size has equal minimum and maximum sizes; any difference means
            // that the user can resize it.
            sizable = dialog->maximumSize() != dialog->minimumSize();
            dialog->cmdaccept->click();
            return dialog->result();
        });
        EXPECT_FALSE(CheckApptConflict(0, Day(), 550, 560, QString(), QStringLiteral("P1")));
        EXPECT_EQ(sizable, allow);
    }
}

// Both proposals do collide with stored rows. A failed query taken for an empty result would
// report a free slot, so the error has to reach the caller as an exception, with no dialog on the
// way.
TEST_F(ConflictTest, AFailingQueryShowsNothingAndFailsTheCaller) {
    AddAppt(540, 600);
    const std::int32_t room = AddRoom(QStringLiteral("Room A"));
    AddBooking(room, 0, 540, 600);
    vl::db::FailNextStatement(QStringLiteral("FROM appointments a"));
    EXPECT_THROW(CheckApptConflict(0, Day(), 550, 560, QString(), QStringLiteral("P1")), vl::db::DbError);
    vl::db::FailNextStatement(QStringLiteral("FROM roomschedule r"));
    EXPECT_THROW(CheckRoomConflict(0, Day(), 550, 560, room, 0), vl::db::DbError);
}

class RoomConflictTest : public ConflictTest {
protected:
    // Two rooms are needed so that a booking in the second can show that the search stays within
    // the first.
    void SetUp() override {
        ConflictTest::SetUp();
        room = AddRoom(QStringLiteral("Room A"));
        otherRoom = AddRoom(QStringLiteral("Room B"));
    }
    // With an owner other than 0 the bookings of that entry are left out. With owner 0 the key is
    // that of a single booking, and only this one is left out.
    bool RoomTest(std::int32_t key, int start, int end, std::int32_t owner, bool expectDialog, Shown* shown) {
        if (expectDialog) ui().ExpectDialog(QStringLiteral("AppointmentConflict"), Answer(*shown, Leave::Reschedule));
        return CheckRoomConflict(key, Day(), start, end, room, owner);
    }
    std::int32_t room = 0;
    std::int32_t otherRoom = 0;
};

TEST_F(RoomConflictTest, RoomOverlapRuleAgainstTheServer) {
    const std::int32_t appt = AddAppt(540, 600);
    // The booking's own text fills the fourth column of the list, and the room's name takes the
    // last one.
    AddBooking(room, appt, 540, 600, Day(), QStringLiteral("Smith, Ann"));
    for (const OverlapCase& c : kOverlapCases) {
        SCOPED_TRACE(c.name);
        Shown shown;
        EXPECT_EQ(RoomTest(0, c.start, c.end, 0, c.collides, &shown), c.collides);
        if (c.collides) {
            EXPECT_EQ(shown.rows, QStringList{QStringLiteral("03/12/2024;9:00 AM;10:00 AM;Smith, Ann;Room A")});
            EXPECT_EQ(shown.title, QStringLiteral("Room Conflict"));
            EXPECT_EQ(shown.lastColumn, QStringLiteral("Room"));
            EXPECT_EQ(shown.message,
                      QStringLiteral("The appointment being scheduled conflicts with an existing appointment in the "
                                     "room listed below. You can accept the conflict or change the current "
                                     "appointment room, date or time."));
        }
    }
    // The entry's own bookings are left out when its key is the owner.
    EXPECT_FALSE(RoomTest(appt, 540, 600, appt, false, nullptr));
}

TEST_F(RoomConflictTest, StandAloneBookingsCollide) {
    const std::int32_t appt = AddAppt(540, 600);
    // Both forms of a booking without an entry are tried. In SQL a comparison with Null is neither
    // true nor false, so a plain "apptid differs from the owner" would silently drop the Null
    // booking.
    const vl::db::Value owners[] = {vl::db::Value(), 0};
    for (const vl::db::Value& owner : owners) {
        SCOPED_TRACE(owner.isNull() ? "apptid Null" : "apptid 0");
        db().Execute(QStringLiteral("DELETE FROM roomschedule"));
        AddBooking(room, owner, 540, 600, Day(), QStringLiteral("Staff meeting"));
        Shown shown;
        // Tested for a saved entry moving into the room, with its key as owner.
        EXPECT_TRUE(RoomTest(appt, 550, 560, appt, true, &shown));
        EXPECT_EQ(shown.rows, QStringList{QStringLiteral("03/12/2024;9:00 AM;10:00 AM;Staff meeting;Room A")});
    }
}

TEST_F(RoomConflictTest, EveryCollidingBookingIsListed) {
    // One booking overlaps the proposed start, another lies wholly inside the proposal.
    AddBooking(room, 0, 500, 560, Day(), QStringLiteral("first"));
    // Its interval, 600 to 620, contains neither end of the proposal 540 to 660, so a search that
    // only tested the proposal's two ends would miss it.
    AddBooking(room, 0, 600, 620, Day(), QStringLiteral("inside"));
    // Not listed: another room, another date, a room that no longer exists.
    AddBooking(otherRoom, 0, 540, 660, Day(), QStringLiteral("other room"));
    AddBooking(room, 0, 540, 660, Day().addDays(1), QStringLiteral("other day"));
    AddBooking(9999, 0, 540, 660, Day(), QStringLiteral("no room"));
    Shown shown;
    EXPECT_TRUE(RoomTest(0, 540, 660, 0, true, &shown));
    // The times follow from the stored minutes: 500 is 8:20 and 620 is 10:20. The extra
    // parentheses keep the macro from splitting the list at its comma.
    EXPECT_EQ(shown.rows, (QStringList{QStringLiteral("03/12/2024;8:20 AM;9:20 AM;first;Room A"),
                                       QStringLiteral("03/12/2024;10:00 AM;10:20 AM;inside;Room A")}));
}

TEST_F(RoomConflictTest, OwnerFlagZeroLeavesOutOnlyThatBooking) {
    const std::int32_t appt = AddAppt(540, 600);
    const std::int32_t own = AddBooking(room, appt, 540, 600, Day(), QStringLiteral("own"));
    AddBooking(room, appt, 540, 600, Day(), QStringLiteral("second of the entry"));
    Shown shown;
    // The key is that of the first booking and the owner is 0. The second booking of the same
    // entry must still collide, as nothing ties the exclusion to the entry.
    EXPECT_TRUE(RoomTest(own, 550, 560, 0, true, &shown));
    EXPECT_EQ(shown.rows, QStringList{QStringLiteral("03/12/2024;9:00 AM;10:00 AM;second of the entry;Room A")});
}

TEST_F(RoomConflictTest, BookingTextWithSeparatorsStaysInItsCell) {
    AddBooking(room, 0, 540, 600, Day(), QStringLiteral("Smith; Ann"));
    Shown shown;
    // This handler reads single cells, because rows joined by ";" would look the same whether or
    // not the text had been split. The record's message and last column merely carry the two cells
    // out.
    ui().ExpectDialog(QStringLiteral("AppointmentConflict"), [&shown](QDialog* d) {
        auto* dialog = static_cast<AppointmentConflict*>(d);
        shown.message = dialog->ctList1->CellText(0, 4);
        shown.lastColumn = dialog->ctList1->CellText(0, 5);
        dialog->cmdaccept->click();
        return dialog->result();
    });
    // The handler accepts the conflict, so the result is false although a collision was found.
    EXPECT_FALSE(CheckRoomConflict(0, Day(), 550, 560, room, 0));
    EXPECT_EQ(shown.message, QStringLiteral("Smith; Ann"));
    // If the semicolon had split the text, " Ann" would have moved into this cell and pushed the
    // room's name out.
    EXPECT_EQ(shown.lastColumn, QStringLiteral("Room A"));
}

}  // namespace
}  // namespace vl::core::test

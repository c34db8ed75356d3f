// The grid's in-place writes of an entry: its text and the Kept status, by the user's level.

#include "core/apptcodes.h"
#include "core/entrymove.h"
#include "core/tests/ApptTest.h"
#include "platform/db/Connection.h"

#include <QDateTime>

namespace vl::core::test {
namespace {

// The tests add entries with AddNoted, call WriteEntryText or WriteEntryKept directly, and read
// the row back with Row, so that the returned outcome and the stored columns are both checked. The
// user id and the time handed to the writers are fixed, which lets the stamps be compared exactly.
class InPlaceTest : public ApptTest {
protected:
    // The note, the reminder and the tentative mark are all set, so a write that clears one of
    // them by mistake shows up. Title and colour are left alone; the tests count on the "Smith,
    // Ann" and 16711681 that such an entry then has.
    std::int32_t AddNoted() {
        Entry e;
        e.capptNote = QStringLiteral("90834|note");
        e.remind = 1;
        e.tent = 1;
        return AddAppt(e);
    }
    vl::db::Recordset Row(std::int32_t key) {
        return db().Query(QStringLiteral("SELECT * FROM appointments WHERE nkeyid = ?"), {key});
    }
    // A whole minute, so the time read back from the row can be compared for equality.
    const QDateTime now{QDate(2026, 3, 2), QTime(10, 15)};
};

TEST_F(InPlaceTest, EachWriteNeedsTheWriteRight) {
    struct Case {
        int level;
        InPlaceOutcome expected;
    };
    for (const Case c : {Case{0, InPlaceOutcome::Refused}, Case{1, InPlaceOutcome::Refused},
                         Case{2, InPlaceOutcome::Written}, Case{3, InPlaceOutcome::Written}}) {
        SCOPED_TRACE(c.level);
        State().SchedulerAccess = static_cast<std::int16_t>(c.level);
        // A new entry for each level: a refused write is then compared with the starting values
        // and not with what an earlier level wrote.
        const std::int32_t key = AddNoted();
        const bool written = c.expected == InPlaceOutcome::Written;
        // The writers show nothing: a refusal is the caller's to tell.
        EXPECT_EQ(WriteEntryText(db(), key, QStringLiteral("Renamed"), QStringLiteral("U2"), now).outcome, c.expected);
        EXPECT_EQ(Row(key).Text("cappttext"), written ? QStringLiteral("Renamed") : QStringLiteral("Smith, Ann"));
        EXPECT_EQ(WriteEntryKept(db(), key, std::nullopt, QStringLiteral("U2"), now).outcome, c.expected);
        EXPECT_EQ(Row(key).Int("ncolor"), written ? kColorKept : 16711681);
        EXPECT_EQ(WriteEntryKept(db(), key, false, QStringLiteral("U2"), now).outcome, c.expected);
        EXPECT_EQ(Row(key).Int("BTentIco"), written ? 0 : 1);
        // One check for all three calls: at levels 0 and 1 none of them may have left a user
        // stamp.
        EXPECT_EQ(Row(key).Field("lastmodifieduid").isNull(), !written);
    }
}

TEST_F(InPlaceTest, OnlyTheColumnAndTheStampsAreWritten) {
    const std::int32_t key = AddNoted();
    // The second entry is never written to; it shows that the updates are limited to the given
    // key.
    const std::int32_t other = AddNoted();
    ASSERT_EQ(WriteEntryText(db(), key, QStringLiteral("Renamed"), QStringLiteral("U2"), now).outcome, InPlaceOutcome::Written);
    vl::db::Recordset r = Row(key);
    EXPECT_EQ(r.Text("cappttext"), QStringLiteral("Renamed"));
    EXPECT_EQ(r.Int("ncolor"), 16711681);
    EXPECT_EQ(r.Text("CapptNote"), QStringLiteral("90834|note"));
    EXPECT_EQ(r.Int("BremindIco"), 1);
    EXPECT_EQ(r.Text("clinicianid"), QStringLiteral("P1"));
    EXPECT_EQ(r.Text("lastmodifieduid"), QStringLiteral("U2"));
    EXPECT_EQ(r.Field("lastmodifieddate").toDateTime(), now);

    // Kept without a mark leaves the tentative mark; with one it writes it.
    ASSERT_EQ(WriteEntryKept(db(), key, std::nullopt, QStringLiteral("U3"), now).outcome, InPlaceOutcome::Written);
    // The second write uses U3, so its stamp cannot be mistaken for the U2 left by the text write.
    r = Row(key);
    EXPECT_EQ(r.Int("ncolor"), kColorKept);
    EXPECT_EQ(r.Int("BTentIco"), 1);
    EXPECT_EQ(r.Text("cappttext"), QStringLiteral("Renamed"));
    EXPECT_EQ(r.Text("lastmodifieduid"), QStringLiteral("U3"));
    ASSERT_EQ(WriteEntryKept(db(), key, false, QStringLiteral("U3"), now).outcome, InPlaceOutcome::Written);
    EXPECT_EQ(Row(key).Int("BTentIco"), 0);

    vl::db::Recordset untouched = Row(other);
    EXPECT_EQ(untouched.Text("cappttext"), QStringLiteral("Smith, Ann"));
    EXPECT_EQ(untouched.Int("ncolor"), 16711681);
    EXPECT_TRUE(untouched.Field("lastmodifieduid").isNull());
    EXPECT_EQ(Count(QStringLiteral("SELECT count(*) FROM AuditLog")), 0) << "no audit row of their own";
}

TEST_F(InPlaceTest, AGoneEntryAndAFailedStatementAreToldApart) {
    const std::int32_t key = AddNoted();
    const std::int32_t gone = AddNoted();
    // The key was real a moment ago, so Gone comes from the row being absent and not from a
    // malformed key.
    db().Execute(QStringLiteral("DELETE FROM appointments WHERE nkeyid = ?"), {gone});
    EXPECT_EQ(WriteEntryText(db(), gone, QStringLiteral("x"), QStringLiteral("U2"), now).outcome, InPlaceOutcome::Gone);
    EXPECT_EQ(WriteEntryKept(db(), gone, true, QStringLiteral("U2"), now).outcome, InPlaceOutcome::Gone);

    vl::db::FailNextStatement(QStringLiteral("UPDATE appointments SET ncolor"), "XX000", "disk full");
    const InPlaceResult r = WriteEntryKept(db(), key, std::nullopt, QStringLiteral("U2"), now);
    EXPECT_EQ(r.outcome, InPlaceOutcome::Failed);
    EXPECT_EQ(r.error.Description(), QStringLiteral("disk full"));
    // After the failed statement the colour is still the one the entry began with.
    EXPECT_EQ(Row(key).Int("ncolor"), 16711681);
}

}  // namespace
}  // namespace vl::core::test

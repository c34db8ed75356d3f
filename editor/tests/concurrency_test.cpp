// Many desks on one database at the same instant, each a thread with its own connection:
// they book the same provider's hour, the same room's hour, edit one row and drag entries
// onto one room's hour. Afterwards the rows are counted: no overlap nobody accepted, no
// change lost, an audit row for every write, no deadlock.

#include "editor/tests/EditorTest.h"

#include "core/entrymove.h"
#include "editor/editordb.h"

#include <gtest/gtest.h>
#include <atomic>
#include <functional>
#include <iostream>
#include <latch>
#include <memory>
#include <thread>
#include <vector>

namespace vl::editor::test {
namespace {

using vl::db::Value;

constexpr int kDesks = 8;
constexpr int kRounds = 6;

class ConcurrencyTest : public EditorTest {
protected:
    void SetUp() override {
        EditorTest::SetUp();
        vl::core::State().AuditLogOn = true;
        for (int d = 0; d < kDesks; ++d) AddProvider(QStringLiteral("D%1").arg(d), QStringLiteral("Desk %1").arg(d));
        roomA = AddRoom(QStringLiteral("Room A"));
        roomB = AddRoom(QStringLiteral("Room B"));
        for (int d = 0; d < kDesks; ++d) connections.push_back(database().OpenSecond());
    }
    // Runs one action per desk, all let go at once.
    void AtOnce(const std::function<void(int desk, vl::db::Connection& db)>& action) {
        std::latch ready(kDesks);
        std::vector<std::thread> desks;
        for (int d = 0; d < kDesks; ++d)
            desks.emplace_back([&, d] {
                ready.arrive_and_wait();
                action(d, *connections[d]);
            });
        for (std::thread& t : desks) t.join();
    }
    static EntrySave NewEntry(const QDate& day, const QString& provider, int start, int end, const QString& patient, std::int32_t room) {
        EntrySave e;
        e.userId = QStringLiteral("P1");
        e.now = Now();
        e.columns = {{QStringLiteral("nStartTime"), start}, {QStringLiteral("nEndTime"), end},
                     {QStringLiteral("dapptdate"), day},    {QStringLiteral("cappttext"), patient},
                     {QStringLiteral("patientid"), patient}, {QStringLiteral("clinicianid"), provider},
                     {QStringLiteral("ncolor"), 16711681},  {QStringLiteral("CapptNote"), QStringLiteral("|")}};
        e.place = vl::core::Placement{.date = day, .start = start, .end = end, .providerId = provider,
                                      .patientId = patient, .roomId = room};
        e.withRoom = room > 0;
        e.roomText = provider;
        e.addedNotes = QStringLiteral("Added ") + patient;
        return e;
    }
    std::int32_t roomA = 0, roomB = 0;
    std::vector<std::unique_ptr<vl::db::Connection>> connections;

    // What the desks were told.
    std::atomic<int> saved{0}, declined{0}, moved{0}, movedMeanwhile{0}, fieldQuestions{0}, failures{0};
    std::atomic<int> otherFieldQuestions{0};  // about any field but the note
    void Tally(const SaveResult& r) {
        if (r.outcome == SaveResult::Outcome::Saved) ++saved;
        else if (r.outcome == SaveResult::Outcome::Declined) ++declined;
        else {
            ++failures;
            ADD_FAILURE() << r.error.Description().toStdString() << " " << r.error.SqlState().toStdString();
        }
    }
};

TEST_F(ConcurrencyTest, DesksBookingMovingAndEditingTheSameHoursAtOnceLoseNothingAndDoubleBookNothing) {
    const vl::core::ClashQuestion reschedule = [](const vl::core::Clashes&) { return false; };
    // Asked by desk: the note desks of the round's edit.
    std::atomic<int> askedOf[kDesks];
    thread_local int currentDesk = -1;
    const FieldQuestion keepMine = [&](const FieldClash& c) {
        ++fieldQuestions;
        if (c.field != QLatin1String("note")) ++otherFieldQuestions;
        if (currentDesk >= 0) ++askedOf[currentDesk];
        return true;
    };
    int lostChanges = 0;
    for (int round = 0; round < kRounds; ++round) {
        // Each round on a day of its own.
        const QDate day = Day().addDays(round);
        const int hour = 480 + round * 60;
        SCOPED_TRACE(testing::Message() << "round " << round);
        const int savedBefore = saved, declinedBefore = declined;
        // Half the desks book P1's hour for their own patient; the other half book Room A at
        // that hour for their own provider. Every desk reschedules when shown a clash.
        AtOnce([&](int d, vl::db::Connection& db) {
            const bool room = d % 2 == 1;
            const EntrySave e = NewEntry(day, room ? QStringLiteral("D%1").arg(d) : QStringLiteral("P1"), hour, hour + 60,
                                         QStringLiteral("PT%1-%2").arg(round).arg(d), room ? roomA : 0);
            Tally(SaveEditorEntry(db, e, reschedule, keepMine));
        });
        // One of the four on P1's hour and one of the four on Room A's are written.
        EXPECT_EQ(saved - savedBefore, 2);
        EXPECT_EQ(declined - declinedBefore, kDesks - 2);

        // One row, opened by every desk: four desks change a field of their own, the others
        // all change the note.
        Entry en;
        en.clinician = QStringLiteral("D0");
        en.date = day;
        en.start = 1200 + round;
        en.end = 1201 + round;
        en.patient = QStringLiteral("EDIT%1").arg(round);
        en.capptNote = QStringLiteral("|original");
        const std::int32_t key = AddAppt(en);
        const auto loaded = RowValues(db().Query(QStringLiteral("SELECT * FROM appointments WHERE nkeyid = ?"), {key}));
        EntryColumns opened;
        for (const char* c : {"nStartTime", "nEndTime", "dapptdate", "cappttext", "patientid", "clinicianid", "ncolor",
                              "CapptNote", "CLOCATION", "BLOCATEICO"})
            opened.emplace_back(QLatin1String(c), loaded.value(QString::fromLatin1(c).toLower()));
        for (std::atomic<int>& a : askedOf) a = 0;
        AtOnce([&](int d, vl::db::Connection& db) {
            currentDesk = d;
            EntrySave e;
            e.key = key;
            e.userId = QStringLiteral("P1");
            e.now = Now();
            e.opened = opened;
            e.columns = opened;
            e.loadedRow = loaded;
            e.roomChanged = false;
            auto set = [&](const char* column, Value v) {
                for (auto& [c, old] : e.columns)
                    if (c == QLatin1String(column)) old = std::move(v);
            };
            switch (d) {
            case 0: set("CLOCATION", QStringLiteral("Annex")); set("BLOCATEICO", 1); break;
            case 1: set("nEndTime", en.end + 30); break;
            case 2: set("ncolor", 255); break;
            case 3: set("cappttext", QStringLiteral("Renamed")); break;
            default: set("CapptNote", QStringLiteral("|note of desk %1").arg(d)); break;
            }
            e.place = vl::core::Placement{.key = key, .date = day, .start = en.start,
                                          .end = d == 1 ? en.end + 30 : en.end, .providerId = QStringLiteral("D0"),
                                          .patientId = {}, .roomId = 0};
            Tally(SaveEditorEntry(db, e, reschedule, keepMine));
            currentDesk = -1;
        });
        // Of the four note desks, each but the first to write meets a note another desk wrote
        // since it loaded, and is asked about at most one note per desk before it; the desks
        // of their own fields are never asked.
        int notesAsked = 0, notesDesksAsked = 0;
        for (int d = 0; d < kDesks; ++d) {
            if (d < 4) EXPECT_EQ(askedOf[d].load(), 0) << "desk " << d;
            notesAsked += askedOf[d];
            notesDesksAsked += askedOf[d] > 0;
        }
        EXPECT_EQ(notesDesksAsked, kDesks - 5);
        EXPECT_LE(notesAsked, 1 + 2 + 3);
        auto row = db().Query(QStringLiteral("SELECT * FROM appointments WHERE nkeyid = ?"), {key});
        lostChanges += (row.Text("CLOCATION") != QLatin1String("Annex")) + (row.Int("nEndTime") != en.end + 30) +
                       (row.Int("ncolor") != 255) + (row.Text("cappttext") != QLatin1String("Renamed")) +
                       !row.Text("CapptNote").startsWith(QLatin1String("|note of desk"));

        // Every desk drags an entry of its own onto Room B's hour; two desks drag one entry.
        std::vector<std::int32_t> entries;
        for (int d = 0; d < kDesks; ++d) {
            Entry own;
            own.clinician = QStringLiteral("D%1").arg(d);
            own.date = day;
            own.start = 60 + d * 30 + round;
            own.end = own.start + 20;
            own.patient = QStringLiteral("MV%1-%2").arg(round).arg(d);
            entries.push_back(AddAppt(own));
            AddBooking(roomB, entries.back(), own.start, own.end, day);
        }
        const int movedBefore = moved, meanwhileBefore = movedMeanwhile, dragDeclinedBefore = declined;
        AtOnce([&](int d, vl::db::Connection& db) {
            const int mine = d == kDesks - 1 ? 0 : d;  // the last desk drags the first desk's entry too
            vl::core::EntryMove m;
            m.key = entries[mine];
            m.fromDate = day;
            m.fromStart = 60 + mine * 30 + round;
            m.fromEnd = m.fromStart + 20;
            m.to = vl::core::Placement{.key = 0, .date = day, .start = 900 + (d == kDesks - 1 ? 30 : 0),
                                       .end = 930 + (d == kDesks - 1 ? 30 : 0), .providerId = {}, .patientId = {},
                                       .roomId = 0};
            m.roomId = roomB;
            m.userId = QStringLiteral("P1");
            m.now = Now();
            m.auditTail = QStringLiteral("by desk %1").arg(d);
            vl::core::AcceptedClashes accepted;
            const vl::core::MoveResult r = vl::core::MoveEntry(db, m, accepted, reschedule);
            switch (r.outcome) {
            case vl::core::MoveOutcome::Moved: ++moved; break;
            case vl::core::MoveOutcome::Declined: ++declined; break;
            case vl::core::MoveOutcome::MovedMeanwhile: ++movedMeanwhile; break;
            default: ++failures; ADD_FAILURE() << r.error.Description().toStdString(); break;
            }
        });
        // One drag onto Room B's hour at most, and the doubly dragged entry once at most;
        // every other drag was shown its clash or told the entry had moved.
        EXPECT_GE(moved - movedBefore, 1);
        EXPECT_LE(moved - movedBefore, 2);
        EXPECT_LE(movedMeanwhile - meanwhileBefore, 1);
        EXPECT_EQ((moved - movedBefore) + (movedMeanwhile - meanwhileBefore) + (declined - dragDeclinedBefore), kDesks);
    }

    const long long providerOverlaps = Count(QStringLiteral(
        "SELECT count(*) FROM appointments a JOIN appointments b ON a.nkeyid < b.nkeyid "
        "AND lower(a.clinicianid) = lower(b.clinicianid) AND a.dapptdate = b.dapptdate "
        "AND a.nStartTime < b.nEndTime AND b.nStartTime < a.nEndTime"));
    const long long roomOverlaps = Count(QStringLiteral(
        "SELECT count(*) FROM roomschedule a JOIN roomschedule b ON a.nKeyId < b.nKeyId AND a.croomid = b.croomid "
        "AND a.nApptDate = b.nApptDate AND a.nStartTime < b.nEndTime AND b.nStartTime < a.nEndTime"));
    const long long audits = Count(QStringLiteral("SELECT count(*) FROM AuditLog"));
    const long long writes = saved + moved;
    std::cout << "desks " << kDesks << ", rounds " << kRounds << ": saved " << saved << ", moved " << moved
              << ", rescheduled " << declined << ", told moved meanwhile " << movedMeanwhile << ", asked about a field "
              << fieldQuestions << "; provider overlaps " << providerOverlaps << ", room overlaps " << roomOverlaps
              << ", changes lost " << lostChanges << ", writes without audit row " << (writes - audits) << ", failures "
              << failures << std::endl;
    EXPECT_EQ(providerOverlaps, 0);
    EXPECT_EQ(roomOverlaps, 0);
    EXPECT_EQ(lostChanges, 0);
    EXPECT_EQ(audits, writes);
    EXPECT_EQ(failures, 0);
    // Per round: one booking of P1's hour, one of Room A's, every edit, one drag onto Room B
    // and one of the doubly dragged entry at most.
    EXPECT_EQ(saved, kRounds * (2 + kDesks));
    EXPECT_EQ(otherFieldQuestions.load(), 0);
}

// A drag is tested where it goes: onto the provider's other entry, or with its booking onto
// another booking of the room, it is asked about and, rescheduled, leaves everything as it was.
TEST_F(ConcurrencyTest, ADragIsTestedWhereItGoes) {
    struct Case {
        const char* name;
        bool room;  // the clash is Room B's booking; else P1's entry
    };
    for (const Case& c : {Case{"onto the provider's entry", false}, Case{"onto the room's booking", true}}) {
        SCOPED_TRACE(c.name);
        db().Execute(QStringLiteral("DELETE FROM appointments"));
        db().Execute(QStringLiteral("DELETE FROM roomschedule"));
        Entry dragged;
        dragged.clinician = QStringLiteral("D1");
        dragged.start = 540;
        dragged.end = 570;
        const std::int32_t key = AddAppt(dragged);
        AddBooking(roomB, key, 540, 570, Day());
        Entry there;
        there.clinician = c.room ? QStringLiteral("D2") : QStringLiteral("D1");
        there.start = 600;
        there.end = 630;
        AddBooking(roomB, AddAppt(there), 600, 630, Day());
        vl::core::EntryMove m;
        m.key = key;
        m.fromDate = Day();
        m.fromStart = 540;
        m.fromEnd = 570;
        m.to = vl::core::Placement{.key = 0, .date = Day(), .start = 600, .end = 630,
                                   .providerId = c.room ? QString() : QStringLiteral("D1"), .patientId = {}, .roomId = 0};
        m.roomId = c.room ? roomB : 0;
        m.userId = QStringLiteral("P1");
        m.now = Now();
        std::vector<vl::core::Clashes> asked;
        vl::core::AcceptedClashes accepted;
        const vl::core::MoveResult r = vl::core::MoveEntry(db(), m, accepted, [&](const vl::core::Clashes& found) {
            asked.push_back(found);
            return false;
        });
        EXPECT_EQ(r.outcome, vl::core::MoveOutcome::Declined);
        ASSERT_EQ(asked.size(), 1u);
        EXPECT_EQ(asked[0].entries.size(), c.room ? 0u : 1u);
        EXPECT_EQ(asked[0].rooms.size(), c.room ? 1u : 0u);
        EXPECT_EQ(Row(QStringLiteral("SELECT nStartTime FROM appointments WHERE nkeyid = ?"), {key}).Int("nStartTime"), 540);
        EXPECT_EQ(Row(QStringLiteral("SELECT nStartTime FROM roomschedule WHERE apptid = ?"), {key}).Int("nStartTime"), 540);
    }
}

}  // namespace
}  // namespace vl::editor::test

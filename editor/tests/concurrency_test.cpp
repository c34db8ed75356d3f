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
    const FieldQuestion keepMine = [this](const FieldClash&) {
        ++fieldQuestions;
        return true;
    };
    int lostChanges = 0;
    for (int round = 0; round < kRounds; ++round) {
        // Each round on a day of its own.
        const QDate day = Day().addDays(round);
        const int hour = 480 + round * 60;
        // Half the desks book P1's hour for their own patient; the other half book Room A at
        // that hour for their own provider. Every desk reschedules when shown a clash.
        AtOnce([&](int d, vl::db::Connection& db) {
            const bool room = d % 2 == 1;
            const EntrySave e = NewEntry(day, room ? QStringLiteral("D%1").arg(d) : QStringLiteral("P1"), hour, hour + 60,
                                         QStringLiteral("PT%1-%2").arg(round).arg(d), room ? roomA : 0);
            Tally(SaveEditorEntry(db, e, reschedule, keepMine));
        });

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
        AtOnce([&](int d, vl::db::Connection& db) {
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
        });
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
    EXPECT_GE(fieldQuestions, kRounds * (kDesks - 5));
    EXPECT_LE(moved + movedMeanwhile, kRounds * 2 + kRounds);
    EXPECT_GE(moved, kRounds);
}

}  // namespace
}  // namespace vl::editor::test

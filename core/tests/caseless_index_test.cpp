// The scheduler's look-ups that compare text keys without regard to case read through the
// lower() indexes the update program makes: with sequential scans ruled out, each look-up
// scans its index and reads from it only the entry it wants. An index whose keys stop
// matching the statement either is not used or is read over many entries, and fails here.
#include "core/appthelpers.h"
#include "core/lglink.h"
#include "core/lookups.h"
#include "core/tests/CoreTest.h"
#include "platform/db/Connection.h"

#include <functional>
#include <gtest/gtest.h>

namespace vl::core {
namespace {

class CaselessIndexes : public test::CoreDbTest {
protected:
    void SetUp() override {
        CoreDbTest::SetUp();
        // Enough rows that reading a whole table is not the cheap way.
        // Fifty patients with ten alerts each, one of every type.
        db().Execute("INSERT INTO Patient_Alerts (patient_id, alert_type, Alert, Status) "
                     "SELECT 'P' || (n % 50), 'Type' || (n / 50), 'Alert ' || n, 0 FROM generate_series(0, 499) n");
        db().Execute("INSERT INTO ZAZudiRazez (LGDataList, LGDatabase, LGDataValue, VLDataValue) "
                     "SELECT CASE WHEN n % 2 = 0 THEN 1 ELSE 4 END, 'DB-A', n, 'ID' || n FROM generate_series(1, 500) n");
        db().Execute("INSERT INTO CourtesyCallCodes (CallService, CallCode, CallDescription, CallCategory) "
                     "SELECT 'CP', 'C' || n, 'Code ' || n, 1 FROM generate_series(1, 500) n");
        db().Execute("ANALYZE Patient_Alerts; ANALYZE ZAZudiRazez; ANALYZE CourtesyCallCodes");
        State().LGDatabaseId = "DB-A";
    }
    struct Reads {
        long long scans = 0;
        long long entries = 0;
    };
    // Scans of `index` and the entries they read while `lookup` runs, sequential scans disabled.
    Reads IndexReads(const char* index, const std::function<void()>& lookup) {
        vl::db::Connection& conn = MainDb();
        // The counters add up until the session reports them, which it does not do inside a
        // transaction: the difference across the look-up is its own.
        vl::db::Transaction tx(conn);
        conn.Execute("SET LOCAL enable_seqscan = off");
        auto counters = [&conn, index] {
            vl::db::Recordset rs = conn.Query("SELECT pg_stat_get_xact_numscans(CAST(? AS regclass)) AS scans, "
                                              "pg_stat_get_xact_tuples_returned(CAST(? AS regclass)) AS entries",
                                              {QString::fromLatin1(index), QString::fromLatin1(index)});
            return Reads{rs.Int("scans"), rs.Int("entries")};
        };
        const Reads before = counters();
        lookup();
        const Reads after = counters();
        return {after.scans - before.scans, after.entries - before.entries};
    }
};

TEST_F(CaselessIndexes, LookUpsReadThroughTheirIndex) {
    const struct {
        const char* index;
        std::function<void()> lookup;
    } cases[] = {
        {"vl_patient_alerts_lower_patient_type", [] { EXPECT_FALSE(ShowPatientAlert("type3", "p7")); }},
        {"vl_zazudirazez_lower_vl", [] { EXPECT_EQ(GetLGPatientId("id7").value, 7); }},
        {"vl_zazudirazez_lower_vl", [] { EXPECT_EQ(GetLGProviderId("id8").value, 8); }},
        {"vl_courtesycallcodes_lower_code", [] { EXPECT_EQ(GetCallCategoryImage("c9"), 7); }},
        {"vl_courtesycallcodes_lower_code", [] { EXPECT_EQ(GetCallDescription("c9"), "Code 9"); }},
    };
    for (const auto& c : cases) {
        const Reads r = IndexReads(c.index, c.lookup);
        EXPECT_GT(r.scans, 0) << c.index;
        EXPECT_EQ(r.entries, 1) << c.index;
    }
}

}  // namespace
}  // namespace vl::core

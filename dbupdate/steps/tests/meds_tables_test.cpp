// The medication, allergy, patient-status and quality-reporting tables, from their
// creation texts.
#include "dbupdate/steps/Step1150.h"
#include "dbupdate/steps/tests/pmhl7_fixture.h"

namespace vl::dbupdate::testing {
namespace {

// Builds five tables from their creation texts and checks their shape in the catalog and their
// behaviour on insert. Refused turns a database error into a plain true, so a table of cases can
// list accepted and refused statements side by side. Accepted rows stay in place, which makes the
// order of the cases part of the test: a later row is often refused only because an earlier one
// was stored. The expected key values count on tables that SetUp has just created.
class MedsTablesTest : public vl::test::DbTest {
protected:
    void SetUp() override {
        DbTest::SetUp();
        for (const QString& text : {MasterMedListingTable(), Meds3rdPartyTable(), Allergy3rdPartyTable(),
                                    PMAStatusTable(), PQRSMeasuresTable()})
            db().Execute(text);
    }
    // Runs the statement for real, so false also means that its row is now stored. Only a DbError
    // counts as a refusal; another exception passes through and fails the test.
    bool Refused(const QString& sql, const vl::db::Params& params = {}) {
        try {
            db().Execute(sql, params);
            return false;
        } catch (const vl::db::DbError&) {
            return true;
        }
    }
};

TEST_F(MedsTablesTest, ColumnsAndKeys) {
    // A null key means the table must have no primary key at all. The key texts are in lower case
    // because PostgreSQL folds unquoted names.
    struct Case { const char* table; int columns; const char* key; } cases[] = {
        {"MasterMedListing", 56, "PRIMARY KEY (mastermedid)"},
        {"Meds_3rd_Party", 55, "PRIMARY KEY (m3p_uid)"},
        {"Allergy_3rd_Party", 26, nullptr},
        {"PMA_Status", 5, "PRIMARY KEY (patient_id, datecreated, pmatype)"},
        {"PQRSMeasures", 4, nullptr},
    };
    for (const Case& k : cases) {
        EXPECT_EQ(Columns(db(), k.table).size(), k.columns) << k.table;
        // Gives one row for a table with a primary key and none otherwise, so comparing whole
        // lists checks both the key's columns, in order, and its absence.
        const QStringList keys = Rows(db(), "SELECT pg_get_constraintdef(c.oid) FROM pg_constraint c JOIN pg_class t "
                                            "ON t.oid = c.conrelid WHERE lower(t.relname) = lower(?) AND c.contype = 'p'",
                                      {k.table});
        EXPECT_EQ(keys, k.key ? QStringList{k.key} : QStringList()) << k.table;
    }
    EXPECT_EQ(Columns(db(), "Meds_3rd_Party").value(40), "m3p_drug_rxnorm character varying(20)");
}

TEST_F(MedsTablesTest, OutsideKeysCountDownFromZero) {
    // The two prescription ids must differ: neither row has a modification time, and with equal
    // ids the unique index would refuse the second.
    db().Execute("INSERT INTO Meds_3rd_Party (M3P_PatientID, M3P_Rx_UID) VALUES ('P1', 'RX1'), ('P1', 'RX2')");
    // The numbering runs over the whole table and does not restart for P2, hence 0, -1, -2.
    db().Execute("INSERT INTO Allergy_3rd_Party (A3P_PatientID) VALUES ('P1'), ('P1'), ('P2')");
    EXPECT_EQ(Rows(db(), "SELECT M3P_UID FROM Meds_3rd_Party ORDER BY M3P_Rx_UID"), QStringList({"0", "-1"}));
    EXPECT_EQ(Rows(db(), "SELECT A3P_UID FROM Allergy_3rd_Party ORDER BY A3P_UID DESC"), QStringList({"0", "-1", "-2"}));
    // This table counts up from 1 while the two outside tables go down from 0, so their keys do
    // not overlap.
    db().Execute("INSERT INTO MasterMedListing (patientid) VALUES ('P1')");
    EXPECT_EQ(Rows(db(), "SELECT MasterMedID, EditModification FROM MasterMedListing"), QStringList{"1|0"});
    // UNION ALL keeps both counts; a plain UNION would merge the two equal zeros into one row.
    EXPECT_EQ(Rows(db(), "SELECT count(*) FROM Meds_3rd_Party WHERE M3P_EntryDate IS NULL "
                         "UNION ALL SELECT count(*) FROM Allergy_3rd_Party WHERE A3P_EntryDate IS NULL"),
              QStringList({"0", "0"}));
}

// The same prescription with the same modification time is stored once. The Null pair
// counts as one value too, so a second row without these identifiers is refused.
TEST_F(MedsTablesTest, NoDuplicatePrescriptions) {
    // Each pair is tried against the row inserted below and the pairs accepted before it. For
    // example, RX1 without a time passes once, as only 10:00 and 10:01 are stored for RX1 by then,
    // and is refused the second time.
    struct Case { const char* rxUid; const char* modified; bool refused; } cases[] = {
        {"RX1", "2014/01/22 10:00", true},   // the very same pair
        {"rx1", "2014/01/22 10:00", false},  // another id (the index compares exactly)
        {"RX1", "2014/01/22 10:01", false},  // another time
        {"RX1", nullptr, false},             // the first RX1 without a time
        {"RX1", nullptr, true},              // and a second one
        {nullptr, nullptr, false},           // the first row without identifiers
        {nullptr, nullptr, true},            // a second one collides
    };
    db().Execute("INSERT INTO Meds_3rd_Party (M3P_PatientID, M3P_Rx_UID, M3P_LastModifiedDate) "
                 "VALUES ('P1', 'RX1', '2014/01/22 10:00')");
    for (const Case& k : cases) {
        // A default-made Value binds Null, which is what the index has to compare here; an empty
        // string would be a different value.
        const vl::db::Value rx = k.rxUid ? vl::db::Value(k.rxUid) : vl::db::Value();
        const vl::db::Value modified = k.modified ? vl::db::Value(k.modified) : vl::db::Value();
        // The stored row belongs to P1 and these to P2, so the first refusal also shows that the
        // patient is not part of the unique pair.
        EXPECT_EQ(Refused("INSERT INTO Meds_3rd_Party (M3P_PatientID, M3P_Rx_UID, M3P_LastModifiedDate) "
                          "VALUES ('P2', ?, ?)",
                          {rx, modified}),
                  k.refused)
            << (k.rxUid ? k.rxUid : "<null>") << " " << (k.modified ? k.modified : "<null>");
    }
    // By default a unique index treats Nulls as different from each other, and both repeated Null
    // cases above would be accepted. This clause is what refuses them.
    EXPECT_EQ(Rows(db(), "SELECT indexdef LIKE '%NULLS NOT DISTINCT%' FROM pg_indexes WHERE indexname = 'ix_meds_no_dups'"),
              QStringList{"1"});
    EXPECT_EQ(Rows(db(), "SELECT count(*) FROM pg_indexes WHERE indexname = 'ix_meds_3rd_party'"), QStringList{"1"});
}

TEST_F(MedsTablesTest, RequiredValues) {
    // The four PMA_Status rows build on each other. The second differs from the first only in its
    // status, 2 for 1, and is refused because the status is outside the key. The third passes with
    // another type and no status, and the fourth fails because a key column cannot be Null.
    // PQRSMeasures takes two all-Null rows, having neither a key nor a required column.
    struct Case { const char* sql; bool refused; } cases[] = {
        {"INSERT INTO Meds_3rd_Party (M3P_Source) VALUES ('eRx')", true},  // no patient
        {"INSERT INTO Allergy_3rd_Party (A3P_Source) VALUES ('eRx')", false},
        {"INSERT INTO PMA_Status (patient_id, DateCreated, PMAType, PMAStatus) VALUES ('P1', '2014/01/22', 'PHQ', 1)", false},
        {"INSERT INTO PMA_Status (patient_id, DateCreated, PMAType, PMAStatus) VALUES ('P1', '2014/01/22', 'PHQ', 2)", true},
        {"INSERT INTO PMA_Status (patient_id, DateCreated, PMAType) VALUES ('P1', '2014/01/22', 'GAD')", false},
        {"INSERT INTO PMA_Status (patient_id, DateCreated) VALUES ('P1', '2014/01/23')", true},
        {"INSERT INTO PQRSMeasures (pqrs_measureid) VALUES (NULL), (NULL)", false},
    };
    for (const Case& k : cases) EXPECT_EQ(Refused(k.sql), k.refused) << k.sql;
}

}  // namespace
}  // namespace vl::dbupdate::testing

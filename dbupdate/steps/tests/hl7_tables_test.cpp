// The HL7 staging tables of the practice link, from their creation texts.
#include "dbupdate/steps/StepHl7Interface.h"
#include "dbupdate/steps/tests/pmhl7_fixture.h"

namespace vl::dbupdate::testing {
namespace {

// Creates the staging tables by running each kind's creation text, then checks them from two
// sides. The catalog is read back through Columns and Rows to compare names, types and order, and
// rows are inserted to see which are accepted and which values the database fills in. Numbers such
// as the first id 1 hold because a test starts from the tables SetUp has just made. The last test
// needs no connection and looks only at the texts returned for kinds outside the table range.
class Hl7TablesTest : public vl::test::DbTest {
protected:
    void SetUp() override {
        DbTest::SetUp();
        for (int kind = kFirstHl7Kind; kind <= kLastHl7Kind; ++kind) db().Execute(PracticeLinkSQL(kind));
    }
};

TEST_F(Hl7TablesTest, EachTextMakesOneTableWithItsColumnsInOrder) {
    struct Case { int kind; int columns; const char* first; const char* last; } cases[] = {
        {1, 5, "hpa_uid integer not null", "hpa_value character varying(45)"},
        {2, 39, "hpap_ident integer not null", "hpap_aip_personnel character varying(250)"},
        {3, 33, "hpd_uid character varying(255) not null", "hpd_pid_contact_cell character varying(60)"},
        {4, 24, "hpi_uid integer not null", "hpi_insured_employer_addr character varying(120)"},
        {5, 19, "hpr_uid integer not null", "hpr_contact_cell character varying(60)"},
        {6, 9, "hor_id integer not null", "hor_resolutionaction integer"},
    };
    for (const Case& k : cases) {
        // Columns compares names in lower case, so the mixed-case name from Hl7TableName still
        // finds its table. The value() calls below return an empty string when out of range, so a
        // missing table shows up as failed comparisons and not as a crash.
        const QStringList cols = Columns(db(), Hl7TableName(k.kind));
        EXPECT_EQ(cols.size(), k.columns) << k.kind;
        EXPECT_EQ(cols.value(0), k.first) << k.kind;
        EXPECT_EQ(cols.value(cols.size() - 1), k.last) << k.kind;
        // The text has no guard for an existing table, so running it twice is an error and a
        // caller must know whether the table is there.
        EXPECT_THROW(db().Execute(PracticeLinkSQL(k.kind)), vl::db::DbError) << "exists already: " << k.kind;
    }
    // The escaped underscore is matched literally; bare, it would stand for any character. Relkind
    // 'r' leaves out indexes and sequences, so 6 means one table per text and no extra one.
    EXPECT_EQ(Rows(db(), "SELECT count(*) FROM pg_class WHERE relname LIKE 'hl7\\_%' AND relkind = 'r' "
                         "AND relnamespace = 'dbo'::regnamespace"),
              QStringList{"6"});
    // The last three demographics columns come after the PD1 group.
    EXPECT_EQ(Columns(db(), "HL7_Patient_Demographics").mid(26, 4),
              QStringList({"hpd_pv1_providerattending character varying(120)", "hpd_pd1_id character varying(45)",
                           "hpd_pd1_last character varying(45)", "hpd_pd1_first character varying(45)"}));
    // Child keys have the type and width of the demographics key.
    for (const char* table : {"HL7_Patient_Additional", "HL7_Patient_Insurance", "HL7_Patient_Relations"})
        EXPECT_EQ(Columns(db(), table).value(1).section(' ', 1), "character varying(255) not null") << table;
    EXPECT_EQ(Columns(db(), "HL7_Orphan_Recs").value(5), "hor_details text");
    EXPECT_EQ(Columns(db(), "HL7_Patient_Appointments").value(8), "hpap_created_date timestamp(3) without time zone not null");
}

TEST_F(Hl7TablesTest, RequiredColumnsRefuseARowWithoutThem) {
    const QString full = "INSERT INTO HL7_Patient_Appointments (HPAP_UID, HPAP_Created_Date, HPAP_SCH_App_Duration, "
                         "HPAP_SCH_App_Begin_Date, HPAP_SCH_App_End_Date) VALUES (%1, %2, %3, %4, %5)";
    // These five columns are enough for a row: hpap_ident is not null too, but the database
    // supplies it. The values are pasted in as SQL, so strings carry their own quotes and
    // LOCALTIMESTAMP stays an expression.
    EXPECT_NO_THROW(db().Execute(full.arg("'A1'", "LOCALTIMESTAMP", "50", "'20140122090000'", "'20140122095000'")));
    // The first five rows each leave out one of the five columns above, in order. The second shows
    // that HPAP_Created_Date has no default here, unlike HPD_Created_Date. The last four leave out
    // the demographics id.
    struct Case { const char* sql; } cases[] = {
        {"INSERT INTO HL7_Patient_Appointments (HPAP_Created_Date, HPAP_SCH_App_Duration, HPAP_SCH_App_Begin_Date, "
         "HPAP_SCH_App_End_Date) VALUES (LOCALTIMESTAMP, 50, 'b', 'e')"},
        {"INSERT INTO HL7_Patient_Appointments (HPAP_UID, HPAP_SCH_App_Duration, HPAP_SCH_App_Begin_Date, "
         "HPAP_SCH_App_End_Date) VALUES ('A2', 50, 'b', 'e')"},
        {"INSERT INTO HL7_Patient_Appointments (HPAP_UID, HPAP_Created_Date, HPAP_SCH_App_Begin_Date, "
         "HPAP_SCH_App_End_Date) VALUES ('A2', LOCALTIMESTAMP, 'b', 'e')"},
        {"INSERT INTO HL7_Patient_Appointments (HPAP_UID, HPAP_Created_Date, HPAP_SCH_App_Duration, "
         "HPAP_SCH_App_End_Date) VALUES ('A2', LOCALTIMESTAMP, 50, 'e')"},
        {"INSERT INTO HL7_Patient_Appointments (HPAP_UID, HPAP_Created_Date, HPAP_SCH_App_Duration, "
         "HPAP_SCH_App_Begin_Date) VALUES ('A2', LOCALTIMESTAMP, 50, 'b')"},
        {"INSERT INTO HL7_Patient_Additional (HPA_Seq) VALUES (1)"},
        {"INSERT INTO HL7_Patient_Insurance (HPI_Seq) VALUES (1)"},
        {"INSERT INTO HL7_Patient_Relations (HPR_Seq) VALUES (1)"},
        {"INSERT INTO HL7_Patient_Demographics (HPD_PID_Last) VALUES ('Nolan')"},
    };
    for (const Case& k : cases) EXPECT_THROW(db().Execute(k.sql), vl::db::DbError) << k.sql;
}

TEST_F(Hl7TablesTest, CreationTimesAndKeys) {
    // As the id may repeat, no foreign key can refer to HPD_UID; the child tables are tied to it
    // by value alone.
    db().Execute("INSERT INTO HL7_Patient_Demographics (HPD_UID) VALUES ('P1'), ('P1')");
    EXPECT_EQ(Rows(db(), "SELECT HPD_UID, HPD_Created_Date IS NOT NULL FROM HL7_Patient_Demographics"),
              QStringList({"P1|1", "P1|1"}))
        << "the same id twice is accepted: nothing declares it unique";
    // The first text is bound and 20000 characters long, to show that nothing is cut off; 'second'
    // gives the length 6 expected below.
    db().Execute("INSERT INTO dbo.HL7_Orphan_Recs (HOR_Details) VALUES (?), ('second')", {QString(20000, 'x')});
    EXPECT_EQ(Rows(db(), "SELECT HOR_id, length(HOR_Details), HOR_CreatedDate IS NOT NULL FROM HL7_Orphan_Recs "
                         "ORDER BY 1"),
              QStringList({"1|20000|1", "2|6|1"}));
    // Two relations of one patient are accepted and told apart by the generated HPR_UID, which
    // counts up from 1.
    db().Execute("INSERT INTO HL7_Patient_Relations (HPR_HPD_ID) VALUES ('P1'), ('P1')");
    EXPECT_EQ(Rows(db(), "SELECT HPR_UID FROM HL7_Patient_Relations ORDER BY 1"), QStringList({"1", "2"}));
}

TEST(Hl7PracticeLinkSqlTest, KindsOutsideTheRangeGiveNothing) {
    // The values lie just below 0, just above the last table kind 6, and far outside.
    for (int kind : {-1, 7, 100}) {
        EXPECT_EQ(PracticeLinkSQL(kind), QString()) << kind;
        EXPECT_EQ(Hl7TableName(kind), QString()) << kind;
    }
    // Kind 0 is no table kind but still has a text, one that alters existing tables in eight
    // statements. This is why the values above start at -1 and not at 0.
    EXPECT_EQ(PracticeLinkSQL(0).count("ALTER TABLE"), 8);
}

}  // namespace
}  // namespace vl::dbupdate::testing

// The probes against the real server: answers, mixed-case names, failure answers.
#include "dbupdate/probes/Probes.h"
#include "testsupport/TestDatabase.h"

#include <gtest/gtest.h>
#include <ostream>

// Readable failure output.
inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }

using namespace vl::dbupdate;

namespace {

// Fixture for the probes. SetUp creates its tables without IF NOT EXISTS, so a test must start on
// a database that does not hold them yet; the dbo schema, on the other hand, must already be there
// before the functions are created.
class ProbeTest : public vl::test::DbTest {
protected:
    void SetUp() override {
        DbTest::SetUp();
        // PostgreSQL folds unquoted names to lower case, so MixedCase is stored as mixedcase, and
        // the quoted Probe_Things is a second table beside probe_things. The probes lower the name
        // they are given, so they must find the first and miss the twin.
        db().Execute(
            "CREATE TABLE probe_things (Id integer PRIMARY KEY, Name varchar(40), Notes text, "
            "  Flag smallint DEFAULT 0, Amount numeric(19,4), Created timestamp(3), Code char(3), Blob bytea, "
            "  Big bigint, Ratio double precision, Tiny smallint);"
            "CREATE TABLE MixedCase (CamelCol varchar(10), Plain integer CONSTRAINT df_named DEFAULT 5);"
            // Quoted twins of the names above, which no unquoted statement reaches.
            "CREATE TABLE \"Probe_Things\" (\"Name\" varchar(40), \"Extra\" integer);"
            "CREATE TABLE \"Only_Quoted\" (\"Col\" integer);"
            "CREATE INDEX \"IX_Only_Quoted\" ON \"Only_Quoted\" (\"Col\");"
            "CREATE TABLE KeyedQuoted (k integer CONSTRAINT \"PK_KeyedQuoted\" PRIMARY KEY);"
            "CREATE TABLE empty_table (col1 integer);"
            "CREATE SCHEMA elsewhere; CREATE TABLE elsewhere.far_table (x integer);"
            "CREATE VIEW probe_view AS SELECT Id FROM probe_things;"
            "CREATE INDEX ix_probe_name ON probe_things (Name);"
            "CREATE INDEX ix_empty ON empty_table (col1);"
            "CREATE FUNCTION dbo.fn_scalar() RETURNS integer LANGUAGE sql AS 'SELECT 1';"
            "CREATE FUNCTION dbo.fn_table() RETURNS TABLE (x integer) LANGUAGE sql AS 'SELECT 1';"
            "CREATE PROCEDURE dbo.pr_thing() LANGUAGE sql AS 'SELECT 1';");
        // Later answers hang on these values: row 1 has empty Notes and Tiny 3, row 2 has Notes
        // "7". Blob is left NULL in both rows, and row 2 has no Code or Tiny.
        db().Execute("INSERT INTO probe_things (Id, Name, Notes, Code, Tiny) VALUES (?, ?, ?, ?, ?)",
                     {1, "O'Brien", "", "abc", 3});
        db().Execute("INSERT INTO probe_things (Id, Name, Notes) VALUES (?, ?, ?)", {2, "Alpha", "7"});
        db().Execute("INSERT INTO MixedCase (CamelCol) VALUES (?)", {"Camel"});
    }
    vl::db::Connection* c() { return &db(); }
};

TEST_F(ProbeTest, IsTableThere) {
    // The view and the index share the pg_class catalogue with tables and are ruled out by their
    // kind, pg_class itself by its system schema. The malformed name is bound as a value, so it is
    // just a name that matches nothing.
    struct Case { const char* name; bool expected; } cases[] = {
        {"probe_things", true}, {"PROBE_Things", true}, {"mixedcase", true}, {"MIXEDCASE", true},
        {"Only_Quoted", false}, {"only_quoted", false},  // what unquoted statements reach, exactly
        {"far_table", true},  // any schema of the database, as the catalogue lists them
        {"probe_view", false}, {"ix_probe_name", false}, {"no_such_table", false},
        {"", false}, {"bad'name; drop table probe_things", false}, {"pg_class", false},
    };
    for (const Case& k : cases) EXPECT_EQ(IsTableThere(c(), k.name), k.expected) << k.name;
    EXPECT_TRUE(IsTableThere(c(), "probe_things"));  // the malformed name above did nothing
}

TEST_F(ProbeTest, IsViewIndexAndFunctionThere) {
    EXPECT_TRUE(IsViewThere(c(), "Probe_View"));
    EXPECT_FALSE(IsViewThere(c(), "probe_things"));
    EXPECT_FALSE(IsViewThere(c(), "nothing"));

    EXPECT_TRUE(IsIndexThere(c(), "IX_Probe_Name"));
    EXPECT_TRUE(IsIndexThere(c(), "ix_empty"));  // on any table
    EXPECT_FALSE(IsIndexThere(c(), "PK_KeyedQuoted"));  // quoted: no unquoted statement reaches it
    EXPECT_FALSE(IsIndexThere(c(), "IX_Only_Quoted"));
    EXPECT_FALSE(IsIndexThere(c(), "probe_things"));
    EXPECT_FALSE(IsIndexThere(c(), "ix_nothing"));

    // fn_table returns a set but is still of kind f; pr_thing lies in the same schema and fails on
    // its kind, and lower is a function but belongs to pg_catalog.
    struct Case { const char* name; bool expected; } functions[] = {
        {"fn_scalar", true}, {"FN_Table", true}, {"pr_thing", false}, {"probe_view", false},
        {"lower", false}, {"nothing", false},
    };
    for (const Case& k : functions) EXPECT_EQ(IsFunctionThere(c(), k.name), k.expected) << k.name;
}

TEST_F(ProbeTest, IsColThere) {
    // Extra is missing because the probe resolves Probe_Things to probe_things, which has no such
    // column. ctid is in the catalogue with a negative attnum, so the probe skips it. far_table
    // answers false here although IsTableThere finds it, because columns are looked up along the
    // search path only.
    struct Case { const char* table; const char* column; bool expected; } cases[] = {
        {"probe_things", "Name", true}, {"PROBE_THINGS", "nAmE", true}, {"MixedCase", "camelcol", true},
        {"Probe_Things", "Extra", false},  // a column of the quoted twin only
        {"Only_Quoted", "Col", false},
        {"empty_table", "col1", true},   // no rows needed
        {"probe_view", "id", true},      // a view reads like a table
        {"probe_things", "Nmae", false}, {"no_table", "Name", false},
        {"far_table", "x", false},       // another schema than the connection's own
        {"probe_things", "ctid", false}, {"probe_things; drop table x", "Name", false},
    };
    for (const Case& k : cases) EXPECT_EQ(IsColThere(c(), k.table, k.column), k.expected) << k.table << "." << k.column;
}

TEST_F(ProbeTest, ColumnTypeAndSize) {
    // Name has modifier 44 and gives 40, Code has 7 and gives 3. The 19 of Amount and the 16 of
    // Created are fixed answers for their types and do not follow from the declared precision.
    // Notes and Blob have no fixed storage size and give the unlimited value.
    struct Case { const char* column; int type; int size; } cases[] = {
        {"Id", 3, 4},      {"Name", 200, 40},   {"Notes", 201, 2147483647}, {"Flag", 2, 2},
        {"Amount", 131, 19}, {"Created", 135, 16}, {"Code", 129, 3},         {"Blob", 205, 2147483647},
        {"Big", 20, 8},    {"Ratio", 5, 8},     {"NoSuch", 0, 0},
    };
    for (const Case& k : cases) {
        EXPECT_EQ(GetColumnType(c(), "Probe_Things", k.column), k.type) << k.column;
        EXPECT_EQ(GetColumnSize(c(), "Probe_Things", k.column), k.size) << k.column;
    }
    EXPECT_EQ(GetColumnType(c(), "no_table", "Id"), 0);
    EXPECT_EQ(GetColumnSize(c(), "mixedcase", "CAMELCOL"), 10);
}

TEST_F(ProbeTest, GetDefaultConstraintName) {
    // The answer is built from the table and column names as the catalogue holds them, so df_named
    // does not come back. A missing column or table gives an empty string because the catalogue
    // query itself worked; "0" is for a failed query.
    struct Case { const char* table; const char* column; const char* expected; } cases[] = {
        {"probe_things", "Flag", "DF_probe_things_flag"},  // the server's default
        {"MIXEDCASE", "plain", "DF_mixedcase_plain"},      // a named one: names are not kept
        {"probe_things", "Name", ""},
        {"probe_things", "NoSuch", ""},
        {"no_table", "Flag", ""},
    };
    for (const Case& k : cases) EXPECT_EQ(GetDefaultConstraintName(c(), k.table, k.column), k.expected) << k.column;
}

TEST_F(ProbeTest, GetDropPKSQL) {
    // The table name is repeated as the caller spelled it, while the key name comes from the
    // catalogue: probe_things_pkey is the name the server made up for an unnamed key, and
    // PK_KeyedQuoted needs its quotes because of the capitals.
    struct Case { const char* table; const char* expected; } cases[] = {
        {"probe_things", "ALTER TABLE probe_things DROP CONSTRAINT probe_things_pkey"},
        {"Probe_Things", "ALTER TABLE Probe_Things DROP CONSTRAINT probe_things_pkey"},
        {"keyedquoted", "ALTER TABLE keyedquoted DROP CONSTRAINT \"PK_KeyedQuoted\""},
        {"empty_table", ""},
        {"no_table", ""},
    };
    for (const Case& k : cases) EXPECT_EQ(GetDropPKSQL(c(), k.table), k.expected) << k.table;
    // The statement it gives works.
    db().Execute(GetDropPKSQL(c(), "keyedquoted"));
    EXPECT_EQ(GetDropPKSQL(c(), "keyedquoted"), "");
}

TEST_F(ProbeTest, IsValueThere) {
    // Two kinds of false appear here: for Id, "3" is a valid number that no row has, while "abc"
    // cannot become an integer, so the query fails and TryQuery swallows the error. The apostrophe
    // in O'Brien needs no escaping because the value is bound.
    struct Case { const char* table; const char* column; const char* value; bool expected; } cases[] = {
        {"probe_things", "Name", "O'Brien", true},  {"probe_things", "Name", "o'brien", true},
        {"probe_things", "Name", "OBrien", false},  {"probe_things", "Id", "2", true},
        {"probe_things", "id", "3", false},         {"probe_things", "Id", "abc", false},
        {"probe_things", "Name", "", false},        {"MixedCase", "CamelCol", "CAMEL", true},
        {"no_table", "Name", "Alpha", false},       {"probe_things", "NoSuch", "Alpha", false},
    };
    for (const Case& k : cases)
        EXPECT_EQ(IsValueThere(c(), k.table, k.column, k.value), k.expected) << k.column << "=" << k.value;
}

TEST_F(ProbeTest, IsValueThereIAndPair) {
    // Notes answers true for 7 because the number is cast to text and row 2 holds "7"; Name goes
    // through the same cast but no row is called "7".
    struct ICase { const char* column; short value; bool expected; } numbers[] = {
        {"Id", 1, true}, {"Id", 9, false}, {"Notes", 7, true},  // a text column through conversion
        {"Tiny", 3, true}, {"Name", 7, false}, {"NoSuch", 1, false},
    };
    for (const ICase& k : numbers) EXPECT_EQ(IsValueThereI(c(), "probe_things", k.column, k.value), k.expected) << k.column;

    // 1 and Alpha both exist, but in different rows, so the pair is false. With x the comparison
    // on Id fails on the server, and the answer is again false.
    struct PCase { const char* v1; const char* v2; bool expected; } pairs[] = {
        {"1", "O'Brien", true}, {"1", "Alpha", false}, {"2", "ALPHA", true}, {"x", "Alpha", false},
    };
    for (const PCase& k : pairs)
        EXPECT_EQ(IsValuePairThere(c(), "probe_things", "Id", "Name", k.v1, k.v2), k.expected) << k.v1 << "/" << k.v2;
    EXPECT_FALSE(IsValuePairThere(c(), "probe_things", "Id", "NoSuch", "1", "x"));
}

TEST_F(ProbeTest, IsUserPrefThere) {
    EXPECT_FALSE(IsUserPrefThere(c(), "Interfaces", "NewCropSite"));  // no table yet
    db().Execute("CREATE TABLE User_Preferences (UP_ID integer, UP_UserID varchar(50), UP_Pref_Category varchar(50), "
                 "UP_Pref_Detail varchar(50), UP_DateDeleted timestamp(3))");
    // UP_DateDeleted is filled in, yet the row must still be found, because the probe tests only
    // category and detail.
    db().Execute("INSERT INTO User_Preferences VALUES (1, 'jdoe', 'Interfaces', 'NewCropSite', LOCALTIMESTAMP)");
    struct Case { const char* cat; const char* detail; bool expected; } cases[] = {
        {"Interfaces", "NewCropSite", true},  // one user's row, marked deleted
        {"interfaces", "NEWCROPSITE", true}, {"Interfaces", "Dr1StANSURL1", false}, {"Notes", "NewCropSite", false},
    };
    for (const Case& k : cases) EXPECT_EQ(IsUserPrefThere(c(), k.cat, k.detail), k.expected) << k.cat << "/" << k.detail;
}

TEST_F(ProbeTest, HasNonEmptyValuesAndTableHasRows) {
    EXPECT_TRUE(HasNonEmptyValues(c(), "probe_things", "Notes"));  // "7"
    EXPECT_TRUE(HasNonEmptyValues(c(), "probe_things", "Id"));
    // Blob is NULL in both rows, and a NULL length is not above 0.
    EXPECT_FALSE(HasNonEmptyValues(c(), "probe_things", "Blob"));
    EXPECT_FALSE(HasNonEmptyValues(c(), "empty_table", "col1"));
    EXPECT_FALSE(HasNonEmptyValues(c(), "no_table", "col1"));
    db().Execute("UPDATE probe_things SET Notes = ''");
    EXPECT_FALSE(HasNonEmptyValues(c(), "probe_things", "Notes"));

    struct Case { const char* table; bool expected; } cases[] = {
        {"probe_things", true}, {"MIXEDCASE", true}, {"empty_table", false},
        {"no_table", true},  // a failure answers True
        {"bad name!", true},
    };
    for (const Case& k : cases) EXPECT_EQ(TableHasRows(c(), k.table), k.expected) << k.table;
}

// Probes that fail inside an open transaction leave it usable, and see its own changes.
TEST_F(ProbeTest, InsideAnOpenTransaction) {
    // tx keeps a transaction open until Commit, so the probes below run under the savepoint in
    // TryQuery.
    vl::db::Transaction tx(db());
    db().Execute("CREATE TABLE tx_table (Val integer)");
    EXPECT_TRUE(IsTableThere(c(), "TX_Table"));
    // The text cannot become an integer, so the server rejects the query. Without the rollback to
    // the savepoint, PostgreSQL would refuse the statements that follow, and the insert further
    // down would throw.
    EXPECT_FALSE(IsValueThere(c(), "probe_things", "Id", "not a number"));  // a failing query
    EXPECT_FALSE(IsColThere(c(), "no_table", "x"));
    EXPECT_TRUE(TableHasRows(c(), "no_table"));
    EXPECT_FALSE(IsValueThereI(c(), "probe_things", "Name", 5));
    EXPECT_EQ(GetColumnType(c(), "tx_table", "val"), 3);
    EXPECT_EQ(GetDefaultConstraintName(c(), "probe_things", "Flag"), "DF_probe_things_flag");
    EXPECT_FALSE(HasNonEmptyValues(c(), "tx_table", "val"));
    db().Execute("INSERT INTO tx_table (Val) VALUES (?)", {42});
    EXPECT_TRUE(IsValueThereI(c(), "tx_table", "val", 42));
    tx.Commit();
    EXPECT_TRUE(IsValueThere(c(), "tx_table", "Val", "42"));
}

// Every probe's failure answer, with no connection and with a closed one.
TEST_F(ProbeTest, FailureAnswersWithoutConnection) {
    vl::db::Connection closed;
    closed.Open(database().ConnectionString());
    closed.Close();
    // The cast gives both list entries the same type; a bare nullptr beside a Connection pointer
    // would leave the list's type undeducible.
    for (vl::db::Connection* conn : {static_cast<vl::db::Connection*>(nullptr), &closed}) {
        EXPECT_FALSE(IsTableThere(conn, "probe_things"));
        EXPECT_FALSE(IsTableThereCVIMaster(conn, "probe_things"));
        EXPECT_FALSE(IsViewThere(conn, "probe_view"));
        EXPECT_FALSE(IsIndexThere(conn, "ix_probe_name"));
        EXPECT_FALSE(IsFunctionThere(conn, "fn_scalar"));
        EXPECT_FALSE(IsColThere(conn, "probe_things", "Id"));
        EXPECT_FALSE(IsColThereCVIMaster(conn, "probe_things", "Id"));
        EXPECT_EQ(GetColumnSize(conn, "probe_things", "Name"), 0);
        EXPECT_EQ(GetColumnType(conn, "probe_things", "Name"), 0);
        // Flag does have a default; "0" marks the failed lookup, where an empty string would mean
        // a column without one.
        EXPECT_EQ(GetDefaultConstraintName(conn, "probe_things", "Flag"), "0");
        EXPECT_EQ(GetDropPKSQL(conn, "probe_things"), "");
        EXPECT_FALSE(IsValueThere(conn, "probe_things", "Id", "1"));
        EXPECT_FALSE(IsValueThereI(conn, "probe_things", "Id", 1));
        EXPECT_FALSE(IsValuePairThere(conn, "probe_things", "Id", "Name", "1", "O'Brien"));
        EXPECT_FALSE(IsUserPrefThere(conn, "Interfaces", "NewCropSite"));
        EXPECT_FALSE(HasNonEmptyValues(conn, "probe_things", "Name"));
        // empty_table has no rows, and a working connection answers false for it, so true here can
        // only be the failure answer.
        EXPECT_TRUE(TableHasRows(conn, "empty_table"));
    }
}

// The master probes read the connection they are given.
TEST_F(ProbeTest, MasterProbesUseTheMasterConnection) {
    // WPP exists only in this second database and probe_things only in the fixture's, so the true
    // and false answers together show which connection was asked.
    vl::test::TestDatabase master;
    master.Conn().Execute("CREATE TABLE WPP (WPPID integer)");
    EXPECT_TRUE(IsTableThereCVIMaster(&master.Conn(), "wpp"));
    EXPECT_TRUE(IsColThereCVIMaster(&master.Conn(), "WPP", "wppid"));
    EXPECT_FALSE(IsTableThereCVIMaster(&master.Conn(), "probe_things"));
    EXPECT_FALSE(IsColThereCVIMaster(&master.Conn(), "probe_things", "Id"));
}

}  // namespace

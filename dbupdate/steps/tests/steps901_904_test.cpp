// Steps 901 to 904 on the 9.0 base schema.
#include "dbupdate/probes/Probes.h"
#include "dbupdate/steps/Steps.h"
#include "dbupdate/steps/Steps901To904.h"
#include "testsupport/TestDatabase.h"

#include <gtest/gtest.h>
#include <ostream>

// Readable failure output.
inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }
#include <map>

using namespace vl::dbupdate;

namespace {

// Every comparison of table contents in these tests goes through this text form: one string for
// each row, fields joined by "|". SQL null is written as "<null>" so that it can't be mistaken for
// an empty string, which leaves nothing between the bars. Row order is whatever the query gives,
// so queries that can return several rows need their own ORDER BY.
QStringList Dump(vl::db::Connection& c, const QString& sql) {
    QStringList rows;
    auto rs = c.Query(sql);
    for (; !rs.Eof(); rs.MoveNext()) {
        QStringList fields;
        for (int i = 0; i < rs.FieldCount(); ++i) fields << (rs.Field(i).isNull() ? "<null>" : rs.Field(i).toText());
        rows << fields.join('|');
    }
    return rows;
}

// Gives each test a step context tied to the test database and to a settings map the test can
// edit. Steps are called either directly, where a DbError reaches the test, or through
// UpdateDatabase, which turns a failure into an outcome and a message.
class StepsTest : public vl::test::DbTest {
protected:
    void SetUp() override {
        DbTest::SetUp();
        ctx.product = &db();
        // The lookup reads the map when a step asks, not when the context is built, so a test may
        // erase or add a setting between two runs. An unknown key gives a null string; the count
        // check comes first because at() would throw.
        ctx.setting = [this](const QString& key) { return settings.count(key) ? settings.at(key) : QString(); };
    }

    // Calls the steps directly, in ascending order and without the runner. Step 901 can start
    // without SchemaInfo; tests that call 902 or 904 without 901 create that table themselves.
    void RunAll() {
        Update901(ctx);
        Update902(ctx);
        Update903(ctx);
        Update904(ctx);
    }

    // The schema and the tables these steps seed, for before/after comparisons.
    QStringList Snapshot() {
        // Schema facts come from the catalogs and are sorted by name, so a rerun can't differ just
        // by the order in which the server returns them. Two snapshots are equal only when
        // columns, indexes, constraints and the dumped rows all agree.
        QStringList s;
        s << Dump(db(), "SELECT table_name, column_name, data_type, character_maximum_length, is_nullable, "
                        "column_default, is_identity FROM information_schema.columns WHERE table_schema = 'dbo' "
                        "ORDER BY 1, 2");
        s << Dump(db(), "SELECT indexname, indexdef FROM pg_indexes WHERE schemaname = 'dbo' ORDER BY 1");
        // The definition text is compared along with the name, so a constraint that is dropped and
        // made again under the same name with other columns or rules still shows up as a change.
        s << Dump(db(), "SELECT conname, pg_get_constraintdef(oid) FROM pg_constraint "
                        "WHERE connamespace = 'dbo'::regnamespace ORDER BY 1");
        s << Dump(db(), "SELECT * FROM SchemaInfo ORDER BY 1");
        s << Dump(db(), "SELECT * FROM CourtesyCallCodes ORDER BY CallCode");
        s << Dump(db(), "SELECT * FROM User_Preferences ORDER BY UP_ID");
        s << Dump(db(), "SELECT * FROM Settings");
        s << Dump(db(), "SELECT * FROM version_info");
        s << Dump(db(), "SELECT * FROM AuditLog_Tmp");
        return s;
    }

    StepContext ctx;
    std::map<QString, QString> settings = {
        {"Dr1StCertHost1", "cert1.erx.example.test"}, {"Dr1StCertHost2", "cert2.erx.example.test"},
        {"NewCropPreProdHost", "preprod.rx.example.test"}, {"NewCropProdHost", "rx.example.test"},
        {"NewCropPreProdAccount", "demo"},
    };
};

TEST_F(StepsTest, NineDatabaseGetsEveryChange) {
    // Guards the starting point: without this table beforehand, the four version rows checked next
    // can only have come from the steps.
    ASSERT_FALSE(IsTableThere(&db(), "SchemaInfo"));
    RunAll();
    EXPECT_EQ(Dump(db(), "SELECT Version FROM SchemaInfo ORDER BY Version"), (QStringList{"901", "902", "903", "904"}));

    // Expected type code and size of each column after the run. A varchar reads as 200 with its
    // declared length as size, and a smallint as 2 with size 2; the ExcludCallInd tests further
    // down rely on the same codes.
    struct Column { const char* table; const char* column; int type; int size; } columns[] = {
        {"Settings", "HCCustID", 200, 50},       {"Settings", "HCInstID", 200, 50},
        {"Settings", "HCUserID", 200, 50},       {"Settings", "HCPassword", 200, 50},
        {"patient_info", "ExcludCallInd", 2, 2}, {"patient_info", "CallLanguage", 200, 50},
        {"Appointments", "CourtesyCallStatus", 200, 10},
        {"version_info", "DBVersion", 3, 4},     {"patient_info", "CallPhoneNumber", 200, 15},
        {"patient_info", "CallTextNumber", 200, 15}, {"patient_info", "CallReminderType", 2, 2},
        {"provider_info", "SupressLGLink", 3, 4},
        {"CourtesyCallCodes", "CallService", 200, 2}, {"CourtesyCallCodes", "CallDescription", 200, 100},
        {"AuditLog_Tmp", "LogNotes", 200, 5000}, {"AuditLog_Tmp", "LogDate", 135, 16},
        {"User_Preferences", "UP_PD_Value", 200, 255}, {"User_Preferences", "UP_DateCreated", 135, 16},
    };
    for (const Column& c : columns) {
        EXPECT_EQ(GetColumnType(&db(), c.table, c.column), c.type) << c.table << "." << c.column;
        EXPECT_EQ(GetColumnSize(&db(), c.table, c.column), c.size) << c.table << "." << c.column;
    }
    // Running the steps leaves the database version at 90000; what has been applied is recorded by
    // the rows in SchemaInfo instead.
    EXPECT_EQ(getdbversion(&db()), 90000);
    EXPECT_EQ(Dump(db(), "SELECT ALEnabled FROM Settings"), QStringList{"1"});
    EXPECT_EQ(Dump(db(), "SELECT CallService, CallCode, CallDescription, CallCategory FROM CourtesyCallCodes ORDER BY CallCode"),
              (QStringList{"CP|101|Answered by phone|1", "CP|102|Answered by machine|1", "CP|103|Busy|4",
                           "CP|104|No answer|4", "CP|105|Disconnected|4", "CP|106|Confirmed|2",
                           "CP|107|Cancelled/Request Reschedule|3"}));
    // The constraint names are in lower case because PostgreSQL folds unquoted names, while the
    // table name comes back as it was passed in.
    EXPECT_EQ(GetDropPKSQL(&db(), "AuditLog_Tmp"), "ALTER TABLE AuditLog_Tmp DROP CONSTRAINT pk_al_logid");
    EXPECT_EQ(GetDropPKSQL(&db(), "User_Preferences"), "ALTER TABLE User_Preferences DROP CONSTRAINT user_preferences_pk");
    EXPECT_TRUE(IsIndexThere(&db(), "UP_User_idx"));
    EXPECT_TRUE(IsIndexThere(&db(), "UP_ini_idx"));
    // New keys come from the identity, a new preference row gets its creation time.
    db().Execute("INSERT INTO AuditLog_Tmp (LogUser) VALUES (?)", {"admin"});
    // A first key of 1 also shows that the steps themselves put no row through this identity.
    EXPECT_EQ(Dump(db(), "SELECT LogID FROM AuditLog_Tmp"), QStringList{"1"});
    // The creation time differs on each run, so only its presence is compared, and true reads as
    // "1". Sorting by UP_ID checks the order in which the rows were added as well. The two LexiC
    // rows hold an empty string, not null, or "<null>" would appear.
    EXPECT_EQ(Dump(db(), "SELECT UP_UserID, UP_Pref_Category, UP_Pref_Detail, UP_PD_Value, "
                         "(UP_DateCreated IS NOT NULL) FROM User_Preferences ORDER BY UP_ID"),
              (QStringList{
                  "![ALL]!|Interfaces|Dr1StANSURL1|https://cert1.erx.example.test/getURL|1",
                  "![ALL]!|Interfaces|Dr1StANSURL2|https://cert2.erx.example.test/getURL|1",
                  "![ALL]!|Interfaces|LexiCCompleteLoc||1",
                  "![ALL]!|Interfaces|LexiCOnlineURL||1",
                  "![ALL]!|Interfaces|NewCropInProduction|0|1",
                  "![ALL]!|Interfaces|NewCropPreProdAccts|demo|1",
                  "![ALL]!|Interfaces|NewCropPreProdCredls|demo|1",
                  "![ALL]!|Interfaces|NewCropPreProdURLClkThru|http://preprod.rx.example.test/InterfaceV7/RxEntry.aspx|1",
                  "![ALL]!|Interfaces|NewCropPreProdURLWebSrv|http://preprod.rx.example.test/v7/webservices/|1",
                  "![ALL]!|Interfaces|NewCropProdURLClkThru|https://rx.example.test/interfaceV7/RxEntry.aspx|1",
                  "![ALL]!|Interfaces|NewCropProdURLWebSrv|https://rx.example.test/v7/webservices/|1",
                  "![ALL]!|Interfaces|NewCropSite|1|1",
              }));
}

// Through the runner as Update DB runs it: a second pass changes nothing but what runs on
// every pass (the audit switch, the Null rule of DBVersion, the categories of 103 to 107).
TEST_F(StepsTest, SecondRunChangesNothing) {
    // Just four steps are registered, so the runner reports Incomplete even though all four
    // succeed. The test that expects Completed fills the remaining names with empty steps.
    StepRegistry steps;
    steps.Register("Update901", Update901);
    steps.Register("Update902", Update902);
    steps.Register("Update903", Update903);
    steps.Register("Update904", Update904);
    const RunResult first = UpdateDatabase(ctx, steps, getdbversion(&db()));
    ASSERT_EQ(first.outcome, RunResult::Outcome::Incomplete) << first.Message().toStdString();
    EXPECT_EQ(first.ran, (QStringList{"Update901", "Update902", "Update903", "Update904"}));
    EXPECT_FALSE(first.notBuilt.contains("Update904"));
    // Taken after the first run and before the two edits below, so it holds the values the second
    // run has to bring back.
    const QStringList before = Snapshot();

    // These edits undo two things that are set on every pass. The second run must turn ALEnabled
    // from 0 back to 1 and the category of code 104 from 9 back to 4, so a run that did nothing at
    // all would fail the comparison too.
    db().Execute("Update Settings Set ALEnabled = 0");
    db().Execute("Update CourtesyCallCodes Set CallCategory = 9 Where CallCode = '104'");
    const RunResult second = UpdateDatabase(ctx, steps, getdbversion(&db()));
    EXPECT_EQ(second.outcome, RunResult::Outcome::Incomplete);
    EXPECT_EQ(Snapshot(), before);
}

TEST_F(StepsTest, ExcludCallIndOfAnotherTypeKeepsEachPatientsValue) {
    // Each case gives a starting column type, with its default if there is one, three stored
    // values and what they must read as afterwards. A nullptr stands for SQL null. Blanks around a
    // value don't count, so " 0 " becomes 0, and a value of nothing but blanks, as in the char(5)
    // case, becomes null.
    struct Case { const char* type; const char* values[3]; const char* expected[3]; int typeAfter; } cases[] = {
        {"varchar(5) DEFAULT '0'", {"1", " 0 ", nullptr}, {"1", "0", "<null>"}, 2},
        {"integer DEFAULT 0", {"1", "0", nullptr}, {"1", "0", "<null>"}, 2},
        {"boolean", {"true", "false", nullptr}, {"1", "0", "<null>"}, 2},
        {"numeric(3,0)", {"1", "0", nullptr}, {"1", "0", "<null>"}, 2},
        {"varchar(5)", {"Y", "n", nullptr}, {"1", "0", "<null>"}, 2},
        {"char(5)", {"t ", "F", ""}, {"1", "0", "<null>"}, 2},
        {"text", {"TRUE", "false", nullptr}, {"1", "0", "<null>"}, 2},
        {"smallint DEFAULT 1", {"1", "0", nullptr}, {"1", "0", "<null>"}, 2},  // already right: untouched
    };
    for (const Case& k : cases) {
        // Each case starts afresh. If SchemaInfo stayed, the 902 row of the case before would
        // satisfy the last check of this one even when the step had recorded nothing.
        db().Execute("DELETE FROM patient_info; DROP TABLE IF EXISTS SchemaInfo; "
                     "ALTER TABLE patient_info DROP COLUMN IF EXISTS ExcludCallInd");
        db().Execute(QStringLiteral("ALTER TABLE patient_info ADD ExcludCallInd %1").arg(k.type));
        db().Execute("CREATE TABLE SchemaInfo (Version integer)");
        // Patients get the ids AA0 to AA2. Null is inserted explicitly, so the column's default
        // doesn't fill it in and the conversion really meets a null.
        for (int i = 0; i < 3; ++i)
            db().Execute("INSERT INTO patient_info (id, ExcludCallInd) VALUES (?, ?)",
                         {QStringLiteral("AA%1").arg(i), k.values[i] ? vl::db::Value(k.values[i]) : vl::db::Value()});
        Update902(ctx);
        EXPECT_EQ(GetColumnType(&db(), "patient_info", "ExcludCallInd"), k.typeAfter) << k.type;
        QStringList expected;
        for (int i = 0; i < 3; ++i) expected << QStringLiteral("AA%1|%2").arg(i).arg(k.expected[i]);
        EXPECT_EQ(Dump(db(), "SELECT id, ExcludCallInd FROM patient_info ORDER BY id"), expected) << k.type;
        // A converted column must lose its old default, such as the text '0' of the first case.
        // The smallint column needs no conversion, so its default of 1 has to survive.
        const bool keepsDefault = QString(k.type).startsWith("smallint");
        EXPECT_EQ(GetDefaultConstraintName(&db(), "patient_info", "ExcludCallInd").isEmpty(), !keepsDefault) << k.type;
        EXPECT_TRUE(IsValueThere(&db(), "SchemaInfo", "version", "902")) << k.type;
    }
}

// A value that is no yes/no stops the run with the column untouched; once it is put
// right the next run converts every patient's choice.
TEST_F(StepsTest, ExcludCallIndWithOtherTextStopsAndChangesNothing) {
    db().Execute("CREATE TABLE SchemaInfo (Version integer); ALTER TABLE patient_info DROP COLUMN IF EXISTS ExcludCallInd; "
                 "ALTER TABLE patient_info ADD ExcludCallInd varchar(10) DEFAULT 'N'");
    // A2 and A3 are the two rows the message counts. "2" is refused although it is a number,
    // because 1 and 0 are the only digits that mean a choice.
    db().Execute("INSERT INTO patient_info (id, ExcludCallInd) VALUES ('A1', 'Y'), ('A2', 'maybe'), ('A3', '2'), "
                 "('A4', 'N')");
    StepRegistry steps;
    steps.Register("Update902", Update902);
    // Empty steps take the remaining names, so that Update902 alone decides the outcome and the
    // corrected run can reach Completed.
    for (const QString& name : steps.Missing()) steps.Register(name, [](StepContext&) {});
    const RunResult r = UpdateDatabase(ctx, steps, 90000);
    EXPECT_EQ(r.outcome, RunResult::Outcome::Stopped);
    EXPECT_EQ(r.Message(), "The database update stopped in Update902. 2 patients hold a courtesy-call choice "
                           "(patient_info.ExcludCallInd) other than Y/N, T/F, true/false or 1/0, so the column was not "
                           "changed to a number and nothing was changed. Correct those rows and run the update again.");
    // The column is still a varchar, and the checks below find its values and default in place
    // too: the bad rows must be found before the default is dropped or the type altered.
    EXPECT_EQ(GetColumnType(&db(), "patient_info", "ExcludCallInd"), 200);
    EXPECT_EQ(Dump(db(), "SELECT id, ExcludCallInd FROM patient_info ORDER BY id"),
              (QStringList{"A1|Y", "A2|maybe", "A3|2", "A4|N"}));
    EXPECT_FALSE(GetDefaultConstraintName(&db(), "patient_info", "ExcludCallInd").isEmpty());
    EXPECT_EQ(getdbversion(&db()), 90000);

    // Both bad rows become "T", a third spelling of yes beside "Y" and 1. The same registry and
    // version are used again, so the stopped run must not have marked 902 as done.
    db().Execute("UPDATE patient_info SET ExcludCallInd = 'T' WHERE id IN ('A2', 'A3')");
    EXPECT_EQ(UpdateDatabase(ctx, steps, 90000).outcome, RunResult::Outcome::Completed);
    EXPECT_EQ(Dump(db(), "SELECT id, ExcludCallInd FROM patient_info ORDER BY id"),
              (QStringList{"A1|1", "A2|1", "A3|1", "A4|0"}));
}

// A 9.x widening under views: the views are dropped and made again around it, and keep
// their owner, rights and comments.
TEST_F(StepsTest, AWideningUnderViewsKeepsTheirOwnerRightsAndComments) {
    // PostgreSQL roles belong to the whole server, not to one database, so they may be left from
    // an earlier run. CREATE ROLE has no "if not exists" form, hence the blocks that ignore
    // duplicate_object.
    db().Execute("DO $r$ BEGIN CREATE ROLE vl_view_owner; EXCEPTION WHEN duplicate_object THEN NULL; END $r$; "
                 "DO $r$ BEGIN CREATE ROLE vl_view_reader; EXCEPTION WHEN duplicate_object THEN NULL; END $r$");
    // MsgText is first brought to 255 so that there is something to widen. PostgreSQL refuses to
    // change the type of a column a view uses, and the second view reads the first, so they have
    // to be dropped in one order and made again in the other.
    db().Execute("ALTER TABLE Messages ALTER COLUMN MsgText TYPE varchar(255); "
                 "CREATE VIEW vDeskMessages AS SELECT MsgText FROM Messages; "
                 "CREATE VIEW vDeskMessagesShort AS SELECT left(MsgText, 10) AS head FROM vDeskMessages; "
                 "ALTER VIEW vDeskMessages OWNER TO vl_view_owner; "
                 "GRANT SELECT ON vDeskMessages TO vl_view_reader WITH GRANT OPTION; "
                 "GRANT SELECT ON vDeskMessagesShort TO PUBLIC; "
                 "COMMENT ON VIEW vDeskMessages IS 'What the front desk reads; it''s kept'; "
                 "COMMENT ON COLUMN vDeskMessages.MsgText IS 'The text'");
    // Reads owner, grants, view comment and first column's comment from the catalog. The view
    // names are in lower case because that is how PostgreSQL stores unquoted names.
    const QString kept = "SELECT c.relname, pg_get_userbyid(c.relowner), c.relacl::text, "
                         "COALESCE(obj_description(c.oid, 'pg_class'), '-'), COALESCE(col_description(c.oid, 1), '-') "
                         "FROM pg_class c WHERE c.relname IN ('vdeskmessages', 'vdeskmessagesshort') ORDER BY 1";
    const QStringList before = Dump(db(), kept);
    const QString oid = Dump(db(), "SELECT oid FROM pg_class WHERE relname = 'vdeskmessages'").join("");
    RunAll();
    EXPECT_EQ(GetColumnSize(&db(), "Messages", "MsgText"), 512);
    // A new oid shows that the view really was dropped and made again; otherwise the comparison
    // below would also hold for a view nobody touched.
    EXPECT_NE(Dump(db(), "SELECT oid FROM pg_class WHERE relname = 'vdeskmessages'").join(""), oid);  // made again
    EXPECT_EQ(Dump(db(), kept), before);
    // Two empty lists would compare equal, so this makes sure that both views were found in the
    // first place.
    EXPECT_EQ(before.size(), 2);
    // The "*" after "r" marks a SELECT right that may be passed on, so the grant option is part of
    // what was compared.
    EXPECT_TRUE(before[0].contains("vl_view_reader=r*/")) << before[0].toStdString();
}

// Codes are matched by CallCode alone: the XX row keeps 103 from being added again under CP, and
// just its category moves from 2 to 4. Code 101 is outside the corrected range 103 to 107 and
// keeps its 3. Two rows present plus five added make seven.
TEST_F(StepsTest, CourtesyCodesOnlyFixTheirCategories) {
    db().Execute("CREATE TABLE SchemaInfo (Version integer);" + CourtesyCallsTable());
    db().Execute("INSERT INTO CourtesyCallCodes VALUES ('XX', '103', 'Old busy', 2), ('CP', '101', 'Phone', 3)");
    Update902(ctx);
    EXPECT_EQ(Dump(db(), "SELECT CallService, CallCode, CallDescription, CallCategory FROM CourtesyCallCodes "
                         "WHERE CallCode IN ('101', '103') ORDER BY CallCode"),
              (QStringList{"CP|101|Phone|3", "XX|103|Old busy|4"}));
    EXPECT_EQ(Dump(db(), "SELECT count(*) FROM CourtesyCallCodes"), QStringList{"7"});
}

TEST_F(StepsTest, Step902SkipsAFailingStatementAndGoesOn) {
    Update901(ctx);
    // The fault hits the next statement containing this text, which is the insert of code 101; the
    // six inserts after it go through.
    vl::db::FailNextStatement("Insert into CourtesyCallCodes", "23514", "check violation");
    Update902(ctx);
    // Removes any fault still waiting, so it can't strike a later statement.
    vl::db::ClearStatementFaults();
    EXPECT_EQ(Dump(db(), "SELECT CallCode FROM CourtesyCallCodes ORDER BY CallCode"),
              (QStringList{"102", "103", "104", "105", "106", "107"}));
    // The step is recorded as done although one code is missing, unlike 901 in the last test,
    // where a failure ends the step.
    EXPECT_TRUE(IsValueThere(&db(), "SchemaInfo", "version", "902"));
    EXPECT_TRUE(IsColThere(&db(), "patient_info", "CallReminderType"));
}

TEST_F(StepsTest, ColumnsAreWidenedNeverNarrowed) {
    // Sizes only grow: 10 becomes 20 and 255 becomes 512, while 40 and 2000 stay. A text column
    // reports 2147483647 and must not be turned into a varchar.
    struct Case { const char* table; const char* column; const char* type; int sizeAfter; } cases[] = {
        {"provider_info", "suprv_id", "varchar(10)", 20},   {"provider_info", "suprv_id", "varchar(40)", 40},
        {"provider_info", "suprv_id", "text", 2147483647},   {"Messages", "MsgText", "varchar(255)", 512},
        {"Messages", "MsgText", "varchar(2000)", 2000},      {"Messages", "MsgText", "text", 2147483647},
    };
    // Made once for all cases, so from the second case on 904 is already recorded. Called
    // directly, the step still does its widening each time.
    db().Execute("CREATE TABLE SchemaInfo (Version integer)");
    for (const Case& k : cases) {
        db().Execute(QStringLiteral("ALTER TABLE %1 DROP COLUMN IF EXISTS %2; ALTER TABLE %1 ADD %2 %3 NOT NULL DEFAULT 'kept'")
                         .arg(k.table, k.column, k.type));
        if (QString(k.table) == "Messages") db().Execute("DELETE FROM Messages; INSERT INTO Messages (MsgFrom) VALUES ('admin')");
        Update904(ctx);
        EXPECT_EQ(GetColumnSize(&db(), k.table, k.column), k.sizeAfter) << k.table << " " << k.type;
        // Messages holds one row, filled by the column's default. If provider_info has no rows,
        // the fallback value stands in, and the size check is what counts for that table.
        EXPECT_EQ(Dump(db(), QStringLiteral("SELECT %2 FROM %1").arg(k.table, k.column)).value(0, "kept"), "kept");
    }
    // Not there: nothing to widen, the step goes on.
    db().Execute("DROP TABLE Messages");
    Update904(ctx);
    EXPECT_TRUE(IsValueThere(&db(), "SchemaInfo", "version", "904"));
}

TEST_F(StepsTest, PreferenceRowsAreSeededOnceEach) {
    db().Execute("CREATE TABLE SchemaInfo (Version integer);" + UserPrefsTable());
    db().Execute("INSERT INTO User_Preferences (UP_UserID, UP_Pref_Category, UP_Pref_Detail, UP_PD_Value) "
                 "VALUES ('jdoe', 'interfaces', 'NEWCROPSITE', '2'), ('x', 'NewCropSite', 'Other', 'y')");
    // Without this host the two production URL rows can't be built. With NewCropSite held back by
    // jdoe's row, which matches despite its different letter case, nine of the twelve rows remain.
    settings.erase("NewCropProdHost");
    Update904(ctx);
    Update904(ctx);
    // One user's row counts; rows whose setting is missing are left out, each other once.
    EXPECT_EQ(Dump(db(), "SELECT UP_Pref_Detail, count(*) FROM User_Preferences WHERE UP_UserID = '![ALL]!' "
                         "GROUP BY UP_Pref_Detail ORDER BY 1"),
              (QStringList{"Dr1StANSURL1|1", "Dr1StANSURL2|1", "LexiCCompleteLoc|1", "LexiCOnlineURL|1",
                           "NewCropInProduction|1", "NewCropPreProdAccts|1", "NewCropPreProdCredls|1",
                           "NewCropPreProdURLClkThru|1", "NewCropPreProdURLWebSrv|1"}));
    // Once the setting is there, a rerun adds what was missing.
    settings["NewCropProdHost"] = "rx.example.test";
    // Run a third time to show that seeding is decided row by row: the production rows are added
    // now, but NewCropSite is still held back by jdoe's own row.
    Update904(ctx);
    EXPECT_TRUE(IsValuePairThere(&db(), "User_Preferences", "UP_UserID", "UP_Pref_Detail", "![ALL]!", "NewCropProdURLWebSrv"));
    EXPECT_FALSE(IsValuePairThere(&db(), "User_Preferences", "UP_UserID", "UP_Pref_Detail", "![ALL]!", "NewCropSite"));
}

TEST_F(StepsTest, ExistingUserPreferencesIsNotRecreated) {
    // An older form of the table, without identity or creation time. The seed inserts must
    // therefore manage without UP_DateCreated.
    db().Execute("CREATE TABLE SchemaInfo (Version integer); "
                 "CREATE TABLE User_Preferences (UP_ID integer, UP_UserID varchar(50), UP_Pref_Category varchar(50), "
                 "UP_Pref_Detail varchar(50), UP_PD_Value varchar(255))");
    EXPECT_EQ(db().Execute(UserPrefsTable()), 0);  // the create-if-missing text does nothing
    Update904(ctx);
    // The column's absence proves that the old table was kept; the twelve rows below show that it
    // was seeded all the same.
    EXPECT_FALSE(IsColThere(&db(), "User_Preferences", "UP_DateCreated"));
    EXPECT_TRUE(IsColThere(&db(), "provider_info", "SupressLGLink"));
    EXPECT_EQ(Dump(db(), "SELECT count(*) FROM User_Preferences"), QStringList{"12"});
    EXPECT_TRUE(IsValueThere(&db(), "SchemaInfo", "version", "904"));
}

// A table spelled with quotes beside the missing one is not it: the step makes the table
// its unquoted statements reach, and seeds it; the twin is left as it was.
TEST_F(StepsTest, AQuotedTwinDoesNotStandInForTheMissingUserPreferences) {
    // Unquoted, the name folds to user_preferences; in quotes it keeps its capitals, so PostgreSQL
    // sees two separate tables. A lookup that ignored letter case would take the twin for the real
    // one and skip the creation.
    db().Execute("CREATE TABLE SchemaInfo (Version integer); CREATE TABLE \"User_Preferences\" (note text)");
    Update904(ctx);
    EXPECT_TRUE(IsColThere(&db(), "User_Preferences", "UP_DateCreated"));
    EXPECT_EQ(Dump(db(), "SELECT count(*) FROM User_Preferences"), QStringList{"12"});
    EXPECT_EQ(Dump(db(), "SELECT count(*) FROM \"User_Preferences\""), QStringList{"0"});
    EXPECT_TRUE(IsValueThere(&db(), "SchemaInfo", "version", "904"));
}

TEST_F(StepsTest, AMissingBaseTableStopsTheStep) {
    // CASCADE also removes whatever depends on the table, so the drop itself can't be refused.
    db().Execute("DROP TABLE appointments CASCADE");
    EXPECT_THROW(Update901(ctx), vl::db::DbError);
    EXPECT_TRUE(IsColThere(&db(), "patient_info", "CallLanguage"));  // what ran before stays
    // With no 901 row, the half-finished step doesn't count as applied.
    EXPECT_FALSE(IsValueThere(&db(), "SchemaInfo", "version", "901"));
}

}  // namespace

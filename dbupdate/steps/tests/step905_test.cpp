// Step 905 on a 9.0 database that has been through steps 901 to 904.
#include "dbupdate/probes/Probes.h"
#include "dbupdate/steps/Step905.h"
#include "dbupdate/steps/tests/content_steps_fixture.h"
#include "testsupport/ScriptedUi.h"

namespace vl::dbupdate::testing {
namespace {

using vl::test::ScriptedUi;

// Each test gets its database, run context, recorded progress values and settings from the base
// fixture. A test that expects the step to finish must first supply an ICD-9 list or fill that
// table, because the step throws when it has to load codes and finds no list.
class Step905Test : public ContentStepsTest {
protected:
    // Sorting by UP_ID gives the rows in the order they were numbered. The creation date is
    // reduced to whether it is set, shown as 1, so the expected rows do not depend on the clock.
    QStringList Preferences() {
        return Dump(db(), "Select UP_UserID, UP_Pref_Category, UP_Pref_Detail, UP_PD_Value, UP_LastModUid, "
                          "UP_DateCreated IS NOT NULL from User_Preferences Where UP_Pref_Category In ('Interfaces', 'Notes') "
                          "And UP_Pref_Detail In ('RxInfo', 'LabInfo', 'StartDateUnsignedNotesCheck', 'UseOldSoap') "
                          "Order by UP_ID");
    }
};

TEST_F(Step905Test, FirstRunAddsEverythingAndLoadsTheContent) {
    ScriptedUi ui;
    // The clock is fixed because the step writes the current day into a preference: 7 March 2014
    // has to come back as 03/07/2014 in StartDateUnsignedNotesCheck.
    ui.SetNow(QDateTime(QDate(2014, 3, 7), QTime(10, 30)));
    // The list is tab-separated with CRLF line ends and a single-byte e-acute (E9), which must be
    // stored as the proper Unicode letter. The apostrophe in the third line must survive the load
    // as well. The leading numbers 0 to 2 are not kept: the stored ids run from 1 to 3.
    UseIcd9File("0\t001.0\tCholera due to vibrio cholerae\r\n"
                "1\t003.21\tSalmonella m\xE9ningitis\r\n"
                "2\t008.43\tCampylobacter's enteritis\r\n");
    Update905(ctx);

    // For the varchar columns the size is the declared length. A text column has no such length
    // and reports 2147483647, as the "text" case of the next test also shows.
    struct Column { const char* table; const char* column; int type; int size; } columns[] = {
        {"Medications", "med_stop_date", 135, 16},  {"sessions", "ModifiedDate", 135, 16},
        {"Medical", "bsa", 4, 4},                  {"Medical", "bmi", 4, 4},
        {"VitalsExam", "pe_bsa", 4, 4},            {"Prescriptions", "sig", 200, 100},
        {"patient_info", "PreferredContactMode", 200, 20}, {"patient_info", "mother_cphone", 200, 10},
        {"patient_info", "father_cphone", 200, 10}, {"patient_info", "guardian_cphone", 200, 10},
        {"incident_hx", "emerg_cphone", 200, 10},  {"provider_info", "SignatureBlock", 200, 150},
        {"settings", "UseLGForNotesDue", 2, 2},    {"appointments", "ReminderTime", 3, 4},
        {"content", "AdditionalThemes", 200, 2000}, {"provider_info", "suprv_id", 200, 20},
        {"settings", "SMTPServer", 200, 200},      {"settings", "SMTPUser", 200, 100},
        {"settings", "SMTPPW", 200, 50},           {"settings", "SMTPPort", 200, 10},
        {"UserFormFields", "UserFieldDefault", 201, 2147483647}, {"UserFormFields", "UserFieldTitle", 200, 100},
        {"sessions", "cptcode2", 200, 20},         {"sessions", "cptcode3", 200, 20},
        {"Session_Types", "VoidAfter", 135, 16},    {"Session_Types", "EffectiveDate", 135, 16},
        {"Session_Types", "AddonCode", 2, 2},      {"CompanyInfo", "emailaddress", 200, 150},
        {"ICD9CMDiagnosis", "ICDCode", 200, 10},   {"ICD9CMDiagnosis", "ICDDescription", 200, 500},
        {"diag_icd", "Dx3Desc", 200, 255},         {"diag_icd", "GafH", 200, 3},
        {"SessionSignatures", "signature", 201, 2147483647},
    };
    // The trace adds table and column to a failure message; without it, a mismatch would show only
    // two numbers out of the whole list.
    for (const Column& c : columns) {
        SCOPED_TRACE(std::string(c.table) + "." + c.column);
        EXPECT_EQ(GetColumnType(&db(), c.table, c.column), c.type);
        EXPECT_EQ(GetColumnSize(&db(), c.table, c.column), c.size);
    }
    // PostgreSQL folds unquoted names to lower case, so the constraints have to be looked up and
    // compared in lower case.
    EXPECT_EQ(Dump(db(), "Select conname, pg_get_constraintdef(oid) from pg_constraint Where conname In "
                         "('pk_sessionsignatures', 'pk_diag_icd') Order by 1"),
              QStringList({"pk_diag_icd|PRIMARY KEY (session_id)", "pk_sessionsignatures|PRIMARY KEY (signatureid)"}));

    EXPECT_EQ(Preferences(),
              QStringList({"![ALL]!|Interfaces|RxInfo|http://drugs.example.test/vivisimo/cgi-bin/query-meta?v%3Aproject="
                           "medlineplus&query=|admin|1",
                           "![ALL]!|Interfaces|LabInfo|http://labs.example.test/home/SearchForm?Search=|admin|1",
                           "![ALL]!|Notes|StartDateUnsignedNotesCheck|03/07/2014|admin|1",
                           "![ALL]!|Notes|UseOldSoap|0|admin|1"}));
    EXPECT_EQ(Dump(db(), "Select SectnName, SectnForm, IsUserForm, UserFormID from DocSections Order by SectnID"),
              QStringList({"ICD Diagnosis|frmICD9|0|0"}));
    EXPECT_EQ(Dump(db(), "Select ICDId, ICDCode, ICDDescription from ICD9CMDiagnosis Order by ICDId"),
              QStringList({"1|001.0|Cholera due to vibrio cholerae", QString::fromUtf8("2|003.21|Salmonella m\u00e9ningitis"),
                           "3|008.43|Campylobacter's enteritis"}));
    EXPECT_EQ(Count("Session_Types"), 12);
    EXPECT_EQ(GetColumnSize(&db(), "Session_Types", "sess_cpt_name"), 118);
    // 50 is reported before the codes are loaded, and the load moves on from there in tens. Three
    // lines reach 60; the ten-line list further down reaches 90.
    EXPECT_EQ(progress, std::vector<int>({50, 60}));
    // One run of the step leaves two marks, 905 and 906.
    EXPECT_EQ(Dump(db(), "Select Version from SchemaInfo Where Version > 904 Order by 1"), QStringList({"905", "906"}));
}

// The step sets a minimum width. A suprv_id of 15 grows to 20 while one of 25 stays, and a sig of
// 50 grows to 100 while 120 and text stay. Shrinking a wider column could fail on, or cut, data a
// practice already has.
TEST_F(Step905Test, NarrowColumnsAreWidenedWideOnesLeftAlone) {
    const struct {
        const char* table;
        const char* column;
        const char* type;
        int after;
    } cases[] = {
        {"provider_info", "suprv_id", "varchar(15)", 20},
        {"provider_info", "suprv_id", "varchar(25)", 25},
        {"Prescriptions", "sig", "varchar(50)", 100},
        {"Prescriptions", "sig", "varchar(120)", 120},
        {"Prescriptions", "sig", "text", 2147483647},
    };
    UseIcd9File(Icd9Lines(3));
    // The first case changes the type of suprv_id before the step has run at all, so the column
    // must exist by then.
    db().Execute("ALTER TABLE provider_info ADD COLUMN IF NOT EXISTS suprv_id varchar(10)");
    ScriptedUi ui;
    // All five cases share one database, so the step runs five times in a row and must also get
    // through its own earlier results. Only the first run needs the ICD-9 list; after that the
    // table is filled.
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.table) + "." + c.column + " " + c.type);
        db().Execute(QStringLiteral("ALTER TABLE %1 ALTER COLUMN %2 TYPE %3").arg(c.table, c.column, c.type));
        Update905(ctx);
        EXPECT_EQ(GetColumnSize(&db(), c.table, c.column), c.after);
    }
}

// A practice's views over the column the step widens, a materialized one among them (with
// its index, comment and a plain view built on it): each is made again over the wider
// column, as it was and with its rows; one never filled stays unfilled.
TEST_F(Step905Test, ViewsOverUserFieldDefaultAreMadeAgainAlsoAMaterializedOne) {
    ScriptedUi ui;
    UseIcd9File(Icd9Lines(3));
    // The row goes in before the materialized view is created, because such a view holds what its
    // query returned when it was filled.
    db().Execute("INSERT INTO UserFormFields (UserFieldName, UserFieldDefault) VALUES ('mood', 'calm')");
    db().Execute("CREATE MATERIALIZED VIEW mvFields AS SELECT UserFieldName, UserFieldDefault FROM UserFormFields");
    db().Execute("CREATE INDEX mvFields_name ON mvFields (UserFieldName)");
    db().Execute("COMMENT ON MATERIALIZED VIEW mvFields IS 'practice report'");
    // This view depends on the column only through mvFields. PostgreSQL refuses to change the type
    // of a column that a view uses, so the whole chain has to go first and come back in dependency
    // order.
    db().Execute("CREATE VIEW vFields AS SELECT UserFieldDefault FROM mvFields");
    db().Execute("CREATE MATERIALIZED VIEW mvEmpty AS SELECT UserFieldDefault FROM UserFormFields WITH NO DATA");
    Update905(ctx);
    EXPECT_EQ(GetColumnSize(&db(), "UserFormFields", "UserFieldDefault"), 2147483647);
    // relkind tells a materialized view (m) from a plain view (v) and an index (i), so a view
    // brought back as the wrong kind would show. Only mvempty may be unpopulated.
    EXPECT_EQ(Dump(db(), "SELECT relname, relkind, CASE WHEN relispopulated THEN 'filled' ELSE 'empty' END FROM pg_class "
                         "WHERE relname IN ('mvfields', 'mvfields_name', 'vfields', 'mvempty') ORDER BY 1"),
              QStringList({"mvempty|m|empty", "mvfields|m|filled", "mvfields_name|i|filled", "vfields|v|filled"}));
    EXPECT_EQ(Dump(db(), "SELECT UserFieldName, UserFieldDefault FROM mvFields"), QStringList{"mood|calm"});
    // PostgreSQL drops a comment together with its object, so it survives only if it is put on the
    // new view again.
    EXPECT_EQ(Dump(db(), "SELECT obj_description('mvfields'::regclass, 'pg_class')"), QStringList{"practice report"});
    // The type seen through vFields proves that both levels were rebuilt over the widened column.
    EXPECT_EQ(Dump(db(), "SELECT data_type FROM information_schema.columns WHERE table_name = 'vfields'"),
              QStringList{"text"});
    EXPECT_EQ(Count("SchemaInfo Where Version = 905"), 1);
}

TEST_F(Step905Test, AFilledIcd9TableIsLeftAloneAndTheBarStaysAtFifty) {
    ScriptedUi ui;
    // The table is created ahead of the step so that it can already hold a row. That one row is
    // enough to skip the twelve-line list, and progress never moves past 50.
    db().Execute(ICDTable());
    db().Execute("Insert into ICD9CMDiagnosis (ICDCode, ICDDescription) Values ('V70.0', 'Routine exam')");
    UseIcd9File(Icd9Lines(12));
    Update905(ctx);
    EXPECT_EQ(Count("ICD9CMDiagnosis"), 1);
    EXPECT_EQ(progress, std::vector<int>({50}));
}

// Without its list, or with a copy that fails, the step stops before its mark; the next
// run of the step loads the codes.
TEST_F(Step905Test, NoIcd9ListOrAFailedCopyStopsTheStepAndALaterRunLoads) {
    ScriptedUi ui;
    EXPECT_THROW(Update905(ctx), vl::db::DbError);
    EXPECT_EQ(Count("ICD9CMDiagnosis"), 0);
    EXPECT_EQ(Count("SchemaInfo Where Version = 905"), 0);

    // The first, failed run has already created the table, which is why it can be altered here.
    // The check refuses a single code, and the count of 0 afterwards shows that the other nine
    // lines are not kept either.
    db().Execute("ALTER TABLE ICD9CMDiagnosis ADD CONSTRAINT icd_test_refuses CHECK (ICDCode <> '109')");
    UseIcd9File(Icd9Lines(10));
    EXPECT_THROW(Update905(ctx), vl::db::DbError);
    EXPECT_EQ(Count("ICD9CMDiagnosis"), 0);
    EXPECT_EQ(Count("SchemaInfo Where Version = 905"), 0);

    db().Execute("ALTER TABLE ICD9CMDiagnosis DROP CONSTRAINT icd_test_refuses");
    // Progress values add up over runs, so those of the two failed runs are dropped before the
    // last one is compared.
    progress.clear();
    Update905(ctx);
    EXPECT_EQ(Count("ICD9CMDiagnosis"), 10);
    EXPECT_EQ(progress, std::vector<int>({50, 60, 70, 80, 90}));
    EXPECT_EQ(Count("SchemaInfo Where Version = 905"), 1);
    // Three runs of the step still leave one row for this preference.
    EXPECT_EQ(Count("User_Preferences Where UP_Pref_Detail = 'UseOldSoap'"), 1);
}

TEST_F(Step905Test, OneUsersRowCountsAndAnExistingMarkIsNotRepeated) {
    ScriptedUi ui;
    UseIcd9File(Icd9Lines(3));
    // A row of a single user counts as the preference being present: the step neither adds the
    // ![ALL]! row nor changes the value 1 to its own default of 0.
    db().Execute("Insert into User_Preferences (UP_UserID, UP_Pref_Category, UP_Pref_Detail, UP_PD_Value) "
                 "Values ('jdoe', 'Notes', 'UseOldSoap', '1')");
    // With 906 already marked, the step may add only 905; the version list at the end would show a
    // second 906.
    db().Execute("Insert into SchemaInfo (Version) Values (906)");
    settings.erase("LabInfoHost");
    Update905(ctx);
    EXPECT_EQ(Dump(db(), "Select UP_UserID, UP_PD_Value from User_Preferences Where UP_Pref_Detail = 'UseOldSoap'"),
              QStringList({"jdoe|1"}));
    EXPECT_EQ(Count("User_Preferences Where UP_Pref_Detail = 'LabInfo'"), 0);  // its host is not configured
    EXPECT_EQ(Dump(db(), "Select Version from SchemaInfo Where Version > 904 Order by 1"), QStringList({"905", "906"}));
}

}  // namespace
}  // namespace vl::dbupdate::testing

// The practice-management and laboratory-ordering step on a 9.0 database through step 904.
#include "dbupdate/probes/Probes.h"
#include "dbupdate/steps/StepHl7Interface.h"
#include "dbupdate/steps/StepPmHl7.h"
#include "dbupdate/steps/tests/pmhl7_fixture.h"

namespace vl::dbupdate::testing {
namespace {

using PmHl7StepTest = PmHl7Test;

// The fixture brings the database through step 904, and one run of the step follows. The practice
// row goes in before that run and a second one after it, so the test can tell what the step does
// to rows it finds from what its defaults do to later ones.
TEST_F(PmHl7StepTest, FirstRunAddsTheLinkColumnsTablesAndFunction) {
    db().Execute("INSERT INTO CompanyInfo (CompanyName) VALUES ('Old Practice')");
    UpdateForOpenandLabs(ctx);

    // Types are spelled as PostgreSQL reports them, "character varying(50)" rather than
    // varchar(50), because they are compared as text with what Columns returns.
    struct Col { const char* table; const char* column; const char* type; } cols[] = {
        {"CompanyInfo", "CI_PMS_Use", "smallint"},           {"CompanyInfo", "CI_PMS_Userid", "character varying(50)"},
        {"CompanyInfo", "CI_PMS_UserName", "character varying(50)"}, {"CompanyInfo", "CI_PMS_Syncing", "smallint"},
        {"CompanyInfo", "CI_LABORDS_Use", "smallint"},       {"CompanyInfo", "CI_LABORDS_Syncing", "smallint"},
        {"CompanyInfo", "CI_LABORDS_Userid", "character varying(50)"},
        {"provider_info", "PMSID", "character varying(50)"}, {"provider_info", "LabOrdsObjID", "character varying(50)"},
        {"passwords", "pswd_PMSAccess", "character varying(50)"},
        {"passwords", "pswd_LabOrdsAccess", "character varying(50)"},
        {"patient_info", "PI_PMSID", "character varying(50)"}, {"patient_info", "PI_LabOrds", "character varying(50)"},
        {"appointments", "Appt_PMS_Id", "character varying(75)"}, {"appointments", "Appt_PMS_DOB", "character varying(10)"},
        {"sessions", "PMS_ApptID", "character varying(75)"}, {"sessions", "VL_ApptID", "integer"},
        {"patient_additional", "race", "character varying(120)"},
    };
    for (const Col& c : cols) {
        // An entry of Columns starts with the column name and a blank. The anchor and that blank
        // make the whole name match, so CI_PMS_Use does not also find CI_PMS_Userid. Case is
        // ignored because PostgreSQL folds unquoted names to lower case.
        const QStringList found = Columns(db(), c.table).filter(QRegularExpression(
            QStringLiteral("^%1 ").arg(c.column), QRegularExpression::CaseInsensitiveOption));
        // This must be an ASSERT: the next line reads found[0], which does not exist when the
        // column is missing.
        ASSERT_EQ(found.size(), 1) << c.table << "." << c.column;
        // Dropping the first word leaves the type and whatever follows it: "ci_pms_use smallint"
        // gives "smallint", while "smallint not null" would fail the comparison.
        EXPECT_EQ(found[0].section(' ', 1), c.type) << c.table << "." << c.column;  // nullable: no "not null"
    }

    // The switches leave the practice's existing row Null; a later row gets 0.
    EXPECT_EQ(Rows(db(), "SELECT CI_PMS_Use, CI_PMS_Syncing, CI_LABORDS_Use, CI_LABORDS_Syncing FROM CompanyInfo"),
              QStringList{"<null>|<null>|<null>|<null>"});
    // The insert names none of the switches, so their column defaults fill them. CI_PMS_Userid has
    // no default and shows up as Null in the same row.
    db().Execute("INSERT INTO CompanyInfo (CompanyName) VALUES ('New Practice')");
    EXPECT_EQ(Rows(db(), "SELECT CI_PMS_Use, CI_PMS_Syncing, CI_LABORDS_Use, CI_LABORDS_Syncing, CI_PMS_Userid "
                         "FROM CompanyInfo WHERE CompanyName = 'New Practice'"),
              QStringList{"0|0|0|0|<null>"});

    // The audit table numbers its rows and dates them itself.
    db().Execute("INSERT INTO LabOrdering_AuditLog (LAL_UserId) VALUES ('ADMIN'), ('AHARPER')");
    // The numbers 1 and 2 also show that the step put no rows of its own into the audit table.
    // Rows shows a true boolean as 1.
    EXPECT_EQ(Rows(db(), "SELECT LAL_ID, LAL_DateCreated IS NOT NULL FROM LabOrdering_AuditLog ORDER BY 1"),
              QStringList({"1|1", "2|1"}));

    for (int kind = kFirstHl7Kind; kind <= kLastHl7Kind; ++kind)
        EXPECT_TRUE(IsTableThere(&db(), Hl7TableName(kind))) << kind;
    EXPECT_TRUE(IsFunctionThere(&db(), "CVI_SimpleSplit"));
    // The fixture's own marks are 901 to 904, so a row with another version could only come from
    // this step.
    EXPECT_EQ(Count("SELECT count(*) FROM SchemaInfo WHERE Version NOT IN (901, 902, 903, 904)"), 0)
        << "the step writes no mark";
}

TEST_F(PmHl7StepTest, PreferenceRowsOfBothLinksAndTheVocabularies) {
    UpdateForOpenandLabs(ctx);
    // Sorting by UP_ID makes the order of insertion part of the expectation: laboratory rows, then
    // vocabularies, then practice management. Nothing between two bars means an empty string,
    // which is a different result from "<null>".
    EXPECT_EQ(Rows(db(), "SELECT UP_UserID, UP_Pref_Category, UP_Pref_Detail, UP_PD_Value, UP_LastModUid, "
                         "UP_DateCreated IS NOT NULL, UP_PatientID, UP_OrderBy, UP_DateDeleted FROM User_Preferences "
                         "WHERE UP_Pref_Category IN ('Interfaces', 'Vocabularies') AND (UP_Pref_Detail LIKE '%LabOrds%' "
                         "OR UP_Pref_Detail LIKE 'PMS%' OR UP_Pref_Category = 'Vocabularies') ORDER BY UP_ID"),
              QStringList({
                  "![ALL]!|Interfaces|EMDLabOrdsMode|3|admin|1|<null>|<null>|<null>",
                  "![ALL]!|Interfaces|EMDLabOrdsAspects|0|admin|1|<null>|<null>|<null>",
                  "![ALL]!|Interfaces|EMDLabOrdsInterface|0|admin|1|<null>|<null>|<null>",
                  "![ALL]!|Interfaces|EMDLabOrdsAPIURI||admin|1|<null>|<null>|<null>",
                  "![ALL]!|Interfaces|EMDLabOrdsServletAPI_Prsn||admin|1|<null>|<null>|<null>",
                  "![ALL]!|Interfaces|EMDLabOrdsAPI_LogOut||admin|1|<null>|<null>|<null>",
                  "![ALL]!|Interfaces|EMDLabOrdsXML||admin|1|<null>|<null>|<null>",
                  "![ALL]!|Interfaces|LabOrdsVendor|1|admin|1|<null>|<null>|<null>",
                  "![ALL]!|Interfaces|LabOrdsResponseAuditLevel|1|admin|1|<null>|<null>|<null>",
                  "![ALL]!|Vocabularies|ActiveSetsInput|0|admin|1|<null>|<null>|<null>",
                  "![ALL]!|Vocabularies|ActiveSetsOutput|0|admin|1|<null>|<null>|<null>",
                  "![ALL]!|Vocabularies|OutputPrecedence|16|admin|1|<null>|<null>|<null>",
                  "![ALL]!|Interfaces|PMS_GeneralAccessURL|https://pm.example.test/login.htm|admin|1|<null>|<null>|<null>",
                  "![ALL]!|Interfaces|PMS_PrimarySiteURL|https://pm.example.test/login.htm|admin|1|<null>|<null>|<null>",
                  "![ALL]!|Interfaces|PMS_SchedulerAccessURL|https://pm.example.test/com/fkc/jcm/opm/dapilogin.jcm|"
                  "admin|1|<null>|<null>|<null>",
                  "![ALL]!|Interfaces|PMSVendor|2|admin|1|<null>|<null>|<null>",
              }));
}

// Guard A looks for an all-users row of the detail in any category; guard B for a row of
// the detail in "Interfaces" of any user.
TEST_F(PmHl7StepTest, PreferenceGuards) {
    // Each case plants one row and then runs the step. The flag says whether the step still adds
    // its own all-users row for that detail, which is how the two guards are told apart.
    struct Case {
        const char* user;
        const char* category;
        const char* detail;
        bool allUsersRowAdded;
    } cases[] = {
        {"![ALL]!", "Labs", "EMDLabOrdsMode", false},     // A: another category counts
        {"AHARPER", "Interfaces", "EMDLabOrdsMode", true},  // A: a single user's row does not
        {"AHARPER", "Interfaces", "PMSVendor", false},      // B: a single user's row counts
        {"![ALL]!", "General", "PMSVendor", true},          // B: another category does not
        {"![all]!", "Other", "OutputPrecedence", false},    // A: user ids compare without case
    };
    for (const Case& k : cases) {
        // The rounds share one database, so the rows the step added in the round before would
        // satisfy the guards and hide what the planted row does.
        db().Execute("DELETE FROM User_Preferences");
        db().Execute("INSERT INTO User_Preferences (UP_UserID, UP_Pref_Category, UP_Pref_Detail, UP_PD_Value) "
                     "VALUES (?, ?, ?, 'mine')",
                     {k.user, k.category, k.detail});
        UpdateForOpenandLabs(ctx);
        // The value 'mine' marks the planted row, so any other value under the same detail was
        // written by the step. For EMDLabOrdsMode that is the row with value 3.
        const long long added = Count("SELECT count(*) FROM User_Preferences WHERE UP_Pref_Detail = ? "
                                      "AND UP_PD_Value <> 'mine'",
                                      {k.detail});
        EXPECT_EQ(added, k.allUsersRowAdded ? 1 : 0) << k.user << " " << k.category << " " << k.detail;
        // No detail is named here because the table was emptied first. A count of 1 shows the
        // planted row was neither changed, removed nor doubled.
        EXPECT_EQ(Count("SELECT count(*) FROM User_Preferences WHERE UP_PD_Value = 'mine'"), 1) << "left as it was";
    }
}

// An empty host must keep the three address rows out altogether, since an address without a host
// would then block the right one on a later run. PMSVendor does not depend on the host and is
// written at once.
TEST_F(PmHl7StepTest, ServiceAddressesWaitForTheHostSetting) {
    settings["PMSHost"] = "";
    UpdateForOpenandLabs(ctx);
    EXPECT_EQ(Rows(db(), "SELECT UP_Pref_Detail, UP_PD_Value FROM User_Preferences WHERE UP_Pref_Detail LIKE 'PMS%'"),
              QStringList{"PMSVendor|2"});
    // The blanks around the host are deliberate. The pattern below wants the host directly between
    // the slashes, so it matches only if the step trims the setting.
    settings["PMSHost"] = " pm.example.test ";
    UpdateForOpenandLabs(ctx);
    EXPECT_EQ(Count("SELECT count(*) FROM User_Preferences WHERE UP_Pref_Detail LIKE 'PMS%URL' "
                    "AND UP_PD_Value LIKE 'https://pm.example.test/%'"),
              3);
}

TEST_F(PmHl7StepTest, ASecondRunChangesNothing) {
    {
        // The block ends this recorder before the second one starts, so the two runs are recorded
        // apart.
        StatementRecorder first(db());
        UpdateForOpenandLabs(ctx);
        // A recorder that saw nothing would let the check of the second run pass for no reason;
        // this lower bound rules that out.
        EXPECT_GE(first.Changes().size(), 50) << "the recorder sees the changes of a first run";
    }
    StatementRecorder recorder(db());
    UpdateForOpenandLabs(ctx);
    EXPECT_EQ(recorder.Changes(), QStringList());
    EXPECT_FALSE(recorder.Statements().isEmpty()) << "the recorder sees the probes";
}

// Each object of the practice-link script and of the HL7 group is guarded on its own: one
// that is there already must not stop the step, nor keep the others from being made.
TEST_F(PmHl7StepTest, OneObjectAlreadyThereDoesNotStopTheStep) {
    // The fixture statement makes one object ahead of the step, and table and column name a
    // different object that must still appear. With sessions.PMS_ApptID already there, for
    // example, appointments.Appt_PMS_FirstName has to be added all the same.
    struct Case {
        const char* fixture;
        const char* table;
        const char* column;  // nullptr: the table
    } cases[] = {
        {"ALTER TABLE appointments ADD Appt_PMS_Sex varchar(10)", "appointments", "Appt_PMS_Id"},
        {"ALTER TABLE sessions ADD PMS_ApptID varchar(75)", "appointments", "Appt_PMS_FirstName"},
        {"ALTER TABLE sessions ADD VL_ApptID integer", "sessions", "PMS_ApptID"},
        {"CREATE TABLE HL7_Patient_Insurance (HPI_UID integer)", "HL7_Patient_Relations", nullptr},
        {"CREATE TABLE HL7_Patient_Demographics (HPD_UID varchar(255))", "HL7_Orphan_Recs", nullptr},
        {"CREATE TABLE hl7_orphan_recs (HOR_id integer)", "HL7_Patient_Additional", nullptr},
    };
    for (const Case& k : cases) {
        // Each case needs an untouched database, because after one run of the step every object
        // would be there already.
        vl::test::TestDatabase fresh;
        StepContext c = ctx;
        // The copy differs from the fixture's context only in its product connection. That pointer
        // is good for this round only, as fresh is destroyed at the end of it.
        c.product = &fresh.Conn();
        Update901(c);
        Update902(c);
        Update903(c);
        Update904(c);
        vl::test::CreateNineZeroContentTables(fresh.Conn());
        // This has to come after the earlier steps and the content tables, because some fixtures
        // alter appointments or sessions, and before the step, whose guards it puts to the test.
        fresh.Conn().Execute(k.fixture);
        EXPECT_NO_THROW(UpdateForOpenandLabs(c)) << k.fixture;
        if (k.column)
            EXPECT_TRUE(IsColThere(&fresh.Conn(), k.table, k.column)) << k.fixture;
        else
            EXPECT_TRUE(IsTableThere(&fresh.Conn(), k.table)) << k.fixture;
        // The race column belongs to neither group of guarded objects, so its new width shows that
        // the step also carried on with its other work.
        EXPECT_EQ(GetColumnSize(&fresh.Conn(), "patient_additional", "race"), 120) << k.fixture;
        // Starting the recorder only now leaves the first run out; it sees nothing but the repeat.
        StatementRecorder recorder(fresh.Conn());
        UpdateForOpenandLabs(c);
        EXPECT_EQ(recorder.Changes(), QStringList()) << k.fixture;
    }
}

// The race column takes the new width only when it is narrower; a wider one is kept.
TEST_F(PmHl7StepTest, RaceIsWidenedNeverNarrowed) {
    struct Case { const char* type; const char* after; } cases[] = {
        {"varchar(50)", "character varying(120)"},
        {"varchar(120)", "character varying(120)"},
        {"varchar(200)", "character varying(200)"},
        {"text", "text"},
    };
    for (const Case& k : cases) {
        // The table is built anew for each type, since the step has already changed the column in
        // the round before.
        db().Execute("DROP TABLE patient_additional");
        db().Execute(QStringLiteral("CREATE TABLE patient_additional (patient_id varchar(20), race %1)").arg(k.type));
        db().Execute("INSERT INTO patient_additional VALUES ('P1', 'Asian')");
        UpdateForOpenandLabs(ctx);
        // Index 1 is the race column, the second one declared. QStringList::value gives an empty
        // string when the index is out of range, so a missing column fails the comparison instead
        // of crashing the test.
        EXPECT_EQ(Columns(db(), "patient_additional").value(1), QStringLiteral("race %1").arg(k.after)) << k.type;
        EXPECT_EQ(Rows(db(), "SELECT race FROM patient_additional"), QStringList{"Asian"});
    }
}

// PostgreSQL refuses to change the type of a column that a view uses, so the view has to be
// dropped and created again around the change, without losing rows or the view itself.
TEST_F(PmHl7StepTest, RaceIsWidenedUnderAView) {
    db().Execute("CREATE VIEW vPatientRace AS SELECT patient_id, race FROM patient_additional");
    db().Execute("INSERT INTO patient_additional VALUES ('P1', 'Asian')");
    UpdateForOpenandLabs(ctx);
    EXPECT_EQ(GetColumnSize(&db(), "patient_additional", "race"), 120);
    EXPECT_EQ(Rows(db(), "SELECT patient_id, race FROM vPatientRace"), QStringList{"P1|Asian"});
    // A view fixes its column types when it is created, so a width of 120 here can only come from
    // a view made after the change.
    EXPECT_EQ(GetColumnSize(&db(), "vPatientRace", "race"), 120) << "the view is made again over the new column";
}

// The table is missing when the step comes to widen race. The two checks after the throw place
// that point: the sessions columns come before it, the HL7 tables after it, and nothing done
// earlier is rolled back.
TEST_F(PmHl7StepTest, MissingPatientTableStopsTheStepWithTheServersError) {
    db().Execute("DROP TABLE patient_additional");
    EXPECT_THROW(UpdateForOpenandLabs(ctx), vl::db::DbError);
    EXPECT_TRUE(IsColThere(&db(), "sessions", "VL_ApptID")) << "what ran before the failure stays";
    EXPECT_FALSE(IsTableThere(&db(), "HL7_Patient_Additional"));
}

TEST_F(PmHl7StepTest, LabInterfacesCreatedWithItsTwoInterfaces) {
    UpdateForOpenandLabs(ctx);
    EXPECT_EQ(Columns(db(), "Lab_Interfaces").join(", "),
              "li_id integer not null, li_laboratory character varying(255), li_displayname character varying(255), "
              "li_active integer, li_supportcontact character varying(50), li_upaccesskey character varying(2000), "
              "li_teststbl character varying(255), li_resultstbl character varying(255), "
              "li_patnsqllkup character varying(1000), li_displayroutine integer, li_acctinfo character varying(255), "
              "li_orcontact character varying(255), li_uid integer not null, li_configuration_flags integer");
    // Both seeded rows leave LI_Configuration_Flags Null, and the <%PID%> marker must be stored as
    // plain text inside the lookup query.
    EXPECT_EQ(Rows(db(), "SELECT LI_ID, LI_Laboratory, LI_DisplayName, LI_Active, LI_UPAccessKey, LI_TestsTbl, "
                         "LI_ResultsTbl, LI_PatnSQLLkUp, LI_DisplayRoutine, LI_UID, LI_Configuration_Flags "
                         "FROM Lab_Interfaces ORDER BY LI_ID"),
              QStringList({"1|Note Based Labs|Patient Notes|1|Lab_Interfaces|NativeLabAccess|Labs|Labs|"
                           "Select Count(*) from Labs where patient_id = '<%PID%>'|1|1|<null>",
                           "2|Bio Reference|Bio Reference|1|Lab_Interfaces|BioRefHL7Access|LabTest_hl7|"
                           "LabResults_hl7|Select Count(*) from labtest_hl7 where PatID = '<%PID%>'|2|2|<null>"}));
    // A later interface gets the switch value 0.
    db().Execute("INSERT INTO Lab_Interfaces (LI_ID, LI_Laboratory) VALUES (3, 'Another')");
    // The insert above also leaves out LI_UID, which is not null, so it succeeds only because that
    // column supplies its own number.
    EXPECT_EQ(Count("SELECT LI_Configuration_Flags FROM Lab_Interfaces WHERE LI_ID = 3"), 0);
}

// A table that exists gains the columns it lacks, but the two standard interfaces are not added:
// the query has no WHERE and still finds only row 7.
TEST_F(PmHl7StepTest, ExistingLabInterfacesGetsItsColumnsAndKeepsItsRows) {
    db().Execute("CREATE TABLE Lab_Interfaces (LI_ID integer NOT NULL, LI_Laboratory varchar(255))");
    db().Execute("INSERT INTO Lab_Interfaces VALUES (7, 'Our lab')");
    UpdateForOpenandLabs(ctx);
    EXPECT_EQ(Rows(db(), "SELECT LI_ID, LI_Laboratory, LI_Configuration_Flags, LI_AcctInfo, LI_ORContact "
                         "FROM Lab_Interfaces"),
              QStringList{"7|Our lab|<null>|<null>|<null>"});
}

TEST_F(PmHl7StepTest, AnExistingSplitFunctionIsLeftAsItIs) {
    // The function is created under a lower-case name, which is the same name to PostgreSQL. Its
    // fixed answer gives it away: the step's own version would return "a" and "b" for this call.
    db().Execute("CREATE FUNCTION dbo.cvi_simplesplit(a text, b text) RETURNS TABLE (Id integer, Item text) "
                 "LANGUAGE sql AS $$ SELECT 1, 'mine' $$");
    UpdateForOpenandLabs(ctx);
    EXPECT_EQ(Rows(db(), "SELECT Item FROM dbo.CVI_SimpleSplit('a,b', ',')"), QStringList{"mine"});
}

}  // namespace
}  // namespace vl::dbupdate::testing

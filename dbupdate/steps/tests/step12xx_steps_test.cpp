// Step 1200 with its tables and fix-ups, and steps 1201 to 1205, on an 11.x database.
#include "dbupdate/probes/Probes.h"
#include "dbupdate/content/tests/ContentTexts.h"
#include "dbupdate/steps/Step1100.h"
#include "dbupdate/steps/Step1101to1104.h"
#include "dbupdate/steps/Step1150.h"
#include "dbupdate/steps/Step1151.h"
#include "dbupdate/steps/Step1200.h"
#include "dbupdate/steps/Step1200Fixups.h"
#include "dbupdate/steps/Step1200Tables.h"
#include "dbupdate/steps/Step1201to1205.h"
#include "dbupdate/steps/PortIndexes.h"
#include "dbupdate/steps/tests/step11xx_fixture.h"

using namespace vl::dbupdate;
using namespace vl::dbupdate::testing;
using vl::test::ScriptedUi;

namespace {

// Step 1200 is tested on a database that SetUp has already taken through steps 1100 to 1151, while
// steps 1201 to 1205 and the port indexes run straight on the fixture's 11.x database. The tests
// call the step functions directly with the shared ctx, then read tables and PostgreSQL's catalogs
// back as text rows and compare them with literal lists. Most run the step again to show that it
// neither repeats its work nor overwrites later edits. A ScriptedUi must be in place with the
// messages a pass will show, and the attachment notice belongs to the first pass of step 1200
// only. Injected failures check what is rolled back, what is reported and what the next pass makes
// good.
const QString kAttachmentNotice = QStringLiteral(
    "1 attachment(s) had no file name. Their file name is now empty, since every attachment must have one.");

class Step1200Test : public ElevenTest {
protected:
    void SetUp() override {
        ElevenTest::SetUp();
        ScriptedUi ui;
        ExpectPlannerNotice(ui);
        // The steps run in ascending order, as in a real update, and the planner notice expected
        // above comes up during them. Afterwards the database is at the point where step 1200 is
        // due.
        for (auto step : {Update1100, Update1101, Update1102, Update1103, Update1104, Update1150, Update1151}) step(ctx);
    }
    // Step 1200 where no attachment lacks its file name any more (or the notice is expected).
    void Run1200(bool expectAttachmentNotice = false) {
        ScriptedUi ui;
        // The fixture holds one attachment without a file name. The first pass fills it, so a
        // first call passes true and later calls use the default, unless ctx.silentMode sends the
        // notice to the log.
        if (expectAttachmentNotice) ui.ExpectMessage(kAttachmentNotice, "VLSchemaLift", vl::ui::vbOK);
        Update1200(ctx);
    }
};

TEST_F(Step1200Test, UserFieldsGolden) {
    Run1200(true);
    const QStringList fields = Dump(db(), "SELECT userfield_nbr, userfield_name, userfield_type FROM UserFields ORDER BY 1");
    QStringList expected;
    // Names run one ahead of the numbers: n = 0 gives "0|User1|0" and n = 7 gives "7|User8|1".
    // Fields 6 to 8 are the ones that start with type 1.
    for (int n = 0; n <= 29; ++n) expected << QStringLiteral("%1|User%2|%3").arg(n).arg(n + 1).arg(n >= 6 && n <= 8 ? 1 : 0);
    EXPECT_EQ(fields, expected);
    for (int n = 10; n <= 30; ++n) EXPECT_TRUE(IsColThere(&db(), "patient_additional", QStringLiteral("user%1").arg(n))) << n;
    EXPECT_EQ(GetColumnSize(&db(), "UserFields", "userfield_name"), 20);

    // A kind the practice chose stays on the next pass; a missing field number comes back.
    db().Execute("UPDATE UserFields SET userfield_type = 2 WHERE userfield_nbr IN (1, 7)");
    db().Execute("UPDATE UserFields SET userfield_name = 'Allergies' WHERE userfield_nbr = 12");
    db().Execute("DELETE FROM UserFields WHERE userfield_nbr = 20");
    Run1200();
    // Only three entries change. Entry 20 keeps its first value, so the deleted row must return as
    // "20|User21|0".
    expected[1] = "1|User2|2";
    expected[7] = "7|User8|2";
    expected[12] = "12|Allergies|0";
    EXPECT_EQ(Dump(db(), "SELECT userfield_nbr, userfield_name, userfield_type FROM UserFields ORDER BY 1"), expected);
}

TEST_F(Step1200Test, AttachmentsWithoutFileNameAreCountedAndKept) {
    Run1200(true);
    EXPECT_EQ(Dump(db(), "SELECT patient_id, filename FROM Attachments ORDER BY AttachID"), (QStringList{"P1|scan.pdf", "P2|"}));
    // The column has become NOT NULL with room for 255 characters, which is why the missing name
    // of P2 had to turn into an empty string first.
    EXPECT_EQ(Dump(db(), "SELECT is_nullable, character_maximum_length FROM information_schema.columns "
                         "WHERE lower(table_name) = 'attachments' AND column_name = 'filename'"),
              QStringList{"NO|255"});
    // The view over the column was put back.
    EXPECT_EQ(Dump(db(), "SELECT patient_id, filename FROM vPatientAttachments ORDER BY 1"), (QStringList{"P1|scan.pdf", "P2|"}));
    Run1200();  // nothing to fill, no notice
}

TEST_F(Step1200Test, SilentRunLogsTheAttachmentCount) {
    ctx.silentMode = true;
    // The script expects no message: in silent mode the notice has to reach stderr, which is
    // captured just around the step.
    ScriptedUi ui;
    ::testing::internal::CaptureStderr();
    Update1200(ctx);
    const std::string log = ::testing::internal::GetCapturedStderr();
    EXPECT_NE(log.find(kAttachmentNotice.toStdString()), std::string::npos) << log;
}

TEST_F(Step1200Test, ReligionValues) {
    // The cases cover a plain rename, a rename that would repeat an existing "Muslim" and so must
    // leave one item, and a list with nothing to rename.
    struct Case {
        const char* items;  // user_drop_down items of field 5
        const char* after;
    } cases[] = {
        {"Moslem,Catholic", "Catholic,Muslim"},
        {"Moslem,Muslim,Catholic", "Catholic,Muslim"},
        {"Catholic", "Catholic"},
    };
    for (const Case& c : cases) {
        db().Execute("DELETE FROM user_drop_down WHERE userfieldid = 5");
        for (const QString& item : QString(c.items).split(','))
            db().Execute("INSERT INTO user_drop_down (userfieldid, userfielditem) VALUES (5, ?)", {item});
        // The previous round has already changed P1 to "Muslim", so the old value is put back for
        // each case. The patient's own value is converted even where the drop-down list never held
        // "Moslem".
        db().Execute("UPDATE patient_additional SET religion = 'Moslem' WHERE patient_id = 'P1'");
        ScriptedUi ui;
        // The rounds share one database, so the first case's pass fills the missing file name and
        // the other two must run without a notice.
        if (c.items == std::string("Moslem,Catholic")) ui.ExpectMessage(kAttachmentNotice, "VLSchemaLift", vl::ui::vbOK);
        Update1200(ctx);
        EXPECT_EQ(Dump(db(), "SELECT userfielditem FROM user_drop_down WHERE userfieldid = 5 ORDER BY 1").join(","),
                  c.after)
            << c.items;
        EXPECT_EQ(Dump(db(), "SELECT religion FROM patient_additional ORDER BY patient_id"),
                  (QStringList{"Muslim", "Catholic"}));
    }
}

TEST_F(Step1200Test, FieldIdsMoveOnlyOnce) {
    Run1200(true);
    EXPECT_EQ(Dump(db(), "SELECT userfieldid, userfielditem FROM user_drop_down WHERE userfielditem IN ('Blue', 'Tall') "
                         "ORDER BY 2"),
              (QStringList{"31|Blue", "32|Tall"}));
    // This row arrives after the ids were moved. If the move ran on each pass, the next one would
    // take it away from 7.
    db().Execute("INSERT INTO user_drop_down VALUES (7, 'Green')");
    Run1200();
    EXPECT_EQ(Count("user_drop_down where userfieldid = 7"), 1);
}

TEST_F(Step1200Test, NoteReviewDefaultOfStep1100Stays) {
    Run1200(true);
    // Step 1100 ran in SetUp, and its row for all users must still be the only NoteReview
    // preference, with the value N: step 1200 neither changes it nor adds a second.
    EXPECT_EQ(Dump(db(), "SELECT UP_UserID, UP_PD_Value FROM User_Preferences WHERE UP_Pref_Category = 'Notes' "
                         "AND UP_Pref_Detail = 'NoteReview'"),
              QStringList{"![ALL]!|N"});
    // COALESCE turns a missing UP_LastModUid into the text "null", so the comparison shows that
    // these rows name no user.
    EXPECT_EQ(Dump(db(), "SELECT UP_Pref_Detail, UP_PD_Value, COALESCE(UP_LastModUid, 'null') FROM User_Preferences "
                         "WHERE UP_Pref_Category = 'Interfaces' AND UP_Pref_Detail IN ('Chat', 'ChatDisabled', "
                         "'DisplayScan') ORDER BY UP_ID"),
              (QStringList{"Chat|On|null", "ChatDisabled|0|null", "DisplayScan||null"}));
}

TEST_F(Step1200Test, NotesTableNamesGolden) {
    Run1200(true);
    // Sorting by ctid gives the physical row order, which in this freshly filled table is the
    // order of insertion, so the order of the names is checked too.
    EXPECT_EQ(Dump(db(), "SELECT NoteType, TableName FROM NotesTableNames ORDER BY ctid").join(" "),
              "9|DAPNotes 9|diagnosis_icd10 9|EM_HPI_ChiefComplaint 9|EM_HPI_Conditions 9|EM_MedDecisionMaking "
              "9|EM_MMSE 9|EM_PFSH 9|EM_PFSHAbrv 9|MedicalDecisionMakingA 9|MedicalDecisionMakingB 9|NoteReview "
              "9|PhysicalExam 9|VitalsExam 9|W_Definitions 9|W_Definitions_Progress 9|W_Goals 9|W_Interventions "
              "9|W_Interventions_Progress 9|W_Objectives 9|W_Objectives_Progress 9|W_Problems 9|W_Problems_Progress");
    // A name is listed only once its table exists. The first pass gave 22 rows without
    // LeisureActivities; after the table is created the next pass adds that one name, giving 23,
    // and repeats none of the others.
    db().Execute("CREATE TABLE LeisureActivities (session_id integer)");
    Run1200();
    EXPECT_EQ(Count("NotesTableNames where TableName = 'LeisureActivities'"), 1);
    EXPECT_EQ(Count("NotesTableNames"), 23);
}

TEST_F(Step1200Test, GroupNoteTypeWithItsSections) {
    db().Execute("INSERT INTO NoteTypes (NoteType, NoteStyle) VALUES ('Group Note', 1)");  // another style: not it
    db().Execute("ALTER TABLE GroupNotes ADD sType integer");
    // The column exists before the step here and one note already has a type. The step may fill
    // only the empty ones, so "first" keeps 4 while "second" gets the new group type.
    db().Execute("UPDATE GroupNotes SET sType = 4 WHERE note = 'first'");
    Run1200(true);
    // The id is generated, so it is looked up by name and style together; the name alone would
    // also match the row inserted above. The checks below build on this id, hence the ASSERT.
    const QString g = Dump(db(), "SELECT NoteTypeID FROM NoteTypes WHERE NoteType = 'Group Note' AND NoteStyle = 3").join("");
    ASSERT_FALSE(g.isEmpty());
    EXPECT_EQ(Dump(db(), "SELECT note, sType FROM GroupNotes ORDER BY 1"), (QStringList{"first|4", "second|" + g}));
    EXPECT_EQ(Dump(db(), "SELECT NoteTypeID FROM Groups"), QStringList{g});
    EXPECT_EQ(Dump(db(), "SELECT SectnName, SectnForm, SectnType FROM DocSections ORDER BY SectnID"),
              (QStringList{"Diagnosis|frmDiagnosis|1", "Treatment Plan (Wiley)|frmPGOIW|1",
                           "Progress Note (Wiley)|frmProgNote|1", "Medical Decision-Making|frmMedicalDecisionMaking|1",
                           "Group Information|frmGroupInfo|2", "Group Note Content|frmGroupNoteDefault|2"}));
    const QStringList s = Dump(db(), "SELECT SectnID FROM DocSections WHERE SectnType = 2 ORDER BY 1");
    // The bar starts with a heading at level 0 that points to no section (SectnId 0). Below it at
    // level 1 come the two type 2 sections, whose generated ids were read in ascending order into
    // s.
    EXPECT_EQ(Dump(db(), "SELECT NoteType, BarTitle, BarLevel, BarOrder, SectnId, SectnOrder FROM DocListBar ORDER BY BarID"),
              (QStringList{g + "|Group Note|0|1|0|0", g + "|Group Information|1|1|" + s[0] + "|1",
                           g + "|Group Note Content|1|1|" + s[1] + "|2"}));
    Run1200();
    // The two are the user's own style 1 row and the step's style 3 row; the rerun adds neither
    // another type nor more bar rows.
    EXPECT_EQ(Count("NoteTypes where NoteType = 'Group Note'"), 2);
    EXPECT_EQ(Count("DocListBar"), 3);
}

TEST_F(Step1200Test, GroupNoteTypeRollsBackOnAFailure) {
    const QString tables = "SELECT (SELECT Count(*) FROM NoteTypes) || '/' || (SELECT Count(*) FROM DocSections) || '/' "
                           "|| (SELECT Count(*) FROM DocListBar)";
    const QString failed = QStringLiteral("The group note type could not be created; nothing of it was kept and the next "
                                          "update creates it again. injected failure");
    // The failure is set at the DocListBar rows. The checks below then require that the note type
    // and its type 2 sections are gone too, and that no group or group note points to the lost
    // type.
    vl::db::FailNextStatement("DocListBar");
    {
        // The person running the update is told; the step goes on and completes.
        ScriptedUi ui;
        ui.ExpectMessage(kAttachmentNotice, "VLSchemaLift", vl::ui::vbOK)
            .ExpectMessage(failed, "Veltrane Update Error", vl::ui::vbOK, vl::ui::vbOKOnly | vl::ui::vbCritical);
        Update1200(ctx);
    }
    EXPECT_EQ(Count("NoteTypes where NoteType = 'Group Note'"), 0);
    EXPECT_EQ(Count("DocSections where SectnType = 2"), 0);
    EXPECT_EQ(Count("DocListBar"), 0);
    EXPECT_EQ(Dump(db(), "SELECT Count(*) FROM GroupNotes WHERE sType IS NOT NULL"), QStringList{"0"});
    EXPECT_EQ(Dump(db(), "SELECT Count(*) FROM Groups WHERE NoteTypeID IS NOT NULL"), QStringList{"0"});
    // The failure stays inside the group note type: the rest of step 1200 completes and its
    // version is recorded.
    EXPECT_EQ(Count("SchemaInfo where Version = 1200"), 1);
    // A silent run has nobody to click OK: the failure goes to its log instead.
    vl::db::FailNextStatement("DocListBar");
    ctx.silentMode = true;
    ::testing::internal::CaptureStderr();
    // No message is scripted for this pass. The attachment was filled by the pass before, and the
    // injected failure must go to stderr.
    Run1200();
    EXPECT_TRUE(QString::fromStdString(::testing::internal::GetCapturedStderr()).contains(failed));
    ctx.silentMode = false;
    EXPECT_EQ(Count("DocListBar"), 0);
    // The next pass makes it.
    Run1200();
    EXPECT_EQ(Count("NoteTypes where NoteType = 'Group Note' and NoteStyle = 3"), 1);
    EXPECT_EQ(Count("DocListBar"), 3);
    // Group notes left without a type by the two failed passes are filled once the type exists.
    EXPECT_EQ(Dump(db(), "SELECT Count(*) FROM GroupNotes WHERE sType IS NULL"), QStringList{"0"});
}

TEST_F(Step1200Test, AuthSessionsKeyWithoutDuplicates) {
    Run1200(true);
    // PostgreSQL folds unquoted names to lower case, so the constraint is looked up that way
    // although the SQL writes it as authsessions$PrimaryKey.
    const QString key = "SELECT pg_get_constraintdef(oid) FROM pg_constraint WHERE conname = 'authsessions$primarykey'";
    EXPECT_EQ(Dump(db(), key), QStringList{"PRIMARY KEY (session_id, authoriz_nbr, additional_nbr, patient_id)"});
    // A key that was dropped and created again would have the same definition but a new oid, so
    // comparing oids shows that the constraint was not touched.
    const QString oid = Dump(db(), "SELECT oid FROM pg_constraint WHERE conname = 'authsessions$primarykey'").join("");
    UpdateAuthSessionsPK(ctx);  // a rerun leaves the key alone
    EXPECT_EQ(Dump(db(), "SELECT oid FROM pg_constraint WHERE conname = 'authsessions$primarykey'").join(""), oid);
}

TEST_F(Step1200Test, AuthSessionsKeyWithDuplicatesStopsBeforeAnyChange) {
    // A table an earlier update left without its key, holding rows the wider key refuses.
    db().Execute("ALTER TABLE authsessions DROP CONSTRAINT authsessions$PrimaryKey");
    // The first row repeats a combination the table already holds and the second has no patient.
    // They account for the "1 combinations" and "1 rows" in the error text below.
    db().Execute("INSERT INTO authsessions (session_id, authoriz_nbr, additional_nbr, patient_id) VALUES "
                 "(1, 'A1', 0, 'P1'), (4, 'A4', 0, NULL)");
    const QString key = "SELECT pg_get_constraintdef(oid) FROM pg_constraint WHERE conname = 'authsessions$primarykey'";
    try {
        UpdateAuthSessionsPK(ctx);
        // Reached only when the call does not throw; without it the test would pass silently in
        // that case.
        ADD_FAILURE() << "no failure";
    } catch (const vl::db::DbError& e) {
        EXPECT_EQ(e.Description(),
                  "The key of authsessions cannot include the patient: 1 combinations of session, authorization, "
                  "additional number and patient are held by more than one row; 1 rows lack one of these values. The "
                  "key was left as it is; correct those rows and run the update again.");
    }
    EXPECT_EQ(Dump(db(), key), QStringList{});
    // The three rows of the fixture and the two added here are still present: the function refuses
    // to go on and deletes nothing to make the key fit.
    EXPECT_EQ(Count("authsessions"), 5);
    // Once the rows are put right the next update adds the key.
    db().Execute("DELETE FROM authsessions WHERE ctid = (SELECT max(ctid) FROM authsessions WHERE session_id = 1)");
    db().Execute("UPDATE authsessions SET patient_id = 'P4' WHERE session_id = 4");
    UpdateAuthSessionsPK(ctx);
    EXPECT_EQ(Dump(db(), key), QStringList{"PRIMARY KEY (session_id, authoriz_nbr, additional_nbr, patient_id)"});
}

TEST_F(Step1200Test, ChatUsersWithoutPasswords) {
    // The login is written "DRX" and the provider "drx", so the view must match them without
    // regard to case. Provider "nologin" has no passwords row and must stay out of the view.
    db().Execute("INSERT INTO provider_info (id, prov_lastname, archive) VALUES ('drx', 'Doctor X', 0), ('nologin', 'N', 0)");
    db().Execute("INSERT INTO passwords (pswd_user_id, pswd_password, pswd_type_of_access) VALUES ('DRX', '\\x99'::bytea, 1)");
    Run1200(true);
    // One chat user per pass: the first administrator without a provider row.
    EXPECT_EQ(Dump(db(), "SELECT IM_UserID, IM_UserName, COALESCE(IM_UserPassword, 'null'), COALESCE(IM_Time::text, "
                         "'null'), Archive FROM VL_IMessageUsers"),
              QStringList{"aadmin|Veltrane Administrator|null|null|0"});
    // The view's column list is checked in full, so a password column added to it later would fail
    // here.
    EXPECT_EQ(Dump(db(), "SELECT column_name FROM information_schema.columns WHERE table_name = 'vchatusers' "
                         "ORDER BY ordinal_position"),
              (QStringList{"username", "userid", "im_time", "source", "archive"}));
    // Source tells the two origins apart: "O" marks the row from VL_IMessageUsers and "VL" the
    // provider who has a login.
    EXPECT_EQ(Dump(db(), "SELECT UserName, UserID, Source, archive FROM vChatUsers ORDER BY Source, UserID"),
              (QStringList{"Veltrane Administrator|aadmin|O|0", "Doctor X|drx|VL|0"}));
    Run1200();
    EXPECT_EQ(Dump(db(), "SELECT IM_UserID FROM VL_IMessageUsers ORDER BY 1"), QStringList{"aadmin"});
}

TEST_F(Step1200Test, AlertsAccessSeededOnce) {
    // The seed is derived from pswd_screen_access: "15" gives 5, an empty or missing value gives
    // null, and "1x", which is not a number, gives 0.
    db().Execute("INSERT INTO passwords (pswd_user_id, pswd_screen_access) VALUES ('u15', '15'), ('uempty', ''), "
                 "('unull', NULL), ('ux', '1x')");
    Run1200(true);
    EXPECT_EQ(Dump(db(), "SELECT pswd_user_id, COALESCE(AlertsAccess::text, 'null') FROM passwords ORDER BY 1"),
              (QStringList{"aadmin|0", "u15|5", "uempty|null", "unull|null", "ux|0", "zadmin|2"}));
    // This login comes after the first pass added and seeded the column. It stays null, because a
    // column that is already there is not seeded again.
    db().Execute("INSERT INTO passwords (pswd_user_id, pswd_screen_access) VALUES ('later', '13')");
    Run1200();
    EXPECT_EQ(Dump(db(), "SELECT COALESCE(AlertsAccess::text, 'null') FROM passwords WHERE pswd_user_id = 'later'"),
              QStringList{"null"});
}

TEST_F(Step1200Test, AlertsAccessSeedFailureIsReported) {
    db().Execute("INSERT INTO passwords (pswd_user_id, pswd_screen_access) VALUES ('u15', '15')");
    // The text picks out the seeding statement, so adding the column is not itself what fails.
    vl::db::FailNextStatement("Set AlertsAccess");
    {
        ScriptedUi ui;
        ui.ExpectMessage("The alerts access of the existing logins could not be set from their screen access; the "
                         "column was not added, and the next update adds and sets it. injected failure",
                         "Veltrane Update Error", vl::ui::vbOK, vl::ui::vbOKOnly | vl::ui::vbCritical)
            .ExpectMessage(kAttachmentNotice, "VLSchemaLift", vl::ui::vbOK);
        Update1200(ctx);
    }
    // The column has to disappear with the failed seed. Were it left behind, the next pass would
    // take it as seeded and the existing logins would stay without a value.
    EXPECT_FALSE(IsColThere(&db(), "passwords", "AlertsAccess"));
    EXPECT_EQ(Count("SchemaInfo where Version = 1200"), 1);  // the step went on to its end
    // The next pass adds the column and seeds it.
    Run1200();
    EXPECT_EQ(Dump(db(), "SELECT COALESCE(AlertsAccess::text, 'null') FROM passwords WHERE pswd_user_id = 'u15'"),
              QStringList{"5"});
}

TEST_F(Step1200Test, TablesOfTheStep) {
    Run1200(true);
    for (const char* table : {"SignatureMessages", "PDF_SQLStatements", "Pdf_Documents", "Pdf_DocumentFields",
                              "Autoreplacetext", "MedicalDecisionMakingA", "MedicalDecisionMakingB", "PatientDetailsPane",
                              "NoteReview", "TaskReminders", "AgencyDocuments", "AgencyDocumentsUsers",
                              "CompanyAnnouncements", "CompanyAnnouncementsUsers", "VLDashboards", "ProviderDashboards",
                              "Holidays", "VL_IMessage", "VL_IMessageUsers", "VL_FamilyList", "VL_FamilyMembers"})
        EXPECT_TRUE(IsTableThere(&db(), table)) << table;
    EXPECT_EQ(Dump(db(), "SELECT cat_head FROM SignatureMessages"), QStringList{"I agree with this treatment plan"});
    // Only the name is given, so the three zeros read back are the column defaults.
    db().Execute("INSERT INTO Pdf_DocumentFields (PdfFieldName) VALUES ('Name')");
    EXPECT_EQ(Dump(db(), "SELECT PdfFieldReq, PdfFieldRO, PdfFieldSig FROM Pdf_DocumentFields"), QStringList{"0|0|0"});
    // Two numbers within one session are accepted, but the same pair of session and number a
    // second time is refused.
    db().Execute("INSERT INTO MedicalDecisionMakingA (session_id, DiagnosisNo) VALUES (1, 1), (1, 2)");
    EXPECT_THROW(db().Execute("INSERT INTO MedicalDecisionMakingA (session_id, DiagnosisNo) VALUES (1, 2)"), vl::db::DbError);
    // Holidays has no such rule: two identical rows are both kept.
    db().Execute("INSERT INTO Holidays (Holiday, HolidayDate, HolidayRepeat) VALUES ('New Year', '2027/01/01', 1), "
                 "('New Year', '2027/01/01', 1)");
    EXPECT_EQ(Count("Holidays"), 2);
    // The create-if-missing texts do nothing on an existing table.
    db().Execute(PdfDocumentsTable());
    db().Execute(PdfSQLStatementsCheckedTable());
    // This text is a plain create and throws when the table exists, unlike the two above, so a
    // caller must check for the table first.
    EXPECT_THROW(db().Execute(HolidaysTable()), vl::db::DbError);
    EXPECT_EQ(GetColumnSize(&db(), "content", "response"), 1000);
    EXPECT_EQ(GetColumnSize(&db(), "MasterMedListing", "Frequency"), 80);
    EXPECT_EQ(GetColumnSize(&db(), "W_Definitions_Progress", "definition"), 500);
}

TEST_F(Step1200Test, OlderNoteReviewAndDashboardsGetTheirColumns) {
    // Both tables are created before the step with only two columns each, so the step has to
    // extend them instead of creating them.
    db().Execute("CREATE TABLE NoteReview (NoteReviewID integer, Session_id integer)");
    db().Execute("CREATE TABLE VLDashboards (DashID integer, DashName varchar(50))");
    Run1200(true);
    EXPECT_TRUE(IsColThere(&db(), "NoteReview", "LastUpdated"));
    // An existing NoteReview gains LastUpdated but not ReviewNote, so code that reads ReviewNote
    // cannot count on the column being there.
    EXPECT_FALSE(IsColThere(&db(), "NoteReview", "ReviewNote"));
    EXPECT_TRUE(IsColThere(&db(), "VLDashboards", "sqlfilteralias"));
    EXPECT_TRUE(IsColThere(&db(), "VLDashboards", "sqlfilterdatatypes"));
}

// There is no SetUp of its own: steps 1201 to 1205 must work on the plain fixture without steps
// 1100 to 1200 before them.
class Steps1201To1205Test : public ElevenTest {};

TEST_F(Steps1201To1205Test, ColumnsTitleIndexAndMarks) {
    // One row has the right code with other wording, the other has the misspelled text under
    // another code. Both must come through unchanged, so neither the code nor the text alone is
    // enough for a correction.
    db().Execute("INSERT INTO ICD10 (ICD10Code, LongDesc) VALUES ('F54', 'Psychological factors, own wording'), "
                 "('F55', ?)", {kF54MisspelledText});
    for (auto step : {Update1201, Update1202, Update1203, Update1205}) step(ctx);
    EXPECT_EQ(Dump(db(), "SELECT ICD10Code, LongDesc FROM ICD10 WHERE ICD10Code IN ('F54', 'F55') ORDER BY ID"),
              (QStringList{QString("F54|") + kF54TitleText, "F54|Psychological factors, own wording",
                           QString("F55|") + kF54MisspelledText}));
    for (const auto& [table, column] : {std::pair{"provider_info", "nadean"}, {"appointments", "createddate"},
                                        {"appointments", "lastmodifieduid"}, {"passwords", "AgencyFormsAccess"}})
        EXPECT_TRUE(IsColThere(&db(), table, column)) << column;
    EXPECT_EQ(Dump(db(), "SELECT tablename FROM pg_indexes WHERE indexname = 'idx_formfieldorder'"),
              QStringList{"userformfields"});
    EXPECT_EQ(Dump(db(), "SELECT Version FROM SchemaInfo WHERE Version > 1200 ORDER BY 1"),
              (QStringList{"1201", "1202", "1203", "1205"}));
    for (auto step : {Update1201, Update1202, Update1203, Update1205}) step(ctx);
    // The second round finds its versions recorded and adds no further rows, so the count stays at
    // four.
    EXPECT_EQ(Count("SchemaInfo where Version > 1200"), 4);
}

TEST_F(Steps1201To1205Test, IndexOfThatNameElsewhereStopsTheIndex) {
    // Index names are unique within a PostgreSQL schema, so step 1202 cannot create its own index
    // while this one holds the name. It must finish without an error and leave the index on
    // UserForms.
    db().Execute("CREATE INDEX IDX_FormFieldOrder ON UserForms (UserFormName)");
    Update1202(ctx);
    EXPECT_EQ(Dump(db(), "SELECT tablename FROM pg_indexes WHERE indexname = 'idx_formfieldorder'"),
              QStringList{"userforms"});
}

// A port index that a wider one replaced goes once the wider one is there: the planner would
// keep reading the narrow one, and every write would keep both.
TEST_F(Steps1201To1205Test, ARetiredPortIndexGoesOnceItsReplacementIsThere) {
    // This sets up the state before the replacement: the wide index is absent and the narrow one
    // present. One call must then both create the first and drop the second.
    db().Execute("DROP INDEX IF EXISTS vl_appointments_lower_clinician_day_times");
    db().Execute("CREATE INDEX IF NOT EXISTS vl_appointments_lower_clinician_date ON appointments (lower(clinicianid), dapptdate)");
    // An underscore matches any single character in LIKE, so each one is escaped to be taken
    // literally. The pattern covers both index names, so a leftover narrow index would show up in
    // the list.
    const QString listed = "SELECT indexname FROM pg_indexes WHERE indexname LIKE 'vl\\_appointments\\_lower\\_clinician%' ORDER BY 1";
    AddPortIndexes(ctx);
    EXPECT_EQ(Dump(db(), listed), QStringList{"vl_appointments_lower_clinician_day_times"});
    AddPortIndexes(ctx);  // again: nothing left to do
    EXPECT_EQ(Dump(db(), listed), QStringList{"vl_appointments_lower_clinician_day_times"});
}

}  // namespace

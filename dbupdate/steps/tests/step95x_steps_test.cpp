// Steps 950, 955, 957, 959 and 960 on a 9.0 database (after steps 901 to 904).
#include "dbupdate/content/Cipher.h"
#include "dbupdate/content/tests/ContentTexts.h"
#include "dbupdate/content/Icd10Content.h"
#include "dbupdate/probes/Probes.h"
#include "dbupdate/steps/Step950.h"
#include "dbupdate/steps/Step955.h"
#include "dbupdate/steps/Step957.h"
#include "dbupdate/steps/Step959.h"
#include "dbupdate/steps/Step960.h"
#include "dbupdate/steps/Steps901To904.h"
#include "dbupdate/steps/tests/step95x_tables.h"
#include "platform/ui/MsgBox.h"
#include "platform/win/Environment.h"
#include "platform/win/InstallSettings.h"
#include "testsupport/ScriptedUi.h"
#include "testsupport/TempFolder.h"
#include "testsupport/TestDatabase.h"

#include <QDir>
#include <gtest/gtest.h>
#include <ostream>

// Tests single steps by calling them directly on a 9.0 database that steps 901 to 904 have already
// brought forward. A test changes rows, settings, the shipped ICD-10 file or the passphrase, calls
// the step with the shared ctx, and compares the text rows that Dump and Prefs read back. Many
// tests call a step more than once, because repeating it must neither double rows nor undo a
// user's choice. PrintTo makes a failed comparison show readable text; googletest finds it by
// argument type, so it has to stand in the global namespace, where QString is declared.
inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }

using namespace vl::dbupdate;
using vl::dbupdate::testing::kIcd10NoticeText;
using vl::dbupdate::testing::kPlannerError;
using vl::dbupdate::testing::kPlannerNotice;
using vl::test::ScriptedUi;

namespace {

// Gives each record as one line with its fields joined by a bar and NULL written as <null>. Bars
// inside a value are not escaped: Dr1StResponseDelimiter|| is the detail followed by a value that
// is itself one bar.
QStringList Dump(vl::db::Connection& c, const QString& sql, const vl::db::Params& params = {}) {
    QStringList rows;
    auto rs = c.Query(sql, params);
    for (; !rs.Eof(); rs.MoveNext()) {
        QStringList fields;
        for (int i = 0; i < rs.FieldCount(); ++i) fields << (rs.Field(i).isNull() ? "<null>" : rs.Field(i).toText());
        rows << fields.join('|');
    }
    return rows;
}

class Steps95xTest : public vl::test::DbTest {
protected:
    void SetUp() override {
        DbTest::SetUp();
        vl::test::CreateNineZeroDsmTables(db());
        ctx.product = &db();
        // Reads the map at the time of the call, so a test can change settings between two runs of
        // a step. A key that is missing gives an empty text.
        ctx.setting = [this](const QString& key) { return settings.count(key) ? settings.at(key) : QString(); };
        ctx.setProgress2 = [this](int p) { progress2 << p; };
        // These need ctx.product and ctx.setting filled in first: step 904 already stores the
        // look-up addresses it builds from the two host settings.
        Update901(ctx);
        Update902(ctx);
        Update903(ctx);
        Update904(ctx);
        vl::win::SetProgramFolderOverride(program.Path());
        SetPassphrase(vl::test::kTestPassphrase);
    }
    void TearDown() override {
        vl::win::SetProgramFolderOverride(std::nullopt);
        vl::win::SetInstallSettingsOverride(std::nullopt);
        vl::db::ClearStatementFaults();
        DbTest::TearDown();
    }

    // Starts from the defaults and replaces the whole override, so nothing from an earlier call
    // remains.
    void SetPassphrase(const QString& passphrase) {
        vl::win::InstallSettings s = vl::win::InstallSettings::Defaults();
        s.icd10Passphrase = passphrase;
        vl::win::SetInstallSettingsOverride(s);
    }
    // Writes over the same file name each time. Passing another passphrase than the installed one
    // produces a list the step cannot decipher.
    void ShipList(const QByteArray& plain, const QString& passphrase = vl::test::kTestPassphrase) {
        program.Write(kIcd10EncipheredFileName, EncipherSalted(plain, passphrase));
    }
    // Covers all users and categories in order of insertion. A NULL last modifier reads as empty,
    // so ![ALL]!|Notes|0| ends with a bar.
    QStringList Prefs(const QString& detail) {
        return Dump(db(), "SELECT UP_UserID, UP_Pref_Category, UP_PD_Value, COALESCE(UP_LastModUid, '') FROM "
                          "User_Preferences WHERE UP_Pref_Detail = ? ORDER BY UP_ID",
                    {detail});
    }
    // Must be called before the step, since the scripted answer has to be waiting when the notice
    // appears. Silent runs show no notice and need no call.
    void ExpectLoadNotice(ScriptedUi& ui) { ui.ExpectMessage(kIcd10NoticeText, "Veltrane Update", vl::ui::vbOK); }

    StepContext ctx;
    std::map<QString, QString> settings = {{"Dr1StCertHost1", "ans1.erx.example.test"},
                                           {"Dr1StCertHost2", "ans2.erx.example.test"}};
    vl::test::TempFolder program;
    QList<int> progress2;
};

// ---- step 950 -------------------------------------------------------------------------

TEST_F(Steps95xTest, Step950CreatesTablesColumnsPreferencesAndMarks) {
    Update950(ctx);
    for (const char* t : {"DrFirst_Action_Cache", "DrFirst_ANS_Cache", "DrFirst_AuditLog", "DrFirst_Interface",
                          "DrFirst_URL_Cache", "Messaging"})
        EXPECT_TRUE(IsTableThere(&db(), t)) << t;
    for (auto [t, c, size] : {std::tuple{"passwords", "pswd_eRXID", 20}, {"passwords", "pswd_eRXSig", 50},
                              {"provider_info", "eRxID", 20}, {"patient_info", "eRxID", 50},
                              {"patient_docs", "document_type", 50}, {"Sessions", "NextAppointment", 20}})
        EXPECT_EQ(GetColumnSize(&db(), t, c), size) << t << "." << c;
    // The look-up addresses came with step 904; step 950 adds the service's other defaults.
    EXPECT_EQ(Dump(db(), "SELECT UP_Pref_Detail, UP_PD_Value FROM User_Preferences WHERE UP_UserID = '![ALL]!' "
                         "AND UP_Pref_Category = 'Interfaces' AND (UP_Pref_Detail LIKE 'Dr1St%' OR "
                         "UP_Pref_Detail = 'EPrescriberVendor') ORDER BY UP_ID"),
              (QStringList{"Dr1StANSURL1|https://ans1.erx.example.test/getURL", "Dr1StANSURL2|https://ans2.erx.example.test/getURL",
                           "Dr1StAspects|0", "Dr1StMode|0", "Dr1StInterface|0", "Dr1StResponseAuditLevel|1",
                           "Dr1StRetryTimeOut|10|10|0|10|2", "Dr1StResponseDelimiter||", "Dr1StSSOLoginService|rcopia",
                           "Dr1StEngineErrThreshold|1", "Dr1StANSErrThreshold|3", "EPrescriberVendor|0",
                           "Dr1StRemindersDisplay|1"}));
    EXPECT_EQ(Prefs("ShowActiveMedsOnly"), QStringList{"![ALL]!|Notes|0|"});
    EXPECT_EQ(Prefs("AutoUpdate"), QStringList{"![ALL]!|General|1|"});
    EXPECT_EQ(Dump(db(), "SELECT list_name, list_name_engl, list_field_name FROM List_of_Lists"),
              QStringList{"AttachmentTypes|Attachment Types|Attachment_Type"});
    EXPECT_EQ(Dump(db(), "SELECT count(*) FROM User_Preferences WHERE UP_DateCreated IS NULL"), QStringList{"0"});
    EXPECT_EQ(Dump(db(), "SELECT Version FROM SchemaInfo WHERE Version >= 950 ORDER BY 1"),
              (QStringList{"950", "951", "952", "953"}));
    // The creation defaults of the cache and the audit log.
    db().Execute("INSERT INTO DrFirst_Action_Cache (DActC_WebServiceCall) VALUES (?)", {"call"});
    // The insert names a single column, so the number and the creation date can only come from the
    // defaults of the table.
    EXPECT_EQ(Dump(db(), "SELECT DActC_ID FROM DrFirst_Action_Cache WHERE DActC_DateCreated IS NOT NULL"), QStringList{"1"});
}

TEST_F(Steps95xTest, Step950CreatesEachMissingLinkTableEvenWhenTheCacheExists) {
    // A table of one column stands for a partly built installation. The final SELECT * giving just
    // 7 shows that the step neither replaced the table nor added columns to it, while the four
    // other tables were still created.
    db().Execute("CREATE TABLE DrFirst_Action_Cache (DActC_ID integer)");
    db().Execute("INSERT INTO DrFirst_Action_Cache VALUES (7)");
    Update950(ctx);
    for (const char* t : {"DrFirst_ANS_Cache", "DrFirst_AuditLog", "DrFirst_Interface", "DrFirst_URL_Cache"})
        EXPECT_TRUE(IsTableThere(&db(), t)) << t;
    EXPECT_EQ(Dump(db(), "SELECT * FROM DrFirst_Action_Cache"), QStringList{"7"});
}

TEST_F(Steps95xTest, Step950InsertsOnlyTheServiceKeysNoUserHasYet) {
    // Step 904 stored these two rows during SetUp; they have to go before the run without host
    // settings can show anything.
    db().Execute("DELETE FROM User_Preferences WHERE UP_Pref_Detail LIKE 'Dr1StANSURL%'");
    db().Execute("INSERT INTO User_Preferences (UP_UserID, UP_Pref_Category, UP_Pref_Detail, UP_PD_Value) "
                 "VALUES ('jdoe', 'Interfaces', 'Dr1StMode', '2')");
    settings.clear();  // no host settings: the look-up addresses are left out, not stored empty
    Update950(ctx);
    EXPECT_EQ(Prefs("Dr1StMode"), QStringList{"jdoe|Interfaces|2|"});
    EXPECT_EQ(Prefs("Dr1StAspects"), QStringList{"![ALL]!|Interfaces|0|"});
    EXPECT_TRUE(Prefs("Dr1StANSURL1").isEmpty());
    // Once the installation names the hosts, the next run adds exactly those two rows.
    settings = {{"Dr1StCertHost1", "ans1.erx.example.test"}, {"Dr1StCertHost2", "ans2.erx.example.test"}};
    Update950(ctx);
    Update950(ctx);
    EXPECT_EQ(Prefs("Dr1StANSURL1"), QStringList{"![ALL]!|Interfaces|https://ans1.erx.example.test/getURL|"});
    EXPECT_EQ(Prefs("Dr1StANSURL2"), QStringList{"![ALL]!|Interfaces|https://ans2.erx.example.test/getURL|"});
    // The thirteen are ten all-users defaults from the first run, the two addresses added later,
    // and jdoe's own Dr1StMode, which keeps its all-users default out.
    EXPECT_EQ(Dump(db(), "SELECT count(*) FROM User_Preferences WHERE UP_Pref_Category = 'Interfaces' "
                         "AND (UP_Pref_Detail LIKE 'Dr1St%' OR UP_Pref_Detail = 'EPrescriberVendor')"),
              QStringList{"13"});
}

// The all-users default becomes 1 only when CompanyInfo has both a Userid and a UserName; an empty
// or NULL one leaves it at 0. The row of jdoe stays 0 in each case.
TEST_F(Steps95xTest, Step950TurnsTheVendorDefaultOnOnceAndNeverAUsersOwnChoice) {
    struct Case {
        const char* userid;
        const char* username;
        const char* expectedDefault;
    } cases[] = {
        {"acct-17", "practice", "1"},
        {"acct-17", "", "0"},
        {"acct-17", nullptr, "0"},
        {nullptr, "practice", "0"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.userid ? c.userid : "<null>") + "/" + (c.username ? c.username : "<null>"));
        db().Execute("DELETE FROM CompanyInfo");
        db().Execute("DELETE FROM User_Preferences WHERE UP_Pref_Category = 'Interfaces'");
        // Without its marks the step treats the database as new to it, which the vendor switch
        // depends on. The runs after the loop keep the marks, and there the value stays at 0.
        db().Execute("DELETE FROM SchemaInfo WHERE Version >= 950");
        db().Execute("INSERT INTO CompanyInfo (CompanyName, Userid, UserName) VALUES ('Practice', ?, ?)",
                     {c.userid ? vl::db::Value(c.userid) : vl::db::Value(), c.username ? vl::db::Value(c.username) : vl::db::Value()});
        // The user's own choice, then the default (a user's row alone would keep the default out).
        db().Execute("INSERT INTO User_Preferences (UP_UserID, UP_Pref_Category, UP_Pref_Detail, UP_PD_Value) "
                     "VALUES ('jdoe', 'Interfaces', 'EPrescriberVendor', '0'), ('![ALL]!', 'Interfaces', 'EPrescriberVendor', '0')");
        Update950(ctx);
        EXPECT_EQ(Prefs("EPrescriberVendor"),
                  (QStringList{"jdoe|Interfaces|0|", QString("![ALL]!|Interfaces|%1|").arg(c.expectedDefault)}));
    }
    // Once: an administrator who sets the default back keeps it on later runs.
    db().Execute("UPDATE User_Preferences SET UP_PD_Value = '0' WHERE UP_Pref_Detail = 'EPrescriberVendor'");
    // Both account fields are filled again, so only the earlier run can be what keeps the default
    // from being switched on.
    db().Execute("UPDATE CompanyInfo SET Userid = 'acct-17', UserName = 'practice'");
    Update950(ctx);
    Update950(ctx);
    EXPECT_EQ(Prefs("EPrescriberVendor"), (QStringList{"jdoe|Interfaces|0|", "![ALL]!|Interfaces|0|"}));
}

// The item is found by its question text and not by its number: 7 and 8 share the question and
// both change, while 9 has the same mask and does not. 12345 becomes 123456, and a mask that
// already has six answers gets no second 6.
TEST_F(Steps95xTest, Step950GivesTheBodilyPainItemASixthAnswerOnlyFromFive) {
    for (const char* mask : {"12345", "123456"}) {
        SCOPED_TRACE(mask);
        db().Execute("DELETE FROM Measure_HSQ");
        db().Execute("INSERT INTO Measure_HSQ (ItemNo, Item, Mask) VALUES (7, ?, ?), (8, ?, '12345'), (9, 'Other item', '12345')",
                     {kBodilyPainQuestion, mask, kBodilyPainQuestion});
        Update950(ctx);
        EXPECT_EQ(Dump(db(), "SELECT ItemNo, Mask FROM Measure_HSQ ORDER BY ItemNo"),
                  (QStringList{"7|123456", "8|123456", "9|12345"}));
    }
    // A mask of four answers is neither of the known forms and has to stay as it is.
    db().Execute("UPDATE Measure_HSQ SET Mask = '1234' WHERE ItemNo < 9");
    Update950(ctx);
    EXPECT_EQ(Dump(db(), "SELECT ItemNo, Mask FROM Measure_HSQ ORDER BY ItemNo"), (QStringList{"7|1234", "8|1234", "9|12345"}));
}

// ---- step 955 and the ICD-10 content ------------------------------------------------

TEST_F(Steps95xTest, Step955LoadsTheEncipheredListWithTheRightPassphrase) {
    ShipList(vl::test::SmallIcd10List());
    ScriptedUi ui;
    ExpectLoadNotice(ui);
    Update955(ctx);
    // The ids follow the order of the lines in the file. A line has four fields, none of them for
    // DSMDesc, which therefore stays NULL. The third row also checks that an apostrophe and an
    // accented letter survive deciphering and insertion.
    EXPECT_EQ(Dump(db(), "SELECT ID, ICD10Code, ICD9Code, ShortDesc, LongDesc, DSMDesc FROM ICD10 ORDER BY ID"),
              (QStringList{"1|F32.9|296.20|Major depressive disorder, single episode, unsp|"
                           "Major depressive disorder, single episode, unspecified|<null>",
                           "2|F42|300.3|Obsessive-compulsive disorder|Obsessive-compulsive disorder|<null>",
                           QString::fromUtf8("3|Z63.0|V61.10|Problems in relationship with spouse or partner|"
                                             "Partner's relational problems, caf\u00e9 note|<null>")}));
    // Three lines are 0 percent throughout and the panel is set back to 0.
    for (int p : progress2) EXPECT_EQ(p, 0);
    EXPECT_GE(progress2.size(), 2);
    // Only the enciphered file is in the program folder: no plain copy was written.
    EXPECT_EQ(QDir(program.Path()).entryList(QDir::Files | QDir::Hidden), QStringList{kIcd10EncipheredFileName});
    for (const char* t : {"VLToolbar", "DXSpecifiers", "diagnosis_icd10", "Phrases", "PhraseCategories"})
        EXPECT_TRUE(IsTableThere(&db(), t)) << t;
    EXPECT_EQ(Dump(db(), "SELECT SectnName, SectnForm, IsUserForm, UserFormID FROM DocSections"),
              QStringList{"DSM/ICD Diagnosis|frmDSMNew|0|0"});
    EXPECT_TRUE(IsColThere(&db(), "report_headers", "locationid"));
    EXPECT_EQ(GetColumnSize(&db(), "diagnosis_icd10", "dxStatus"), 10);
    EXPECT_TRUE(IsValueThere(&db(), "SchemaInfo", "version", "955"));
}

// Each case has to stop the step with a message that tells the cause, leave ICD10 empty and write
// no mark. In the case with a bad second line the first line is valid, and even that one must not
// be stored.
TEST_F(Steps95xTest, Step955StopsWithNothingInsertedForABadPassphraseOrList) {
    struct Case {
        const char* name;
        QByteArray plain;
        QString shippedWith;
        QString installed;
        QString messagePart;
    } cases[] = {
        {"wrong passphrase", vl::test::SmallIcd10List(), vl::test::kTestPassphrase, "Kx7#pQ2mRt9vX", "passphrase is wrong"},
        {"three fields", "F32.9\t296.20\tShort\r\n", vl::test::kTestPassphrase, vl::test::kTestPassphrase, "Line 1"},
        {"ICD-9 list", "1\t296.20\tMajor depressive disorder\tx\r\n", vl::test::kTestPassphrase, vl::test::kTestPassphrase,
         "does not begin with an ICD-10 code"},
        {"second line bad", "F42\t300.3\ta\tb\r\nnot a code\r\n", vl::test::kTestPassphrase, vl::test::kTestPassphrase,
         "Line 2"},
        {"no passphrase", vl::test::SmallIcd10List(), vl::test::kTestPassphrase, "", "ICD10Passphrase is not set"},
        // What a wrong passphrase gives when its bytes happen to pass the padding check.
        {"deciphered bytes that are no list", QByteArray("\x9c\x01\xfe\x17\x80\t\x05", 7), vl::test::kTestPassphrase,
         vl::test::kTestPassphrase, "The passphrase may be wrong (the installation setting [Content] ICD10Passphrase in "},
    };
    ctx.silentMode = true;  // no notice: the failure is what is looked at
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ShipList(c.plain, c.shippedWith);
        SetPassphrase(c.installed);
        try {
            Update955(ctx);
            // ADD_FAILURE does not leave the test, so the checks below and the remaining cases
            // still run.
            ADD_FAILURE() << "the step did not stop";
        } catch (const vl::db::DbError& e) {
            EXPECT_TRUE(e.Description().contains(c.messagePart)) << e.Description().toStdString();
            // The message may name the setting but must not reveal its value. Every text contains
            // the empty string, so the case without a passphrase searches for a control character
            // instead.
            EXPECT_FALSE(e.Description().contains(c.installed.isEmpty() ? "\x01" : c.installed));
        }
        // The count only works if the table exists, so the step creates ICD10 before the load can
        // fail.
        EXPECT_EQ(Dump(db(), "SELECT count(*) FROM ICD10"), QStringList{"0"});
        EXPECT_FALSE(IsValueThere(&db(), "SchemaInfo", "version", "955"));
        EXPECT_EQ(QDir(program.Path()).entryList(QDir::Files), QStringList{kIcd10EncipheredFileName});
    }
    // With the right file and passphrase the next run loads the list.
    ShipList(vl::test::SmallIcd10List());
    SetPassphrase(vl::test::kTestPassphrase);
    Update955(ctx);
    EXPECT_EQ(Dump(db(), "SELECT count(*) FROM ICD10"), QStringList{"3"});
}

TEST_F(Steps95xTest, Step955MissingContentFileStopsTheStep) {
    ScriptedUi ui;
    // No list is shipped in this test, yet the notice is expected: it appears before the missing
    // file stops the step.
    ExpectLoadNotice(ui);
    EXPECT_THROW(Update955(ctx), vl::db::DbError);
    EXPECT_EQ(Dump(db(), "SELECT count(*) FROM ICD10"), QStringList{"0"});
}

TEST_F(Steps95xTest, Step955LoadStoppedPartWayLeavesTheTableEmptyAndARerunLoadsIt) {
    // The database refuses one code far into the list.
    QByteArray plain;
    // Gives a hundred codes to each number, from F10.0 to F39.99. The first code in F38 belongs to
    // i = 2800, since 10 + 2800 / 100 is 38, so 2800 good lines come before the one the constraint
    // refuses.
    for (int i = 0; i < 3000; ++i)
        plain += QStringLiteral("F%1.%2\t%3\tShort %4\tLong %4\r\n").arg(10 + i / 100).arg(i % 100).arg(290 + i % 20).arg(i).toLatin1();
    ShipList(plain);
    ctx.silentMode = true;
    // Created ahead of the step so that the constraint can be added before any row is loaded.
    db().Execute(ICD10Table());
    db().Execute("ALTER TABLE ICD10 ADD CONSTRAINT no_f38 CHECK (ICD10Code NOT LIKE 'F38.%')");
    // The load builds the two secondary indexes after its rows; failed or not, they stay as made.
    const char* const indexes =
        "SELECT indexdef FROM pg_indexes WHERE lower(tablename) = 'icd10' AND indexname <> 'pk_icd10' ORDER BY 1";
    const QStringList made = Dump(db(), indexes);
    ASSERT_EQ(made.size(), 2);
    EXPECT_THROW(Update955(ctx), vl::db::DbError);
    EXPECT_EQ(Dump(db(), "SELECT count(*) FROM ICD10"), QStringList{"0"});
    EXPECT_EQ(Dump(db(), indexes), made);

    db().Execute("ALTER TABLE ICD10 DROP CONSTRAINT no_f38");
    // The failed load has reported progress too, and the exact list checked at the end must come
    // from the second load alone.
    progress2.clear();
    Update955(ctx);
    // 3000 rows with a distance of 2999 between first and last id leave no gap. The first id
    // itself is not checked, as the refused load may have used up numbers.
    EXPECT_EQ(Dump(db(), "SELECT count(*), max(ID) - min(ID) FROM ICD10"), QStringList{"3000|2999"});
    EXPECT_EQ(Dump(db(), "SELECT ICD10Code FROM ICD10 ORDER BY ID LIMIT 2"), (QStringList{"F10.0", "F10.1"}));
    EXPECT_EQ(Dump(db(), indexes), made);
    // 3000 lines of 90741 reach 3 percent, and the panel ends at 0.
    EXPECT_EQ(progress2, (QList<int>{0, 3, 0}));
}

TEST_F(Steps95xTest, Step955OnAFilledListDecipersNothingAndShowsNothing) {
    db().Execute(ICD10Table());
    db().Execute("INSERT INTO ICD10 (ICD10Code) VALUES ('F99')");
    db().Execute("CREATE TABLE VLToolbar (CName varchar(50), CLine varchar(250), CTip varchar(50))");
    db().Execute("INSERT INTO VLToolbar (CName) VALUES ('Notes')");
    ScriptedUi ui;  // no notice expected, and there is no content file at all
    Update955(ctx);
    EXPECT_EQ(Dump(db(), "SELECT ICD10Code FROM ICD10"), QStringList{"F99"});
    // The toolbar table was made without CSwitch. The step adds the column to the existing table,
    // and the Notes row is still there afterwards.
    EXPECT_EQ(GetColumnSize(&db(), "VLToolbar", "CSwitch"), 250);
    EXPECT_EQ(Dump(db(), "SELECT CName FROM VLToolbar"), QStringList{"Notes"});
}

TEST_F(Steps95xTest, Icd10ProgressFollowsTheShippedLineCount) {
    // The percentage is rounded to the nearest whole number of 90741 lines: 453 lines are 0.499
    // percent and give 0, 454 are 0.5003 and give 1. 120000 lines would be 132 percent and are
    // held at 100.
    struct { long long line; int percent; } cases[] = {{1, 0}, {453, 0}, {454, 1}, {45370, 50}, {90741, 100}, {120000, 100}};
    for (auto c : cases) EXPECT_EQ(Icd10Progress(c.line), c.percent) << c.line;
}

// ---- steps 957, 959, 960 -----------------------------------------------------------------

TEST_F(Steps95xTest, Step957WidensTheDiagnosisStatusAndNumbersTheMessages) {
    // The column is only ever widened: a width of 10 becomes 20, while 30 stays 30 and is not cut
    // back.
    for (auto [declared, expected] : {std::pair{10, 20}, {30, 30}}) {
        SCOPED_TRACE(declared);
        db().Execute("DROP TABLE IF EXISTS diagnosis_icd10");
        db().Execute(QStringLiteral("CREATE TABLE diagnosis_icd10 (session_id integer NOT NULL, DxStatus varchar(%1) NOT NULL)")
                         .arg(declared));
        db().Execute("INSERT INTO diagnosis_icd10 VALUES (1, 'Active')");
        Update957(ctx);
        EXPECT_EQ(GetColumnSize(&db(), "diagnosis_icd10", "DxStatus"), expected);
        EXPECT_EQ(Dump(db(), "SELECT DxStatus FROM diagnosis_icd10"), QStringList{"Active"});
    }
    // The 9.0 table has no number yet: the numbering starts with the existing rows.
    db().Execute("DELETE FROM Messages");
    db().Execute("INSERT INTO Messages (MsgText) VALUES ('a'), ('b')");
    Update957(ctx);
    // The repeated run must not number the rows afresh; a row inserted later simply continues with
    // 3.
    Update957(ctx);
    EXPECT_EQ(Dump(db(), "SELECT MsgId, MsgText FROM Messages ORDER BY MsgId"), (QStringList{"1|a", "2|b"}));
    db().Execute("INSERT INTO Messages (MsgText) VALUES ('c')");
    EXPECT_EQ(Dump(db(), "SELECT MsgId FROM Messages WHERE MsgText = 'c'"), QStringList{"3"});
    EXPECT_TRUE(IsValueThere(&db(), "SchemaInfo", "version", "957"));
}

TEST_F(Steps95xTest, Steps959And960AddTheirPreferencesAlertsAndMarks) {
    // The category is in small letters, yet it counts as the same preference as NOTES, so no
    // all-users default is added beside it.
    db().Execute("INSERT INTO User_Preferences (UP_UserID, UP_Pref_Category, UP_Pref_Detail, UP_PD_Value) "
                 "VALUES ('jdoe', 'notes', 'DSMICDPrintOption', '1')");
    Update959(ctx);
    Update960(ctx);
    EXPECT_EQ(Prefs("Educ_HearingImpaired"), QStringList{"![ALL]!|NOTES|hearing impaired|admin"});
    EXPECT_EQ(Prefs("DSMICDPrintOption"), QStringList{"jdoe|notes|1|"});
    EXPECT_TRUE(IsTableThere(&db(), "Patient_Alerts"));
    db().Execute("INSERT INTO Patient_Alerts (patient_id, alert_type, Alert, Status) VALUES ('P1', 'Check-In', 'x', 1)");
    EXPECT_EQ(Dump(db(), "SELECT patientAlertsID FROM Patient_Alerts"), QStringList{"1"});
    // Two steps leave three marks, with 961 written in addition to their own numbers.
    EXPECT_EQ(Dump(db(), "SELECT Version FROM SchemaInfo WHERE Version >= 959 ORDER BY 1"),
              (QStringList{"959", "960", "961"}));
}

}  // namespace

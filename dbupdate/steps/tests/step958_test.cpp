// Step 958: default preferences from veltrane.ini, patient_photos, MedItems and its texts.
#include "dbupdate/content/DefaultPreferences.h"
#include "dbupdate/probes/Probes.h"
#include "dbupdate/steps/Step958.h"
#include "dbupdate/steps/tests/content_steps_fixture.h"
#include "platform/win/DataFolderProvider.h"
#include "testsupport/ScriptedUi.h"

namespace vl::dbupdate::testing {
namespace {

// Runs Update958 on a test database and reads the result back as text rows and counts. The fixture
// points the configuration and data folders at one temporary folder, so veltrane.ini is found
// there even when ctx holds no path to it. A test prepares the ini file or existing rows, calls
// Update958(ctx), and then compares User_Preferences, MedItems and the SchemaInfo mark.
// Preferences() gives whole rows to set against DefaultsWithoutIni(), while Value() looks at one
// detail of the all-users owner.
class Step958Test : public ContentStepsTest {
protected:
    void SetUp() override {
        ContentStepsTest::SetUp();
        // No configuration folder of the machine is consulted.
        vl::win::DataFolders folders;
        folders.separateFolders = true;
        folders.configFolder = config.Path();
        folders.dataFolder = folders.scratchFolder = config.Path();
        // The step looks in the configuration folder when ctx names no ini file, so this must be
        // in place before a test calls it.
        vl::win::SetDataFoldersOverride(folders);
    }
    void TearDown() override {
        // The override is held outside the fixture and would otherwise send later tests to this
        // test's temporary folder.
        vl::win::SetDataFoldersOverride(std::nullopt);
        ContentStepsTest::TearDown();
    }
    void WriteIni(const QByteArray& bytes) { ctx.iniFilePath = config.Write("veltrane.ini", bytes); }
    // Ordering by UP_ID makes a comparison cover the order of insertion as well as the content.
    // The condition is pasted into the SQL text and must be a complete expression; the default
    // true keeps each row outside Interfaces.
    QStringList Preferences(const QString& where = "true") {
        return Dump(db(), "Select UP_UserID, UP_Pref_Category, UP_Pref_Detail, UP_PD_Value, UP_LastModUid from "
                          "User_Preferences Where UP_Pref_Category Not In ('Interfaces') And (" + where + ") Order by UP_ID");
    }
    // Joins all matching all-users values, so a duplicate shows: D:\Site and C:\Word would give
    // "D:\Site,C:\Word". An empty result means either no row or one row with an empty value; a
    // test that must tell them apart counts rows as well.
    QString Value(const QString& detail) {
        auto rs = db().Query("Select UP_PD_Value from User_Preferences Where UP_Pref_Detail = ? And UP_UserID = ? "
                             "Order by UP_ID", {detail, kAllUsers});
        QStringList values;
        for (; !rs.Eof(); rs.MoveNext()) values << (rs.Field("UP_PD_Value").isNull() ? "<null>" : rs.Text("UP_PD_Value"));
        return values.join(",");
    }

    vl::test::TempFolder config;
};

// The 38 expected rows in order of insertion, each as user, category, detail, value and last
// modifier. General|WPPath||admin is a row with an empty value, not a missing one. A default added
// to the step needs its line here at the same position.
QStringList DefaultsWithoutIni() {
    const QString a = "![ALL]!|";
    return {
        a + "General|Reminders|On|admin",        a + "General|Sound|Off|admin",
        a + "General|RecallPassword|Off|admin",   a + "General|RetainMsgs|5|admin",
        a + "General|TxPlanDays|14|admin",        a + "General|VLWP|True|admin",
        a + "General|WPPath||admin",              a + "General|DisplayNotes|0|admin",
        a + "General|ElectronicRecord|False|admin", a + "General|SupervisorMustSign|0|admin",
        a + "General|WordUsage|Patient|admin",    a + "General|PatPreferences|10111111|admin",
        a + "General|ShowTasks|True|admin",       a + "General|Program||admin",
        a + "General|WPNoteExport||admin",        a + "General|MSNarrative|1|admin",
        a + "General|RtrnBasedPatFind|False|admin", a + "General|Sidebar|On|admin",
        a + "General|Toolbar|On|admin",           a + "General|TaskState|0|admin",
        a + "General|PreviewFont|Arial|admin",    a + "General|PageHeader||admin",
        a + "General|PageHeaderOther||admin",     a + "USER|UID||admin",
        a + "Morvessa|MorvessaDBVersion||admin",  a + "Morvessa|MorvessaDBPath||admin",
        a + "GENERAL|AllowNewIncident|0|admin",   a + "SchedulerGeneral|TimeUnit|15|admin",
        a + "SchedulerGeneral|TimeType|Split|admin", a + "SchedulerGeneral|MilitaryTime|False|admin",
        a + "SchedulerGeneral|StartTime|9|admin", a + "SchedulerGeneral|EndTime|19|admin",
        a + "SchedulerGeneral|TaskRollOver|False|admin", a + "SchedulerGeneral|ShowNonPrime|1|admin",
        a + "SchedulerGeneral|WeekCols|5|admin",
        a + "SchedulerGeneral|eMailReminder|This e-mail is to remind you of your appointment on [DATE] at [TIME] "
            "with [THERAPIST].|admin",
        a + "Interface|HideHotNote|False|admin",  a + "General|Dictionary|0|admin",
    };
}

TEST_F(Step958Test, WithoutAnIniEveryRowGetsItsDefault) {
    Update958(ctx);
    EXPECT_EQ(Preferences(), DefaultsWithoutIni());
    EXPECT_EQ(Count("User_Preferences Where UP_DateCreated IS NULL"), 0);
    // The texts are compared letter by letter. The item numbers have gaps, as 4 and 10 to 12 get
    // no row, which leaves the twelve rows counted after the second run.
    EXPECT_EQ(Dump(db(), "Select MedItemType, MedItemNo, MedItem, UID from MedItems Order by MedItemNo"),
              QStringList({
                  "ROS|0|denies fevers, chills, sweats, anorexia, fatigue, malaise, weight loss or appetite change, "
                  "impaired sleep|![ALL]!",
                  "ROS|1|denies rash, itching, dryness, suspicious lesions|![ALL]!",
                  "ROS|2|denies blurring, diplopia, irritation, discharge, vision loss, eye pain, photophobia, denies "
                  "ear pain or discharge, tinnitus, decreased hearing, nasal obstruction or discharge, nosebleeds, "
                  "sore throat, horseness, dysphagia|![ALL]!",
                  "ROS|3|denies chest pains, palpitations, syncope, dyspnea on exertion, PND, peripheral edema|![ALL]!",
                  "ROS|5|denies cough, dyspnea, excessive sputum, hemoptysis, wheezing|![ALL]!",
                  "ROS|6|denies nausea, vomiting, diarrhea, constipation, change in bowel habits, abdominal pain, "
                  "meiena, hematochezia, jaundice|![ALL]!",
                  "ROS|7|denies dysuria, nocturia, hematuria, hesitancy, incontinence|![ALL]!",
                  "ROS|8|denies transient paralysis, weakness, parethesias, seizures, syncope, tremors, vertigo, "
                  "memory loss|![ALL]!",
                  "ROS|9|denies impotence, discharge, genital sores, or decreased libido|![ALL]!",
                  "ROS|13|denies discharge, dysmenorrea, genital sores, or decreased libido|![ALL]!",
                  "ROS|14|denies back pain, joint pain and swelling, muscle cramps and weakness, stiffness, "
                  "arthritis|![ALL]!",
                  "ROS|15|denies abnormal bruising, bleeding, enlarged lymph nodes, urticaria, hay fever, persistent "
                  "infections, or HIV exposure|![ALL]!",
              }));
    EXPECT_EQ(GetColumnType(&db(), "patient_photos", "patient_pic"), 205);
    EXPECT_EQ(Dump(db(), "Select pg_get_constraintdef(oid) from pg_constraint Where conname = 'pk_patient_photos'"),
              QStringList({"PRIMARY KEY (patient_id)"}));
    EXPECT_EQ(Count("SchemaInfo Where Version = 958"), 1);

    Update958(ctx);  // a second run adds nothing
    EXPECT_EQ(Preferences(), DefaultsWithoutIni());
    EXPECT_EQ(Count("MedItems"), 12);
    EXPECT_EQ(Count("SchemaInfo Where Version = 958"), 1);
}

TEST_F(Step958Test, IniValuesAreStoredAsRead) {
    // Sound is empty and RetainMsgs holds only blanks; both count as not set and end as the
    // defaults Off and 5. The single byte E9 must come out as an accented e, so the file cannot be
    // read as UTF-8, and the apostrophe has to survive the insert.
    WriteIni("[SQLServer]\r\nDataSource=db1\r\n[GENERAL]\r\nReminders=Off\r\nSound=\r\nRetainMsgs=   \r\n"
             "VLWP=False\r\nWPPath=C:\\Notes\\Word\r\nPageHeader=O'Brien & Caf\xE9 Counseling\r\n"
             "[USER]\r\nUID=jdoe\r\n[Morvessa]\r\nMorvessaDBPath=\\\\srv\\morvessa\r\n");
    Update958(ctx);
    const struct { const char* detail; QString value; } cases[] = {
        {"Reminders", "Off"}, {"Sound", "Off"}, {"RetainMsgs", "5"}, {"VLWP", "False"}, {"WPPath", "C:\\Notes\\Word"},
        {"PageHeader", QString::fromUtf8("O'Brien & Caf\u00e9 Counseling")}, {"UID", "jdoe"},
        {"MorvessaDBPath", "\\\\srv\\morvessa"}, {"MorvessaDBVersion", ""},
    };
    for (const auto& c : cases) EXPECT_EQ(Value(c.detail), c.value) << c.detail;
}

// The ini path is stored only if VLWP reads exactly False and neither preference has a row yet. On
// an empty table VLWP=False with WPPath=C:\Word gives C:\Word, while false in small letters gives
// an empty path. An existing D:\Site stays the single value whatever VLWP says.
TEST_F(Step958Test, WordProcessorPathFollowsTheEditorSetting) {
    const struct {
        QByteArray ini;
        bool wpPathRowBefore;
        bool vlwpRowBefore;
        QString wpPath;  // the all-users WPPath values afterwards
    } cases[] = {
        {"[GENERAL]\r\nWPPath=C:\\Word\r\n", false, false, ""},                     // VLWP missing: True
        {"[GENERAL]\r\nVLWP=False\r\nWPPath=C:\\Word\r\n", false, false, "C:\\Word"},
        {"[GENERAL]\r\nVLWP=false\r\nWPPath=C:\\Word\r\n", false, false, ""},       // only "False" itself
        {"[GENERAL]\r\nWPPath=C:\\Word\r\n", true, false, "D:\\Site"},              // never a second WPPath row
        {"[GENERAL]\r\nVLWP=False\r\nWPPath=C:\\Word\r\n", true, false, "D:\\Site"},
        {"[GENERAL]\r\nVLWP=False\r\nWPPath=C:\\Word\r\n", false, true, ""},        // VLWP there: WPPath untouched
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.ini.toStdString());
        // The cases share one database, and rows left by the case before would keep the step from
        // writing this case's values. The SchemaInfo mark stays, so the step has to do its work
        // even when version 958 is already marked.
        db().Execute("Delete from User_Preferences");
        if (c.wpPathRowBefore)
            db().Execute("Insert into User_Preferences (UP_UserID, UP_Pref_Category, UP_Pref_Detail, UP_PD_Value) "
                         "Values ('![ALL]!', 'General', 'WPPath', 'D:\\Site')");
        if (c.vlwpRowBefore)
            db().Execute("Insert into User_Preferences (UP_UserID, UP_Pref_Category, UP_Pref_Detail, UP_PD_Value) "
                         "Values ('jdoe', 'General', 'VLWP', 'True')");
        WriteIni(c.ini);
        Update958(ctx);
        EXPECT_EQ(Value("WPPath"), c.wpPath);
    }
}

TEST_F(Step958Test, TheSitesIniIsReadAlsoWhenTheServerCameFromTheCommandLine) {
    // Written without WriteIni, which would also put the path into ctx.
    config.Write("veltrane.ini", "[GENERAL]\r\nReminders=Off\r\nWordUsage=Client\r\n");
    ctx.iniFilePath.clear();  // start-up took the server from the command line
    Update958(ctx);
    EXPECT_EQ(Value("Reminders"), "Off");
    EXPECT_EQ(Value("WordUsage"), "Client");
}

TEST_F(Step958Test, AnyUsersRowCountsAndIsLeftAlone) {
    // Both rows count although they look different from the defaults: Sound is marked deleted by
    // UP_DateDeleted, and the TimeUnit row uses other letter case in category and detail.
    db().Execute("Insert into User_Preferences (UP_UserID, UP_Pref_Category, UP_Pref_Detail, UP_PD_Value, UP_DateDeleted) "
                 "Values ('jdoe', 'General', 'Sound', 'On', LOCALTIMESTAMP), ('jdoe', 'schedulergeneral', 'TIMEUNIT', '30', NULL)");
    db().Execute(MedItemsTable());
    // One row of another type is enough to keep the twelve texts out, because the step fills
    // MedItems only when it is empty.
    db().Execute("Insert into MedItems (MedItemType, MedItemNo, MedItem, UID) Values ('PE', 1, 'normal', '![ALL]!')");
    Update958(ctx);
    // Sound and TimeUnit are held back from the 38 defaults, which leaves 36 new rows. The count
    // below is needed because Value() would give the same empty text for an added row without a
    // value.
    EXPECT_EQ(Value("Sound"), "");
    EXPECT_EQ(Value("TimeUnit"), "");
    EXPECT_EQ(Count("User_Preferences Where UP_Pref_Category <> 'Interfaces'"), 38);  // 36 new ones and the two of jdoe
    EXPECT_EQ(Count("MedItems"), 1);
}

TEST_F(Step958Test, AnIniValueTooLongForItsPreferenceStopsTheStepNamingIt) {
    WriteIni("[GENERAL]\r\nPageHeader=" + QByteArray(300, 'h') + "\r\n");
    try {
        Update958(ctx);
        FAIL() << "the step went on";
    } catch (const vl::db::DbError& e) {
        EXPECT_EQ(e.Description(), "The value of [GENERAL] PageHeader in veltrane.ini is 300 characters long, but the "
                                   "preference holds at most 255. Shorten it and run the update again.");
    }
    // PageHeader comes after 21 other defaults, yet none of those may remain once its value has
    // stopped the step.
    EXPECT_EQ(Count("User_Preferences Where UP_Pref_Category <> 'Interfaces'"), 0);
    EXPECT_EQ(Count("SchemaInfo Where Version = 958"), 0);
}

}  // namespace
}  // namespace vl::dbupdate::testing

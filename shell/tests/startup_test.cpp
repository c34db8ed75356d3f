// Start-up of the main window: configuration files, default print keys, the connection,
// and the sign-in by dialog and by command-line hand-over.

#include "core/dezazida.h"
#include "core/settings.h"
#include "platform/ui/MsgBox.h"
#include "platform/win/InstallSettings.h"
#include "platform/win/MachinePolicy.h"
#include "platform/win/tests/WinTestHelpers.h"
#include "shell/mdisched.h"
#include "shell/tests/ShellTest.h"

#include <QDialog>
#include <QFile>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>

#include <unistd.h>

namespace vl::shell::test {
namespace {

using vl::core::State;
using vl::ui::vbExclamation;
using vl::ui::vbInformation;
using vl::ui::vbOK;

// Expected when a hand-over names an unknown user, a type that differs from the stored one, a
// malformed command line, or a user without a provider row. The dialog answers an unknown ID with
// kInvalid instead.
const QString kNoProvider =
    QStringLiteral("No Provider name associated with this UID. See your System Administrator.");
// Expected from the dialog and the hand-over alike when the stored access digits give the user no
// scheduler level, as for GNONE with nine zeros.
const QString kNoScheduler = QStringLiteral(
    "The User associated with this logon does not have access to the Scheduler. Please see your system "
    "administrator.");
// One text for an unknown ID and for a wrong password, so the dialog does not tell which of the
// two was wrong. It must not appear when the database is merely unreachable.
const QString kInvalid = QStringLiteral("Invalid User ID or Password. Try again.");
// Expected for FOLD, whose password is right but whose row is archived, so it must win over a
// successful sign-in.
const QString kInactive = QStringLiteral("This user is inactive. Activate before attempting loggon.");

// Adds nothing to the base fixture: these tests store their own users, while SignInTest below
// starts with a full set of them.
class StartupTest : public ShellTest {};

// Each case has exactly one of the two files missing, so the message must name that file. Load has
// to return false with no connection made.
TEST_F(StartupTest, MissingConfigurationFilesEndTheProgramBeforeAnyDatabaseCall) {
    struct Case {
        const char* missing;
        QString message;
    } cases[] = {
        {"veltrane.ini", "Unable to find configuration file veltrane.ini. Program will terminate."},
        {"dezazida.ini", "Unable to find configuration file dezazida.ini. Program will terminate."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.missing);
        WriteProductIni();
        WriteSchedulerIni();
        // Both files are written afresh first, so the one removed by the previous case is back and
        // only this one is absent.
        QFile::remove(folder().File(QString::fromLatin1(c.missing)));
        // Any statement reaching the database would fail the test.
        vl::db::FailNextStatement(QStringLiteral(" "), QStringLiteral("XX000"), QStringLiteral("database was called"));
        // Expectations are queued before Load, because the message comes up while Load is running.
        ui().ExpectMessage(c.message, QStringLiteral("File Not Found"), vbOK, vbExclamation);
        mdisched w;
        EXPECT_FALSE(w.Load(QString()));
        EXPECT_EQ(State().MainConnection, nullptr);
        EXPECT_EQ(ui().Pending(), 0);
        // The fault is still armed when start-up behaved well, so it is cleared before it can hit
        // a statement of the next case.
        vl::db::ClearStatementFaults();
    }
}

// The presence of TitleFontBold alone decides whether defaults are written. Without it,
// TimeFontSize=12 is overwritten with 8.25 although it was there, while TitleFont=Courier
// survives. With it, nothing is written: 12 stays and the absent TitleFont still reads as empty.
TEST_F(StartupTest, DefaultPrintLayoutKeysAreWrittenOnlyWhenAbsent) {
    AddUser(QStringLiteral("AHARPER"), 0, QStringLiteral("000030003"), QStringLiteral("Pw1"), QStringLiteral("Harper"));
    struct Case {
        const char* name;
        QByteArray file;
        QString titleFontBold, timeFontSize, titleFont;
    } cases[] = {
        {"without TitleFontBold", "[PrintLayout]\r\nTitleFont=Courier\r\nTimeFontSize=12\r\n", "False", "8.25", "Courier"},
        {"with TitleFontBold", "[PrintLayout]\r\nTitleFontBold=True\r\nTimeFontSize=12\r\n", "True", "12", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        WriteSchedulerIni(c.file);
        mdisched w;
        // The hand-over form "type|user ID" signs in without a dialog, so none is queued. ASSERT,
        // because the file is worth reading only after a complete start.
        ASSERT_TRUE(w.Load(QStringLiteral("0|AHARPER")));
        const QString ini = SchedulerIni();
        EXPECT_EQ(vl::core::ReadIniString(ini, "PrintLayout", "TitleFontBold"), c.titleFontBold);
        EXPECT_EQ(vl::core::ReadIniString(ini, "PrintLayout", "TimeFontSize"), c.timeFontSize);
        EXPECT_EQ(vl::core::ReadIniString(ini, "PrintLayout", "TitleFont"), c.titleFont);
        w.close();
        // The state is global and outlives the window, so it is reset after the close to keep one
        // case's sign-in out of the next.
        vl::core::ResetState();
    }
}

// A failed write of the defaults costs one message and nothing more: the start succeeds and the
// key stays absent.
TEST_F(StartupTest, DefaultPrintLayoutKeysThatCannotBeWrittenAreTold) {
    AddUser(QStringLiteral("AHARPER"), 0, QStringLiteral("000030003"), QStringLiteral("Pw1"), QStringLiteral("Harper"));
    // Written before the folder is locked, and without TitleFontBold, so that start-up has a
    // reason to write the defaults.
    WriteSchedulerIni("[PrintLayout]\r\nTitleFont=Courier\r\n");
    LockedFolder lock(folder().Path());
    // Where the lock does not take hold, the write would succeed and the queued message would
    // never come, so the test is skipped rather than failed.
    if (!lock.Locked()) GTEST_SKIP() << "the folder cannot be locked here";
    // By then the main window has given the messages its title.
    ui().ExpectMessage(QStringLiteral("Unable to save the print options to %1.").arg(SchedulerIni()),
                       QStringLiteral("ZEVaduvarur"), vl::ui::vbOK, vl::ui::vbExclamation);
    mdisched w;
    EXPECT_TRUE(w.Load(QStringLiteral("0|AHARPER"))) << "start-up goes on with the printouts' own defaults";
    // An empty value shows that the key did not reach the file.
    EXPECT_EQ(vl::core::ReadIniString(SchedulerIni(), "PrintLayout", "TitleFontBold"), QString());
    w.close();
}

// The preferences and site switches start-up reads, each against what the stored rows say.
TEST_F(StartupTest, PreferencesAndSiteSwitchesAtStartUp) {
    AddUser(QStringLiteral("AHARPER"), 0, QStringLiteral("000030003"), QStringLiteral("Pw1"), QStringLiteral("Harper"));
    // The strings are the stored values, and an empty one means that no row is stored, which is
    // how the defaults are reached. The members after them are what State() must hold after Load.
    struct Case {
        const char* name;
        QString fontSize, rollOver, military, unit, reminder;
        // Only 1 turns the audit log on: the last case stores 2 and expects it off.
        int alEnabled;
        QString mask;
        // Expected.
        int font;
        // Only the exact spelling "True" counts as true. The case with "true" and "TRUE" expects
        // both switches off, as does a missing row.
        bool roll, mil;
        // 5, 15, 30 and 60 are kept as stored, while 20 is not accepted and comes back as 0.
        int timeUnit;
        bool audit;
        QString phoneMask, reminderText;
    };
    // The text used when no reminder is stored. Its placeholders stay unfilled in the state, so
    // the comparison is with the raw text.
    const QString fixed = QStringLiteral(
        "This e-mail is to remind you of your appointment on [DATE] at [TIME] with [THERAPIST].");
    // Font sizes 8 to 12 are kept, and anything outside falls back to 8 rather than to the nearer
    // limit: both 13 and 7 give 8.
    const Case cases[] = {
        {"all set", "12", "True", "True", "30", "See you on [DATE].", 1, "(###) ###-####",
         12, true, true, 30, true, "(###) ###-####", "See you on [DATE]."},
        {"font size above the limit", "13", "False", "False", "15", "x", 0, "###-####",
         8, false, false, 15, false, "###-####", "x"},
        {"font size below the limit", "7", "true", "TRUE", "20", "x", 1, "",
         8, false, false, 0, true, "", "x"},
        {"lowest font size kept", "8", "", "", "60", "", 0, "",
         8, false, false, 60, false, "", fixed},
        {"font size in the range", "10", "True", "", "5", "", 2, "",
         10, true, false, 5, false, "", fixed},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // State, preference rows and the phone row are cleared for each case, so a value left by
        // the previous one cannot pass for a default.
        vl::core::ResetState();
        db().Execute("DELETE FROM User_Preferences");
        // Stores one preference under the user ID ![ALL]!, which applies to every user, so AHARPER
        // gets it without a row of his own. An empty value stores nothing.
        auto pref = [&](const char* category, const char* detail, const QString& value) {
            if (value.isEmpty()) return;
            db().Execute("INSERT INTO User_Preferences (UP_UserID, UP_Pref_Category, UP_Pref_Detail, UP_PD_Value) "
                         "VALUES ('![ALL]!', ?, ?, ?)",
                         {QString::fromLatin1(category), QString::fromLatin1(detail), value});
        };
        pref("Interface", "FontSize", c.fontSize);
        pref("SchedulerGeneral", "TaskRollOver", c.rollOver);
        pref("SchedulerGeneral", "MilitaryTime", c.military);
        pref("SchedulerGeneral", "TimeUnit", c.unit);
        pref("SchedulerGeneral", "eMailReminder", c.reminder);
        db().Execute("UPDATE Settings SET ALEnabled = ?", {c.alEnabled});
        // Row 3 of facesheet supplies the phone mask. Removing it first avoids a second row 3 and
        // leaves the mask empty in the cases that store none.
        db().Execute("DELETE FROM facesheet WHERE FacesheetId = 3");
        if (!c.mask.isEmpty())
            db().Execute("INSERT INTO facesheet (FacesheetId, facesheetitem, facesheetmask) VALUES (3, 'Phone', ?)", {c.mask});
        {
            // The inner scope destroys the window before the stored rows are counted and the
            // connection is closed.
            mdisched w;
            ASSERT_TRUE(w.Load(QStringLiteral("0|AHARPER")));
            const vl::core::SchedulerState& s = State();
            EXPECT_EQ(s.InterfaceFontSize, c.font);
            EXPECT_EQ(s.TaskRollOver, c.roll);
            EXPECT_EQ(s.MilitaryTime, c.mil);
            EXPECT_EQ(s.TimeUnit, c.timeUnit);
            EXPECT_EQ(s.AuditLogOn, c.audit);
            EXPECT_EQ(s.PhoneMask, c.phoneMask);
            EXPECT_EQ(s.EmailReminderText, c.reminderText);
            w.close();
        }
        // The fixed reminder is stored once, as the signed-in user's own row.
        EXPECT_EQ(db().Query("SELECT count(*) FROM User_Preferences WHERE UP_UserID = 'AHARPER' "
                             "AND UP_Pref_Detail = 'eMailReminder' AND UP_PD_Value = ?",
                             {fixed})
                      .Field(0)
                      .toInt(),
                  c.reminder.isEmpty() ? 1 : 0);
        // The connection is part of the shared state too, and closing it makes the next case start
        // from a fresh one.
        vl::core::CloseMainConnection();
    }
}

// With the database down, start-up still goes as far as the sign-in dialog, and pressing OK there
// must blame the database and not the user's password.
TEST_F(StartupTest, FailedConnectionIsReportedWithTheDatabaseErrorAndSignInSaysSo) {
    WriteProductIni(QStringLiteral("no_such_catalog"));
    QString description;
    int number = 0;
    // The same failing connection is made here first to learn the error number and text, so the
    // test does not depend on the wording of the database server.
    try {
        vl::core::OpenProductConnection(vl::core::BuildProductConnectionString(SocketFolder(), "no_such_catalog"));
    } catch (const vl::db::DbError& e) {
        description = e.Description();
        number = e.Number();
    }
    // Stops the test if the connection unexpectedly worked, since there would be no error text to
    // expect.
    ASSERT_FALSE(description.isEmpty());
    const QString notOpen = QStringLiteral("The connection to the database is not open.");
    // The number fills %1 and the description %2. The global settings error follows twice on this
    // path, whereas a hand-over start expects it once. The last message is raised from inside the
    // dialog's handler, when OK is pressed.
    ui().ExpectMessage(QStringLiteral("Error connecting to database! %1, %2").arg(number).arg(description),
                       QStringLiteral("ZEVaduvarur"), vbOK, 0)
        .ExpectMessage(QStringLiteral("Error reading global setings from database. ") + notOpen, "Error", vbOK)
        .ExpectMessage(QStringLiteral("Error reading global setings from database. ") + notOpen, "Error", vbOK)
        .ExpectDialog("frmvlspl", [](QDialog* d) {
            TypeAndOk(d, "AHARPER", "Pw1");
            EXPECT_TRUE(d->isVisible());  // the dialog stays open, the typed ID is kept
            EXPECT_EQ(d->findChild<QLineEdit*>("txtuid")->text(), "AHARPER");
            // The dialog is still open after the failed check, so it has to be cancelled for Load
            // to return.
            Cancel(d);
            return QDialog::Rejected;
        })
        .ExpectMessage(QStringLiteral("The user ID cannot be checked: the database cannot be reached. ") + notOpen,
                       "Error", vbOK, vbExclamation);
    mdisched w;
    EXPECT_FALSE(w.Load(QString()));
    EXPECT_EQ(State().MainConnection, nullptr);
    // Neither the wrong-password text nor the one for an empty user table may appear, because both
    // would be false conclusions from an unreachable database.
    for (const vl::ui::MessageCall& m : ui().Messages()) {
        EXPECT_NE(m.text, kInvalid);
        EXPECT_FALSE(m.text.startsWith("You must first run Veltrane"));
    }
}

// Sign-in through the dialog and through the hand-over, one table.
struct SignInCase {
    const char* name;
    QString commandLine;  // "" = the dialog
    // Typed into the dialog, and left empty for a hand-over, which carries no password.
    QString uid, password;
    QString message, title;  // the refusal, "" when accepted
    // Also the value Load must return.
    bool signedIn;
    // What a signed-in user gets; a refused sign-in leaves these unset.
    QString userId = {}, userName = {};
    // Derived from the stored digits. A ninth digit of 3 gives level 3 without access to all
    // providers; 4, 5 and 6 give levels 1, 2 and 3 with it. The sixth digit gives the note access:
    // "000001006" yields 3, 1, 1. The administrator differs: note access is 4 through the dialog
    // and 3 through the hand-over.
    int schedulerAccess = 0, allProviders = 0, noteAccess = 0;
};

// Stores one user for each kind of access or refusal, and holds the helpers that play a sign-in
// from start to close.
class SignInTest : public ShellTest {
protected:
    void SetUp() override {
        ShellTest::SetUp();
        AddUser("ADMIN", 2, "000004000", "Adm!n");  // digit 9 = 0: the administrator still gets level 3
        AddUser("AHARPER", 0, "000002003", "Secret7", "Harper");
        AddUser("BNOLAN", 1, "000000001", "Pw", "Nolan");
        // The ninth digits 4, 5 and 6 of this user and the next two cover the three levels that
        // come with access to all providers.
        AddUser("CREYES", 0, "000000004", "Pw", "Reyes");
        AddUser("DLEE", 0, "000000005", "Pw", "Lee");
        AddUser("EKIM", 0, "000001006", "Pw", "Kim");
        // Password and access digit are both good, so the archive flag is the only reason to
        // refuse this user.
        AddUser("FOLD", 0, "000000003", "Pw", "Old", /*archive=*/1);
        // The ninth digit is 0 as for ADMIN, but with type 0 that means no access at all.
        AddUser("GNONE", 0, "000000000", "Pw", "None");
        // Without a last name the user has no provider row: the dialog accepts him with an empty
        // name, the hand-over refuses him.
        AddUser("HNOPROV", 0, "000000003", "Pw");
    }

    // [SignIn] AllowHandOver in the installation settings, which must grant nothing.
    static void SetInstallHandOver(const QString& value) {
        // The unchanged settings are kept beside the copy so that the logins and scramble values
        // can be put back after SetValue.
        const vl::win::InstallSettings before = vl::win::LoadInstallSettings();
        vl::win::InstallSettings install = before;
        install.SetValue(QStringLiteral("SignIn"), QStringLiteral("AllowHandOver"), value);
        // Setting a value derives the typed fields again from the file's values.
        install.databaseLogin = before.databaseLogin;
        install.databasePassword = before.databasePassword;
        install.ledgoraLogin = before.ledgoraLogin;
        install.ledgoraPassword = before.ledgoraPassword;
        install.scrambleShift = before.scrambleShift;
        install.scrambleMaskBase = before.scrambleMaskBase;
        // The change is only in a local copy until it is set as the override here.
        vl::win::SetInstallSettingsOverride(install);
    }

    // The start goes on without a database after `connectError`, until the hand-over's check.
    void ExpectStartWithoutDatabase(const QString& connectError) {
        // Listed in the order the start meets them: connecting, reading the global settings, then
        // checking the handed-over user.
        ui().ExpectMessage(connectError, "ZEVaduvarur", vbOK)
            .ExpectMessage("Error reading global setings from database. The connection to the database is not open.",
                           "Error", vbOK)
            .ExpectMessage("The handed-over user cannot be checked: the database cannot be reached. "
                           "The connection to the database is not open.",
                           "Error", vbOK, vbExclamation);
    }

    // Plays one case through a complete start. What the program will show is queued first, then
    // Load runs and works through the queue, and the resulting state is compared only if the
    // sign-in should succeed.
    void Run(const SignInCase& c) {
        SCOPED_TRACE(c.name);
        vl::core::ResetState();
        if (c.commandLine.isEmpty()) {
            // The handler runs inside Load, while this call and its case still exist, so capturing
            // by reference holds.
            ui().ExpectDialog("frmvlspl", [&](QDialog* d) {
                TypeAndOk(d, c.uid, c.password);
                if (d->isVisible()) {  // refused: boxes emptied, the user may try again
                    EXPECT_TRUE(d->findChild<QLineEdit*>("txtuid")->text().isEmpty());
                    EXPECT_TRUE(d->findChild<QLineEdit*>("txtpassword")->text().isEmpty());
                    // A refused dialog waits for another try, and without Cancel Load would not
                    // get past it.
                    Cancel(d);
                }
                return d->result();
            });
        }
        if (!c.message.isEmpty()) ui().ExpectMessage(c.message, c.title, vbOK);
        // The administrator has no provider of his own and is asked to choose one; the last in the
        // list is taken. No other user expects this dialog.
        if (c.signedIn && c.userName == "System Administrator")
            ui().ExpectDialog("frmsltpv", [](QDialog* d) {
                auto* list = d->findChild<QListWidget*>("List1");
                list->setCurrentRow(list->count() - 1);
                d->findChild<QPushButton*>("cmdOk")->click();
                return QDialog::Accepted;
            });
        mdisched w;
        EXPECT_EQ(w.Load(c.commandLine), c.signedIn);
        // Catches an expected message or dialog that never came, which a correct return value
        // alone would hide.
        EXPECT_EQ(ui().Pending(), 0);
        if (c.signedIn) {
            const vl::core::SchedulerState& s = State();
            EXPECT_EQ(s.UserId, c.userId);
            EXPECT_EQ(s.UserName, c.userName);
            EXPECT_EQ(s.SchedulerAccess, c.schedulerAccess);
            EXPECT_EQ(s.AllProvidersAccess, c.allProviders);
            EXPECT_EQ(s.NoteAccess, c.noteAccess);
            // Holds for every accepted user, including HNOPROV, who has no provider row.
            EXPECT_FALSE(s.ProviderId.isEmpty());
            EXPECT_EQ(s.CurrentView, 1);
            w.close();
        }
        // Reached by refused cases as well, since they also opened a connection to check the user.
        vl::core::CloseMainConnection();
    }
};

TEST_F(SignInTest, DialogAndHandOverAcceptOnlyTheUsersTheStoredRowAllows) {
    const QString sa = QStringLiteral("System Administrator");
    // The values follow the member order of SignInCase: name, command line, ID, password, message,
    // title, result, then what the user gets. Refused cases stop at the result. In the hand-over,
    // the type must equal the stored one, so "2|AHARPER" is refused because AHARPER is stored with
    // type 0. The user ID is matched in any letter case and comes back as stored.
    const SignInCase cases[] = {
        // The dialog.
        {"administrator", "", "ADMIN", "Adm!n", "", "", true, "ADMIN", sa, 3, 1, 4},
        {"provider, write-delete", "", "AHARPER", "Secret7", "", "", true, "AHARPER", "Harper", 3, 0, 2},
        {"id in other letter case", "", "aharper", "Secret7", "", "", true, "AHARPER", "Harper", 3, 0, 2},
        {"digit 4", "", "CREYES", "Pw", "", "", true, "CREYES", "Reyes", 1, 1, 0},
        {"digit 5", "", "DLEE", "Pw", "", "", true, "DLEE", "Lee", 2, 1, 0},
        {"digit 6", "", "EKIM", "Pw", "", "", true, "EKIM", "Kim", 3, 1, 1},
        {"no provider row", "", "HNOPROV", "Pw", "", "", true, "HNOPROV", "", 3, 0, 0},
        {"unknown id", "", "NOBODY", "Pw", kInvalid, "No Matching Record", false},
        {"wrong password", "", "AHARPER", "Secret8", kInvalid, "No Matching Record", false},
        {"password in other letter case", "", "AHARPER", "secret7", kInvalid, "No Matching Record", false},
        {"password that cannot be scrambled", "", "AHARPER", QString(QChar(0xFF)) + "ecret7", kInvalid,
         "No Matching Record", false},
        {"inactive provider", "", "FOLD", "Pw", kInactive, "User Inactive", false},
        {"no scheduler access", "", "GNONE", "Pw", kNoScheduler, "Error", false},
        // The hand-over.
        {"hand-over administrator", "2|ADMIN", "", "", "", "", true, "ADMIN", sa, 3, 1, 3},
        {"hand-over matching type", "0|AHARPER", "", "", "", "", true, "AHARPER", "Harper", 3, 0, 2},
        {"hand-over id from the stored row", "0|aharper", "", "", "", "", true, "AHARPER", "Harper", 3, 0, 2},
        {"hand-over digit 4", "0|CREYES", "", "", "", "", true, "CREYES", "Reyes", 1, 1, 0},
        {"hand-over mismatching type", "2|AHARPER", "", "", kNoProvider, "Error", false},
        {"hand-over unknown id", "0|NOBODY", "", "", kNoProvider, "Error", false},
        {"hand-over without a number", "x|AHARPER", "", "", kNoProvider, "Error", false},
        {"hand-over of one field", "AHARPER", "", "", kNoProvider, "Error", false},
        {"hand-over inactive provider", "0|FOLD", "", "", kInactive, "User Inactive", false},
        {"hand-over no scheduler access", "0|GNONE", "", "", kNoScheduler, "Error", false},
        {"hand-over no provider row", "0|HNOPROV", "", "", kNoProvider, "Error", false},
    };
    // All cases use the users stored by SetUp; between cases only the state and the connection
    // start afresh.
    for (const SignInCase& c : cases) Run(c);
}

// A hand-over signs a user in without a password, so each one leaves an audit row while the
// audit switch is on; a refused hand-over and the dialog's sign-in leave none.
TEST_F(SignInTest, EachHandOverSignInLeavesAnAuditRow) {
    // Stored in the database, so it survives the state reset that Run makes before each case.
    db().Execute("UPDATE Settings SET ALEnabled = 1");
    const QString sa = QStringLiteral("System Administrator");
    // Four columns joined by bars, in the order used below. For "2|ADMIN", %1 becomes ADMIN and %2
    // becomes 2. The ID is the stored one, so "0|aharper" is logged as AHARPER.
    const QString row = QStringLiteral("Scheduler|Sign In|%1|Signed in by the command-line hand-over, without a password, "
                                       "with access type %2");
    const struct {
        SignInCase sign;
        QString audit;  // "" = no row
    } cases[] = {
        {{"hand-over administrator", "2|ADMIN", "", "", "", "", true, "ADMIN", sa, 3, 1, 3}, row.arg("ADMIN").arg(2)},
        {{"hand-over provider", "0|aharper", "", "", "", "", true, "AHARPER", "Harper", 3, 0, 2}, row.arg("AHARPER").arg(0)},
        {{"hand-over refused", "2|AHARPER", "", "", kNoProvider, "Error", false}, ""},
        {{"hand-over without scheduler access", "0|GNONE", "", "", kNoScheduler, "Error", false}, ""},
        {{"dialog", "", "AHARPER", "Secret7", "", "", true, "AHARPER", "Harper", 3, 0, 2}, ""},
    };
    for (const auto& c : cases) {
        // Leaves only the rows of this one sign-in to be counted.
        db().Execute("DELETE FROM AuditLog");
        Run(c.sign);
        QStringList rows;
        for (vl::db::Recordset rs = db().Query("SELECT LogUser, LogLocation, LogDescription, LogListID, LogNotes, CompUser "
                                               "FROM AuditLog ORDER BY LogID");
             !rs.Eof(); rs.MoveNext()) {
            EXPECT_EQ(rs.Text("LogUser"), c.sign.userId) << c.sign.name;
            // The value depends on the machine running the test, so it is only required to be
            // there.
            EXPECT_FALSE(rs.Text("CompUser").isEmpty()) << c.sign.name;
            rows << QStringList{rs.Text("LogLocation"), rs.Text("LogDescription"), rs.Text("LogListID"), rs.Text("LogNotes")}.join('|');
        }
        // The whole list is compared, so a duplicate row fails as surely as a missing one.
        EXPECT_EQ(rows, c.audit.isEmpty() ? QStringList() : QStringList{c.audit}) << c.sign.name;
    }
}

// The hand-over signs a user in without a password, so only root's machine policy file can
// turn it on: not the installation settings (the user's own file), not a policy file that the
// user owns or may change, not root's file seen from a user namespace of the user's own.
TEST_F(SignInTest, HandOverIsAcceptedOnlyWhenRootsPolicyFileAllowsIt) {
    const QString path = folder().File(QStringLiteral("policy.ini"));
    // Follows each message about a rejected policy file. A file that is valid but says off brings
    // no message at all.
    const QString off = QStringLiteral("\r\n\r\nThe hand-over is off: sign in with your user ID and password.");
    // Only root can give a file to another owner, so this decides which cases can be set up.
    const uid_t me = ::geteuid();
    // Stands in for /proc/self/uid_map: inside start, outside start, length. Here every ID maps to
    // itself, as outside any user namespace.
    const QString identity = folder().Write(QStringLiteral("identity_map"), "         0          0 4294967295\n");
    // Maps user 1000 outside to 0 inside, so a file that user owns would look like root's from
    // within.
    const QString userNs = folder().Write(QStringLiteral("userns_map"), "         0       1000          1\n");
    struct Case {
        const char* name;
        QByteArray policy;  // "" = no policy file
        uid_t owner;
        int mode;
        bool handedOver;
        QString problem;  // the refusal of the file, "" when none
        bool inUserNamespace = false;
    };
    const QByteArray on = "[SignIn]\nAllowHandOver=1\n";
    // The last case to be accepted, mode 0644 owned by root and saying 1, is the pattern; the
    // refused ones with the same text each change one thing: the owner, the group's write
    // permission or the namespace.
    const Case cases[] = {
        {"no policy file, the installation settings say on", "", 0, 0, false, ""},
        {"root's file, off", "[SignIn]\nAllowHandOver=0\n", 0, 0644, false, ""},
        {"a file the user owns", on, 1000, 0644, false,
         "The machine policy file " + path + " belongs to user id 1000, not to root, so it is not used. It must "
         "belong to root and be writable by root only: chown root " + path + "; chmod 644 " + path},
        {"root's file that the group may change", on, 0, 0664, false,
         "The machine policy file " + path + " can be changed by other users (permissions 0664), so it is not "
         "used. It must be writable by root only: chmod 644 " + path},
        {"root's file, on", on, 0, 0644, true, ""},
        {"root's file, on, seen from a user namespace", on, 0, 0644, false,
         "This program runs inside a user namespace (/proc/self/uid_map is not the identity map), where any user "
         "can make a file look root's, so the machine policy file " + path + " is not trusted.",
         true},
    };
    bool skipped = false;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QFile::remove(path);
        if (!c.policy.isEmpty()) {
            // Without root, a case is run only if its file would belong to the current user
            // anyway. Skipping here comes before any expectation is queued, so nothing is left
            // pending.
            if (me != 0 && c.owner != me) {
                skipped = true;
                continue;
            }
            folder().Write(QStringLiteral("policy.ini"), c.policy);
            ASSERT_TRUE(vl::win::test::SetOwner(path, c.owner));
            ASSERT_TRUE(vl::win::test::SetMode(path, c.mode));
        }
        vl::win::SetMachinePolicyOverride(vl::win::LoadMachinePolicy(path, c.inUserNamespace ? userNs : identity));
        // The installation settings say on in every case, so a refusal proves that they cannot
        // grant the hand-over themselves.
        SetInstallHandOver(QStringLiteral("1"));
        vl::core::ResetState();
        if (!c.problem.isEmpty()) ui().ExpectMessage(c.problem + off, vl::ui::ProgramTitle(), vbOK, vbExclamation);
        if (c.handedOver) {
            // Reaching the administrator's provider choice with no sign-in dialog before it is the
            // sign that the hand-over was taken.
            ui().ExpectDialog("frmsltpv", [](QDialog* d) {
                auto* list = d->findChild<QListWidget*>("List1");
                list->setCurrentRow(list->count() - 1);
                d->findChild<QPushButton*>("cmdOk")->click();
                return QDialog::Accepted;
            });
        } else {
            // Refused: the sign-in dialog, where the typed user is the one signed in.
            ui().ExpectDialog("frmvlspl", [](QDialog* d) {
                TypeAndOk(d, "AHARPER", "Secret7");
                return d->result();
            });
        }
        {
            mdisched w;
            // The command line is the same throughout and Load succeeds either way, so only the
            // signed-in user tells an accepted hand-over from a refused one.
            EXPECT_TRUE(w.Load("2|ADMIN"));
            EXPECT_EQ(State().UserId, c.handedOver ? "ADMIN" : "AHARPER");
            EXPECT_EQ(State().UserName, c.handedOver ? "System Administrator" : "Harper");
            EXPECT_EQ(ui().Pending(), 0);
            w.close();
        }
        vl::core::CloseMainConnection();
    }
    // Placed after the loop so that the cases that can run are still checked before the test is
    // marked as skipped.
    if (skipped) GTEST_SKIP() << "policy files owned by root or by another user can only be made when the tests run as root";
}

TEST_F(SignInTest, HandOverWithTheDatabaseDownIsReportedAsSuch) {
    WriteProductIni(QStringLiteral("no_such_catalog"));
    // The lambda is called on the spot and returns the real connection error, formatted as
    // start-up shows it.
    ExpectStartWithoutDatabase([&] {
        QString text;
        try {
            vl::core::OpenProductConnection(vl::core::BuildProductConnectionString(SocketFolder(), "no_such_catalog"));
        } catch (const vl::db::DbError& e) {
            text = QStringLiteral("Error connecting to database! %1, %2").arg(e.Number()).arg(e.Description());
        }
        return text;
    }());
    mdisched w;
    EXPECT_FALSE(w.Load("0|AHARPER"));
}

// Installation settings that are not UTF-8 text are not taken with defaults in their place:
// the start says which file and which line.
TEST_F(SignInTest, InstallationSettingsThatAreNotUtf8AreNamedWithTheirLineAtStartUp) {
    // The byte E4 opens a multi-byte sequence in UTF-8, and the letter s after it cannot continue
    // one. It stands in the third line, the number the message must give.
    const QString path = folder().Write(QStringLiteral("install.ini"), "[Database]\nLogin=vlapp\nPassword=P\xE4ss\n");
    ASSERT_TRUE(vl::win::test::SetMode(path, 0600));
    // An override would take the place of the file, so it is removed before the environment
    // variable names the file.
    vl::win::SetInstallSettingsOverride(std::nullopt);
    qputenv("VL_INSTALL_SETTINGS", QFile::encodeName(path));
    const QString problem = "The installation settings file " + path +
                            " holds bytes on line 3 that are not UTF-8 (Windows-1252 text, perhaps), so it is not "
                            "used. It must be UTF-8 text: save it as UTF-8.";
    // The problem is reported as a connection error, so its number is taken from a DbError built
    // with the same text.
    ExpectStartWithoutDatabase("Error connecting to database! " + QString::number(vl::db::DbError(problem).Number()) +
                               ", " + problem);
    {
        mdisched w;
        EXPECT_FALSE(w.Load("0|AHARPER"));
    }
    // The environment belongs to the whole process, and later tests would otherwise read this file
    // too.
    qunsetenv("VL_INSTALL_SETTINGS");
}

TEST_F(SignInTest, EmptyUserTableAndCancelEndWithoutSignIn) {
    // With no users at all, any typed ID leads to the message about setting up a password instead
    // of kInvalid.
    db().Execute("DELETE FROM provider_info");
    db().Execute("DELETE FROM passwords");
    ui().ExpectDialog("frmvlspl", [](QDialog* d) {
            TypeAndOk(d, "AHARPER", "x");
            return d->result();
        })
        .ExpectMessage("You must first run Veltrane and setup a User Id and Password!", "No Passwords", vbOK,
                       vl::ui::vbCritical);
    {
        mdisched w;
        EXPECT_FALSE(w.Load(QString()));
    }
    vl::core::CloseMainConnection();
    // The tables are still empty, but cancelling before anything is typed must bring no message.
    ui().ExpectDialog("frmvlspl", [](QDialog* d) {
        Cancel(d);
        return d->result();
    });
    mdisched w;
    EXPECT_FALSE(w.Load(QString()));
    // Neither the failed attempt nor the cancelled one may leave a user behind in the shared
    // state.
    EXPECT_TRUE(State().UserId.isEmpty());
}

}  // namespace
}  // namespace vl::shell::test

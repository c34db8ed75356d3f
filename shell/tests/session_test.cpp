// Remembered sign-in, the Ledgora link at start-up, shutdown and the screenshot of the main
// window after sign-in.

#include "core/dezazida.h"
#include "core/settings.h"
#include "platform/win/ProtectedData.h"
#include "platform/win/Windows1252.h"
#include "shell/TaskPane.h"
#include "shell/frmCheckedIn.h"
#include "shell/frmvlspl.h"
#include "shell/mdisched.h"
#include "shell/tests/ShellTest.h"

#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QLineEdit>
#include <QSignalSpy>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QToolButton>

namespace vl::shell::test {
namespace {

using vl::core::State;
using vl::ui::vbOK;

// Tests the remembered sign-in on the dialog alone, then whole runs of the main window on a test
// database. The dialog reads the recallpw setting and the USER section of veltrane.ini when it is
// built and writes them back on Ok, so both must be prepared before construction. The main window
// is started by Load: "0|" and a user id signs that user in without the dialog, an empty string
// brings the dialog up. Tests that start twice reset the shared state in between, as a new process
// would.
class RememberTest : public ShellTest {
protected:
    void SetUp() override {
        ShellTest::SetUp();
        AddUser("AHARPER", 0, "000002003", "Secret7", "Harper");
        Connect();
        State().ProductIni = ProductIni();
    }
    // Changes the setting for the whole site, and has to come before the dialog that is to see it.
    void SetRecall(int on) { db().Execute("UPDATE Settings SET recallpw = ?", {on}); }
    // The raw text from the file, still protected or scrambled, so tests can check the form in
    // which it is kept.
    QString StoredPassword() { return vl::core::ReadIniString(ProductIni(), "USER", "Password"); }
};

// Either box selects its whole text when it gets the focus, by Tab or by a click, so that
// typing replaces it.
TEST_F(RememberTest, SignInBoxesSelectTheirTextOnFocus) {
    frmvlspl d;
    d.txtuid->setText("AHARPER");
    d.txtpassword->setText("Secret7");
    d.show();
    QApplication::setActiveWindow(&d);
    // Focus events need an active window; without one the boxes would not select their text.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&d));
    d.txtpassword->setFocus(Qt::TabFocusReason);
    EXPECT_EQ(d.txtpassword->selectedText(), "Secret7");
    d.txtuid->setFocus(Qt::BacktabFocusReason);
    EXPECT_EQ(d.txtuid->selectedText(), "AHARPER");
    // Clicks near the left edge, where a plain line edit would just place the cursor and drop the
    // selection.
    QTest::mouseClick(d.txtpassword, Qt::LeftButton, {}, QPoint(5, d.txtpassword->height() / 2));
    QApplication::processEvents();
    EXPECT_EQ(d.txtpassword->selectedText(), "Secret7");
    // Were the text not selected, the typed characters would be inserted into "Secret7" instead of
    // replacing it.
    QTest::keyClicks(d.txtpassword, "New1");
    EXPECT_EQ(d.txtpassword->text(), "New1");
    d.close();
}

TEST_F(RememberTest, PasswordIsKeptProtectedAndReadBack) {
    SetRecall(1);
    {
        frmvlspl d;
        d.txtuid->setText("AHARPER");
        d.txtpassword->setText("Secret7");
        d.cmdOk_Click();
        EXPECT_EQ(d.result(), QDialog::Accepted);
    }
    const QString stored = StoredPassword();
    // The file must not show the password in plain text, while unprotecting the value has to give
    // it back unchanged.
    EXPECT_FALSE(stored.contains("Secret7"));
    EXPECT_EQ(vl::win::UnprotectText(stored).text, "Secret7");
    EXPECT_EQ(vl::core::ReadIniString(ProductIni(), "USER", "UID"), "AHARPER");

    // A second dialog stands for the next start: it fills both boxes from the file, and Ok is
    // enabled without any typing.
    frmvlspl again;
    EXPECT_EQ(again.txtuid->text(), "AHARPER");
    EXPECT_EQ(again.txtpassword->text(), "Secret7");
    EXPECT_TRUE(again.cmdOk->isEnabled());
}

TEST_F(RememberTest, OlderScrambledFormIsReadAndReplacedByTheProtectedForm) {
    SetRecall(1);
    // Makes "orange" the user's real password as well, so that the sign-in with the remembered
    // value succeeds.
    db().Execute("UPDATE passwords SET pswd_password = ? WHERE pswd_user_id = 'AHARPER'", {Scrambled("orange")});
    // The scrambled password is a string of bytes; it is turned into text as Windows-1252 to be
    // stored in the ini file.
    vl::core::WriteIniString(ProductIni(), "USER", "Password", vl::win::FromWindows1252(Scrambled("orange")));
    frmvlspl d;
    EXPECT_EQ(d.txtpassword->text(), "orange");
    d.txtuid->setText("AHARPER");
    d.cmdOk_Click();
    // A successful Ok rewrites the entry, so an older form disappears with the first sign-in.
    EXPECT_EQ(vl::win::UnprotectText(StoredPassword()).text, "orange");
}

TEST_F(RememberTest, UnreadableValueLeavesTheBoxEmpty) {
    SetRecall(1);
    // Protected under a different key file, the value is well formed but cannot be opened with
    // this user's key.
    const QString otherUsers = vl::win::ProtectText("Secret7", folder().File("other.key")).text;
    vl::core::WriteIniString(ProductIni(), "USER", "Password", otherUsers);
    frmvlspl d;
    EXPECT_TRUE(d.txtpassword->text().isEmpty());
}

TEST_F(RememberTest, SiteThatDoesNotRememberRemovesAStoredPassword) {
    SetRecall(1);
    vl::core::WriteIniString(ProductIni(), "USER", "Password", vl::win::ProtectText("Secret7").text);
    SetRecall(0);
    // Building the dialog is enough to erase the password; the check below comes before any
    // sign-in. The sign-in that follows must not store it again.
    frmvlspl d;
    EXPECT_TRUE(d.txtpassword->text().isEmpty());
    EXPECT_TRUE(StoredPassword().isEmpty());
    d.txtuid->setText("AHARPER");
    d.txtpassword->setText("Secret7");
    d.cmdOk_Click();
    EXPECT_TRUE(StoredPassword().isEmpty());
}

TEST_F(RememberTest, FilesThatCannotBeWrittenAreToldNotPassedOver) {
    SetRecall(1);
    vl::core::WriteIniString(ProductIni(), "USER", "Password", vl::win::ProtectText("Secret7").text);
    SetRecall(0);
    // The file gets its password before the lock, because nothing can be written afterwards. The
    // dialog then fails twice, once erasing the password while it is built and once saving the
    // user ID on Ok, and each message is scripted just ahead of its step.
    LockedFolder lock(folder().Path());
    if (!lock.Locked()) GTEST_SKIP() << "the folder cannot be locked here";
    ui().ExpectMessage(QStringLiteral("Unable to erase the remembered password from %1.").arg(ProductIni()),
                       vl::ui::ProgramTitle(), vl::ui::vbOK, vl::ui::vbExclamation);
    frmvlspl d;
    EXPECT_TRUE(d.txtpassword->text().isEmpty());
    // The password is still in the file although the box is empty, which is why the user has to be
    // told.
    EXPECT_FALSE(StoredPassword().isEmpty());

    ui().ExpectMessage(QStringLiteral("Unable to save the user ID to %1.").arg(ProductIni()), vl::ui::ProgramTitle(),
                       vl::ui::vbOK, vl::ui::vbExclamation);
    d.txtuid->setText("AHARPER");
    d.txtpassword->setText("Secret7");
    d.cmdOk_Click();
    EXPECT_FALSE(State().UserId.isEmpty()) << "the sign-in itself stands";
}

// The two boxes differ in three characters: a blank and # are allowed only in the password, a
// semicolon only in the user ID. Refused keys are dropped one by one, so "a|b c#" leaves "abc" and
// "p!w;d x" leaves "pwd x".
TEST_F(RememberTest, KeyFiltersOfTheBoxes) {
    struct Case {
        QChar c;
        bool uid, password;
    } cases[] = {
        {' ', false, true}, {'|', false, false}, {'#', false, true}, {'!', false, false}, {'"', false, false},
        {'\'', false, false}, {';', true, false}, {'a', true, true}, {'0', true, true}, {'~', true, true},
        {'}', true, true}, {'@', true, true}, {'{', true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(QString(c.c).toStdString());
        EXPECT_EQ(frmvlspl::UserIdKeyAllowed(c.c), c.uid);
        EXPECT_EQ(frmvlspl::PasswordKeyAllowed(c.c), c.password);
    }
    frmvlspl d;
    d.show();
    QTest::keyClicks(d.txtuid, "a|b c#");
    EXPECT_EQ(d.txtuid->text(), "abc");
    QTest::keyClicks(d.txtpassword, "p!w;d x");
    EXPECT_EQ(d.txtpassword->text(), "pwd x");
    // setText goes past the key filter. The user ID is still filled in, so it is the blank
    // password that keeps Ok disabled.
    d.txtpassword->setText("   ");
    EXPECT_FALSE(d.cmdOk->isEnabled());
}

// Sets up two users with different rights: AHARPER may see just the own schedule, CREYES those of
// all providers.
class SessionTest : public ShellTest {
protected:
    void SetUp() override {
        ShellTest::SetUp();
        AddUser("AHARPER", 0, "000002003", "Secret7", "Harper");
        AddUser("CREYES", 0, "000000006", "Pw", "Reyes");
    }
    // A Ledgora database of its own with its id row.
    QString MakeLedgora(const QString& dbid) {
        // Kept in the fixture so that the database is still there after this returns. An empty
        // dbid creates the table without its id row, and a second call replaces the first
        // database.
        lg_ = std::make_unique<vl::test::TestDatabase>("vl_base");
        lg_->Conn().Execute("CREATE TABLE DefaultFieldValues (dfltfieldname varchar(50), DfltValue varchar(50))");
        if (!dbid.isEmpty())
            lg_->Conn().Execute("INSERT INTO DefaultFieldValues VALUES ('DBID', ?)", {dbid});
        return lg_->Name();
    }
    std::unique_ptr<vl::test::TestDatabase> lg_;
};

TEST_F(SessionTest, LedgoraLinkIsClearedWholeWhenItsIdCannotBeRead) {
    // The server is reachable but the database does not exist, so connecting fails with a message.
    db().Execute("UPDATE Settings SET LGServer = ?, LGDatabaseName = ?", {SocketFolder(), "no_such_ledgora"});
    ui().ExpectMessage("Error connecting to Ledgora database. Make sure the connection settings are correct.",
                       "ZEVaduvarur", vbOK, vl::ui::vbExclamation);
    mdisched w;
    ASSERT_TRUE(w.Load("0|AHARPER"));
    EXPECT_TRUE(State().LGConnectionString.isEmpty());
    EXPECT_TRUE(State().LGDatabaseId.isEmpty());
    EXPECT_FALSE(w.TaskPane1->HasGroup("LGVIEWS"));

    vl::core::ResetState();
    const QString lgdb = MakeLedgora(QString());  // reachable, without its id row
    // LGServer keeps its value from the first half; only the name changes. This time the
    // connection works and the id is what is missing, and again both link fields must end up
    // empty, not just the id.
    db().Execute("UPDATE Settings SET LGDatabaseName = ?", {lgdb});
    mdisched w2;
    ASSERT_TRUE(w2.Load("0|AHARPER"));
    EXPECT_TRUE(State().LGConnectionString.isEmpty());
    EXPECT_TRUE(State().LGDatabaseId.isEmpty());
}

TEST_F(SessionTest, LedgoraGroupFollowsRightsAndPairing) {
    const QString lgdb = MakeLedgora("LG-77");
    db().Execute("UPDATE Settings SET LGServer = ?, LGDatabaseName = ?", {SocketFolder(), lgdb});
    {
        // Own schedule only and not paired: the link is off for the run, both fields empty.
        mdisched w;
        ASSERT_TRUE(w.Load("0|AHARPER"));
        EXPECT_FALSE(w.TaskPane1->HasGroup("LGVIEWS"));
        EXPECT_TRUE(State().LGDatabaseId.isEmpty());
        EXPECT_TRUE(State().LGConnectionString.isEmpty());
        w.close();
    }
    // The first run switched the link off in the shared state, so the second has to start from a
    // clean one.
    vl::core::ResetState();
    {
        // All providers: the group is built; the unpaired user is refused at the item.
        mdisched w;
        ASSERT_TRUE(w.Load("0|CREYES"));
        ASSERT_TRUE(w.TaskPane1->HasGroup("LGVIEWS"));
        EXPECT_EQ(State().LGDatabaseId, "LG-77");
        // A user who merely has the administrator's display name is not the administrator.
        State().UserName = "System Administrator";
        State().ProviderId = "AHARPER";
        // Pairs the provider AHARPER, whereas the signed-in user CREYES stays unpaired. The
        // refusal shows that the administrator's display name does not open the paired provider's
        // calendar.
        db().Execute("INSERT INTO ZAZudiRazez VALUES (1, 'LG-77', 5, 'AHARPER')");
        ui().ExpectMessage("Unable to find Ledgora scheduling data for this provider.",
                           "Provider Schedule Not Found in Ledgora", vbOK, vl::ui::vbInformation);
        w.TaskPane1_ItemClick("LG");
        EXPECT_EQ(State().CurrentView, 1);
        w.close();
    }
}

// Counts loads instead of reading any data, and notes on closing whether the main connection is
// still open.
class RecordingCheckedIn : public frmCheckedIn {
public:
    // The result goes to a flag of the caller because it is read after the window has let go of
    // the list. The flag must outlive this object.
    explicit RecordingCheckedIn(bool* connectionOpenAtStop) : flag_(connectionOpenAtStop) {}
    void loadcheckedin() override { ++loads; }
    int loads = 0;

protected:
    // Looks at the connection before handing the event on, so it records the state at the moment
    // of closing.
    void closeEvent(QCloseEvent* e) override {
        *flag_ = State().MainConnection && State().MainConnection->IsOpen();
        frmCheckedIn::closeEvent(e);
    }

private:
    bool* flag_;
};

// The connection has to outlast the windows, since the checked-in list reloads on a timer and
// would otherwise run on a closed connection.
TEST_F(SessionTest, ShutdownClosesEveryWindowBeforeTheConnection) {
    bool openAtStop = false;
    RecordingCheckedIn* list = nullptr;
    // Keeps a plain pointer to the list the window asked for. It is used only up to w.close(),
    // after which the window no longer has a list.
    RegisterCheckedInList([&] { return list = new RecordingCheckedIn(&openAtStop); });
    QWidget stray;  // another window of the program
    stray.show();
    {
        mdisched w;
        ASSERT_TRUE(w.Load("0|AHARPER"));
        QSignalSpy shutDown(&w, &mdisched::ShutDown);
        w.cmdCheckedin->click();
        ASSERT_NE(w.CheckedInList(), nullptr);
        EXPECT_TRUE(w.CheckedInList()->isVisible());
        EXPECT_TRUE(w.CheckedInList()->ReloadTimer()->isActive());
        // 60000 milliseconds, so the list reloads once a minute.
        EXPECT_EQ(w.CheckedInList()->ReloadTimer()->interval(), 60000);
        EXPECT_EQ(list->loads, 1);
        w.cmdCheckedin->click();  // the same instance
        // The counter going on from 1 to 2 shows that the second click reloads the open list
        // instead of creating another.
        EXPECT_EQ(list->loads, 2);
        w.close();
        EXPECT_TRUE(openAtStop);
        EXPECT_EQ(w.CheckedInList(), nullptr);
        EXPECT_FALSE(stray.isVisible());
        EXPECT_EQ(State().MainConnection, nullptr);
        // Closing announces the shutdown exactly once, with the stray window closed and the
        // connection released.
        EXPECT_EQ(shutDown.count(), 1);
        EXPECT_EQ(w.CurrentViewObject(), nullptr);
    }
    // The factory refers to local variables of this test, so it must be removed before they go out
    // of scope.
    RegisterCheckedInList({});
}

TEST_F(SessionTest, WindowPlacementIsSavedAndRestored) {
    {
        mdisched w;
        ASSERT_TRUE(w.Load("0|AHARPER"));
        EXPECT_TRUE(w.isMaximized());  // first run
        // Leaves the maximized state first, so that the geometry set next is that of a normal
        // window.
        w.showNormal();
        w.setGeometry(40, 60, 900, 700);
        // Closing stores the placement, which the second window picks up in its Load. Only the
        // size and the maximized state are compared, not the position.
        w.close();
    }
    vl::core::ResetState();
    mdisched w;
    ASSERT_TRUE(w.Load("0|AHARPER"));
    EXPECT_FALSE(w.isMaximized());
    EXPECT_EQ(w.size(), QSize(900, 700));
}

TEST_F(SessionTest, MainWindowAfterSignInScreenshot) {
    db().Execute("INSERT INTO User_Preferences (UP_UserID, UP_Pref_Category, UP_Pref_Detail, UP_PD_Value) "
                 "VALUES ('![ALL]!', 'SchedulerGeneral', 'StartTime', '8'), ('![ALL]!', 'SchedulerGeneral', 'EndTime', '18')");
    // Scripted before Load, which opens the dialog itself and waits for its result; the callback
    // fills it in and passes that result back.
    ui().ExpectDialog("frmvlspl", [](QDialog* d) {
        TypeAndOk(d, "AHARPER", "Secret7");
        return d->result();
    });
    mdisched w;
    ASSERT_TRUE(w.Load(QString()));
    // A first run opens maximized, so the window is made normal before it gets the fixed size of
    // the picture.
    w.showNormal();
    w.resize(1280, 800);
    // Lets the pending resize and layout happen, so the labels and the picture show the final
    // window.
    QApplication::processEvents();
    EXPECT_EQ(w.pnluser->text(), " User: Harper");
    EXPECT_EQ(w.pnlsched->text(), " Schedule for: Harper");
    EXPECT_EQ(w.pnlaccess->text(), "  Access: Write-Delete");
    EXPECT_EQ(w.SSPanel4->text(), "Day View");
    EXPECT_EQ(w.CurrentDate(), kToday);
    const QString platform = QGuiApplication::platformName();
    // The platform name in the file name keeps pictures from different Qt platforms apart.
    const QString file = QDir(QStringLiteral(VL_SHELL_ARTEFACT_DIR)).filePath("mdisched_" + platform + ".png");
    ASSERT_TRUE(w.grab().save(file));
    RecordProperty("screenshot", file.toStdString());
}

}  // namespace
}  // namespace vl::shell::test

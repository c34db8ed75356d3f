// The option dialogs, the provider picker, the legend and the About box.

#include "core/dezazida.h"
#include "core/settings.h"
#include "platform/ui/MsgBox.h"
#include "shell/AboutDialog.h"
#include "shell/frmaopts.h"
#include "shell/frmcleg.h"
#include "shell/frmpopts.h"
#include "shell/frmsltpv.h"
#include "shell/tests/FakeViews.h"
#include "shell/tests/ShellTest.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>

#include "platform/controls/ctNEdit.h"

namespace vl::shell::test {
namespace {

using vl::core::State;

// Builds each dialog directly, sets its widgets and calls its handlers, without running it
// modally. SetUp connects the shared state to the fixture's database and points it at the
// fixture's two ini files, so what a handler stores can be read back through Key, LookupPreference
// or the state itself. A message box that a handler will raise is scripted on ui() before that
// handler is called.
class DialogsTest : public ShellTest {
protected:
    // The base SetUp runs first because Connect and the two ini paths work on the fixture it
    // prepares.
    void SetUp() override {
        ShellTest::SetUp();
        Connect();
        State().ProductIni = ProductIni();
        State().SchedulerIni = SchedulerIni();
        State().UserId = "AHARPER";
        vl::ui::SetProgramTitle("ZEVaduvarur");  // the main window's title for messages
    }
    // Reads the file again on each call instead of trusting a dialog's widgets. A missing key
    // reads as empty, which the tests take as "not written".
    QString Key(const char* key) { return vl::core::ReadIniString(SchedulerIni(), "PrintLayout", key); }
};

// The refused numbers 0 and 10 sit just outside the range and the accepted 1 and 9 on its edges. "
// 4 " shows that surrounding blanks are tolerated and that the trimmed "4" is what gets stored.
TEST_F(DialogsTest, PrintOptionsColumnCountIsAWholeNumberOneToNine) {
    struct Case {
        const char* text;
        bool accepted;
    } cases[] = {{"0", false}, {"10", false}, {"abc", false}, {"", false}, {"2.5", false}, {"-1", false},
                 {"1", true},  {"9", true},   {" 4 ", true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        // Each case starts from an ini file without AllViewCols, so a value stored by an earlier
        // case cannot satisfy the check below.
        WriteSchedulerIni();
        frmpopts d(false);
        d.txtcols->setText(c.text);
        // Scripted for refused texts only; Pending() being 0 at the end of the case proves that
        // the box was really shown.
        if (!c.accepted) ui().ExpectMessage("Enter a number between 1 and 9.", "ZEVaduvarur", vl::ui::vbOK, 0);
        d.cmdOk_Click();
        EXPECT_EQ(d.result() == QDialog::Accepted, c.accepted);
        EXPECT_EQ(Key("AllViewCols"), c.accepted ? QString(c.text).trimmed() : QString());
        EXPECT_EQ(ui().Pending(), 0);
    }
}

TEST_F(DialogsTest, PrintOptionsOpenAndStoreTheLayoutKeys) {
    // TimeUnits=7 opens as "15 minutes", and Ok then stores the shown choice as 2. The key is
    // spelled Printweekends here but read as PrintWeekends below, so the lookup must ignore case.
    WriteSchedulerIni("[PrintLayout]\r\nTimeUnits=7\r\nPrintweekends=1\r\n");
    {
        frmpopts d(false);  // opened from the day view
        EXPECT_EQ(d.lbltitlefont->text(), "Arial;8");
        EXPECT_EQ(d.cboalign->currentText(), "Left justify");
        EXPECT_EQ(d.cbounits->currentText(), "15 minutes");
        EXPECT_FALSE(d.ckTaskBar->isChecked());
        EXPECT_EQ(d.txtcols->text(), "5");
        EXPECT_TRUE(d.ckweekends->isHidden());
        d.cmdOk_Click();
    }
    EXPECT_EQ(Key("TimeUnits"), "2");
    EXPECT_EQ(Key("PrintWeekends"), "1");  // untouched from the day view
    EXPECT_EQ(Key("Taskbar"), "");
    EXPECT_EQ(Key("TitleFont"), "Arial");
    EXPECT_EQ(Key("TitleFontBold"), "False");

    // Opened from the week view, the dialog reads the file the first one has just saved:
    // PrintWeekends is still 1, so the box starts checked.
    frmpopts week(true);
    EXPECT_FALSE(week.ckweekends->isHidden());
    EXPECT_TRUE(week.ckweekends->isChecked());
    week.ckweekends->setChecked(false);
    week.ckTaskBar->setChecked(true);
    // Spin index 0 counts up, taking the column box from 5 to the 6 that is stored below.
    week.txtcols_Spin(0);
    week.cmdOk_Click();
    EXPECT_EQ(Key("PrintWeekends"), "0");
    EXPECT_EQ(Key("Taskbar"), "Y");
    EXPECT_EQ(Key("AllViewCols"), "6");
}

TEST_F(DialogsTest, PrintOptionsThatCannotBeSavedAreToldAndTheDialogStays) {
    WriteSchedulerIni("[PrintLayout]\r\nTimeUnits=7\r\n");
    // Locked only after the ini file is written, since the lock would stop that write as well.
    LockedFolder lock(folder().Path());
    if (!lock.Locked()) GTEST_SKIP() << "the folder cannot be locked here";
    frmpopts d(true);
    // Changes the choice first, so that the old 7 still being in the file shows that nothing was
    // stored.
    d.cbounits->setCurrentIndex(0);
    ui().ExpectMessage(QStringLiteral("Unable to save the print options to %1.").arg(SchedulerIni()),
                       vl::ui::ProgramTitle(), vl::ui::vbOK, vl::ui::vbExclamation);
    d.cmdOk_Click();
    EXPECT_NE(d.result(), QDialog::Accepted);
    EXPECT_EQ(Key("TimeUnits"), "7");
}

TEST_F(DialogsTest, PreferencesStoreTheChoicesAndReconfigureTheShownGrid) {
    FakeViewRegistration views;
    State().CurrentView = 1;
    State().DayStart = 5;  // no list position
    // 20 matches none of the unit buttons, so none starts checked. Ok must then leave both the
    // stored preference and this state value alone.
    State().TimeUnit = 20;
    // 12 lies above the box's upper limit of 10. It is shown as it was stored, but Ok writes 5 in
    // its place.
    db().Execute("INSERT INTO User_Preferences (UP_UserID, UP_Pref_Category, UP_Pref_Detail, UP_PD_Value) "
                 "VALUES ('AHARPER', 'Scheduler', 'AllCols', '12')");

    // Stands in for the shown view: it keeps the last options handed to it and counts the reloads,
    // so the test can see exactly what Ok passes on.
    struct GridSpy : SchedulerView {
        QWidget w;
        GridOptions got;
        int reloads = 0;
        QWidget* Window() override { return &w; }
        void Reload() override { ++reloads; }
        bool ApplyGridOptions(const GridOptions& o) override {
            got = o;
            return true;
        }
    } spy;
    // The constructor fills the boxes from the state and the stored preferences, so both have to
    // be set up before this line.
    frmaopts d(&spy);
    EXPECT_EQ(d.cbostart->currentIndex(), -1);
    for (QRadioButton* b : d.optunits) EXPECT_FALSE(b->isChecked());
    EXPECT_EQ(d.tctcols->Value(), 12);
    d.cbostart->setCurrentIndex(2);  // 8:00 am
    d.cboend->setCurrentIndex(1);    // 6:00 pm
    d.opttime[1]->setChecked(true);
    d.cmdOk_Click();

    // The user's own rows (the template may hold site-wide defaults too).
    auto pref = [&](const char* cat, const char* key) { return vl::core::LookupPreference(cat, key, "", "").value; };
    EXPECT_EQ(pref("SchedulerGeneral", "StartTime"), "8");
    EXPECT_EQ(pref("SchedulerGeneral", "EndTime"), "18");
    EXPECT_EQ(pref("SchedulerGeneral", "MilitaryTime"), "True");
    EXPECT_EQ(pref("SchedulerGeneral", "TimeUnit"), "");  // none chosen: not written
    EXPECT_EQ(pref("Scheduler", "AllCols"), "5");         // 12 is out of range
    EXPECT_EQ(State().DayStart, 8);
    EXPECT_EQ(State().TimeUnit, 20);
    // An interval left without a value tells the grid that no unit was chosen, as opposed to
    // passing 20 on as a choice.
    EXPECT_FALSE(spy.got.timeInterval.has_value());
    // The grid takes minutes since midnight: 8 x 60 = 480 and 18 x 60 = 1080. The view ends one
    // minute before the work end, at 1079.
    EXPECT_EQ(spy.got.viewStart, 480);
    EXPECT_EQ(spy.got.workEnd, 1080);
    EXPECT_EQ(spy.got.viewEnd, 1079);
    EXPECT_TRUE(spy.got.use24Hour);
    EXPECT_EQ(spy.reloads, 1);
}

// Typing and spinning are limited differently: a value outside 5 to 10 is refused with a message,
// while the spin buttons simply stop at either end. No view is passed, as Ok is never pressed.
TEST_F(DialogsTest, PreferencesColumnBoxRange) {
    frmaopts d(nullptr);
    d.tctcols->SetValue(12);
    ui().ExpectMessage("You can only have a range of 5 - 10 columns.", "Veltrane", vl::ui::vbOK, vl::ui::vbInformation);
    EXPECT_FALSE(d.tctcols_Validate());
    d.tctcols->SetValue(10);
    d.tctcols_Spin(0);
    EXPECT_EQ(d.tctcols->Value(), 10);
    d.tctcols->SetValue(5);
    d.tctcols_Spin(1);
    EXPECT_EQ(d.tctcols->Value(), 5);
}

// Leaves out the archived user, the excluded provider and the provider without a password row.
// AHARPER is excluded too but still listed, being the signed-in user. The order ignores case; by
// character code "Smith" would come before "adams".
TEST_F(DialogsTest, ProviderPickerListsActiveSchedulableProviders) {
    AddUser("SMITH", 0, "000000003", "x", "Smith");
    AddUser("ADAMS", 0, "000000003", "x", "adams");
    AddUser("OLD", 0, "000000003", "x", "Archived", 1);
    AddUser("EXCL", 0, "000000003", "x", "Excluded");
    AddUser("AHARPER", 0, "000000003", "x", "Zed");
    db().Execute("UPDATE provider_info SET ExcludeFromScheduler = 1 WHERE id IN ('EXCL', 'AHARPER')");
    db().Execute("INSERT INTO provider_info (id, prov_lastname) VALUES ('NOPW', 'Nopass')");
    frmsltpv d;
    QStringList names;
    for (int i = 0; i < d.List1->count(); ++i) names << d.List1->item(i)->text();
    EXPECT_EQ(names, (QStringList{"adams", "Smith", "Zed"}));
    EXPECT_EQ(d.List1->currentRow(), 0);
    d.txtfind->setText("sm");
    d.cmdfind_Click();
    EXPECT_EQ(d.List1->currentRow(), 1);
    // A search without a hit keeps the current row, so Ok still takes Smith.
    d.txtfind->setText("qq");
    d.cmdfind_Click();
    EXPECT_EQ(d.List1->currentRow(), 1);
    d.cmdOk_Click();
    EXPECT_EQ(State().ProviderId, "SMITH");
    EXPECT_EQ(State().ProviderName, "Smith");
}

// The site's word is appended to the legend texts about an appointment, while entry 7 stands
// without it. With no word set, the text keeps its trailing blank.
TEST_F(DialogsTest, LegendAndAboutShowTheSitesTexts) {
    State().WordUsage = "Client";
    frmcleg legend;
    EXPECT_EQ(legend.lblctext[0]->text(), "Pending Appointment with Client");
    EXPECT_EQ(legend.lblctext[3]->text(), "Missed/Cancelled Appointment with Client");
    EXPECT_EQ(legend.lblctext[7]->text(), "Group Therapy");
    State().WordUsage.clear();
    frmcleg bare;
    EXPECT_EQ(bare.lblctext[1]->text(), "Tentative Appointment with ");

    // This ini names a server but no catalog, so the About text ends after "DB: ". It has to be
    // written before the dialog is built, which is when the text is made.
    folder().Write("veltrane.ini", "[SQLServer]\r\nDataSource=dbhost\r\n");
    AboutDialog about;
    EXPECT_EQ(about.lblVersion->text(), "Version 12.0.5");
    EXPECT_EQ(about.lbldbpath->text(), "Server=dbhost\r\nDB: ");
}

}  // namespace
}  // namespace vl::shell::test

// The window helpers on real dialogs: resizing that survives repeated activation, the main
// window's placement in the per-user registry, open-window checks, type-ahead, fonts and
// the restyling of the controls.

#include "platform/controls/WindowHelpers.h"
#include "platform/controls/ctDEdit.h"
#include "platform/controls/ctList.h"
#include "platform/win/Registry.h"
#include "testsupport/TempFolder.h"

#include <QComboBox>
#include <QDialog>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QPushButton>
#include <QScreen>
#include <QTest>
#include <QVBoxLayout>
#include <gtest/gtest.h>

using namespace vl::controls;

namespace {

// Rules out fixed limits, the fixed-size window flag and a dialog without its size grip, then
// tries a real resize and puts the old size back. A QDialog has no grip until one is enabled, so
// EnableFormResize has to turn it on too.
bool UserCanResize(QWidget* w) {
    if (w->minimumSize() == w->maximumSize()) return false;
    if (w->windowFlags() & Qt::MSWindowsFixedSizeDialogHint) return false;
    if (auto* d = qobject_cast<QDialog*>(w); d && !d->isSizeGripEnabled()) return false;
    const QSize before = w->size();
    w->resize(before + QSize(40, 30));
    const bool grew = w->size() == before + QSize(40, 30);
    w->resize(before);
    return grew;
}

// Sends the registry calls to a temporary folder, so a test neither reads nor changes the user's
// own settings. Each test has its own fixture object, whose folder is destroyed only after
// TearDown has lifted the override.
struct WindowHelpersPlacement : ::testing::Test {
    vl::test::TempFolder folder;
    void SetUp() override { vl::win::SetRegistryFolderOverride(folder.Path()); }
    void TearDown() override { vl::win::SetRegistryFolderOverride(std::nullopt); }
    QString Saved(const QString& window) {
        return vl::win::GetSetting("Veltrane", "vlagenda", window);
    }
    void Save(const QString& window, const QString& value) {
        ASSERT_TRUE(vl::win::SaveSetting("Veltrane", "vlagenda", window, value));
    }
};

}  // namespace

TEST(WindowHelpersResize, EveryActivationLeavesTheDialogResizable) {
    // A dialog with a fixed layout and one placed by hand with a fixed size.
    QDialog laidOut;
    auto* layout = new QVBoxLayout(&laidOut);
    layout->addWidget(new QLabel("Check appointments to delete."));
    // A layout with this constraint sets the fixed size again whenever it is activated, so lifting
    // the dialog's limits alone would not last.
    layout->setSizeConstraint(QLayout::SetFixedSize);
    QDialog placed;
    placed.setFixedSize(300, 200);
    auto* box = new QLineEdit(&placed);
    box->setGeometry(30, 20, 150, 24);

    for (QDialog* d : {&laidOut, &placed}) {
        d->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(d));
        // Shows that the dialog starts out fixed; without this the checks below could pass with
        // EnableFormResize doing nothing.
        ASSERT_FALSE(UserCanResize(d));
        for (int activation = 1; activation <= 3; ++activation) {
            EnableFormResize(d);
            EXPECT_TRUE(UserCanResize(d)) << "activation " << activation;
        }
    }
    // The hand-placed dialog scales its controls from the size it had.
    EXPECT_EQ(placed.findChildren<QObject*>("SSResizer1").size(), 1);
    // Twice 300x200 each way, so 30,20,150,24 becomes 60,40,300,48. The trial resizes to 340x230
    // and back came earlier, and rounding left over from them would show here.
    placed.resize(600, 400);
    EXPECT_EQ(box->geometry(), QRect(60, 40, 300, 48));
}

// A saved placement is left, top, width, height and state, with 15 units to the pixel:
// 1500,750,6000,4500,0 gives 100,50 and 400x300. State 2 opens maximized, as does a missing or
// unreadable value.
TEST_F(WindowHelpersPlacement, FormPositionRestoresOnlyPlacementsOnAScreen) {
    const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
    struct Case {
        const char* saved;  // nullptr: nothing saved
        bool maximized;
        QRect expected;  // for a normal window; an empty rect: position not applied
    };
    // In the fifth case a negative left and top come out as 0, and the height of 2000, which is
    // 133 pixels, is raised to 200.
    const Case cases[] = {
        {nullptr, true, {}},
        {"1500,1500,6000,4500,2", true, {}},
        {"garbage", true, {}},
        {"1500,750,6000,4500,0", false, QRect(100, 50, 400, 300)},
        {"-10,-150,2999,2000,0", false, QRect(0, 0, 200, 200)},
        // A monitor that is gone: far right of every screen.
        {"3000000,1500,6000,4500,0", false, QRect()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.saved ? c.saved : "nothing saved");
        QMainWindow w;
        w.setObjectName("mdisched");
        vl::win::DeleteSetting("Veltrane", "vlagenda");
        if (c.saved) Save("mdisched", c.saved);
        FormPosition(&w, "get");
        w.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
        EXPECT_EQ(w.isMaximized(), c.maximized);
        if (c.maximized) continue;
        if (!c.expected.isEmpty()) {
            EXPECT_EQ(QRect(w.pos(), w.size()), c.expected);
        } else {
            // The size is still taken from the saved value, 6000 / 15 by 4500 / 15; just the
            // position is dropped.
            EXPECT_EQ(w.size(), QSize(400, 300));
            EXPECT_TRUE(screen.intersects(QRect(w.pos(), w.size())))
                << "opens on a screen that exists";
            EXPECT_LT(w.x(), 100000);
        }
    }
}

TEST_F(WindowHelpersPlacement, FormPositionSavesPlacementAndState) {
    QMainWindow w;
    w.setObjectName("mdisched");
    w.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
    w.resize(420, 310);
    w.move(20, 30);
    FormPosition(&w, "save");
    // Each pixel value times 15: 20, 30, 420 and 310 give 300, 450, 6300 and 4650; 0 is the normal
    // state.
    EXPECT_EQ(Saved("mdisched"), "300,450,6300,4650,0");

    // Reopened from the saved value.
    QMainWindow again;
    again.setObjectName("mdisched");
    FormPosition(&again, "GET");
    EXPECT_EQ(QRect(again.pos(), again.size()), QRect(20, 30, 420, 310));

    // A window closed minimized or maximized is saved with state 2 and opens maximized.
    w.showMinimized();
    FormPosition(&w, "save");
    EXPECT_TRUE(Saved("mdisched").endsWith(",2")) << Saved("mdisched").toStdString();
    QMainWindow third;
    third.setObjectName("mdisched");
    FormPosition(&third, "GET");
    // This window is never shown, so the check reads the state it will open in.
    EXPECT_TRUE(third.windowState() & Qt::WindowMaximized);
}

TEST(WindowHelpersFormLoaded, MatchesTheExactNameOfAnOpenWindow) {
    auto* checkedIn = new QDialog();
    checkedIn->setObjectName("frmCheckedIn");
    // The dialog was never shown: existing with that name is enough.
    EXPECT_TRUE(IsFormLoaded("frmCheckedIn"));
    EXPECT_FALSE(IsFormLoaded("frmcheckedin"));
    EXPECT_FALSE(IsFormLoaded("frmChecked"));
    delete checkedIn;
    EXPECT_FALSE(IsFormLoaded("frmCheckedIn"));
}

TEST(WindowHelpersAutoComplete, CompletesFromTheFirstMatchingEntryAndSelectsTheRest) {
    QDialog dialog;
    auto* combo = new QComboBox(&dialog);
    combo->setEditable(true);
    combo->addItems({"Andrews", "Anderson", "Baker"});
    // Adding items to an empty combo box selects the first one; index and text are reset so that
    // typing starts from nothing.
    combo->setCurrentIndex(-1);
    combo->setEditText("");
    AttachAutoComplete(combo);
    dialog.show();
    // Keyboard focus takes hold only in an active window, and the completion depends on it.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&dialog));
    combo->setFocus();
    QLineEdit* edit = combo->lineEdit();

    // Two letters shared by both "And..." entries show the first in list order.
    QTest::keyClicks(edit, "an");
    // The text takes the entry's spelling, "An" for the typed "an", and the five letters not typed
    // are selected so that the next key replaces them.
    EXPECT_EQ(combo->currentIndex(), 0);
    EXPECT_EQ(edit->text(), "Andrews");
    EXPECT_EQ(edit->selectedText(), "drews");
    // Typing on replaces the selected part.
    QTest::keyClicks(edit, "de");
    // After "d" the text is "And" plus a selected "rews"; "e" replaces that, and "Ande" fits only
    // "Anderson".
    EXPECT_EQ(combo->currentIndex(), 1);
    EXPECT_EQ(edit->text(), "Anderson");
    EXPECT_EQ(edit->selectedText(), "rson");

    // A character that matches no entry is entered normally, and the key code stays.
    std::int16_t key = 'x';
    AutoCompleteCombo(key);
    EXPECT_EQ(key, 'x');
    QTest::keyClicks(edit, "x");
    EXPECT_EQ(edit->text(), "Andex");

    // Outside an editable combo box nothing happens.
    auto* other = new QLineEdit(&dialog);
    // AutoCompleteCombo gets only the key, so the control it works on follows from the focus.
    other->setFocus();
    key = 'b';
    AutoCompleteCombo(key);
    EXPECT_EQ(key, 'b');
}

TEST(WindowHelpersFont, SetsTheFontOfTheControlsThatTakeItOnly) {
    // The source outlives the dialog, so the test ends by setting an empty one; otherwise later
    // tests would get these settings.
    SetWindowSettingsSource([] {
        WindowSettings s;
        s.InterfaceFontName = "DejaVu Sans";
        s.InterfaceFontSize = 11;
        return s;
    });
    QDialog dialog;
    auto* label = new QLabel("Date:", &dialog);
    auto* edit = new ctDEdit(&dialog);
    auto* list = new ctList(&dialog);
    auto* ok = new QPushButton("OK", &dialog);
    auto* panel = new QLabel("Schedule for:", &dialog);
    panel->setProperty("vlFontGrowOnly", true);
    QFont big = panel->font();
    big.setPointSize(14);
    panel->setFont(big);
    const int buttonSize = ok->font().pointSize();

    QString name;
    std::int16_t size = 0;
    // An empty name and size 0 ask for the interface font, and the call writes back what it used.
    ApplyInterfaceFont(&dialog, name, size);
    EXPECT_EQ(name, "DejaVu Sans");
    EXPECT_EQ(size, 11);
    for (QWidget* w : {static_cast<QWidget*>(label), static_cast<QWidget*>(edit),
                       static_cast<QWidget*>(list)}) {
        EXPECT_EQ(w->font().family(), "DejaVu Sans") << w->metaObject()->className();
        EXPECT_EQ(w->font().pointSize(), 11) << w->metaObject()->className();
    }
    EXPECT_EQ(ok->font().pointSize(), buttonSize) << "buttons keep their font";
    EXPECT_EQ(panel->font().pointSize(), 14) << "a larger font is not made smaller";

    // A caller's own font wins over the interface font.
    name = "Arial";
    size = 10;
    ApplyInterfaceFont(&dialog, name, size);
    EXPECT_EQ(label->font().pointSize(), 10);
    EXPECT_EQ(panel->font().pointSize(), 14);
    SetWindowSettingsSource({});
}

TEST(WindowHelpersXPStyle, RestylesTheOutsideControlsOnlyOnTheThemedLook) {
    QDialog dialog;
    auto* edit = new ctDEdit(&dialog);
    auto* list = new ctList(&dialog);

    SetWindowSettingsSource([] {
        WindowSettings s;
        s.WinXPOrLater = false;
        return s;
    });
    ApplyXPStyle(&dialog);
    EXPECT_EQ(edit->BorderType(), 1);
    EXPECT_EQ(list->HeaderBorder(), 1);

    // With no source at all the themed look applies, which the values below rely on.
    SetWindowSettingsSource({});
    ApplyXPStyle(&dialog);
    EXPECT_EQ(edit->BorderColor(), 12164479);
    EXPECT_EQ(edit->SpinBackColor(), 0x8000000F);
    EXPECT_EQ(edit->DropBackColor(), 0x8000000F);
    EXPECT_EQ(edit->ButtonBevel(), 0);
    EXPECT_EQ(edit->BorderType(), 0);
    EXPECT_EQ(list->BorderColor(), 12164479);
    EXPECT_EQ(list->HeaderBorder(), 0);
    EXPECT_EQ(list->BorderType(), 0);
    EXPECT_EQ(list->HeaderBackColor(), 0x80000016);
    EXPECT_EQ(list->TitleBackColor(), 0x80000016);
    EXPECT_EQ(list->TitleBorder(), 0);
    // setProperty() with an undeclared name adds a dynamic property to any object, so restyling
    // must check for the property first; one made up would be valid here.
    EXPECT_FALSE(dialog.findChild<QLineEdit*>()->property("HeaderBorder").isValid())
        << "no property is made up on a control that lacks it";
}

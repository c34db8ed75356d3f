// Popup menus behind the script: items chosen by name or text are triggered as a click
// would; missing or disabled items fail the test.

#include "platform/ui/PopupMenu.h"
#include "testsupport/ScriptedUi.h"

#include <QMenu>
#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

using namespace vl::ui;
using vl::test::ScriptedUi;

namespace {

// A context menu in the shape of the calendar's: a lazily filled status submenu.
struct ContextMenu {
    QMenu menu;
    QMenu* status = nullptr;
    QStringList fired;
    ContextMenu() {
        menu.setObjectName("mnuAppt");
        QAction* open = menu.addAction("&Open\tCtrl+O");
        open->setObjectName("mnuOpen");
        menu.addSeparator();
        QAction* del = menu.addAction("&Delete");
        del->setObjectName("mnuDelete");
        del->setEnabled(false);
        status = menu.addMenu("&Status");
        QObject::connect(&menu, &QMenu::aboutToShow, [this] {
            status->clear();
            status->addAction("Check &In")->setObjectName("mnuCheckIn");
            status->addAction("Kept && Billed");
        });
        QObject::connect(&menu, &QMenu::triggered, [this](QAction* a) { fired << "menu:" + a->objectName(); });
        QObject::connect(open, &QAction::triggered, [this] { fired << "open"; });
    }
};

void ChooseDisabled() {
    ScriptedUi ui;
    ContextMenu m;
    ui.ExpectMenu("Delete");
    ShowPopupMenu(&m.menu);
}
void ChooseMissing() {
    ScriptedUi ui;
    ContextMenu m;
    ui.ExpectMenu("Print");
    ShowPopupMenu(&m.menu);
}
void UnexpectedMenu() {
    ScriptedUi ui;
    ContextMenu m;
    ShowPopupMenu(&m.menu);
}

}  // namespace

TEST(UiPopupMenu, ChosenItemsAreTriggeredLikeAClick) {
    ScriptedUi ui;
    ContextMenu m;
    ui.ExpectMenu("Open").ExpectMenu("mnuCheckIn").ExpectMenu("Kept & Billed").ExpectMenu(QString());

    QAction* open = ShowPopupMenu(&m.menu);
    ASSERT_NE(open, nullptr);
    EXPECT_EQ(open->objectName(), "mnuOpen");
    QAction* checkIn = ShowPopupMenu(&m.menu);  // found in the submenu filled on show
    ASSERT_NE(checkIn, nullptr);
    EXPECT_EQ(checkIn->objectName(), "mnuCheckIn");
    EXPECT_NE(ShowPopupMenu(&m.menu), nullptr);
    EXPECT_EQ(ShowPopupMenu(&m.menu), nullptr);  // dismissed
    EXPECT_EQ(m.fired.join(","), "menu:mnuOpen,open,menu:mnuCheckIn,menu:");
}

TEST(UiPopupMenu, ItemsTheUserCouldNotChooseFailTheTest) {
    EXPECT_NONFATAL_FAILURE(ChooseDisabled(), "\"Delete\" is disabled");
    EXPECT_NONFATAL_FAILURE(ChooseMissing(), "no item \"Print\"");
    EXPECT_NONFATAL_FAILURE(UnexpectedMenu(), "Unexpected popup menu \"mnuAppt\" with items \"Open\"");
}

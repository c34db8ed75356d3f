// Where a dialog without a parent opens: over the active window, not wherever the screen
// puts it.
#include "platform/ui/Modal.h"

#include <QApplication>
#include <QDialog>
#include <QTest>
#include <QWidget>
#include <gtest/gtest.h>

namespace vl::ui {
namespace {

TEST(Modal, DialogWithoutAParentOpensCentredOnTheActiveWindow) {
    QWidget main;
    main.setGeometry(200, 150, 900, 600);
    main.show();
    QApplication::setActiveWindow(&main);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&main));
    QDialog dialog;
    dialog.resize(300, 200);
    CentreOnWindow(&dialog, &main);
    const QPoint centre = main.frameGeometry().center();
    EXPECT_LE(std::abs(dialog.x() + dialog.width() / 2 - centre.x()), 1);
    EXPECT_LE(std::abs(dialog.y() + dialog.height() / 2 - centre.y()), 1);

    // A dialog with a parent is left to Qt, which centres it on that parent.
    QDialog child(&main);
    child.move(5, 5);
    CentreOnWindow(&child, &main);
    EXPECT_EQ(child.pos(), QPoint(5, 5));
}

}  // namespace
}  // namespace vl::ui

// Where a dialog without a parent opens: over the active window, not wherever the screen
// puts it.
#include "platform/ui/Modal.h"

#include <QApplication>
#include <QDialog>
#include <QLabel>
#include <QScreen>
#include <QTimer>
#include <QVBoxLayout>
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

// A dialog opens with the room its content asks for: the size it was given (a report window's
// page) is kept, never shrunk to its controls; a caption longer than the controls widens it;
// content taller than the screen is held to the screen.
TEST(Modal, DialogsOpenSizedToTheirContentWithinTheScreen) {
    QWidget main;
    main.setGeometry(0, 0, 500, 400);
    main.show();
    QApplication::setActiveWindow(&main);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&main));
    const QRect screen = main.screen()->availableGeometry();

    QDialog report;
    (new QVBoxLayout(&report))->addWidget(new QLabel(QStringLiteral("From:")));
    report.resize(700, 500);
    QTimer::singleShot(0, &report, &QDialog::accept);
    EXPECT_EQ(ShowModal(&report), QDialog::Accepted);
    EXPECT_EQ(report.size(), QSize(700, 500)) << "opened at the size it was given";
    EXPECT_TRUE(screen.contains(report.geometry())) << "whole on the screen over a window at its corner";

    QDialog titled;
    titled.setWindowTitle(QStringLiteral("Print Appointment Slip for the Selected Entry of the Day"));
    (new QVBoxLayout(&titled))->addWidget(new QLabel(QStringLiteral("x")));
    SizeToContent(&titled);
    EXPECT_GE(titled.width(), titled.fontMetrics().horizontalAdvance(titled.windowTitle()));

    QDialog tall;
    auto* text = new QLabel(QStringLiteral("line\n").repeated(200));
    text->setMinimumHeight(10);
    auto* layout = new QVBoxLayout(&tall);
    layout->addWidget(text);
    text->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Ignored);
    SizeToContent(&tall);
    EXPECT_LE(tall.height(), screen.height());
}

}  // namespace
}  // namespace vl::ui

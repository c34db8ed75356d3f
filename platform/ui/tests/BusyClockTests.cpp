// The busy pointer guard and the replaceable clock.

#include "platform/ui/BusyPointer.h"
#include "platform/ui/Clock.h"
#include "testsupport/ScriptedUi.h"

#include <QCursor>
#include <QGuiApplication>
#include <gtest/gtest.h>

using namespace vl::ui;

namespace {
// Checks that nested busy pointer guards leave the pointer as they found it, and that the clock
// can be fixed, moved on and reset. Busy looks at the top of Qt's stack of override cursors, and
// Depth counts the whole stack.
bool Busy() {
    const QCursor* c = QGuiApplication::overrideCursor();
    return c && c->shape() == Qt::WaitCursor;
}
int Depth() {
    // Each restore pops one override; count them by popping and pushing back.
    QList<Qt::CursorShape> shapes;
    while (const QCursor* c = QGuiApplication::overrideCursor()) {
        // Popping goes from the top down, so prepending leaves the lowest shape first and pushing
        // the list back rebuilds the same order.
        shapes.prepend(c->shape());
        QGuiApplication::restoreOverrideCursor();
    }
    for (Qt::CursorShape s : shapes)
        QGuiApplication::setOverrideCursor(QCursor(s));
    return shapes.size();
}
}  // namespace

TEST(UiBusyPointer, NestedGuardsRestoreTheNormalPointer) {
    ASSERT_EQ(Depth(), 0);
    {
        BusyPointer outer;
        EXPECT_TRUE(Busy());
        {
            BusyPointer inner;
            EXPECT_TRUE(Busy());
            inner.Restore();  // early, before a message
            EXPECT_TRUE(Busy()) << "the outer guard still holds";
        }  // the destructor of a restored guard does nothing
        EXPECT_EQ(Depth(), 1);
        EXPECT_TRUE(Busy());
    }
    EXPECT_EQ(Depth(), 0);
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
}

TEST(UiClock, ReplaceableAndResetByTheScript) {
    // The last minute of a leap day: 60 seconds on it is 00:00:30 on 1 March.
    const QDateTime fixed(QDate(2024, 2, 29), QTime(23, 59, 30));
    {
        vl::test::ScriptedUi ui;
        ui.SetNow(fixed);
        EXPECT_EQ(Now(), fixed);
        EXPECT_EQ(Today(), QDate(2024, 2, 29));
        ui.AdvanceClock(60);
        EXPECT_EQ(Today(), QDate(2024, 3, 1));
    }
    // With the script gone the real clock answers; five seconds allow for the time between the two
    // readings.
    EXPECT_LT(qAbs(Now().secsTo(QDateTime::currentDateTime())), 5);

    SetClock([] { return QDateTime(QDate(2030, 1, 2), QTime(8, 0)); });
    EXPECT_EQ(Today(), QDate(2030, 1, 2));
    ResetClock();
    EXPECT_EQ(Today(), QDate::currentDate());
}

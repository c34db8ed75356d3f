// Pictures of the room scheduler and the room view for a person to look at; under Xvfb they
// show the real drawing (the files stay in the build folder).

#include "rooms/tests/RoomsTest.h"

#include "platform/controls/ctDays.h"
#include "platform/controls/ctMDay.h"
#include "rooms/frmRoomView.h"
#include "rooms/frmrooms.h"

#include <QApplication>
#include <QDir>
#include <QGuiApplication>
#include <QTest>

namespace vl::rooms::test {

// Fills three rooms with bookings, opens a window on them and saves a picture of it. Each test
// checks the column count first, so a window that came up without its rooms fails before a picture
// is written.
class RoomScreenshot : public RoomsTest {
protected:
    // The platform name is part of the file name, so a run under xcb writes room_scheduler_xcb.png
    // and leaves the picture of an offscreen run alone.
    QString File(const QString& name) const {
        return QDir(QStringLiteral(VL_ROOMS_ARTEFACT_DIR)).filePath(name + QLatin1Char('_') + QGuiApplication::platformName() +
                                                                    QStringLiteral(".png"));
    }
    // Times are minutes since midnight: 630 to 720 is 10:30 to 12:00. Both tests count on exactly
    // three rooms here.
    void Fill() {
        const std::int32_t a = AddRoom("Conference room");
        const std::int32_t b = AddRoom("Group room");
        const std::int32_t c = AddRoom("Office 2");
        AddBooking(a, 540, 600, "Staff meeting");
        AddBooking(a, 630, 720, "Smith, Ann", Day(), 41);
        AddBooking(a, 780, 870, "Training: new intake forms");
        AddBooking(b, 600, 690, "Anger management group", Day(), 42);
        AddBooking(c, 510, 570, "Supervision");
        AddBooking(c, 900, 960, "Jones, Bob", Day(), 43);
    }
};

TEST_F(RoomScreenshot, RoomScheduler) {
    Fill();
    frmrooms view(host());
    view.resize(700, 820);
    view.show();
    (void)QTest::qWaitForWindowExposed(&view);
    view.Load();
    // Lets pending layout and paint events run, so that the picture shows the loaded bookings.
    QApplication::processEvents();
    ASSERT_EQ(view.ctDays1->ItemCount(), 3);
    const QString file = File(QStringLiteral("room_scheduler"));
    ASSERT_TRUE(view.grab().save(file));
    RecordProperty("screenshot", file.toStdString());
}

TEST_F(RoomScreenshot, RoomView) {
    Fill();
    ProposedTime p;
    p.date = Day();
    p.dateText = QStringLiteral("03/12/2024");
    // 11:00 to 12:00 overlaps bookings in the first two rooms and leaves Office 2 free.
    p.start = 660;
    p.end = 720;
    frmRoomView view(p);
    view.resize(900, 820);
    view.show();
    (void)QTest::qWaitForWindowExposed(&view);
    QApplication::processEvents();
    ASSERT_EQ(view.ctMDay1->ColumnCount(), 3);
    const QString file = File(QStringLiteral("room_view"));
    ASSERT_TRUE(view.grab().save(file));
    RecordProperty("screenshot", file.toStdString());
}

}  // namespace vl::rooms::test

// Pictures of the three views with a small practice's week, kept in the build folder for a
// person to look at (run under Xvfb by the screenshot test, offscreen otherwise).

#include "views/multi/tests/MultiTest.h"

#include "core/apptcodes.h"

#include <QApplication>
#include <QDir>
#include <QGuiApplication>
#include <gtest/gtest.h>

namespace vl::views::multi::test {
namespace {

using namespace vl::core;

// Fills one week with entries of different kinds and colours for three providers, then draws each
// view into a picture file. SetUp writes all the data before a test asks for its view, because the
// view reads the database when it is built. Save then shows the widget, lets it paint and stores
// the image; a test fails only if the file cannot be written, as the look itself is not compared.
class Screenshot : public MultiTest {
protected:
    void SetUp() override {
        MultiTest::SetUp();
        AddProvider(QStringLiteral("P1"), QStringLiteral("Adams"), QStringLiteral("Psychology"));
        AddProvider(QStringLiteral("P2"), QStringLiteral("Baker"), QStringLiteral("Social Work"));
        AddProvider(QStringLiteral("P3"), QStringLiteral("Carter"), QStringLiteral("Psychology"));
        const QDate monday(2024, 3, 11);
        struct Row {
            const char* who;
            // Days are counted from Monday March 11, so day 15 is March 26: in the month's picture
            // but outside the week's.
            int day, start, end;
            const char* text;
            int color;
        } rows[] = {
            {"P1", 0, 540, 600, "Smith, Ann", kColorKept},     {"P1", 1, 540, 600, "Jones, Bob", kColorPending},
            {"P1", 1, 660, 720, "Staff meeting", kColorActivity}, {"P1", 2, 600, 660, "Lee, Kim", kColorCheckedIn},
            {"P1", 3, 780, 840, "Unavailable", kColorAvailability}, {"P1", 4, 900, 960, "Group: Anxiety", kColorGroupSession},
            {"P2", 1, 570, 630, "Brown, Sam", kColorMissed},   {"P3", 1, 480, 540, "Green, Ivy", kColorTentative},
            {"P1", 15, 540, 600, "Hall, Roy", kColorPending},
        };
        for (const Row& r : rows) {
            Entry e;
            e.clinician = QString::fromLatin1(r.who);
            e.date = monday.addDays(r.day);
            e.start = r.start;
            e.end = r.end;
            e.text = QString::fromLatin1(r.text);
            e.ncolor = r.color;
            AddAppt(e);
        }
        AddWorkHours(QStringLiteral("P1"), 3, 540, 1020);
        // The holiday falls on Thursday March 14, the same day as P1's "Unavailable" entry, so the
        // two are seen together.
        AddHoliday(QStringLiteral("Founders Day"), monday.addDays(3));
    }
    void Save(QWidget& w, const char* name) {
        w.resize(1100, 720);
        w.show();
        // Lets the pending show and resize events run before the picture is taken.
        QApplication::processEvents();
        // The platform's name is part of the file name, so runs under Xvfb and offscreen do not
        // overwrite each other.
        const QString file = QDir(QStringLiteral(VL_MULTI_ARTEFACT_DIR))
                                 .filePath(QString::fromLatin1(name) + QLatin1Char('_') + QGuiApplication::platformName() +
                                           QStringLiteral(".png"));
        ASSERT_TRUE(w.grab().save(file));
        RecordProperty("screenshot", file.toStdString());
    }
};

TEST_F(Screenshot, WeekView) {
    Save(Week(), "weekview");
}

TEST_F(Screenshot, AllProvidersView) {
    Save(All(), "allproviders");
}

TEST_F(Screenshot, MonthView) {
    Save(Month(), "monthview");
}

}  // namespace
}  // namespace vl::views::multi::test

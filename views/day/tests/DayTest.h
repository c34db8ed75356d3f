#pragma once
// Fixture of the day-view tests: the scheduler's shared fixture (a fresh current-schema
// database, the state signed in as provider P1 at write-and-delete level, scripted
// messages, dialogs and launches, a main window stand-in that holds the date box) on the
// day view, and the day view itself.

#include "testsupport/scheduler/SchedulerTest.h"
#include "views/day/frmsched.h"

#include <QDate>
#include <QStringList>
#include <memory>

namespace vl::views::day::test {

class DayTest : public vl::test::SchedulerTest {
protected:
    void SetUp() override;
    void TearDown() override;

    // The view, built on first use (after the test has set the state), then Load.
    frmsched& View();
    vl::controls::ctMDay& Grid() { return *View().ctMDay1; }

    // The grid item of an entry key; 0 when the grid holds none.
    int ItemOf(std::int32_t key);
    int ItemCountShown();
    // The information pane's rows as label ";" value.
    QStringList PaneRows();
    // Installs an opener for every window the day view opens, counting the openings.
    void InstallAllWindows();
    QStringList opened;

private:
    std::unique_ptr<frmsched> view_;
};

}  // namespace vl::views::day::test

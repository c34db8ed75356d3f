#pragma once
// Every window library of the scheduler put in place, as the program starts it; the tests of
// the assembled program install the same set.

#include "editor/dayview_road.h"
#include "lists/install.h"
#include "notes/DayViewWindows.h"
#include "practice/LedgoraView.h"
#include "rooms/InstallRooms.h"
#include "series/install.h"
#include "views/day/DayView.h"
#include "views/multi/MultiViews.h"

namespace vl::app {

inline void InstallProgramWindows() {
    vl::views::day::RegisterDayView();
    vl::views::multi::RegisterMultiViews();
    vl::editor::InstallEditorForDayView();
    vl::series::InstallSeriesWindows();
    vl::lists::InstallListWindows();
    vl::rooms::InstallRooms();
    vl::practice::InstallLedgoraLink();
    vl::notes::InstallOutputAndNotesForDayView();
}

}  // namespace vl::app

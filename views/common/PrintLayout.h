#pragma once
// The print-layout keys of the scheduler's configuration file (section "PrintLayout", as the
// print options dialog writes them), read once for a printout of a calendar grid, and the
// printout itself with patient names kept off the paper while they are hidden on screen.

#include <QFont>
#include <QString>
#include <functional>

namespace vl::controls {
class GridCore;
}

namespace vl::views {

struct PrintLayout {
    int titleAlign = 0;      // 0 left, 1 right, 2 centred
    int timeUnits = 0;       // 0..3: 5, 10, 15, 30 minutes
    QFont titleFont;         // "Arial" 10 when the keys are empty
    QFont timeFont;          // the time and the text font
    bool weekends = false;   // "PrintWeekends" 1
    bool taskbar = false;    // "Taskbar" exactly "Y"
    int allViewCols = 5;     // "AllViewCols", 5 when empty
};

// A key holding no number or "True"/"False" reads as its leading number (0 when none); the
// printout never fails for it.
PrintLayout ReadPrintLayout(const QString& iniFile);

// Runs work (a printout of the grid) with the texts of the items that isPatient names blank
// while names are hidden; the texts are back afterwards, also when work throws.
void WithPatientNamesBlanked(vl::controls::GridCore& grid, const std::function<bool(int)>& isPatient,
                             const std::function<void()>& work);

}  // namespace vl::views

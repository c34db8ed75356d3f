#include "notes/DayViewWindows.h"

#include "notes/frmSNoteType.h"
#include "notes/frmmsdApt.h"
#include "output/frmpappt.h"
#include "output/frmschrpt.h"
#include "views/day/DayWindows.h"

namespace vl::notes {

void InstallOutputAndNotesForDayView() {
    using namespace vl::views::day;
    SetDayWindow(QString::fromLatin1(win::frmschrpt), [](const HandOver&) {
        vl::output::ShowReportWindow();
        return QString();
    });
    SetDayWindow(QString::fromLatin1(win::frmpappt), [](const HandOver&) {
        vl::output::ShowSlipWindow();
        return QString();
    });
    SetDayWindow(QString::fromLatin1(win::frmmsdApt), [](const HandOver&) {
        ShowMissedNote();
        return QString();
    });
    SetDayWindow(QString::fromLatin1(win::frmSNoteType), [](const HandOver&) {
        ShowNoteTypeChooser();
        return QString();
    });
}

}  // namespace vl::notes

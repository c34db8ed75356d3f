// The Ledgora calendar's printout: the shown grid printed with the print settings of
// dezazida.ini.
#include "practice/frmLGAppts.h"

#include "core/dezazida.h"
#include "platform/controls/ctMDay.h"
#include "platform/ui/BusyPointer.h"
#include "platform/ui/MsgBox.h"
#include "shell/SchedulerView.h"
#include "views/common/PrintLayout.h"

#include <QLocale>

namespace vl::practice {

using vl::controls::ctMDay;
using vl::core::State;
using vl::ui::MsgBox;

void frmLGAppts::SetUpPrint() {
    const auto& s = State();
    const vl::views::PrintLayout layout = vl::views::ReadPrintLayout(s.SchedulerIni);
    const bool day = DayMode();
    ctMDay& g = day ? *ctMDay1 : *ctMDay2;
    g.SetPrintTaskbar(layout.taskbar);
    if (!day) g.SetPrintDayFormat(QStringLiteral("D m/n"));
    g.SetPrintTitleFont(layout.titleFont);
    g.SetPrintTitleAlign(layout.titleAlign);
    g.SetPrintTimeFont(layout.timeFont);
    g.SetPrintTextFont(layout.timeFont);
    g.SetPrintTitle(QStringLiteral("Schedule - Ledgora"));
    g.SetPrintSubtitle(QLocale(QLocale::English).toString(host_.CurrentDate(), QStringLiteral("dddd  MMMM d, yyyy")));
    // The printout covers every loaded item, as the grid does.
    int from = s.DayStart * 60, to = s.DayEnd * 60;
    for (int i = 1; i <= g.ItemCount(); ++i) {
        if (!g.ItemExists(i)) continue;
        from = std::min(from, g.ItemStart(i));
        to = std::max(to, g.ItemEnd(i));
    }
    g.SetPrintStart(from);
    g.SetPrintEnd(to);
    g.SetPrintColumnsPerPage(layout.allViewCols);
    g.SetPrintStartIndex(1);
    g.SetPrintFlag(false);
    g.SetPrintTimeUnits(layout.timeUnits);
}

void frmLGAppts::printS() {
    vl::ui::BusyPointer busy;
    const bool day = DayMode();
    ctMDay& g = day ? *ctMDay1 : *ctMDay2;
    SetUpPrint();
    if (!day && g.PrintColumnsPerPage() == 7)
        MsgBox(QStringLiteral("To print in Landscape mode, select Printer Properties from Print dialog window."),
               vl::ui::vbInformation, QStringLiteral("Veltrane"));
    // A printer failure is told by the print engine; a cancelled dialog prints nothing.
    g.PrintSchedule();
    g.SetPrintTaskbar(true);
    if (!day) g.SetPrintDayFormat(QStringLiteral("D M n"));
}

}  // namespace vl::practice

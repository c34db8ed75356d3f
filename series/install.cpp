#include "series/install.h"

#include "core/currentview.h"
#include "core/deleteappt.h"
#include "series/frmRecurAppt.h"
#include "series/frmdelrepeat.h"
#include "platform/ui/Modal.h"
#include "views/day/DayWindows.h"

namespace vl::series {

namespace {

using vl::views::day::HandOver;
using vl::views::day::SetDayWindow;
namespace win = vl::views::day::win;

// Every view shows what a series dialog wrote.
void ReloadShownView() {
    if (vl::core::CurrentViewGrid* view = vl::core::GetCurrentViewGrid()) view->Reload();
}

}  // namespace

void InstallSeriesWindows() {
    SetDayWindow(QLatin1String(win::frmRecurAppt), [](const HandOver&) {
        bool written = false;
        {
            frmRecurAppt dialog;
            vl::ui::ShowModal(&dialog);
            written = dialog.Written();
        }
        if (written) ReloadShownView();
        return QString();
    });
    vl::core::SetSeriesDatesDialog(&ShowSeriesDates);
}

void RemoveSeriesWindows() {
    SetDayWindow(QLatin1String(win::frmRecurAppt), {});
    vl::core::SetSeriesDatesDialog({});
}

}  // namespace vl::series

// Registering the series, activity and group windows with the calendar views, and removing them.
#include "series/install.h"

#include "core/currentview.h"
#include "core/deleteappt.h"
#include "series/frmDeleteEvent.h"
#include "series/frmRecurAppt.h"
#include "series/frmactsc.h"
#include "series/frmgrptx.h"
#include "series/frmdelrepeat.h"
#include "core/dezazida.h"
#include "platform/ui/Clock.h"
#include "platform/ui/Modal.h"
#include "views/common/ViewWindows.h"

namespace vl::series {

namespace {

using vl::views::HandOver;
using vl::views::SetDayWindow;
namespace win = vl::views::win;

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
    // The views set GroupEventKey (0 for a new activity) and reload afterwards.
    SetDayWindow(QLatin1String(win::frmactsc), [](const HandOver& h) {
        frmactsc dialog(h.date.isValid() ? h.date : vl::ui::Today());
        vl::ui::ShowModal(&dialog);
        return QString();
    });
    // The views set NewApptMode and reload afterwards.
    SetDayWindow(QLatin1String(win::frmgrptx), [](const HandOver& h) {
        frmgrptx dialog;
        dialog.Preset(h);
        vl::ui::ShowModal(&dialog);
        return QString();
    });
    SetDayWindow(QLatin1String(win::frmDeleteEvent), [](const HandOver&) {
        frmDeleteEvent dialog;
        vl::ui::ShowModal(&dialog);
        return dialog.Answer();
    });
}

void RemoveSeriesWindows() {
    SetDayWindow(QLatin1String(win::frmRecurAppt), {});
    SetDayWindow(QLatin1String(win::frmactsc), {});
    SetDayWindow(QLatin1String(win::frmDeleteEvent), {});
    SetDayWindow(QLatin1String(win::frmgrptx), {});
    vl::core::SetSeriesDatesDialog({});
}

}  // namespace vl::series

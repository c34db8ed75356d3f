// The day view's window table filled with the report window, the exports, the slip, the
// missed-appointment note and the note-type chooser.
#include "notes/DayViewWindows.h"

#include "notes/frmSNoteType.h"
#include "notes/frmmsdApt.h"
#include "core/dezazida.h"
#include "output/HtmlExport.h"
#include "output/frmiCalExport.h"
#include "output/frmpappt.h"
#include "output/frmschrpt.h"
#include "views/common/ViewWindows.h"

namespace vl::notes {

void InstallOutputAndNotesForDayView() {
    using namespace vl::views;
    SetDayWindow(QString::fromLatin1(vl::views::win::frmschrpt), [](const HandOver&) {
        vl::output::ShowReportWindow();
        return QString();
    });
    SetDayWindow(QString::fromLatin1(vl::views::win::frmpappt), [](const HandOver&) {
        vl::output::ShowSlipWindow();
        return QString();
    });
    SetDayWindow(QString::fromLatin1(vl::views::win::frmmsdApt), [](const HandOver&) {
        ShowMissedNote();
        return QString();
    });
    SetDayWindow(QString::fromLatin1(vl::views::win::frmSNoteType), [](const HandOver&) {
        ShowNoteTypeChooser();
        return QString();
    });
    // The exports of the shown days: the calling view hands over its first day, the number
    // of days, the provider and the selected entry.
    SetDayWindow(QString::fromLatin1(vl::views::win::frmExportHTML), [](const HandOver& h) {
        vl::output::HtmlExportRequest r;
        r.providerId = h.providerId.isEmpty() ? vl::core::State().ProviderId : h.providerId;
        r.first = h.date;
        r.days = h.days > 0 ? h.days : 1;
        r.printer = h.printer;
        r.addRows = h.addRows;
        vl::output::ExportScheduleHtml(r);
        return QString();
    });
    SetDayWindow(QString::fromLatin1(vl::views::win::frmiCalExport), [](const HandOver& h) {
        vl::output::ICalRequest r;
        r.selectedKey = h.selectedKey;
        r.shownDate = h.date;
        r.weekStart = h.date;
        r.weekDays = h.days > 0 ? h.days : 7;
        r.providerId = h.providerId.isEmpty() ? vl::core::State().ProviderId : h.providerId;
        vl::output::ShowICalExport(r);
        return QString();
    });
}

}  // namespace vl::notes

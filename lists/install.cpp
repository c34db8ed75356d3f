// The list windows put into, and taken out of, the calendar views' window table.
#include "lists/install.h"

#include "lists/frmabook.h"
#include "lists/frmapttypes.h"
#include "lists/frmholidays.h"
#include "lists/frmlocs.h"
#include "platform/ui/Modal.h"
#include "views/common/ViewWindows.h"

#include <memory>

namespace vl::lists {

namespace {

using vl::views::HandOver;
namespace win = vl::views::win;

// Every opening starts from a freshly made window that reads its table again.
template <class Window, class... Args>
QString ShowFresh(Args&&... args) {
    auto window = std::make_unique<Window>(std::forward<Args>(args)...);
    vl::ui::ShowModal(window.get());
    return QString();
}

}  // namespace

void InstallListWindows() {
    using vl::views::SetDayWindow;
    // The caller has set ListEditorKind.
    SetDayWindow(QLatin1String(win::frmlocs), [](const HandOver&) { return ShowFresh<frmlocs>(); });
    SetDayWindow(QLatin1String(win::frmapttypes), [](const HandOver&) { return ShowFresh<frmapttypes>(); });
    SetDayWindow(QLatin1String(win::frmholidays), [](const HandOver& h) { return ShowFresh<frmholidays>(h.date); });
    SetDayWindow(QLatin1String(win::frmabook), [](const HandOver&) { return ShowFresh<frmabook>(); });
}

void RemoveListWindows() {
    using vl::views::SetDayWindow;
    for (const char* name : {win::frmlocs, win::frmapttypes, win::frmholidays, win::frmabook})
        SetDayWindow(QLatin1String(name), {});
}

}  // namespace vl::lists

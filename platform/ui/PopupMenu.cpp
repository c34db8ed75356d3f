// Popup menus shown through here, or chosen by the test script.
#include "platform/ui/PopupMenu.h"

#include "platform/ui/UiScript.h"

#include <QCursor>
#include <QMenu>

namespace vl::ui {

QAction* ShowPopupMenu(QMenu* menu, const QPoint& globalPos) {
    if (UiScript* script = CurrentUiScript())
        return script->OnPopupMenu(menu);
    return menu->exec(globalPos);
}

QAction* ShowPopupMenu(QMenu* menu) { return ShowPopupMenu(menu, QCursor::pos()); }

}  // namespace vl::ui

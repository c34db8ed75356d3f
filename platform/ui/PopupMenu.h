#pragma once
// Popup (context) menus are shown through here: QMenu::exec blocks, so tests choose the
// item through the UI script instead (ScriptedUi::ExpectMenu).

#include <QPoint>

class QAction;
class QMenu;

namespace vl::ui {

// Shows the menu at the global position (the pointer's when none is given) and returns
// the chosen action (already triggered), or nullptr when the menu was dismissed.
QAction* ShowPopupMenu(QMenu* menu, const QPoint& globalPos);
QAction* ShowPopupMenu(QMenu* menu);

}  // namespace vl::ui

#pragma once
// A view's menu bar as one table: each row a menu, submenu, command or separator with its
// object name, caption, handler, the window it opens, its marks and the member that keeps it.

#include <QString>

#include <functional>
#include <span>

class QAction;
class QMenu;
class QWidget;

namespace vl::views {

// The view's member that keeps a row's menu or item, and for the grid forms' shared commands
// a second member under the shared name.
struct MenuKeep {
    MenuKeep() = default;
    MenuKeep(QMenu** m, QMenu** also = nullptr) : menu(m), menuAlso(also) {}
    MenuKeep(QAction** a, QAction** also = nullptr) : action(a), actionAlso(also) {}
    QMenu** menu = nullptr;
    QMenu** menuAlso = nullptr;
    QAction** action = nullptr;
    QAction** actionAlso = nullptr;
};

enum MenuMark : unsigned {
    kCheckable = 1,
    kChecked = 2,    // checkable and checked at the start
    kShownView = 4,  // the View menu's item of the view itself (MarkShownView)
};

// A row is a menu when it stands at depth 0 (a menu of the bar) or the row after it is
// deeper (a submenu holding the rows that follow).
struct MenuRow {
    int depth;                       // 0 a menu of the bar, 1 its entries, 2 a submenu's
    const char* name;                // object name; nullptr for an unnamed separator
    const char* caption;             // "-": a separator
    std::function<void()> run = {};  // the command; for a menu, what runs as it opens
    const char* window = nullptr;    // the window it opens: disabled while not installed
    MenuKeep keep = {};
    unsigned marks = 0;
    bool enabled = true;
};

inline constexpr const char* kSep = "-";

// Builds the rows into menus owned by owner, handlers run in owner's context; then the
// window items follow the window table (FollowWindowTable).
void BuildMenuBar(QWidget* owner, std::span<const MenuRow> rows);

// Commands every view's bar has: Exit closes the main window the view stands in, the color
// legend and the about box show modally over the view.
void CloseViewWindow(QWidget* view);
void ShowColorLegend(QWidget* view);
void ShowAboutBox(QWidget* view);

}  // namespace vl::views

#pragma once
// A view's menu bar as one table: each row a menu, submenu, command or separator with its
// object name, caption, handler, the window it opens, its marks and the member that keeps it.

#include <QString>

#include <functional>
#include <initializer_list>
#include <span>
#include <vector>

class QAction;
class QMenu;
class QWidget;

namespace vl::shell {
class ViewHost;
}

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

// The menus and items every view's bar has under the same names.
struct ViewBarMenus {
    QMenu* mnuFile = nullptr;
    QAction* mnuFSelect = nullptr;
    QAction* mnuFsep1 = nullptr;
    QAction* mnuFPrefs = nullptr;
    QAction* mnuFExit = nullptr;
    QMenu* mnuView = nullptr;
    QAction* mnuVDay = nullptr;
    QAction* mnuVWeek = nullptr;
    QAction* mnuVMonth = nullptr;
    QAction* mnuVAll = nullptr;
    QAction* mnuVRoom = nullptr;
    QAction* mnuVLG = nullptr;
    QAction* mnuVColor = nullptr;
    QAction* mnuVHideTP = nullptr;
    QMenu* mnuHelp = nullptr;
    QAction* mnuHTopics = nullptr;
    QAction* mnuHAbout = nullptr;
};

// One table from its parts, in order.
std::vector<MenuRow> JoinRows(std::initializer_list<std::vector<MenuRow>> parts);

// The View menu's switches of the week, month and all-providers views (Day, Week, Month,
// All Providers, Room Scheduler, Ledgora Schedule); shown is the changeview index of the view
// itself, whose item is checked and switches nothing.
std::vector<MenuRow> ViewSwitchRows(ViewBarMenus& m, vl::shell::ViewHost& host, int shown);

// What ends every bar: the View menu's color legend, a separator and the task pane item, then
// the Help menu (topics, a separator, about). The separators are unnamed unless given.
std::vector<MenuRow> BarEndRows(ViewBarMenus& m, QWidget* view, vl::shell::ViewHost& host, MenuRow paneSep = {1, nullptr, kSep},
                                MenuRow helpSep = {1, nullptr, kSep});

// Builds the rows into menus owned by owner, handlers run in owner's context; then the
// window items follow the window table (FollowWindowTable).
void BuildMenuBar(QWidget* owner, std::span<const MenuRow> rows);

// Commands every view's bar has: Exit closes the main window the view stands in, the color
// legend and the about box show modally over the view.
void CloseViewWindow(QWidget* view);
void ShowColorLegend(QWidget* view);
void ShowAboutBox(QWidget* view);

}  // namespace vl::views

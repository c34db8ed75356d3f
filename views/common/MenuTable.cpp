// The builder of the views' menu bars from their tables.
#include "views/common/MenuTable.h"

#include "platform/ui/Launch.h"
#include "platform/ui/Modal.h"
#include "shell/AboutDialog.h"
#include "shell/frmcleg.h"
#include "shell/SchedulerView.h"
#include "views/common/ViewWindows.h"

#include <QAction>
#include <QMenu>
#include <QWidget>

#include <cstring>
#include <vector>

namespace vl::views {

namespace {

// One template serves menus and actions. Either slot may be null, and a row without a keep member
// passes two nulls.
template <typename T>
void Keep(T* object, T** slot, T** also) {
    if (slot) *slot = object;
    if (also) *also = object;
}

}  // namespace

// Walks the rows once, keeping the chain of open menus as a stack. Row order therefore carries the
// structure, and moving a row can change its parent or turn its neighbour into a submenu.
void BuildMenuBar(QWidget* owner, std::span<const MenuRow> rows) {
    std::vector<QMenu*> open;  // the menu of each depth above the current row
    for (std::size_t i = 0; i < rows.size(); ++i) {
        const MenuRow& r = rows[i];
        // Cuts the stack back to the row's parents: after a row of depth 2, a row of depth 1 keeps
        // only the bar menu. A row may be at most one level deeper than the one before it, since a
        // larger jump would pad the stack with null parents.
        open.resize(static_cast<std::size_t>(r.depth));
        QMenu* parent = open.empty() ? nullptr : open.back();
        const QString caption = QString::fromUtf8(r.caption);
        const QString name = r.name ? QString::fromLatin1(r.name) : QString();
        // With depths 0, 1, 2, 1 the second row becomes a submenu because the third is deeper,
        // while the third and fourth are plain items.
        const bool isMenu = r.depth == 0 || (i + 1 < rows.size() && rows[i + 1].depth > r.depth);
        if (isMenu) {
            QMenu* m = parent ? parent->addMenu(caption) : new QMenu(caption, owner);
            m->setObjectName(name);
            m->menuAction()->setObjectName(name);
            if (r.run) QObject::connect(m, &QMenu::aboutToShow, owner, r.run);
            Keep(m, r.keep.menu, r.keep.menuAlso);
            open.push_back(m);
            // A menu row ends here, so its window, marks and enabled fields have no effect.
            continue;
        }
        QAction* a = std::strcmp(r.caption, kSep) == 0 ? parent->addSeparator() : parent->addAction(caption);
        if (r.name) a->setObjectName(name);
        if (r.run) QObject::connect(a, &QAction::triggered, owner, r.run);
        // Only notes the window's name on the item. The enabled state follows from it in
        // FollowWindowTable at the end.
        if (r.window) NeedsWindow(a, r.window);
        if (r.marks & kShownView) MarkShownView(a);
        // Must come before setChecked, because Qt ignores a check on an action that is not
        // checkable.
        if (r.marks & (kCheckable | kChecked)) a->setCheckable(true);
        if (r.marks & kChecked) a->setChecked(true);
        if (!r.enabled) a->setEnabled(false);
        Keep(a, r.keep.action, r.keep.actionAlso);
    }
    // Runs after the loop because it looks for the window items among the owner's existing
    // children.
    FollowWindowTable(owner);
}

std::vector<MenuRow> JoinRows(std::initializer_list<std::vector<MenuRow>> parts) {
    std::vector<MenuRow> rows;
    for (const std::vector<MenuRow>& part : parts) rows.insert(rows.end(), part.begin(), part.end());
    return rows;
}

// The handlers keep a reference to host and the rows keep addresses inside m, so both must outlive
// their use by the menu.
std::vector<MenuRow> ViewSwitchRows(ViewBarMenus& m, vl::shell::ViewHost& host, int shown) {
    struct Switch {
        const char* name;
        const char* caption;
        QAction** keep;
    };
    // The position in this table is the number given to changeview, from Day at 0 to Ledgora
    // Schedule at 5, so the order must not change. With shown at 1, Week gets the mark and no
    // handler.
    const Switch switches[] = {
        {"mnuVDay", "&Day", &m.mnuVDay},         {"mnuVWeek", "&Week", &m.mnuVWeek},
        {"mnuVMonth", "&Month", &m.mnuVMonth},   {"mnuVAll", "&All Providers", &m.mnuVAll},
        {"mnuVRoom", "&Room Scheduler...", &m.mnuVRoom}, {"mnuVLG", "&Ledgora Schedule", &m.mnuVLG},
    };
    std::vector<MenuRow> rows;
    for (int index = 0; index < 6; ++index) {
        const Switch& s = switches[index];
        if (index == shown)
            rows.push_back({1, s.name, s.caption, {}, {}, s.keep, kShownView});
        else
            rows.push_back({1, s.name, s.caption, [&host, index] { host.changeview(index); }, {}, s.keep});
    }
    return rows;
}

// Qt flips a checkable item before it emits triggered, so the task pane handler sees the new
// state: choosing the unchecked Hide item checks it and passes false to ToggleTaskPane.
std::vector<MenuRow> BarEndRows(ViewBarMenus& m, QWidget* view, vl::shell::ViewHost& host, MenuRow paneSep, MenuRow helpSep) {
    return {
        {1, "mnuVColor", "&Color Legend", [view] { ShowColorLegend(view); }, {}, &m.mnuVColor},
        std::move(paneSep),
        {1, "mnuVHideTP", "&Hide Task Pane", [&m, &host] { host.ToggleTaskPane(!m.mnuVHideTP->isChecked()); }, {}, &m.mnuVHideTP,
         kCheckable},

        {0, "mnuHelp", "&Help", {}, {}, &m.mnuHelp},
        {1, "mnuHTopics", "Help &Topics", [] { vl::ui::ShowHelp(97); }, {}, &m.mnuHTopics},
        std::move(helpSep),
        {1, "mnuHAbout", "&About Veltrane Scheduler...", [view] { ShowAboutBox(view); }, {}, &m.mnuHAbout},
    };
}

void CloseViewWindow(QWidget* view) {
    // A view that is its own top-level window is left open.
    if (QWidget* top = view->window(); top && top != view) top->close();
}

void ShowColorLegend(QWidget* view) {
    vl::shell::frmcleg legend(view);
    vl::ui::ShowModal(&legend);
}

void ShowAboutBox(QWidget* view) {
    vl::shell::AboutDialog about(view);
    vl::ui::ShowModal(&about);
}

}  // namespace vl::views

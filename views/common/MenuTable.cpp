// The builder of the views' menu bars from their tables.
#include "views/common/MenuTable.h"

#include "platform/ui/Modal.h"
#include "shell/AboutDialog.h"
#include "shell/frmcleg.h"
#include "views/common/ViewWindows.h"

#include <QAction>
#include <QMenu>
#include <QWidget>

#include <cstring>
#include <vector>

namespace vl::views {

namespace {

template <typename T>
void Keep(T* object, T** slot, T** also) {
    if (slot) *slot = object;
    if (also) *also = object;
}

}  // namespace

void BuildMenuBar(QWidget* owner, std::span<const MenuRow> rows) {
    std::vector<QMenu*> open;  // the menu of each depth above the current row
    for (std::size_t i = 0; i < rows.size(); ++i) {
        const MenuRow& r = rows[i];
        open.resize(static_cast<std::size_t>(r.depth));
        QMenu* parent = open.empty() ? nullptr : open.back();
        const QString caption = QString::fromUtf8(r.caption);
        const QString name = r.name ? QString::fromLatin1(r.name) : QString();
        const bool isMenu = r.depth == 0 || (i + 1 < rows.size() && rows[i + 1].depth > r.depth);
        if (isMenu) {
            QMenu* m = parent ? parent->addMenu(caption) : new QMenu(caption, owner);
            m->setObjectName(name);
            m->menuAction()->setObjectName(name);
            if (r.run) QObject::connect(m, &QMenu::aboutToShow, owner, r.run);
            Keep(m, r.keep.menu, r.keep.menuAlso);
            open.push_back(m);
            continue;
        }
        QAction* a = std::strcmp(r.caption, kSep) == 0 ? parent->addSeparator() : parent->addAction(caption);
        if (r.name) a->setObjectName(name);
        if (r.run) QObject::connect(a, &QAction::triggered, owner, r.run);
        if (r.window) NeedsWindow(a, r.window);
        if (r.marks & kShownView) MarkShownView(a);
        if (r.marks & (kCheckable | kChecked)) a->setCheckable(true);
        if (r.marks & kChecked) a->setChecked(true);
        if (!r.enabled) a->setEnabled(false);
        Keep(a, r.keep.action, r.keep.actionAlso);
    }
    FollowWindowTable(owner);
}

void CloseViewWindow(QWidget* view) {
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

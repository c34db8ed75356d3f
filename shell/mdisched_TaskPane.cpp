// The task pane's groups and items (the calendar and the views), what a click on an item does,
// and hiding the pane.
#include "shell/mdisched.h"

#include "core/lglink.h"
#include "core/rights.h"
#include "platform/controls/ctDate.h"
#include "platform/ui/MsgBox.h"
#include "shell/TaskPane.h"
#include "shell/mdisched_ViewTable.h"

#include <QStyle>

namespace vl::shell {

using namespace vl::ui;
using vl::core::SchedulerState;
using vl::core::State;

// Fills the task pane, answers clicks on its items and shows or hides the pane. InitTaskPane
// rebuilds the groups from kViews and the access rights in State(), then has
// UpdateViewAvailability match the View menu to them. A click's key becomes a kViews index for
// changeview, which does the switch and moves the mark. The presence of the LGVIEWS group serves
// as the flag that the Ledgora link is on, so InitTaskPane must run before that view can be
// opened.
void mdisched::InitTaskPane() {
    SchedulerState& s = State();
    TaskPane1->Clear();
    TaskPane1->AddGroup(QStringLiteral("ADVANCED"), QStringLiteral("Calendar"), true);
    TaskPane1->AddControlItem(QStringLiteral("ADVANCED"), QStringLiteral("CAL"), ctDate1);
    ctDate1->setVisible(true);

    // Indexed like kViews: icons[i] belongs to the item of kViews[i], so both tables must keep the
    // same order.
    static const QStyle::StandardPixmap icons[6] = {
        QStyle::SP_FileDialogDetailedView, QStyle::SP_FileDialogListView, QStyle::SP_DirIcon,
        QStyle::SP_DirHomeIcon, QStyle::SP_DriveHDIcon, QStyle::SP_DriveNetIcon};
    TaskPane1->AddGroup(QStringLiteral("VLVIEWS"), QStringLiteral("Veltrane Views"), true);
    auto add = [&](int i, const char* caption, const char* tip) {
        TaskPane1->AddItem(QString::fromLatin1(kViews[i].group), QString::fromLatin1(kViews[i].item),
                           QString::fromLatin1(caption), style()->standardIcon(icons[i]), QString::fromLatin1(tip));
    };
    add(0, "Day View", "Show day view for selected provider");
    // currentViewItem_ must name the marked item, because changeview unmarks that item before it
    // marks the new one.
    TaskPane1->SetItemMarked(QStringLiteral("DAY"), true);
    currentViewItem_ = QStringLiteral("DAY");
    add(1, "Week View", "Show week view for selected provider");
    add(2, "Month View", "Show month view for selected provider");
    if (s.AllProvidersAccess == 1) add(3, "All Provider View", "Show schedule for all providers for selected day");
    add(4, "Room View", "Show room schedule for selected day");

    if (!s.LGDatabaseId.isEmpty()) {
        if (s.AllProvidersAccess == 1 || s.LGProviderId >= 1) {
            TaskPane1->AddGroup(QStringLiteral("LGVIEWS"), QStringLiteral("Ledgora"), false);
            add(5, "Ledgora Calendar", "Show Ledgora Schedule");
        } else {
            // The link is off for the rest of the run; the invariant keeps both fields empty.
            s.LGDatabaseId.clear();
            s.LGConnectionString.clear();
        }
    }
    TaskPane1->setVisible(true);
    // The pane sits in the scroll area's viewport, so the area is two parents up. BuildWindow hid
    // both, and both must be shown.
    if (QWidget* area = TaskPane1->parentWidget() ? TaskPane1->parentWidget()->parentWidget() : nullptr)
        area->setVisible(true);
    // Runs last because it asks whether LGVIEWS exists, which is settled only above.
    UpdateViewAvailability();
}

void mdisched::TaskPane1_ItemClick(const QString& key) {
    SchedulerState& s = State();
    const bool hasLG = TaskPane1->HasGroup(QStringLiteral("LGVIEWS"));
    if (hasLG) {
        TaskPane1->SetGroupExpanded(QStringLiteral("VLVIEWS"), true);
        TaskPane1->SetGroupExpanded(QStringLiteral("LGVIEWS"), false);
    }
    static const QStringList vlKeys{QStringLiteral("DAY"), QStringLiteral("WEEK"), QStringLiteral("MONTH"),
                                    QStringLiteral("ALL"), QStringLiteral("ROOM")};
    // The position is the changeview index, so the keys must stay in kViews order: "MONTH" gives
    // 2, which changeview stores as CurrentView 3.
    const int index = vlKeys.indexOf(key);
    if (index >= 0) {
        changeview(index);
        pnlsched->setVisible(true);
        return;
    }
    if (key == QLatin1String("LG")) {
        // The administrator is told by the access type, never by the shown name.
        const QString id = s.UserAccessType == vl::core::kAdministratorAccessType ? s.ProviderId : s.UserId;
        const vl::core::Lookup<std::int32_t> lg = vl::core::GetLGProviderId(id);
        // A failed lookup, a missing row and an id below 1 all end here, with the current view
        // left as it is.
        if (!lg.Found() || lg.value < 1) {
            MsgBox(QStringLiteral("Unable to find Ledgora scheduling data for this provider."), vbInformation,
                   QStringLiteral("Provider Schedule Not Found in Ledgora"));
            TaskPane1->SetGroupExpanded(QStringLiteral("LGVIEWS"), false);
            return;
        }
        changeview(5);
        // changeview returns early when the Ledgora view is already shown, so the groups folded at
        // the top are set again here.
        if (hasLG) {
            TaskPane1->SetGroupExpanded(QStringLiteral("LGVIEWS"), true);
            TaskPane1->SetGroupExpanded(QStringLiteral("VLVIEWS"), false);
        }
    }
}

void mdisched::ToggleTaskPane(bool visible) {
    if (QWidget* area = TaskPane1->parentWidget() ? TaskPane1->parentWidget()->parentWidget() : nullptr)
        area->setVisible(visible);
    TaskPane1->setVisible(visible);
    // isVisibleTo ignores whether the window itself is shown yet, so the field is right even
    // before the first show.
    taskPaneVisible_ = TaskPane1->isVisibleTo(this);
    // setChecked does not emit triggered, so this does not call ToggleTaskPane again.
    mnuVHideTP->setChecked(!taskPaneVisible_);
}

}  // namespace vl::shell

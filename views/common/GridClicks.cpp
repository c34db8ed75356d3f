// The grid form's clicks, double clicks and popups: what a click on an item shows, and which
// entry commands the popup offers for it.
#include "views/common/GridForm.h"

#include "core/apptcodes.h"
#include "core/appthelpers.h"
#include "core/deleteappt.h"
#include "core/dezazida.h"
#include "core/doclink.h"
#include "platform/controls/ctMDay.h"
#include "platform/ui/Ui.h"
#include "shell/SchedulerView.h"

#include <QAction>
#include <QMenu>

#include <algorithm>

namespace vl::views {

using namespace vl::core;
using namespace vl::ui;

// Keeps the item's text as it stood at the click, so an in-place edit that follows has its earlier
// text, then lets FollowColumn act on the item's column. A number with no item behind it changes
// nothing.
void GridForm::ClickItem(int i) {
    vl::controls::ctMDay& g = *ctMDay1;
    if (!g.ItemExists(i)) return;
    ItemTextBeforeEdit = g.ItemText(i);
    FollowColumn(g.ItemColumn(i));
    if (!IsTypeBlock(i)) {
        const qint64 c = g.ItemColor(i);
        // Just the three colours without an outcome enable the slip: a pending entry does, a kept
        // or checked-in one does not. A type block skips this and leaves the command as it was.
        EnableItem(actSlip, c == kColorNoStatus || c == kColorPending || c == kColorTentative);
    }
}

void GridForm::DblClick() {
    SchedulerState& s = State();
    // After a failed load the double click is spent on the reload, even when that works, because
    // the selection it was aimed at is gone.
    if (RetryFailedLoad() || Level() < 2) return;
    const vl::controls::ctMDay& g = *ctMDay1;
    if (g.SelectedItem() == 0 && g.SelectedTime() >= 0) {
        if (!HasDayWindow(win::frmnore)) return;
        BusyPointer busy;
        s.EditorEntryKind = 1;
        s.NewApptMode = true;
        HandOver h = BaseHandOver();
        h.start = g.SelStart();
        h.end = g.SelEnd();
        h.date = DateOfSelection();
        OpenDayWindow(win::frmnore, h);
        ctMDay1->setFocus();
        s.NewApptMode = false;
        Reload();
    } else if (g.SelectedItem() >= rules_.dblClickEditFrom) {
        // With dblClickEditFrom at 1, a double click with neither item nor time does nothing; at 0
        // it reaches EditSelected, which warns.
        EditSelected();
    }
}

void GridForm::MouseUp(int button) {
    if (RetryFailedLoad()) return;
    // Any button selects: the pane names the entry the popup's commands then act on.
    ShowItemInfo(std::max(0, ctMDay1->SelectedItem()));
    if (button == 2) {
        if (Level() < 2) return;
        if (ctMDay1->SelectedItem() >= 1)
            ShowContextMenu();
        else if (!rules_.newPopupNeedsTime || ctMDay1->SelectedTime() > -1)
            ShowPopupMenu(mnuNewMenu);
    }
}

void GridForm::AdjustPopup(int, PopupRow&) {}

void GridForm::ShowContextMenu() {
    if (Level() < 2) return;
    const int i = ctMDay1->SelectedItem();
    if (i < 1 || !ctMDay1->ItemExists(i)) return;

    QList<bool> wasVisible;
    // The saved states follow the order of hiddenInPopup; the loop after the popup relies on that
    // to restore them.
    for (QAction* a : hiddenInPopup) {
        wasVisible.append(a->isVisible());
        a->setVisible(false);
    }

    const qint64 color = ctMDay1->ItemColor(i);
    PopupRow r{false, nullptr, true, true, false, false};
    // The block test comes first so that a block painted in, say, the kept colour still gets no
    // status commands. A colour that matches nothing keeps the row above: repeat and edit alone.
    if (IsTypeBlock(i) || color == kPaintTypeBlock)
        r = {false, nullptr, true, true, false, false};
    else if (color == kColorGroupSession)
        r = {false, nullptr, false, true, false, false};
    else if (color == kColorNoStatus || color == kColorPending)
        r = {true, nullptr, true, true, true, false};
    else if (color == kColorCheckedIn)
        r = {true, actCheckIn, true, true, false, false};
    else if (color == kColorTentative)
        r = {false, nullptr, false, true, false, false};
    else if (color == kPaintHoliday)
        r = {false, nullptr, false, false, false, false};
    else if (color == kColorKept)
        r = {true, actKept, true, true, false, true};
    else if (color == kColorMissed)
        r = {true, actMissed, true, true, false, true};
    else if (color == kColorPatientCancelled)
        r = {true, actPCancel, true, true, false, true};
    else if (color == kColorTherapistCancelled)
        r = {true, actTCancel, true, true, false, true};
    AdjustPopup(i, r);

    ShowStatusMenus(r.status);
    SetStatusMenuChecks(false);
    if (r.checked) r.checked->setChecked(true);
    EnableItem(actRepeat, r.repeat);
    EnableItem(actEdit, r.edit);
    if (rules_.popupSetsSlip) EnableItem(actSlip, r.slip);
    if (actNote) EnableItem(actNote, r.note);
    // Has to follow the EnableItem calls, since it only takes commands away and they could put one
    // back.
    DisableMissingEntryWindows(i);

    // Opening mnuAppointments would otherwise let AppointmentsOpening work out Repeating and Edit
    // afresh: a tentative entry, refused Repeating above, would get it back.
    contextMenuOpen_ = true;
    ShowPopupMenu(mnuAppointments);
    contextMenuOpen_ = false;

    for (int k = 0; k < hiddenInPopup.size(); ++k) hiddenInPopup[k]->setVisible(wasVisible[k]);
    ShowStatusMenus(false);
    SetStatusMenuChecks(false);
}

void GridForm::DisableMissingEntryWindows(int i) {
    // A command that would open a window no part has installed yet stays disabled, rather
    // than being offered and then doing nothing.
    if (i < 1 || !ctMDay1->ItemExists(i)) return;
    const std::int32_t key = KeyOf(i);
    if (key <= 0) return;
    const qint64 color = ctMDay1->ItemColor(i);
    const bool typeBlock = GetApptType(key) == kApptTypeBlock;
    const bool activityWithAttendees = color == kColorActivity && IsGroupEvent(key) > 0;
    // Only ever disables, so a command the colour turned off stays off; a view without the item
    // may leave it null.
    auto need = [](QAction* a, bool there) {
        if (a && !there) a->setEnabled(false);
    };
    // The same split as EditSelected and editappt2 make: a group session opens frmgrptx, an
    // activity with attendees frmactsc.
    if (color == kColorGroupSession && !typeBlock)
        need(actEdit, HasDayWindow(win::frmgrptx));
    else if (activityWithAttendees)
        need(actEdit, HasDayWindow(win::frmactsc));
    if (activityWithAttendees) {
        need(actDelete, HasDayWindow(win::frmDeleteEvent));
    } else if (!HasSeriesDatesDialog()) {
        try {
            need(actDelete, !IsSeriesMember(key));
        } catch (const vl::db::DbError&) {
            // The command reports the failure itself when chosen.
        }
    }
    // With session icon 2 the note's type decides and the colour is not asked: types 6 to 8 need
    // frmmsdApt, while 5 or 9 leave the command as it is.
    if (ctMDay1->ItemSessionIcon(i) == 2) {
        const std::int16_t type = GetSessionType(GetApptNoteId(key));
        if (type >= 6 && type <= 8) need(actNote, HasDayWindow(win::frmmsdApt));
    } else if (IsMissedOrCancelled(static_cast<std::int32_t>(color))) {
        need(actNote, HasDayWindow(win::frmmsdApt));
    } else if (color == kColorKept) {
        need(actNote, HasDayWindow(win::frmSNoteType));
    }
}

}  // namespace vl::views

// The week and all-providers views' shared grid behaviour: the drag locks and the conflict
// test before a move, the item click, the all-providers popup and the list and activity commands.
#include "views/multi/MultiDayForm.h"

#include "core/apptcodes.h"
#include "core/appthelpers.h"
#include "core/dezazida.h"
#include "core/utilities.h"
#include "platform/controls/ctMDay.h"
#include "platform/ui/Ui.h"
#include "shell/SchedulerView.h"
#include "views/day/frmsched.h"

#include <QAction>

namespace vl::views::multi {

using namespace vl::core;
using namespace vl::ui;

// The two kinds part on four rules here: moveWritesDate and repeatReloads hold for the week alone,
// moveWritesProvider and newPopupNeedsTime for all providers alone. The other rules are the same
// for both.
MultiDayForm::MultiDayForm(Kind kind, vl::shell::ViewHost& host, QWidget* parent) : GridForm(host, parent), kind_(kind) {
    rules_.moveWritesDate = kind == Kind::Week;
    rules_.moveWritesProvider = kind == Kind::AllProviders;
    rules_.keptWritesTentative = true;
    rules_.repeatReloads = kind == Kind::Week;
    rules_.newPopupNeedsTime = kind == Kind::AllProviders;
    rules_.saveError = QStringLiteral("Error saving appointment tasks. ");
    rules_.movedDateFormat = QStringLiteral("MM/dd/yy");
    rules_.otherColoursKind = 4;
    using vl::controls::GridCore;
    // BeforeDrag hands over its index by reference, but the handler takes a copy, so a drag is
    // held back through the item's locks and not by changing the index.
    connect(ctMDay1, &GridCore::BeforeDrag, this, [this](int& i) { ctMDay1_BeforeItemDrag(i); });
    connect(ctMDay1, &GridCore::BeforeMove, this,
            [this](int i, int s, int e, int c, int flag) { ctMDay1_BeforeItemMove(i, s, e, c, flag); });
    connect(ctMDay1, &GridCore::ItemMoved, this, [this](int i, const QString&, int s, int e, int c) { ctMDay1_ItemMoved(i, s, e, c); });
    connect(ctMDay1, &GridCore::ItemClick, this, [this](int i) { ctMDay1_ItemClick(i); });
    connect(ctMDay1, &GridCore::TextChanged, this, [this](int) { ctMDay1_ItemChanged(); });
    connect(ctMDay1, &GridCore::TextEditDone, this, [this](int& i) { ctMDay1_ItemCommit(i); });
    connect(ctMDay1, &GridCore::DblClick, this, [this] { ctMDay1_DblClick(); });
    connect(ctMDay1, &GridCore::MouseUp, this, [this](int& b, int, int, int) { ctMDay1_MouseUp(b); });
    connect(ctMDay1, &GridCore::ItemContextMenu, this, [this] { ShowContextMenu(); });
}

MultiDayForm::~MultiDayForm() = default;

void MultiDayForm::ApplyItem(int i, const vl::views::day::DayItem& it) {
    vl::views::day::ApplyDayItem(*ctMDay1, i, it);
}

// ---------------------------------------------------------------------------------------
// Drags

void MultiDayForm::ctMDay1_BeforeItemDrag(int i) {
    vl::controls::ctMDay& g = *ctMDay1;
    if (!g.ItemExists(i)) return;
    const qint64 color = g.ItemColor(i);
    const bool write = Level() >= 2;
    // noResize starts out true and only the week branch can clear it, so in the all-providers view
    // a drag can move an item but not change its length.
    bool noResize = true, noMove = !write;
    if (kind_ == Kind::Week) {
        if (color == kPaintHoliday) {
            // A holiday stays put for a user with write access too. noResize keeps its starting
            // value here, so both locks are on.
            noMove = true;
        } else if (color == kPaintTypeBlock || IsTypeBlock(i) || IsPatientItem(i) || color == kColorGroupSession) {
            // These entries keep their length but may still move: noMove was settled by the access
            // level alone. At level 2 a patient's item gets noResize true and noMove false.
            noResize = true;
        } else {
            noResize = !write;
        }
    }
    // Both locks are written anew before each drag, so a colour or access level that changed since
    // the load counts at once.
    g.SetItemNoResize(i, noResize);
    g.SetItemNoMove(i, noMove);
}

void MultiDayForm::ctMDay1_BeforeItemMove(int i, int newStart, int newEnd, int newColumn, int flag) {
    // A flag other than 0 ends the drag in both views, which is why this test stands before the
    // one on the kind.
    if (flag != 0) {
        ctMDay1->CancelDrag();
        return;
    }
    // The week view's move runs the room test only, when the move is written.
    if (kind_ != Kind::AllProviders) return;
    const QString patient = GetPipeField(ctMDay1->ItemData(i), 3);
    // The conflict test is about the patient's other bookings, so an item whose data names no
    // patient moves without it.
    if (patient.isEmpty()) return;
    try {
        if (MoveConflictDeclined(i, DateOfItem(i), newStart, newEnd, patient, ProviderOfColumn(newColumn)))
            ctMDay1->CancelDrag();
    } catch (const vl::db::DbError& e) {
        // When the test itself fails the move is dropped as well: without an answer a double
        // booking could be written unnoticed.
        MsgBox(QStringLiteral("Error checking for conflicts. ") + e.Description(), vbExclamation, QStringLiteral("Error"));
        ctMDay1->CancelDrag();
    }
}

// ---------------------------------------------------------------------------------------
// Clicks and popups

void MultiDayForm::ctMDay1_ItemClick(int i) {
    if (!ctMDay1->ItemExists(i)) return;
    ClickItem(i);
    // This comes after ClickItem, so it is the last word on the move lock after a click.
    // ctMDay1_BeforeItemDrag works the lock out again when a drag follows.
    if (kind_ == Kind::AllProviders && Level() >= 2) ctMDay1->SetItemNoMove(i, false);
}

void MultiDayForm::AdjustPopup(int i, PopupRow& row) {
    if (kind_ != Kind::AllProviders) return;
    // Set each time the popup is adjusted, so that the command follows the current level; level 2
    // can edit but gets no Delete.
    actDelete->setVisible(Level() == 3);
    // A tentative entry gets its status commands here.
    if (!IsTypeBlock(i) && ctMDay1->ItemColor(i) == kColorTentative) row = {true, nullptr, true, true, false, false};
}

// ---------------------------------------------------------------------------------------
// File and View

void MultiDayForm::OpenList(const QString& window, std::int16_t listKind) {
    // The two-argument OpenList hides the inherited one, so the base class must be named for this
    // call to reach it.
    GridForm::OpenList(window, listKind, host_.CurrentDate());  // the main window's date, not the first day shown
}

void MultiDayForm::mnuVAct_Click() {
    OpenActivities(host_.CurrentDate());  // the main window's date
}

}  // namespace vl::views::multi

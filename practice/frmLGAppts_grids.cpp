// The Ledgora calendar's day and week grids: their loading, the day and week modes, and what
// a click, a double click, the right button and a drag on them do.
#include "practice/frmLGAppts.h"

#include "core/dezazida.h"
#include "platform/controls/ctMDay.h"
#include "platform/ui/MsgBox.h"
#include "platform/ui/PopupMenu.h"
#include "practice/lgappt.h"
#include "practice/lgdata.h"
#include "practice/lgload.h"
#include "practice/lgnote.h"
#include "shell/SchedulerView.h"

#include <QLabel>
#include <QMenu>
#include <QSplitter>

namespace vl::practice {

using vl::controls::ctMDay;
using vl::core::State;
using vl::db::DbError;
using vl::ui::MsgBox;

namespace {

// Fills the day and week grids from Ledgora, switches between the two modes and answers the mouse.
// Both loads take the date from the host and the same options from the shared state at the time of
// loading. The check mark of mnuDay holds the mode, and ShownGrid and ReloadAfterChange follow it.
// A drag takes two steps: Grid_BeforeDrag notes where the item stood, and Grid_ItemMoved sends
// that old place along with the new one, so that another user's change can be noticed. A move that
// is not written is undone on screen by loading again.
LGLoadOptions OptionsFromState(bool sessionColumn) {
    const auto& s = State();
    LGLoadOptions o;
    o.sessionIdColumnExists = sessionColumn;
    o.schedulerAccess = s.SchedulerAccess;
    o.hidePatientNames = s.HidePatientNames;
    o.dayStart = s.DayStart;
    o.dayEnd = s.DayEnd;
    return o;
}

}  // namespace

void frmLGAppts::LoadCalendar() {
    const QDate day = host_.CurrentDate();
    ctMDay1->SetShownDate(day);
    QList<LGColumn> columns;
    // Grid columns count from 1 and List2 from 0: with providers 12 and 15 in List2, provider 15
    // gets column 2.
    for (std::size_t i = 0; i < List2.size(); ++i) columns.push_back({List2[i].provId, static_cast<int>(i) + 1});
    const LGLoadOptions options = OptionsFromState(SessionIdColumnExists);
    try {
        auto lg = OpenLG();
        LoadLGItems(*lg, *ctMDay1, columns, day, day, options);
    } catch (const DbError& e) {
        // The grid already shows the new date, so items left from the old one would stand under
        // the wrong day.
        ctMDay1->ClearItems();
        MsgBox(QStringLiteral("Error loading appointments. ") + e.Description(), vl::ui::vbExclamation,
               QStringLiteral("Error"));
    }
    // The panel may describe an item that is no longer in the grid after the load.
    ClearPanel();
}

// Opens the connection before touching the grid, so that a failure there leaves the date and items
// of the shown week together. A failure while loading comes after the date has changed, and the
// items are then cleared.
void frmLGAppts::LoadWeekView(std::int32_t provId) {
    weekProvider_ = provId;
    std::unique_ptr<vl::db::Connection> lg;
    try {
        lg = OpenLG();
    } catch (const DbError& e) {
        // The week keeps what it showed.
        MsgBox(QStringLiteral("Error loading appointments. ") + e.Description(), vl::ui::vbExclamation,
               QStringLiteral("Error"));
        return;
    }
    ctMDay2->SetShownDate(host_.CurrentDate());
    ctMDay2->SetWeekStart(1);
    // Read back after the week start is set, and used as the first of seven days: a first day of
    // the 2nd loads up to the 8th.
    const QDate first = ctMDay2->ShownDate();
    try {
        // Column 0 stands for no provider column, as the week grid's columns are days.
        LoadLGItems(*lg, *ctMDay2, {LGColumn{provId, 0}}, first, first.addDays(6), OptionsFromState(SessionIdColumnExists));
    } catch (const DbError& e) {
        ctMDay2->ClearItems();
        MsgBox(QStringLiteral("Error loading appointments. ") + e.Description(), vl::ui::vbExclamation,
               QStringLiteral("Error"));
    }
}

// Must pass before List2[column - 1] is read. With an empty List2 no column passes.
bool frmLGAppts::ColumnInRange(int column) const {
    return column >= 1 && column <= static_cast<int>(List2.size());
}

std::int32_t frmLGAppts::SelectedColumnProvider(bool tell) const {
    const int c = ctMDay1->SelColumn();
    if (!ColumnInRange(c)) {
        if (tell) MsgBox(kSelectColumn, vl::ui::vbExclamation, QStringLiteral("Veltrane"));
        return 0;
    }
    return List2[static_cast<std::size_t>(c - 1)].provId;
}

// The menu mark is the one record of the mode; code that switches the view must set it too.
bool frmLGAppts::DayMode() const {
    return mnuDay->isChecked();
}

// Needs a selected day column, because the week belongs to one provider. Without one the view
// stays as it is, and the Week mark, which Qt has just flipped, is set back to fit the mode.
void frmLGAppts::mnuWeek_Click() {
    const int c = ctMDay1->SelColumn();
    if (!ColumnInRange(c)) {
        MsgBox(kSelectColumn, vl::ui::vbExclamation, QStringLiteral("Veltrane"));
        mnuWeek->setChecked(!DayMode() && !pnlView->isHidden());
        return;
    }
    const ProviderRow& p = List2[static_cast<std::size_t>(c - 1)];
    pnlView->setText(QStringLiteral(" Week Schedule for: ") + p.name);
    SSSplitter1->hide();
    ctMDay2->show();
    pnlView->show();
    mnuDay->setChecked(false);
    mnuWeek->setChecked(true);
    mnuAShow->setText(QStringLiteral("&Show Day View"));
    LoadWeekView(p.provId);
}

// Loads nothing: ReloadAfterChange keeps the day grid current in week mode as well.
void frmLGAppts::mnuDay_Click() {
    mnuAShow->setText(QStringLiteral("&Show Week View"));
    SSSplitter1->show();
    ctMDay2->hide();
    pnlView->hide();
    mnuDay->setChecked(true);
    mnuWeek->setChecked(false);
}

void frmLGAppts::mnuAShow_Click() {
    // The caption decides the direction, so this text must match the one mnuDay_Click and
    // BuildMenus set, ampersand included.
    if (mnuAShow->text() == QLatin1String("&Show Week View"))
        mnuWeek_Click();
    else
        mnuDay_Click();
}

ctMDay* frmLGAppts::ShownGrid() const {
    return DayMode() ? ctMDay1 : ctMDay2;
}

void frmLGAppts::ReloadWeekForSelectedColumn() {
    // Asks without a message, since this runs after a command and not on the user's choice of a
    // column.
    if (const std::int32_t p = SelectedColumnProvider(false)) LoadWeekView(p);
}

void frmLGAppts::ReloadAfterChange() {
    LoadCalendar();
    if (!DayMode()) ReloadWeekForSelectedColumn();
}

void frmLGAppts::Grid_ItemClick(int index) {
    if (!ctMDay1->ItemExists(index)) return;
    const LGItemKind kind = KindOfColor(ctMDay1->ItemColor(index));
    // The labels are set before the key is tested, so an item without a usable key still gets the
    // labels of its kind.
    EditLabels(kind == LGItemKind::Event ? 2 : 1);
    const std::int32_t id = ParseLGKey(ctMDay1->ItemData(index));
    if (id <= 0) return;
    if (kind == LGItemKind::Event)
        SetEventDetails(id);
    else if (IsAppointmentKind(kind))
        setclientdetails(id);
}

void frmLGAppts::Grid_Click() {
    // A click on empty space leaves no item selected, and the panel must not go on showing the
    // last one.
    if (ctMDay1->SelectedItem() < 1) ClearPanel();
}

void frmLGAppts::Grid_DblClick(ctMDay* grid) {
    // Tested ahead of mnuModify_Click so that a user without rights is told so even when no item
    // is selected.
    if (State().SchedulerAccess < 2) {
        MsgBox(kNoRights, vl::ui::vbExclamation);
        return;
    }
    Q_UNUSED(grid);
    mnuModify_Click();
}

void frmLGAppts::Grid_MouseUp(ctMDay* grid, int button) {
    if (button != 2) return;
    // The right button selects as the left one does: the panel names the entry the menu's
    // commands then act on, or nothing.
    if (grid == ctMDay1) {
        const int i = grid->SelectedItem();
        if (i >= 1)
            Grid_ItemClick(i);
        else
            ClearPanel();
    }
    vl::ui::ShowPopupMenu(mnuAppointments);
}

void frmLGAppts::Grid_BeforeDrag(ctMDay* grid, int index) {
    if (State().SchedulerAccess < 2) {
        MsgBox(kNoRights, vl::ui::vbExclamation);
        grid->CancelDrag();
        return;
    }
    dragColumn_ = grid->ItemExists(index) ? grid->ItemColumn(index) : 0;
    // Reset before the item is looked up, so that the place of an earlier drag is not taken for
    // this one.
    dragDate_ = QDate();
    if (!grid->ItemExists(index)) return;
    // In the week grid the column gives the day: column 3 is two days after the first. Column 0
    // counts as the first day.
    dragDate_ = grid == ctMDay2 ? grid->ShownDate().addDays(std::max(dragColumn_, 1) - 1) : grid->ShownDate();
    dragStart_ = grid->ItemStart(index);
    dragEnd_ = grid->ItemEnd(index);
}

// Checks the drop, works out date and providers, and writes the move. Only scheduled,
// non-recurring appointments with a usable key get that far.
void frmLGAppts::Grid_ItemMoved(ctMDay* grid, int index, int newStart, int newEnd, int newColumn) {
    if (!grid->ItemExists(index)) return;
    if (KindOfColor(grid->ItemColor(index)) != LGItemKind::Scheduled) return;
    if (grid->ItemStatusIcon(index) == kLGRecurringIcon) return;
    const std::int32_t ctrnId = ParseLGKey(grid->ItemData(index));
    if (ctrnId <= 0) return;
    const bool week = grid == ctMDay2;
    // Times are minutes of the day. An end of 1440 is midnight and allowed; 1410 to 1470 would run
    // into the next day and is turned down, and so is an empty span.
    if (newStart < 0 || newStart > 1439 || newEnd > 1440 || newEnd <= newStart) {
        MsgBox(QStringLiteral("An appointment must start and end within one day."), vl::ui::vbExclamation);
        ReloadAfterChange();
        return;
    }

    // In the day grid a move across columns replaces only the provider whose column was
    // left; a move inside a column, and any move in the week grid, keeps the providers.
    std::int32_t leftProv = 0, newProv = 0;
    QDate date = grid->ShownDate();
    if (week) {
        const int dayColumn = newColumn >= 1 ? newColumn : 1;
        date = grid->ShownDate().addDays(dayColumn - 1);
    } else {
        if (!ColumnInRange(newColumn) || !ColumnInRange(dragColumn_)) {
            MsgBox(kSelectColumn, vl::ui::vbExclamation, QStringLiteral("Veltrane"));
            LoadCalendar();
            return;
        }
        // With providers 12 and 15 in List2, a drag from column 1 to column 2 gives leftProv 12
        // and newProv 15. Both stay 0 when the provider does not change.
        if (newColumn != dragColumn_) {
            leftProv = List2[static_cast<std::size_t>(dragColumn_ - 1)].provId;
            newProv = List2[static_cast<std::size_t>(newColumn - 1)].provId;
        }
    }

    LGApptMove move;
    move.date = date;
    move.start = newStart;
    move.end = newEnd;
    move.leftProv = leftProv;
    move.newProv = newProv;
    move.shownDate = dragDate_;
    move.shownStart = dragStart_;
    move.shownEnd = dragEnd_;
    move.shownProv = week || !ColumnInRange(dragColumn_) ? 0 : List2[static_cast<std::size_t>(dragColumn_ - 1)].provId;
    move.user = State().LGProviderId;
    QString failure;
    LGWriteOutcome outcome = LGWriteOutcome::Written;
    try {
        // Asked before the move is written, because the move replaces the provider that is
        // compared here.
        if (leftProv != 0 && grid->ItemNoteIcon(index) == 1) {
            auto lg = OpenLG();
            if (GetProviderForAppt(*lg, ctrnId) == leftProv)
                MsgBox(QStringLiteral("This appointment has a corresponding note in Veltrane.\r\n\r\n"
                                      "The change you made to the provider will not be reflected in the note."),
                       vl::ui::vbExclamation, QStringLiteral("Veltrane-Ledgora"));
        }
        outcome = MoveLGAppointment(ctrnId, move);
    } catch (const DbError& e) {
        failure = QStringLiteral("Error updating appointment in Ledgora. Error ") + e.Description();
    }
    if (outcome == LGWriteOutcome::Changed)
        failure = QStringLiteral("Another user has changed this appointment in Ledgora since it was shown. It was not moved: "
                                 "the calendar now shows it as it is stored.");
    else if (outcome == LGWriteOutcome::Gone)
        failure = QStringLiteral("This appointment was charged or deleted in Ledgora by another user, so it was not "
                                 "changed. The calendar now shows it as it is stored.");
    // After an exception outcome still reads Written, so the failure text has to be tested as
    // well.
    if (!failure.isEmpty() || outcome == LGWriteOutcome::Refused) {
        // A refusal was told by the writer; the grid shows the stored place again.
        if (!failure.isEmpty()) MsgBox(failure, vl::ui::vbExclamation);
        if (week) LoadWeekView(weekProvider_);
        LoadCalendar();
    }
}

}  // namespace vl::practice

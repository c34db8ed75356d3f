// The grid form's writes from the grid itself: a drag or resize of an item, and its in-place
// text or Kept status, each written through the entry's writer.
#include "views/common/GridForm.h"
#include "views/common/GridFormShared.h"

#include "core/apptcodes.h"
#include "core/appthelpers.h"
#include "core/dezazida.h"
#include "core/entrymove.h"
#include "core/lookups.h"
#include "core/rights.h"
#include "core/utilities.h"
#include "platform/controls/WindowHelpers.h"
#include "platform/controls/ctMDay.h"
#include "platform/ui/Ui.h"
#include "shell/SchedulerView.h"

#include <QAction>

#include <optional>


namespace vl::views {

using namespace vl::core;
using namespace vl::ui;
using namespace gridform;

// ---------------------------------------------------------------------------------------
// Moves and resizes

void GridForm::MoveItem(int i, int newStart, int newEnd, int newColumn) {
    // The grid already shows the item in its new place when this runs. A path that does not store
    // the move therefore reloads the grid to show the stored place again, or removes the item when
    // its row is gone.
    SchedulerState& s = State();
    if (RefuseWithoutWrite()) {
        Reload();
        return;
    }
    const std::int32_t key = KeyOf(i);
    s.GroupEventKey = IsGroupEvent(key);
    if (s.GroupEventKey > 0) {
        // An activity with attendees is moved in its own window, from its stored place.
        OpenDayWindow(win::frmactsc, BaseHandOver());
        // The key sits in the shared state while the window is open and goes back to 0 afterwards,
        // so that it does not linger for whatever reads the state next.
        s.GroupEventKey = 0;
        Reload();
        return;
    }
    const QDate date = DateOfItem(i);
    const bool newProvider = rules_.moveWritesProvider;
    // Where the view's rules do not write the provider, the target stays empty and the new column
    // has no effect on the entry.
    const QString target = newProvider ? ProviderOfColumn(newColumn) : QString();
    const QString text = ctMDay1->ItemText(i);
    // Where the user saw the entry: as the grid held it before the drag.
    const MoveOrigin from = moveOrigin_.index == i ? moveOrigin_ : MoveOrigin{};
    // An origin serves one move only. If its index is not this item's, an empty origin is used
    // instead, so one item's old place is never taken for another's.
    moveOrigin_ = MoveOrigin{};
    vl::core::EntryMove m;
    m.key = key;
    m.fromDate = from.date;
    m.fromStart = from.start;
    m.fromEnd = from.end;
    m.fromProvider = from.provider;
    m.to.date = date;
    m.to.start = newStart;
    m.to.end = newEnd;
    // The all-providers view tests a patient's entry for its new provider too.
    const QString patient = GetPipeField(ctMDay1->ItemData(i), 3);
    // With a patient, both the provider and the patient are set for the clash test. Without one,
    // the provider is cleared from the tested place again, while m.provider below still holds the
    // target, so the new provider is written either way.
    if (newProvider) {
        m.to.providerId = target;
        if (!patient.isEmpty()) m.to.patientId = patient;
        else m.to.providerId.clear();
    }
    m.writeDate = rules_.moveWritesDate;
    m.writeProvider = newProvider;
    m.provider = target;
    m.roomId = GetApptRoomId(key);
    // Only a patient's item in a view that writes the provider passes a new booking text, the name
    // of the new column's provider. In other cases the text is empty.
    m.bookingText = newProvider && IsPatientItem(i) ? ProviderNameOfColumn(newColumn) : QString();
    m.userId = s.UserId;
    m.now = Now();
    const QString newDate = rules_.movedDateFormat.isEmpty() ? ShortDateText(date) : date.toString(rules_.movedDateFormat);
    // The audit text names the new place, not the old one. A newStart of 540 minutes is given as
    // the time for 9:00, and the item's text is cut to kMaxItemText characters.
    m.auditTail = QStringLiteral("to ") + newDate + QStringLiteral(" at ") +
                  MinutesToTimeText(static_cast<std::int16_t>(newStart)) + QStringLiteral(" for ") + text.left(kMaxItemText);
    if (newProvider) m.auditTail += QStringLiteral(" with ") + GetProviderLastName(target).value;

    // Clashes the user accepted in MoveConflictDeclined are passed along, so the question already
    // answered there goes with the move. The dialog function is there for clashes that still need
    // an answer.
    const vl::core::MoveResult r = vl::core::MoveEntry(MainDb(), m, moveAccepted_, vl::core::AskWithConflictDialog);
    // Cleared whatever the outcome, so an acceptance never carries over to a later move.
    moveAccepted_ = vl::core::AcceptedClashes{};
    switch (r.outcome) {
    case vl::core::MoveOutcome::Moved: break;
    case vl::core::MoveOutcome::Gone:
        MsgBox(QStringLiteral("Error saving appointment. Another user may have deleted this appointment. "), vbExclamation,
               QStringLiteral("Error"));
        // The row no longer exists, so the item is taken out of the grid without a reload. A
        // pending text edit is dropped with it, and item 0 empties the information shown.
        ctMDay1->RemoveItem(i);
        ItemEditPending = false;
        ShowItemInfo(0);
        return;
    case vl::core::MoveOutcome::MovedMeanwhile:
        MsgBox(QStringLiteral("Another user has changed the time of this appointment since it was shown. It was not moved: "
                              "the schedule now shows where it is."),
               vbExclamation, QStringLiteral("Appointment Changed"));
        Reload();
        return;
    case vl::core::MoveOutcome::Failed:
        MsgBox((r.bookingFailed ? QStringLiteral("Error saving room booking. ") : QStringLiteral("Error saving appointment. ")) +
                   r.error.Description(),
               vbExclamation, QStringLiteral("Error"));
        Reload();
        return;
    case vl::core::MoveOutcome::Refused:
        MsgBox(QStringLiteral("You do not have permissions for this function."), vbExclamation);
        Reload();
        return;
    // The user has just said no to the move, so the grid is reloaded without a further message.
    case vl::core::MoveOutcome::Declined:
        Reload();
        return;
    }
    // Only a stored move gets here, as the other outcomes return above.
    if (newProvider) FollowColumn(newColumn);
    ShowItemInfo(i);
}

// Reads the item's place from the grid as it is now, so it must be called before a drag changes
// the item. For an item that does not exist it returns an empty origin.
GridForm::MoveOrigin GridForm::OriginOf(int i) const {
    if (!ctMDay1->ItemExists(i)) return MoveOrigin{};
    return MoveOrigin{i, DateOfItem(i), ctMDay1->ItemStart(i), ctMDay1->ItemEnd(i), ProviderOfColumn(ctMDay1->ItemColumn(i))};
}

// Returns true only when there are clashes and the user turns the move down. Accepted clashes are
// kept in moveAccepted_ for the MoveItem call that follows; without clashes nobody is asked and
// nothing is recorded.
bool GridForm::MoveConflictDeclined(int i, const QDate& date, int newStart, int newEnd, const QString& patient,
                                    const QString& provider) {
    const auto rows = vl::core::FindApptConflicts(MainDb(), KeyOf(i), date, newStart, newEnd, patient, provider);
    if (rows.empty()) return false;
    if (vl::core::AskAboutConflicts(rows, false)) return true;
    moveAccepted_.AcceptEntries(rows);
    return false;
}

// ---------------------------------------------------------------------------------------
// Changes in place

void GridForm::TextChanged() {
    // Typing only marks the item as changed; the write waits for TextEditDone, so an edit is saved
    // once and not at each change.
    ItemEditPending = true;
}

void GridForm::TextEditDone(int i) {
    if (!ItemEditPending) return;
    // Cleared before the save, so that a second end-of-edit call for the same edit finds nothing
    // pending and does not write again.
    ItemEditPending = false;
    saveappt(i, SaveWhat::Text);
}

void GridForm::saveappt(int i, SaveWhat what) {
    SchedulerState& s = State();
    vl::controls::ctMDay& g = *ctMDay1;
    if (!g.ItemExists(i)) return;
    const std::int32_t key = KeyOf(i);
    // An empty text is not stored. The item gets back the text it had before the edit, and this
    // comes before the rights check, so no message appears.
    if (what == SaveWhat::Text && g.ItemText(i).isEmpty()) {
        g.SetItemText(i, ItemTextBeforeEdit);
        return;
    }
    if (RefuseWithoutWrite()) {
        // Only a text edit has to be put back here. For Kept, the colour, status icon and menu are
        // changed only after the write has succeeded.
        if (what == SaveWhat::Text) g.SetItemText(i, ItemTextBeforeEdit);
        return;
    }
    // Only what the user changed is written: the row keeps its provider (an activity its
    // attendee marker), tag fields, reminders and other users' changes.
    const vl::core::InPlaceResult r =
        what == SaveWhat::Text
            ? vl::core::WriteEntryText(MainDb(), key, g.ItemText(i).left(kMaxItemText), s.UserId, Now())
            : vl::core::WriteEntryKept(MainDb(), key,
                                       rules_.keptWritesTentative ? std::optional<bool>(g.ItemTentativeIcon(i)) : std::nullopt,
                                       s.UserId, Now());
    switch (r.outcome) {
    case vl::core::InPlaceOutcome::Written: break;
    // The writer can refuse as well, even when the check above has let the user through, so the
    // old text is restored here too.
    case vl::core::InPlaceOutcome::Refused:
        MsgBox(QStringLiteral("You do not have permissions for this function."), vbExclamation);
        if (what == SaveWhat::Text) g.SetItemText(i, ItemTextBeforeEdit);
        return;
    case vl::core::InPlaceOutcome::Gone:
        ReportNotFoundOnSave();
        g.RemoveItem(i);
        ItemEditPending = false;
        ShowItemInfo(0);
        return;
    case vl::core::InPlaceOutcome::Failed:
        MsgBox(rules_.saveError + r.error.Description(), vbExclamation, QStringLiteral("Error"));
        return;
    }
    // A saved text already stands in the grid, so only Kept has something left to show. The status
    // checks are cleared first and Kept is checked after that; the other way round its own check
    // could be lost.
    if (what == SaveWhat::Kept) {
        g.SetItemColor(i, kColorKept);
        g.SetItemStatusIcon(i, 0);
        SetStatusMenuChecks(false);
        actKept->setChecked(true);
    }
}

}  // namespace vl::views

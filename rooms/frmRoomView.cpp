// The room view: one column per room filled with the day's bookings, and the proposed time
// shaded in each.
#include "rooms/frmRoomView.h"

#include "core/dezazida.h"
#include "platform/controls/ctMDay.h"
#include "platform/ui/BusyPointer.h"
#include "rooms/roomsdb.h"

#include <QListWidget>
#include <QVBoxLayout>

namespace vl::rooms {

using vl::core::SchedulerState;
using vl::core::State;

// Shows one day's bookings in a read-only grid with a column per room and shades the proposed time
// in each column. The hidden List1 ties the parts together: its row order fixes the columns, and
// its item data holds the room keys. The constructor therefore has to load the rooms first, then
// build the columns, then place the bookings.
frmRoomView::frmRoomView(const ProposedTime& proposed, QWidget* parent) : QDialog(parent), proposed_(proposed) {
    setObjectName(QStringLiteral("frmRoomView"));
    setWindowTitle(QStringLiteral("Room Schedule"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    ctMDay1 = new vl::controls::ctMDay(this);
    ctMDay1->setObjectName(QStringLiteral("ctMDay1"));
    layout->addWidget(ctMDay1);
    List1 = new QListWidget(this);
    List1->setObjectName(QStringLiteral("List1"));
    List1->setVisible(false);
    resize(800, 600);

    // The form's Load.
    const SchedulerState& s = State();
    setWindowTitle(QStringLiteral("Room Schedule for ") + proposed_.dateText);
    // The state holds hours, the grid wants minutes. A day from 8 to 18 gives 480 and 1079, the
    // last minute before 18:00.
    ctMDay1->SetViewStart(s.DayStart * 60);
    ctMDay1->SetViewEnd(s.DayEnd * 60 - 1);
    ctMDay1->SetTopTime(ctMDay1->ViewStart());
    // Translates the minutes per line into the grid's own codes; another unit leaves the grid's
    // interval unchanged.
    switch (s.TimeUnit) {
    case 5: ctMDay1->SetTimeInterval(0); break;
    case 10: ctMDay1->SetTimeInterval(1); break;
    case 15: ctMDay1->SetTimeInterval(2); break;
    case 30: ctMDay1->SetTimeInterval(3); break;
    case 60: ctMDay1->SetTimeInterval(4); break;
    default: break;
    }
    ctMDay1->SetGridMode(1);
    ctMDay1->SetUse24Hour(s.MilitaryTime);
    // The grid shows the editor's day, so bookings and shading fall on the same date.
    if (proposed_.date.isValid()) ctMDay1->SetShownDate(proposed_.date);
    ctMDay1->SetReadOnly(true);
    LoadRooms();
    resetcols();
    loadRoomView();
}

frmRoomView::~frmRoomView() = default;

// If the read fails, List1 stays empty, so there are no columns and loadRoomView skips the
// bookings.
void frmRoomView::LoadRooms() {
    try {
        for (const Room& r : ReadRooms()) {
            auto* item = new QListWidgetItem(r.name, List1);
            item->setData(Qt::UserRole, r.id);
        }
    } catch (const vl::db::DbError& e) {
        vl::core::ReportDbError(QStringLiteral("Error loading rooms. "), e);
    }
}

void frmRoomView::resetcols() {
    ctMDay1->ClearColumns();
    ctMDay1->ClearShading();
    // Without a proposed time both ends are -1, and nothing is shaded.
    const bool shade = proposed_.start < proposed_.end && proposed_.start > 0 && proposed_.end > 0;
    for (int i = 0; i < List1->count(); ++i) {
        // Columns count from 1 and list rows from 0, so row 0 becomes column 1.
        ctMDay1->AddColumn(i + 1, List1->item(i)->text());
        if (shade) ctMDay1->ShadeRange(proposed_.start, proposed_.end, proposed_.date, i + 1, 0xFF0000);
    }
}

int frmRoomView::GetRoomPos(std::int32_t roomId) const {
    for (int i = 0; i < List1->count(); ++i)
        if (List1->item(i)->data(Qt::UserRole).toInt() == roomId) return i;
    return -1;
}

void frmRoomView::loadRoomView() {
    // Cleared before the read, so a failed read leaves an empty grid and no old bookings.
    ctMDay1->ClearItems();
    std::vector<Booking> bookings;
    try {
        bookings = ReadAllRoomsDay(proposed_.date);
    } catch (const vl::db::DbError& e) {
        vl::core::ReportDbError(QStringLiteral("Error loading room schedule. "), e);
        return;
    }
    for (const Booking& b : bookings) {
        // A booking whose room is not listed has no column to go to: it is left out.
        const int pos = GetRoomPos(b.room);
        if (pos < 0) continue;
        const int i = ctMDay1->AddItem(b.start, b.end, -1, b.text, QString::number(b.key));
        ctMDay1->SetItemColumn(i, pos + 1);
    }
    // Scrolls to an hour before the proposed start if the view reaches that far. With a view from
    // 480, a start of 600 scrolls to 540, while 500 would need 440 and leaves the grid at its top.
    if (ctMDay1->ViewStart() <= proposed_.start - 60) ctMDay1->SetScrollToTime(proposed_.start - 60);
}

}  // namespace vl::rooms

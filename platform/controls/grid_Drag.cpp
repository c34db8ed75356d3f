// Moving and resizing an item with the mouse: the owner may refuse it in BeforeDrag or
// BeforeMove; the item follows the pointer in whole slots and ItemMoved tells where it went.
#include "platform/controls/grid_Core.h"

#include <algorithm>
#include <cmath>

namespace vl::controls {

void GridCore::CancelDrag() {
    cancelRequested_ = true;
    if (drag_.active || drag_.pending) {
        drag_ = Drag{};
        RequestRepaint();
    }
}

void GridCore::StartDrag() {
    int index = drag_.index;
    cancelRequested_ = false;
    emit BeforeDrag(index);
    const GridItem* it = Item(index);
    if (cancelRequested_ || !it || readOnly_ || it->locked) {
        drag_ = Drag{};
        return;
    }
    drag_.index = index;
    // An edge grabbed on an item that keeps its length does nothing (it never turns into
    // a move); a grab in the middle of an item that keeps its place neither.
    if ((drag_.mode != Edge::None && it->noResize) || (drag_.mode == Edge::None && it->noMove)) {
        drag_ = Drag{};
        return;
    }
    drag_.active = true;
    drag_.newStart = drag_.origStart = it->start;
    drag_.newEnd = drag_.origEnd = it->end;
    drag_.newCol = drag_.origCol = ItemColumn(index);
    setCursor(drag_.mode == Edge::None ? Qt::SizeAllCursor : Qt::SizeVerCursor);
}

void GridCore::UpdateDrag(const QPoint& pos, Qt::KeyboardModifiers) {
    const int slot = SlotMinutes();
    const double dy = (pos.y() - drag_.pressPos.y()) / PixelsPerMinute();
    const int delta = static_cast<int>(std::lround(dy / slot)) * slot;
    const int len = drag_.origEnd - drag_.origStart;
    switch (drag_.mode) {
    case Edge::None: {
        int s = drag_.origStart + delta;
        s = std::clamp(s, 0, std::max(0, 1440 - len));
        drag_.newStart = s;
        drag_.newEnd = s + len;
        if (ColumnCount() > 1) {
            const Hit h = HitTest(pos);
            if (h.vcol >= 0) drag_.newCol = h.vcol + 1;
        }
        break;
    }
    case Edge::Top:
        drag_.newStart = std::clamp(drag_.origStart + delta, 0, std::max(0, drag_.origEnd - slot));
        break;
    case Edge::Bottom:
        drag_.newEnd = std::clamp(drag_.origEnd + delta, std::min(1440, drag_.origStart + slot), 1440);
        break;
    }
    RequestRepaint();
}

void GridCore::FinishDrag(Qt::KeyboardModifiers mods) {
    const Drag d = drag_;
    drag_ = Drag{};
    unsetCursor();
    RequestRepaint();
    if (d.newStart == d.origStart && d.newEnd == d.origEnd && d.newCol == d.origCol) return;
    // A copy gesture is reported with the flag; the callers refuse it.
    const int flag = (mods & Qt::ControlModifier) ? 1 : 0;
    cancelRequested_ = false;
    emit BeforeMove(d.index, d.newStart, d.newEnd, d.newCol, flag);
    GridItem* it = Item(d.index);
    if (cancelRequested_ || !it || it->locked || readOnly_) return;
    // The locks may have changed in the handler; they hold for this move.
    if (d.mode == Edge::None && it->noMove) return;
    if (d.mode != Edge::None && it->noResize) return;
    it->start = d.newStart;
    it->end = d.newEnd;
    if (d.newCol != d.origCol) {
        if (WeekMode() && ShownDate().isValid())
            it->date = ShownDate().addDays(d.newCol - 1);
        else
            it->column = d.newCol;
    }
    Invalidate();
    if (selItem_ == d.index) {
        selStart_ = it->start;
        selEnd_ = it->end;
        selColumn_ = d.newCol;
    }
    const QString text = it->text;
    emit ItemMoved(d.index, text, d.newStart, d.newEnd, d.newCol);
}

}  // namespace vl::controls

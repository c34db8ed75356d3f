// The grid's mouse and keys: clicks that select an item, a column or a range of free
// time, double-clicks, the wheel, and the keys that open the menu or start an edit.
#include "platform/controls/grid_Core.h"

#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QScrollBar>
#include <QWheelEvent>

#include <algorithm>
#include <cmath>

namespace vl::controls {

// Packs the modifiers into one number for the signals, so Ctrl+Shift gives 3; other modifiers are
// dropped.
int GridCore::ShiftState(Qt::KeyboardModifiers m) {
    int s = 0;
    if (m & Qt::ShiftModifier) s |= 1;
    if (m & Qt::ControlModifier) s |= 2;
    if (m & Qt::AltModifier) s |= 4;
    return s;
}

// A button outside these three is still reported to the owner, with code 0.
static int ButtonCode(Qt::MouseButton b) {
    switch (b) {
    case Qt::LeftButton: return 1;
    case Qt::RightButton: return 2;
    case Qt::MiddleButton: return 4;
    default: return 0;
    }
}

// The item's times are copied into the selected range, and a selTime_ of -1 says that no free slot
// is chosen. selColumn_ is left alone, so mouse handlers set it before calling. A missing or
// removed item leaves the selection as it was.
void GridCore::SelectItem(int index) {
    const GridItem* it = Item(index);
    if (!it) return;
    selItem_ = index;
    selTime_ = -1;
    selStart_ = it->start;
    selEnd_ = it->end;
    RequestRepaint();
}

// The two ends may come in either order. vcol counts from 0 while selColumn_ counts from 1, and
// the times are stored without clamping to the day.
void GridCore::SelectRange(int vcol, int from, int to) {
    selItem_ = 0;
    selStart_ = std::min(from, to);
    selEnd_ = std::max(from, to);
    selTime_ = selStart_;
    selColumn_ = vcol + 1;
    RequestRepaint();
}

void GridCore::mousePressEvent(QMouseEvent* e) {
    // A new press cancels the edit that an earlier click may have scheduled.
    editTimer_.stop();
    const Hit h = HitTest(e->position().toPoint());
    pressed_ = true;
    pressButton_ = e->button();
    const int shift = ShiftState(e->modifiers());
    const int oldColumn = selColumn_;
    drag_ = Drag{};
    rangeDragging_ = false;
    keepRangeOnRelease_ = false;
    // A header click changes the column but keeps the selected item or range, and it arms no drag.
    if (h.area == Hit::Area::Header) {
        selColumn_ = h.vcol + 1;
        RequestRepaint();
        emit ColumnClick(ButtonCode(e->button()), shift, selColumn_);
        return;
    }
    if (h.area != Hit::Area::Body) return;
    const int slot = SlotMinutes();
    if (h.item > 0) {
        // Must be read before SelectItem changes selItem_; it decides whether the release may
        // start an edit.
        const bool wasSelected = selItem_ == h.item;
        selColumn_ = h.vcol + 1;
        SelectItem(h.item);
        if (selColumn_ != oldColumn && ColumnCount() > 1) emit ColumnClick(ButtonCode(e->button()), shift, selColumn_);
        if (e->button() == Qt::LeftButton) {
            emit ItemClick(h.item);
            emit Click();
            // The handlers of the signals above may have removed the item or made the grid
            // read-only, so both are checked again.
            if (!readOnly_ && Item(h.item)) {
                // The press only arms the drag. mouseMoveEvent starts it after enough movement;
                // otherwise the release treats it as a click.
                drag_.pending = true;
                drag_.index = h.item;
                drag_.mode = h.edge;
                drag_.pressPos = e->position().toPoint();
                drag_.origStart = Item(h.item)->start;
                drag_.origEnd = Item(h.item)->end;
                drag_.origCol = h.vcol + 1;
                drag_.editOnRelease = wasSelected;
            }
        }
        return;
    }
    // Free time: a slot, or a range extended with Shift or by dragging.
    const int slotStart = h.minute / slot * slot;
    // A selected item also fills selStart_ and selEnd_, hence the test on selItem_. The end is
    // exclusive: in a range of 540 to 600, minute 599 is inside and 600 is not.
    const bool inRange = selItem_ < 1 && selColumn_ == h.vcol + 1 && selStart_ >= 0 &&
                         h.minute >= selStart_ && h.minute < selEnd_;
    // Shift keeps the start and moves the end, never leaving less than one slot. With 30-minute
    // slots and a start of 540, a click at 610 selects 540 to 630, and one at 480 selects 540 to
    // 570.
    if ((e->modifiers() & Qt::ShiftModifier) && selItem_ < 1 && selStart_ >= 0 && selColumn_ == h.vcol + 1) {
        const int anchor = selStart_;
        SelectRange(h.vcol, anchor, std::max(slotStart + slot, anchor + slot));
    } else if (inRange && e->button() != Qt::LeftButton) {
        // keep the range the user made: the menu acts on it
    } else if (inRange) {
        // A left press inside the range does not shrink it yet; mouseMoveEvent does so once the
        // pointer leaves the pressed slot.
        keepRangeOnRelease_ = true;
    } else {
        // Integer division rounds down to the slot: minute 617 with 30-minute slots selects 600 to
        // 630.
        SelectRange(h.vcol, slotStart, std::min(1440, slotStart + slot));
    }
    if (e->button() == Qt::LeftButton) {
        rangeAnchor_ = slotStart;
        rangeDragging_ = true;
        emit Click();
    }
    // Raised after the selection is updated, so a handler reads the new column and range.
    if (selColumn_ != oldColumn && ColumnCount() > 1) emit ColumnClick(ButtonCode(e->button()), shift, selColumn_);
}

void GridCore::mouseMoveEvent(QMouseEvent* e) {
    const QPoint pos = e->position().toPoint();
    if (!pressed_) {
        if (!readOnly_) {
            const Hit h = HitTest(pos);
            setCursor(h.item > 0 && h.edge != Edge::None ? Qt::SizeVerCursor : Qt::ArrowCursor);
        }
        return;
    }
    // Below the system's drag distance the gesture still counts as a click, so a slight tremor
    // does not move the item.
    if (drag_.pending && !drag_.active &&
        (pos - drag_.pressPos).manhattanLength() >= QApplication::startDragDistance()) {
        // A refusal resets drag_, and a press on an item never sets rangeDragging_, so further
        // movement then does nothing.
        StartDrag();
    }
    if (drag_.active) {
        UpdateDrag(pos, e->modifiers());
        return;
    }
    if (rangeDragging_ && !drag_.pending) {
        const Hit h = HitTest(pos);
        if (h.area != Hit::Area::Body && h.area != Hit::Area::None) return;
        const int slot = SlotMinutes();
        // The upper bound is one less than the last minute, so the end of the grid does not open
        // another slot: with a last minute of 1080 and 30-minute slots, 1079 gives the slot at
        // 1050.
        const int m = std::clamp(static_cast<int>(std::floor(MinuteAt(pos.y()))), GridFirstMinute(),
                                 GridLastMinute() - 1);
        const int s = m / slot * slot;
        if (keepRangeOnRelease_ && s >= selStart_ && s < selEnd_ && s == rangeAnchor_) return;
        keepRangeOnRelease_ = false;
        // The pressed slot stays in the range in both directions: dragging from 600 up to 540 with
        // 30-minute slots selects 540 to 630.
        const int from = std::min(rangeAnchor_, s);
        const int to = std::max(rangeAnchor_, s) + slot;
        // The column comes from the press, so crossing into another column does not move the
        // range.
        SelectRange(selColumn_ - 1, from, std::min(1440, to));
    }
}


void GridCore::mouseReleaseEvent(QMouseEvent* e) {
    const bool wasPressed = pressed_;
    pressed_ = false;
    rangeDragging_ = false;
    if (drag_.active && e->button() == Qt::LeftButton) {
        FinishDrag(e->modifiers());
    } else if (drag_.pending && drag_.editOnRelease && e->button() == Qt::LeftButton && !readOnly_) {
        // A click on the item already selected edits its text, unless it turns out to be
        // the first half of a double-click.
        editTimerIndex_ = drag_.index;
        editTimer_.start(QApplication::doubleClickInterval());
        drag_ = Drag{};
    } else {
        // Releasing another button during an active drag also ends here. The item keeps its times,
        // because only FinishDrag writes them.
        drag_ = Drag{};
    }
    keepRangeOnRelease_ = false;
    if (!wasPressed) return;
    const QPoint pos = e->position().toPoint();
    int button = ButtonCode(e->button());
    // Raised last, so after an accepted move the handler finds the item in its new place.
    emit MouseUp(button, ShiftState(e->modifiers()), pos.x(), pos.y());
}

void GridCore::mouseDoubleClickEvent(QMouseEvent* e) {
    // Qt delivers the first click's press and release before this event, so the edit timer may
    // already be running.
    editTimer_.stop();
    editTimerIndex_ = 0;
    drag_ = Drag{};
    pressed_ = true;  // the release that follows still reports MouseUp
    pressButton_ = e->button();
    if (e->button() != Qt::LeftButton) return;
    const Hit h = HitTest(e->position().toPoint());
    if (h.area != Hit::Area::Body) return;
    if (h.item > 0) {
        if (selItem_ != h.item) {
            selColumn_ = h.vcol + 1;
            SelectItem(h.item);
        }
        emit ItemDblClick(h.item);
    } else if (selItem_ > 0 || selColumn_ != h.vcol + 1 || h.minute < selStart_ || h.minute >= selEnd_) {
        const int slot = SlotMinutes();
        const int s = h.minute / slot * slot;
        SelectRange(h.vcol, s, std::min(1440, s + slot));
    }
    // Follows ItemDblClick on an item and comes alone in free time, where a range already holding
    // the clicked minute is kept whole.
    emit DblClick();
}

void GridCore::wheelEvent(QWheelEvent* e) {
    if (vbar_->isVisible()) {
        QApplication::sendEvent(vbar_, e);
        return;
    }
    QWidget::wheelEvent(e);
}

// Returning true ends the handling of the key; false lets keyPressEvent pass it on to QWidget.
bool GridCore::TypedIntoFreeRange(const QString&) { return false; }

void GridCore::keyPressEvent(QKeyEvent* e) {
    // The tests below use this copy, so a key changed by the handler takes effect, while the typed
    // text still comes from the event.
    int code = e->key();
    emit KeyDown(code, ShiftState(e->modifiers()));
    if (code == 0) return;  // the handler took the key
    const QString text = e->text();
    // Ctrl and Alt combinations are left out so that shortcuts are not typed into an item.
    const bool printable = !text.isEmpty() && text.at(0).isPrint() &&
                           !(e->modifiers() & (Qt::ControlModifier | Qt::AltModifier));
    if (printable) {
        int ascii = text.at(0).unicode();
        emit KeyPress(ascii);
        if (ascii == 0) return;
    }
    // Handled before the read-only test, so the menu opens on a read-only grid too.
    if (code == Qt::Key_Menu || (code == Qt::Key_F10 && (e->modifiers() & Qt::ShiftModifier))) {
        if (selItem_ > 0) emit ItemContextMenu();
        return;
    }
    if (readOnly_) return;
    if (code == Qt::Key_F2 && selItem_ > 0) {
        BeginEdit(selItem_, QString(), false);
        return;
    }
    if (printable) {
        if (selItem_ > 0) {
            // The typed text is added after the existing text, since replace is false. The key is
            // used up even when BeginEdit refuses.
            BeginEdit(selItem_, text, false);
            return;
        }
        if (selStart_ >= 0 && TypedIntoFreeRange(text)) return;
    }
    QWidget::keyPressEvent(e);
}

}  // namespace vl::controls

// The grid's items and their members, the selection of an item or a time range, and the
// shaded ranges.
#include "platform/controls/grid_Core.h"

#include <QLineEdit>

#include <algorithm>

namespace vl::controls {

// ---------------------------------------------------------------- items

GridItem* GridCore::Item(int index) {
    // Indexes count from 1, and a removed item is treated like one out of range. Callers test for
    // null, and after raising a signal they look the item up again, because a handler may have
    // removed it.
    if (index < 1 || index > static_cast<int>(items_.size())) return nullptr;
    GridItem& it = items_[index - 1];
    return it.removed ? nullptr : &it;
}

const GridItem* GridCore::Item(int index) const {
    // The cast lets both versions share one check; the lookup itself changes nothing.
    return const_cast<GridCore*>(this)->Item(index);
}

bool GridCore::ItemExists(int index) const { return Item(index) != nullptr; }

// Returns the new item's index, which equals the count after the insertion. Start and end are
// clamped separately and are not put in order.
int GridCore::AddItemImpl(int start, int end, const QDate& date, const QString& text,
                          const QString& key) {
    GridItem it;
    it.start = ClampMinute(start);
    it.end = ClampMinute(end);
    it.date = date;
    it.text = text;
    it.key = key;
    items_.push_back(std::move(it));
    Invalidate();
    return static_cast<int>(items_.size());
}

void GridCore::ClearItems() {
    // References to items are dropped before the list is emptied: numbering restarts at 1, so an
    // old edit or drag index could otherwise land on a new item. AbortEdit raises no TextEditDone.
    AbortEdit();
    drag_ = Drag{};
    items_.clear();
    // A range that belonged to a selected item goes with it: what is highlighted is
    // what is selected.
    if (selItem_ > 0) ClearSelection(false);
    selItem_ = 0;
    Invalidate();
}

void GridCore::RemoveItem(int index) {
    GridItem* it = Item(index);
    if (!it) return;
    // AbortEdit clears editIndex_ before hiding the editor, so the loss of focus does not end the
    // edit a second time and report an item that is going away.
    if (editIndex_ == index) AbortEdit();
    if (drag_.index == index) drag_ = Drag{};
    // The entry is only marked, so later items keep their indexes: after removing item 2 of 3, the
    // last is still item 3.
    it->removed = true;
    if (selItem_ == index) ClearSelection(false);
    Invalidate();
}

// A missing or removed item yields the fallback instead of failing, so a caller that must tell the
// cases apart asks ItemExists first.
#define VL_ITEM_GET(Type, Name, field, fallback)   \
    Type GridCore::Name(int i) const {              \
        const GridItem* it = Item(i);               \
        return it ? it->field : fallback;           \
    }
// Setting a member of a missing item does nothing, and no signal is raised. relayout is for
// members that affect where the item is placed; the others need only a repaint.
#define VL_ITEM_SET(Type, Name, field, relayout)    \
    void GridCore::Set##Name(int i, Type v) {       \
        GridItem* it = Item(i);                     \
        if (!it) return;                            \
        it->field = v;                              \
        if (relayout) Invalidate(); else RequestRepaint();  \
    }

// Start, end, text and status icon have getters here but no generated setter; theirs do extra work
// and are written out below.
VL_ITEM_GET(int, ItemStart, start, 0)
VL_ITEM_GET(int, ItemEnd, end, 0)
VL_ITEM_GET(QDate, ItemDate, date, QDate())
VL_ITEM_GET(QString, ItemText, text, QString())
VL_ITEM_GET(QString, ItemKey, key, QString())
VL_ITEM_GET(QString, ItemData, data, QString())
VL_ITEM_GET(qint64, ItemColor, color, 0)
VL_ITEM_GET(qint64, ItemCategory, category, -1)
VL_ITEM_GET(qint64, ItemTextColor, textColor, -1)
VL_ITEM_GET(QString, ItemLocation, location, QString())
VL_ITEM_GET(bool, ItemLocationIcon, locationIcon, false)
VL_ITEM_GET(bool, ItemTentativeIcon, tentativeIcon, false)
VL_ITEM_GET(bool, ItemReminderIcon, reminderIcon, false)
VL_ITEM_GET(int, ItemNoteIcon, noteIcon, 0)
VL_ITEM_GET(int, ItemSessionIcon, sessionIcon, 0)
VL_ITEM_GET(int, ItemStatusIcon, statusIcon, 0)
VL_ITEM_GET(bool, ItemLocked, locked, false)
VL_ITEM_GET(bool, ItemNoResize, noResize, false)
VL_ITEM_GET(bool, ItemNoMove, noMove, false)
VL_ITEM_GET(bool, ItemNoEdit, noEdit, false)

VL_ITEM_SET(const QDate&, ItemDate, date, true)
VL_ITEM_SET(const QString&, ItemKey, key, false)
VL_ITEM_SET(const QString&, ItemData, data, false)
VL_ITEM_SET(qint64, ItemColor, color, false)
VL_ITEM_SET(qint64, ItemCategory, category, false)
VL_ITEM_SET(qint64, ItemTextColor, textColor, false)
VL_ITEM_SET(const QString&, ItemLocation, location, false)
VL_ITEM_SET(bool, ItemLocationIcon, locationIcon, false)
VL_ITEM_SET(bool, ItemTentativeIcon, tentativeIcon, false)
VL_ITEM_SET(bool, ItemReminderIcon, reminderIcon, false)
VL_ITEM_SET(int, ItemNoteIcon, noteIcon, false)
VL_ITEM_SET(int, ItemSessionIcon, sessionIcon, false)
VL_ITEM_SET(bool, ItemLocked, locked, false)
VL_ITEM_SET(bool, ItemNoResize, noResize, false)
VL_ITEM_SET(bool, ItemNoMove, noMove, false)
VL_ITEM_SET(bool, ItemNoEdit, noEdit, false)

#undef VL_ITEM_GET
#undef VL_ITEM_SET

void GridCore::SetItemStart(int i, int v) {
    // The end does not move along, so shifting a whole item takes both setters.
    if (GridItem* it = Item(i)) {
        it->start = ClampMinute(v);
        Invalidate();
    }
}

void GridCore::SetItemEnd(int i, int v) {
    if (GridItem* it = Item(i)) {
        it->end = ClampMinute(v);
        Invalidate();
    }
}

void GridCore::SetItemText(int i, const QString& t) {
    GridItem* it = Item(i);
    if (!it) return;
    it->text = t;
    // An open editor must show the new text too. Equal text is skipped because setText would move
    // the cursor, for instance when a TextChanged handler writes the same text back. editOldText_
    // stays, so Escape still returns to the text from before the edit.
    if (editIndex_ == i && editor_ && editor_->text() != t) {
        const QSignalBlocker block(editor_);
        editor_->setText(t);
    }
    RequestRepaint();
}

void GridCore::SetItemStatusIcon(int i, int image) {
    if (GridItem* it = Item(i)) {
        it->statusIcon = image;
        // Records that an image was set, even if its number equals the default.
        it->statusIconSet = true;
        RequestRepaint();
    }
}

int GridCore::ItemColumn(int i) const {
    const GridItem* it = Item(i);
    if (!it) return 0;
    if (WeekMode()) {
        const QDate first = ShownDate();
        if (!first.isValid() || !it->date.isValid()) return 0;
        // In a week the column follows from the date: two days after the first shown day gives 3.
        // The result is not limited to the visible days, so the day before gives 0, the same value
        // as for a missing item.
        return static_cast<int>(first.daysTo(it->date)) + 1;
    }
    // A stored column without a caption shows in the first one: with 4 captions, 6 becomes 1. The
    // stored value is not changed.
    if (ResourceMode()) return it->column >= 1 && it->column <= captions_.size() ? it->column : 1;
    return it->column > 0 ? it->column : 1;
}

void GridCore::SetItemColumn(int i, int column) {
    GridItem* it = Item(i);
    if (!it) return;
    // The reverse of ItemColumn: in a week, a new column means a new date, with column 1 as the
    // first shown day.
    if (WeekMode() && ShownDate().isValid())
        it->date = ShownDate().addDays(column - 1);
    else
        it->column = column;
    Invalidate();
}

// ---------------------------------------------------------------- selection and shading

void GridCore::SetSelectedItem(int index) {
    // Zero or a negative index passes this test and deselects the item, but its times stay behind
    // as a selected range.
    if (index >= 1 && !Item(index)) return;
    selItem_ = std::max(0, index);
    if (selItem_ > 0) {
        const GridItem* it = Item(selItem_);
        selTime_ = -1;
        selStart_ = it->start;
        selEnd_ = it->end;
        selColumn_ = ItemColumn(selItem_);
    }
    RequestRepaint();
}

void GridCore::SetSelectedTime(int minute) {
    // A negative minute clears the range but leaves a selected item selected.
    if (minute < 0) {
        selTime_ = -1;
        selStart_ = selEnd_ = -1;
    } else {
        selTime_ = std::clamp(minute, 0, 1439);
        // A range that already starts at this minute keeps its length. With 540 to 660 selected
        // and 30-minute slots, 540 changes nothing, while 600 gives 600 to 630.
        if (selStart_ < 0 || selStart_ != selTime_) {
            selStart_ = selTime_;
            selEnd_ = std::min(1440, selTime_ + SlotMinutes());
        }
        selItem_ = 0;
    }
    RequestRepaint();
}

void GridCore::SetSelStart(int v) {
    selStart_ = ClampMinute(v);
    selTime_ = selStart_;
    // An end before the new start is replaced by one slot: start 600 with end 570 and 30-minute
    // slots gives 630. Set the start before the end, or this may overwrite the end.
    if (selEnd_ < selStart_) selEnd_ = std::min(1440, selStart_ + SlotMinutes());
    RequestRepaint();
}

void GridCore::SetSelEnd(int v) {
    selEnd_ = ClampMinute(v);
    RequestRepaint();
}

void GridCore::SetSelColumn(int column) {
    // The inner max keeps the bounds valid when there are no columns, as std::clamp requires.
    selColumn_ = std::clamp(column, 1, std::max(1, ColumnCount()));
    RequestRepaint();
}

// Callers that invalidate the grid right afterwards pass false. selColumn_ is kept, so the current
// column survives.
void GridCore::ClearSelection(bool repaint) {
    selItem_ = 0;
    selTime_ = -1;
    selStart_ = selEnd_ = -1;
    if (repaint) RequestRepaint();
}

void GridCore::ShadeRange(int from, int to, const QDate& date, int column, qint64 color) {
    GridShade s;
    // The ends are ordered before clamping, so a reversed range shades the same time. Shades add
    // up until ClearShading.
    s.from = ClampMinute(std::min(from, to));
    s.to = ClampMinute(std::max(from, to));
    s.date = date;
    s.column = column;
    s.color = color;
    shades_.push_back(s);
    RequestRepaint();
}

void GridCore::ClearShading() {
    shades_.clear();
    RequestRepaint();
}

}  // namespace vl::controls

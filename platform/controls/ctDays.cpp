// The room day grid: its items on the one column, their notes, and typing into free time.
#include "platform/controls/ctDays.h"

namespace vl::controls {

ctDays::ctDays(QWidget* parent) : GridCore(parent) {}

int ctDays::AddItem(int start, int end, const QString& text, const QString& key) {
    return AddItemImpl(start, end, QDate(), text, key);
}

QString ctDays::ItemNote(int i) const {
    const GridItem* it = Item(i);
    return it ? it->note : QString();
}

void ctDays::SetItemNote(int i, const QString& note) {
    if (GridItem* it = Item(i)) it->note = note;
}

bool ctDays::TypedIntoFreeRange(const QString& text) {
    if (ReadOnly() || SelStart() < 0 || SelEnd() <= SelStart()) return false;
    const int index = AddItemImpl(SelStart(), SelEnd(), QDate(), QString(), QString());
    SetSelectedItem(index);
    emit NewItem(index, false);
    if (!ItemExists(index)) return true;  // the owner removed it again
    BeginEdit(index, text, true);
    return true;
}

}  // namespace vl::controls

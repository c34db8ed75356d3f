// The calendar grid's item method; everything else is GridCore's.
#include "platform/controls/ctMDay.h"

namespace vl::controls {

ctMDay::ctMDay(QWidget* parent) : GridCore(parent) {}

int ctMDay::AddItem(int start, int end, const QDate& date, const QString& text, const QString& key) {
    return AddItemImpl(start, end, date, text, key);
}

}  // namespace vl::controls

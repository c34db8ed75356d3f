#pragma once
// The calendar grid of the day, week, all-providers, room and practice-management
// views: one day, a week of days, or one column per provider or room. The shared
// members live in GridCore; this class adds the item method of its callers.

#include "platform/controls/grid_Core.h"

namespace vl::controls {

class ctMDay : public GridCore {
    Q_OBJECT
public:
    explicit ctMDay(QWidget* parent = nullptr);

    // Adds an item and returns its index (from 1). An invalid date places the item on
    // the grid's one day (provider and room grids pass no date).
    int AddItem(int start, int end, const QDate& date, const QString& text, const QString& key);
    // The date as a whole-day number (-1: the grid's one day).
    int AddItem(int start, int end, int dateSerial, const QString& text, const QString& key) {
        return AddItem(start, end, DateOfSerial(dateSerial), text, key);
    }
};

}  // namespace vl::controls

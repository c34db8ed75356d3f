#pragma once
// What the shared commands of core need of the calendar view shown in the main window.
// Core never includes a view: each calendar view (day, week, all providers) implements this
// interface over its grid ctMDay1 and registers itself while it is the view that
// CurrentView names; it unregisters when it is unloaded.

#include <QDate>
#include <QString>
#include <cstdint>

namespace vl::core {

class CurrentViewGrid {
public:
    virtual ~CurrentViewGrid() = default;

    // Index of the grid's selected item; below 1 when nothing is selected.
    virtual int SelectedItem() const = 0;
    // The item's key: the entry's appointments.nkeyid as text.
    virtual QString ItemKey(int index) const = 0;
    // The item's start minute and its shown text.
    virtual std::int16_t ItemStart(int index) const = 0;
    virtual QString ItemText(int index) const = 0;
    // The date the item stands on: the week and all-providers grids answer the item's own
    // date, the day view the main window's current date.
    virtual QDate ItemDate(int index) const = 0;
    // What the series, group and activity dialogs copy from the item: its end minute, its
    // location, its kind and status code (ncolor) and its tag ("service|note|patient id|
    // account"). A view that cannot tell answers an end of -1 and a code of 0, which the
    // dialogs refuse as an item they cannot copy.
    virtual std::int16_t ItemEnd(int) const { return -1; }
    virtual QString ItemLocation(int) const { return QString(); }
    virtual std::int32_t ItemColor(int) const { return 0; }
    virtual QString ItemData(int) const { return QString(); }
    // The provider the view writes an entry for: the all-providers view answers the provider
    // of its selected column (true); the other views leave it to ProviderId (false).
    virtual bool ColumnProvider(QString& /*id*/, QString& /*name*/) const { return false; }
    // Takes the item out of the grid without reloading the view.
    virtual void RemoveItem(int index) = 0;
    // Sets the item's session-note image (2: the entry has a note).
    virtual void SetItemSessionIcon(int index, int image) = 0;
    // Reloads the view from the database: LoadDayView of the day view, loadmdayview of the
    // week and all-providers views.
    virtual void Reload() = 0;
};

// The grid of the view shown; nullptr while no calendar view with a grid is registered.
CurrentViewGrid* GetCurrentViewGrid();
// A view registers itself when it opens (and when it becomes the shown view again).
void SetCurrentViewGrid(CurrentViewGrid* view);
// A view calls this when it is unloaded; a later view's registration is left alone.
void ClearCurrentViewGrid(CurrentViewGrid* view);

}  // namespace vl::core

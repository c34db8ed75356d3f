#pragma once
// The contract between the main window and the calendar view it hosts. The main window
// knows no view by name: each view library registers a factory for its kind, and the main
// window creates the view child on a switch and destroys it on the next one. A kind
// without a factory keeps its task-pane item and menu item, disabled.
//
// A view library registers itself before start-up, from the program's main:
//
//   vl::shell::RegisterView(vl::shell::ViewKind::Day,
//       [](vl::shell::ViewHost& host) { return std::make_unique<frmsched>(host); });

#include <QDate>
#include <QList>
#include <QString>
#include <functional>
#include <memory>
#include <optional>

class QMenu;
class QToolButton;
class QWidget;

namespace vl::controls {
class ctDEdit;
class GridCore;
}  // namespace vl::controls

namespace vl::shell {

// The views, numbered as CurrentView of the scheduler state (changeview's index + 1).
enum class ViewKind { Day = 1, Week = 2, Month = 3, AllProviders = 4, Rooms = 5, Ledgora = 6 };

// How back and forward move the current date in a view.
enum class DateStep {
    Day,    // one day
    Week,   // the first shown day of the week grid, seven days
    Month,  // one calendar month
};

// The display settings the preferences dialog hands to the shown grid (slot code 0..4 for
// 5, 10, 15, 30, 60 minutes; unset when the slot size is none of those).
struct GridOptions {
    std::optional<int> timeInterval;
    int workStart = 0;
    int viewStart = 0;
    int workEnd = 0;
    int viewEnd = 0;
    int scrollToTime = 0;
    bool use24Hour = false;
};
// Gives a calendar grid the preferences dialog's display settings.
void ApplyGridOptions(vl::controls::GridCore& grid, const GridOptions& options);

// What the main window offers a view (every view calls back into it to switch views, move
// the date and show or hide the task pane).
class ViewHost {
public:
    virtual ~ViewHost() = default;
    // Switches to the view of the index (0 day .. 5 Ledgora).
    virtual void changeview(int index) = 0;
    // 0 back, 1 forward, 2 re-show the date in the date box; then the view reloads.
    virtual void cycledate(int direction) = 0;
    virtual void ToggleTaskPane(bool visible) = 0;
    virtual bool TaskPaneVisible() const = 0;
    // The system's one current date: the main window's date box.
    virtual vl::controls::ctDEdit* DateBox() = 0;
    virtual QDate CurrentDate() const = 0;
    virtual void SetCurrentDate(const QDate& date) = 0;
    // The toolbar's Add Appointment button (read-only users get it hidden by the views).
    virtual QToolButton* AddButton() = 0;
    // Shows or hides Add Appointment. A button on a tool bar is shown and hidden through
    // its tool-bar action, which the main window overrides this for.
    virtual void SetAddButtonVisible(bool visible);
    // The provider picker for the status-line panel, and the captions after a change of
    // the shown provider.
    virtual void ChangeScheduleProvider() = 0;
    virtual void ShowProviderCaptions() = 0;
    virtual void setmenuaccess() = 0;
    // The checked-in list, modeless; reloads it when it is open.
    virtual void ShowCheckedInList() = 0;
    virtual void RefreshCheckedInList() = 0;
    // The heading panel: the period a view shows ("Week of ...", "Month of ...", a long date).
    virtual void SetHeading(const QString&) {}
    // The preferences and print options dialogs, for the shown view.
    virtual void ShowPreferences() {}
    virtual void ShowPrintOptions() {}
};

// One calendar view, hosted as the main window's central child.
class SchedulerView {
public:
    virtual ~SchedulerView() = default;

    // The view child (owned by the view object; the main window only parents it).
    virtual QWidget* Window() = 0;

    // The view's full reload for the main date box and the shown provider: the day view's
    // LoadDayView and LoadToDo, the week view's loadmdayview, the month view's LoadMonthView,
    // the room scheduler's own date box then LoadRooms, the Ledgora calendar's LoadCalendar
    // (and LoadWeekView in its week grid).
    virtual void Reload() = 0;

    // How back and forward step in this view now (the Ledgora view switches between its
    // day and week grids).
    virtual DateStep Step() const { return DateStep::Day; }
    // For DateStep::Week: the first day the week grid shows (its ShownDate); an invalid
    // date makes the main window step from the date box.
    virtual QDate FirstShownDate() const { return QDate(); }
    // Called before a back or forward move (the day view and the room scheduler move the
    // focus into their grid first).
    virtual void PrepareNavigation() {}

    // Whether the view draws patient names, so that Hide Patient Names reloads it.
    virtual bool UsesHidePatientNames() const { return true; }
    // The toolbar's Print: the view's printS.
    virtual void printS() {}
    // The toolbar's Add Appointment pops this submenu up (nullptr: nothing happens).
    virtual QMenu* mnuANew() { return nullptr; }
    // The preferences dialog's display settings; a view that takes them returns true and
    // the dialog then calls Reload.
    virtual bool ApplyGridOptions(const GridOptions&) { return false; }
    // The view's own menus, in the bar's order: while the view is shown they stand in the
    // main window's menu bar in place of the main window's own. None: the main window's stand.
    virtual QList<QMenu*> MenuBar() { return {}; }
};

using ViewFactory = std::function<std::unique_ptr<SchedulerView>(ViewHost&)>;

// Registers (or, with an empty factory, removes) the view of a kind.
void RegisterView(ViewKind kind, ViewFactory factory);
bool IsViewAvailable(ViewKind kind);
// The view of the kind; the day view falls back to an empty placeholder while no day view
// is registered. nullptr for another kind without a factory.
std::unique_ptr<SchedulerView> CreateView(ViewKind kind, ViewHost& host);

}  // namespace vl::shell

#pragma once
// What the calendar grids (day, week, all providers) share: each shows entries as items of
// the grid ctMDay1 and answers its drags, clicks and in-place changes the same way, and each
// has an Appointments menu with the same entry, status and popup commands. A view builds its
// own window, menus and loading, points the shared menu items below at its own, and answers
// the few questions where the views differ (the date of an item, the provider of a column,
// what a move writes).

#include "core/bookingguard.h"
#include "core/currentview.h"
#include "views/common/MenuTable.h"
#include "views/common/ViewWindows.h"

#include <QDate>
#include <QList>
#include <QString>
#include <QWidget>
#include <cstdint>
#include <functional>

class QAction;
class QMenu;

namespace vl::controls {
class ctMDay;
}

namespace vl::shell {
class ViewHost;
}

namespace vl::views {

// The grid's time interval (0 five minutes .. 4 an hour) for the settings' time unit in
// minutes; -1 for a unit the grids do not have.
int TimeIntervalOf(int timeUnit);
// The interface font of the settings on a view's window.
void ApplyInterfaceFont(QWidget* window);

// The File menu's list items and the Reports menu that the day and week views share by name.
struct ListAndReportMenus {
    QAction* mnuFLoc = nullptr;
    QAction* mnuFRoomList = nullptr;
    QAction* mnuFActList = nullptr;
    QAction* mnuFAtypes = nullptr;
    QAction* mnuFAvail = nullptr;
    QAction* mnuFHolidays = nullptr;
    QMenu* mnuReports = nullptr;
    QAction* mnuRSchedule = nullptr;
    QAction* mnuRCancel = nullptr;
    QAction* mnuRCC = nullptr;
};

class GridForm : public QWidget, public vl::core::CurrentViewGrid, public ViewBarMenus {
    Q_OBJECT

public:
    explicit GridForm(vl::shell::ViewHost& host, QWidget* parent = nullptr);
    ~GridForm() override;

    // The last load failed: the grid holds nothing and takes no booking until a reload works.
    bool LoadFailed() const { return loadFailed_; }

    // Grid events.
    void MoveItem(int index, int newStart, int newEnd, int newColumn);
    void ClickItem(int index);
    void TextChanged();
    void TextEditDone(int index);
    void DblClick();
    void MouseUp(int button);
    void ShowContextMenu();

    // Writes an item back: its in-place text, or the Kept status. Only that column and the
    // stamps are written, never a row rebuilt from the grid.
    enum class SaveWhat { Text, Kept };
    void saveappt(int index, SaveWhat what = SaveWhat::Text);

    // Opening entries.
    void editappt2(int index);
    void editgroup(int index);

    // Appointments menu.
    void NewEntry(std::int16_t entryKind, bool group);
    void EditSelected();
    void DeleteSelected();
    void RepeatSelected();
    void PrintSlip();
    void AppointmentsOpening();
    void mnuAFind_Click();
    void mnuASearchbyApptType_Click();
    void mnuASearchbyOpening_Click();
    // Opens the selected entry's session note, or creates one for a Kept or missed entry.
    void SessionNote();
    // Status commands (no audit row of their own).
    void CheckIn();
    void mnuAKept_Click();
    void SetCancelStatus(std::int32_t code);
    void ShowStatusMenus(bool visible);
    void SetStatusMenuChecks(bool checked);

    // File and View commands.
    void OpenList(const QString& window, std::int16_t listKind, const QDate& date);
    void OpenReport(std::int16_t reportKind);
    void OpenActivities(const QDate& date);

    // Runs work (a printout) with the patients' texts blank while names are hidden; the
    // texts are back afterwards, also when work throws.
    void WithPatientNamesBlanked(const std::function<void()>& work);

    // CurrentViewGrid.
    int SelectedItem() const override;
    QString ItemKey(int index) const override;
    std::int16_t ItemStart(int index) const override;
    QString ItemText(int index) const override;
    QDate ItemDate(int index) const override;
    std::int16_t ItemEnd(int index) const override;
    QString ItemLocation(int index) const override;
    std::int32_t ItemColor(int index) const override;
    QString ItemData(int index) const override;
    void RemoveItem(int index) override;
    void SetItemSessionIcon(int index, int image) override;

    vl::controls::ctMDay* ctMDay1 = nullptr;

    // The Appointments menu and the items the shared commands work with (set by each view).
    QMenu* mnuAppointments = nullptr;
    QMenu* mnuNewMenu = nullptr;
    QAction* actEdit = nullptr;
    QAction* actDelete = nullptr;
    QAction* actSlip = nullptr;
    QAction* actRepeat = nullptr;
    QAction* actNote = nullptr;
    QAction* actStatusSep = nullptr;
    QAction* actCheckIn = nullptr;
    QAction* actKept = nullptr;
    QAction* actMissed = nullptr;
    QAction* actPCancel = nullptr;
    QAction* actTCancel = nullptr;
    QList<QAction*> hiddenInPopup;  // items the entry popup leaves out

    // The answer the activity delete leaves ("Selected": pick the attendees).
    QString DeleteTag;

    // In-place edit state.
    bool ItemEditPending = false;
    QString ItemTextBeforeEdit;

protected:
    // Where the views differ.
    struct Rules {
        bool moveWritesDate = false;      // an item may change day (its day column)
        bool moveWritesProvider = false;  // an item may change provider (its column)
        bool keptWritesTentative = false; // Kept also writes the tentative mark the item shows
        bool popupSetsSlip = false;       // the entry popup sets the slip item by the status
        bool repeatReloads = false;       // the repeating window's entries are loaded at once
        bool newPopupNeedsTime = false;   // the new-entry popup only over a chosen time
        int dblClickEditFrom = 1;         // the lowest selected item a double click edits
        int otherColoursKind = 0;         // the editor kind of an entry of no known colour
                                          // (0: a patient's entry by its patient, else refused)
        bool noteWarnsWithoutItem = false;  // Session Note without a selection says so
        bool otherNoteTypesOpen = false;   // notes of types other than 1 and 2 open too (not 9)
        bool noteNeedsNoteLevel = true;    // creating a note needs note level 2 or more
        QString saveError = QStringLiteral("Error saving appointment. ");
        QString movedDateFormat;          // the audit row's new date; "" the short date
    };
    Rules rules_;

    // The date an item stands on, and the day of the selected time range.
    virtual QDate DateOfItem(int index) const = 0;
    virtual QDate DateOfSelection() const = 0;
    // The provider of a grid column (the shown provider where there is one column per day).
    virtual QString ProviderOfColumn(int column) const;
    virtual QString ProviderNameOfColumn(int column) const;
    // The provider box follows a column (all providers only).
    virtual void FollowColumn(int) {}
    // What every window opened from here is handed besides the times.
    virtual HandOver BaseHandOver() const { return HandOver{}; }
    // The view's information about an item (0: none); called when an item went or moved.
    virtual void ShowItemInfo(int) {}
    // The entry popup's items for an item, before it shows.
    struct PopupRow {
        bool status;
        QAction* checked;
        bool repeat, edit, slip, note;
    };
    virtual void AdjustPopup(int index, PopupRow& row);

    // The all-providers view's question before the grid moves an item: true when the user
    // chose to reschedule; what they accepted holds for the move's own test.
    bool MoveConflictDeclined(int index, const QDate& date, int newStart, int newEnd, const QString& patient,
                              const QString& provider);

    // After a failed load any action on the grid first loads again, everything the view
    // shows (ReloadAll); true when it did.
    bool RetryFailedLoad();
    virtual void ReloadAll() { Reload(); }
    bool loadFailed_ = false;
    // Every load starts from a grid that may be written (by the level) and shows no notice;
    // a failed load empties the grid, makes it read-only and shows the notice.
    void BeginLoad();
    void ShowLoadFailure(const QString& notice);

    // At opening: the interface font, and the settings' word for "Patient" in the item that
    // schedules a patient.
    void ApplyInterfaceSettings(QAction* newPatientItem);
    // The grid's time interval by the settings' time unit.
    void ApplyTimeUnit();
    // The working day of the settings, shown from its start to its end.
    void ResetTimeRange();

    // The rows of ListAndReportMenus: the File menu's list items (each list opens on the main
    // window's date) and the Reports menu.
    std::vector<MenuRow> ListRows(ListAndReportMenus& m);
    std::vector<MenuRow> ReportRows(ListAndReportMenus& m);
    // Disables the commands of the selected entry whose window is not installed.
    void DisableMissingEntryWindows(int index);
    void UndoMenuToggle();

    std::int32_t KeyOf(int index) const;
    bool IsPatientItem(int index) const;
    bool IsTypeBlock(int index) const;
    static int Level();
    bool RefuseWithoutWrite();

    vl::shell::ViewHost& host_;
    struct MoveOrigin {
        int index = -1;
        QDate date;
        int start = 0, end = 0;
        QString provider;
    };
    MoveOrigin OriginOf(int index) const;
    MoveOrigin moveOrigin_;
    vl::core::AcceptedClashes moveAccepted_;
    bool contextMenuOpen_ = false;
};

}  // namespace vl::views

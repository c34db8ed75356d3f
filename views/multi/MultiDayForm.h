#pragma once
// What the week view and the all-providers view share: both show entries as items of the
// calendar grid ctMDay1 and answer its drags, clicks and in-place changes, and both have an
// Appointments menu with the same entry, status and popup commands. Each view builds its
// own window, menus and loading, sets the shared menu items below, and answers the few
// questions where the two differ (the date of an item, the provider of a column).

#include "core/currentview.h"
#include "views/common/ViewWindows.h"

#include <QDate>
#include <QList>
#include <QString>
#include <QWidget>
#include <cstdint>

class QAction;
class QMenu;

namespace vl::controls {
class ctMDay;
}

namespace vl::shell {
class ViewHost;
}

namespace vl::views::day {
struct DayItem;
}

namespace vl::views::multi {

class MultiDayForm : public QWidget, public vl::core::CurrentViewGrid {
    Q_OBJECT

public:
    enum class Kind { Week, AllProviders };
    MultiDayForm(Kind kind, vl::shell::ViewHost& host, QWidget* parent = nullptr);
    ~MultiDayForm() override;

    virtual void loadmdayview() = 0;

    // Grid events.
    void ctMDay1_BeforeItemDrag(int index);
    void ctMDay1_BeforeItemMove(int index, int newStart, int newEnd, int newColumn, int flag);
    void ctMDay1_ItemMoved(int index, int newStart, int newEnd, int newColumn);
    void ctMDay1_ItemChanged();
    void ctMDay1_ItemCommit(int index);
    void ctMDay1_ItemClick(int index);
    void ctMDay1_DblClick();
    void ctMDay1_MouseUp(int button);
    void ShowContextMenu();

    // Writes an item back: its in-place text, or the Kept status.
    enum class SaveWhat { Text, Kept };
    void saveappt(int index, SaveWhat what = SaveWhat::Text);

    // Opening entries.
    void editappt2(int index);
    void editgroup(int index);

    // Appointments menu.
    void NewEntry(std::int16_t entryKind, bool group);
    void mnuEdit_Click();
    void mnuDelete_Click();
    void mnuRepeat_Click();
    void mnuSlip_Click();
    void mnuAppointments_Opening();
    // Status commands.
    void mnuCheckIn_Click();
    void mnuAKept_Click();
    void SetCancelStatus(std::int32_t code);
    void ShowStatusMenus(bool show);
    void SetStatusMenuChecks(bool checked);

    // File, View and Help commands both views share.
    void OpenList(const QString& window, std::int16_t listKind);
    void mnuVAct_Click();
    void mnuVHideTP_Click();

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
    void Reload() override { loadmdayview(); }

    vl::controls::ctMDay* ctMDay1 = nullptr;

    // The Appointments menu and the items the shared commands work with (set by each view).
    QMenu* mnuAppointments = nullptr;
    QMenu* mnuNewMenu = nullptr;       // "&New Appointment"
    QAction* actEdit = nullptr;
    QAction* actDelete = nullptr;
    QAction* actSlip = nullptr;
    QAction* actRepeat = nullptr;
    QAction* actNote = nullptr;        // week only
    QAction* actStatusSep = nullptr;   // mnuasep4
    QAction* actCheckIn = nullptr;
    QAction* actKept = nullptr;
    QAction* actMissed = nullptr;
    QAction* actPCancel = nullptr;
    QAction* actTCancel = nullptr;
    QAction* mnuVHideTP = nullptr;
    QList<QAction*> hiddenInPopup;     // items the entry popup leaves out

    // The answer the activity delete leaves in the Delete item ("Selected").
    QString DeleteTag;

    // In-place change state.
    bool ItemChangePending = false;
    QString ClickedItemText;

protected:
    // The date an item stands on (week: its day column; all providers: the shown day).
    virtual QDate DateOfItem(int index) const = 0;
    // The day of the selected time range.
    virtual QDate DateOfSelection() const = 0;
    // The provider of a grid column (all providers; the shown provider in the week view).
    virtual QString ProviderOfColumn(int column) const = 0;
    virtual QString ProviderNameOfColumn(int column) const = 0;
    // The provider box follows a column (all providers only).
    virtual void FollowColumn(int) {}
    // What every window opened from here is handed besides the times.
    virtual vl::views::HandOver BaseHandOver() const;

    // The item of a loaded entry, with its colours and marks.
    void ApplyItem(int index, const vl::views::day::DayItem& item);
    // Every load starts from a grid that may be written (by the level) and shows no notice;
    // a failed load empties the grid, makes it read-only and shows the notice.
    void BeginLoad();
    void ShowLoadFailure(const QString& notice);
    // After a failed load a click tries again (true: it did).
    bool RetryFailedLoad();
    bool loadFailed_ = false;
    // Marks every item that needs a window as disabled while the window is missing.
    static void NeedsWindow(QAction* a, const char* window);
    static void Enable(QAction* a, bool on);
    void EnableWindowItems();
    void UndoMenuToggle();
    std::int32_t KeyOf(int index) const;
    bool IsPatientItem(int index) const;
    bool IsTypeBlock(int index) const;
    static int Level();

    vl::shell::ViewHost& host_;
    Kind kind_;
    bool contextMenuOpen_ = false;
};

}  // namespace vl::views::multi

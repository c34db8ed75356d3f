#pragma once
// What the week view and the all-providers view add to the shared calendar grid: the
// commands' own names, the drag locks and the conflict test before a move, and the
// all-providers view's popup. Each view builds its own window, menus and loading and
// answers the questions where the two differ (the date of an item, the provider of a column).

#include "views/common/GridForm.h"

namespace vl::views::day {
struct DayItem;
}

namespace vl::views::multi {

class MultiDayForm : public vl::views::GridForm {
    Q_OBJECT

public:
    enum class Kind { Week, AllProviders };
    MultiDayForm(Kind kind, vl::shell::ViewHost& host, QWidget* parent = nullptr);
    ~MultiDayForm() override;

    virtual void loadmdayview() = 0;
    void Reload() override { loadmdayview(); }

    // Grid events.
    void ctMDay1_BeforeItemDrag(int index);
    void ctMDay1_BeforeItemMove(int index, int newStart, int newEnd, int newColumn, int flag);
    void ctMDay1_ItemMoved(int index, int newStart, int newEnd, int newColumn) { MoveItem(index, newStart, newEnd, newColumn); }
    void ctMDay1_ItemChanged() { TextChanged(); }
    void ctMDay1_ItemCommit(int index) { TextEditDone(index); }
    void ctMDay1_ItemClick(int index);
    void ctMDay1_DblClick() { DblClick(); }
    void ctMDay1_MouseUp(int button) { MouseUp(button); }

    // Appointments menu.
    void mnuEdit_Click() { EditSelected(); }
    void mnuDelete_Click() { DeleteSelected(); }
    void mnuRepeat_Click() { RepeatSelected(); }
    void mnuSlip_Click() { PrintSlip(); }
    void mnuAppointments_Opening() { AppointmentsOpening(); }
    void mnuCheckIn_Click() { CheckIn(); }

    // File and View commands both views share.
    void OpenList(const QString& window, std::int16_t listKind);
    void mnuVAct_Click();

    // In-place change state (the shared edit state under the names of these views).
    bool& ItemChangePending = ItemEditPending;
    QString& ClickedItemText = ItemTextBeforeEdit;

protected:
    void AdjustPopup(int index, PopupRow& row) override;
    // The item of a loaded entry, with its colours and marks.
    void ApplyItem(int index, const vl::views::day::DayItem& item);

    Kind kind_;
};

}  // namespace vl::views::multi

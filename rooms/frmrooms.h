#pragma once
// The room scheduler: one room's bookings of one day in the room grid. Stand-alone
// bookings are typed into free time, dragged, opened in the booking dialog and deleted
// here; bookings that belong to an appointment show red and locked. The main window keeps
// the view's own date box in step with its date navigation.

#include <QDate>
#include <QString>
#include <QWidget>
#include <cstdint>

class QAction;
class QComboBox;
class QLabel;
class QMenu;
class QFrame;

namespace vl::controls {
class ctDays;
class ctDEdit;
}  // namespace vl::controls

namespace vl::shell {
class ViewHost;
}

namespace vl::rooms {

class frmrooms : public QWidget {
    Q_OBJECT

public:
    explicit frmrooms(vl::shell::ViewHost& host, QWidget* parent = nullptr);
    ~frmrooms() override;

    // The form's Load.
    void Load();

    // Public procedures.
    void editappt(int index);
    void cycledate(int direction);
    void deleteappt();
    void loadroomslist();
    void LoadRooms();
    void printS();
    void saveappt(int index);

    // The chosen room's key; 0 when no room is chosen.
    std::int32_t ChosenRoom() const;
    // Shows the room (by its key) on the date; false, and nothing moves, when the room is
    // not in the room list.
    bool GoToRoom(std::int32_t roomId, const QDate& date);
    // The view's own date.
    QDate ShownDate() const;
    void SetShownDate(const QDate& date);

    // Controls (object names as the members).
    QLabel* SSPanel3 = nullptr;
    QFrame* SSPanel1 = nullptr;
    QLabel* Label1 = nullptr;
    QComboBox* cborooms = nullptr;
    vl::controls::ctDEdit* txtdate = nullptr;
    vl::controls::ctDays* ctDays1 = nullptr;

    // Menus (the view's own; they stand in the main window's menu bar while it is shown).
    QMenu* mnuFileMenu = nullptr;
    QMenu* mnuSchedule = nullptr;
    QMenu* mnuViewMenu = nullptr;
    QMenu* mnuHelpMenu = nullptr;
    QAction* mnuRoomList = nullptr;
    QAction* mnuPrint = nullptr;
    QAction* mnuExit = nullptr;
    QAction* mnuNew = nullptr;
    QAction* mnuEdit = nullptr;
    QAction* mnuDelete = nullptr;
    QAction* mnuFindSep = nullptr;
    QAction* mnuFind = nullptr;
    QAction* mnuDay = nullptr;
    QAction* mnuWeek = nullptr;
    QAction* mnuMonth = nullptr;
    QAction* mnuAll = nullptr;
    QAction* mnuRoom = nullptr;
    QAction* mnuVLG = nullptr;
    QAction* mnuVHideTP = nullptr;
    QAction* mnuContents = nullptr;
    QAction* mnuAbout = nullptr;

    // Event handlers.
    void cborooms_Click();
    void mnuRoomList_Click();
    void mnuNew_Click();
    void mnuEdit_Click();
    void mnuDelete_Click();
    void mnuFind_Click();
    void ctDays1_DblClick();
    void ctDays1_NewItem(int index, bool draft);
    void ctDays1_ItemClick(int index);
    void ctDays1_TextEditDone(int index);
    void ctDays1_ItemMoved(int index, int newStart, int newEnd);
    void ctDays1_BeforeDrag(int index);
    void ctDays1_KeyPress(int& keyAscii);
    void ctDays1_ItemContextMenu();
    void ctDays1_MouseUp(int button);

    bool KeyPressed() const { return keyPressed_; }

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void BuildWindow();
    void AddRoomRows();
    void NewBooking(bool fromDoubleClick);
    void EnableDelete(bool on);
    bool RoomListAvailable() const;
    QString RoomName() const;
    std::int32_t KeyOf(int index) const;
    void SetDatePanel();

    vl::shell::ViewHost& host_;
    QString oldText_;
    bool keyPressed_ = false;
    bool filling_ = false;
    int textWidth_ = 100;
    int noteWidth_ = 200;
    struct DragFrom {
        int index = 0, start = 0, end = 0;
    } dragFrom_;
};

// The text of the row that opens the room list editor.
inline constexpr auto kAddRoomRow = "...Add Room...";

}  // namespace vl::rooms

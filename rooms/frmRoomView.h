#pragma once
// The room view: every room's bookings of one day side by side, one column per room, with
// the time of the appointment being booked shaded in each, for the appointment editor's
// Browse. It only shows; nothing done in it is stored.

#include <QDate>
#include <QDialog>
#include <QString>
#include <cstdint>

class QListWidget;

namespace vl::controls {
class ctMDay;
}

namespace vl::rooms {

// What the view reads of the appointment editor.
struct ProposedTime {
    QString dateText;  // the date as the editor's date box shows it
    QDate date;
    int start = -1;
    int end = -1;
};

class frmRoomView : public QDialog {
    Q_OBJECT

public:
    explicit frmRoomView(const ProposedTime& proposed, QWidget* parent = nullptr);
    ~frmRoomView() override;

    void LoadRooms();
    void resetcols();
    void loadRoomView();
    // The 0-based row of the room list whose key is roomId; -1 when there is none.
    int GetRoomPos(std::int32_t roomId) const;

    vl::controls::ctMDay* ctMDay1 = nullptr;
    QListWidget* List1 = nullptr;

private:
    ProposedTime proposed_;
};

}  // namespace vl::rooms

#pragma once
// The room booking dialog: a stand-alone booking of the room scheduler's room, new
// ("NEW" in the OK button's tag) or changed (any other tag: the booking of BookingKey).
// The caller fills the controls, shows it modally and reloads its grid afterwards.

#include <QDialog>
#include <QString>
#include <cstdint>

class QLabel;
class QPlainTextEdit;
class QPushButton;

namespace vl::controls {
class ctDEdit;
}

namespace vl::rooms {

class frmRoomAppt : public QDialog {
    Q_OBJECT

public:
    explicit frmRoomAppt(QWidget* parent = nullptr);
    ~frmRoomAppt() override;

    // What the room scheduler hands over besides the controls.
    std::int32_t RoomId = 0;      // the room of a new booking
    std::int32_t BookingKey = 0;  // the booking being changed
    QString OkTag;                // "NEW" or "EDIT"

    // True once OK has written the booking.
    bool Saved() const { return saved_; }
    // How many characters the Description takes (the width of the stored column).
    int DescriptionLimit() const { return limit_; }

    QLabel* lblRoom = nullptr;
    vl::controls::ctDEdit* ctedate = nullptr;
    vl::controls::ctDEdit* ctstart = nullptr;
    vl::controls::ctDEdit* ctend = nullptr;
    QPlainTextEdit* txtsubject = nullptr;
    QPushButton* cmdOk = nullptr;
    QPushButton* cmdCancel = nullptr;

    void cmdOk_Click();
    void cmdCancel_Click();
    bool SaveNew();
    bool SaveUpdate();

protected:
    void showEvent(QShowEvent* event) override;

private:
    void Refuse(const QString& text, const QString& title, QWidget* focus);

    bool saved_ = false;
    int limit_ = 1000;
};

}  // namespace vl::rooms

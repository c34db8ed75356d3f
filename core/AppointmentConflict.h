#pragma once
// The conflict dialog: the entries (or room bookings) that collide with a proposed placing,
// and the user's choice between accepting the conflict and going back to reschedule. The
// answer stays in the tag of cmdaccept: "Y" accepted, "N" reschedule. Closing the window by
// its frame or Escape goes back to reschedule, like the Reschedule button.

#include <QDialog>
#include <QPushButton>
#include <QSet>
#include <QString>
#include <QStringList>
#include <cstdint>

class QLabel;

namespace vl::controls {
class ctList;
}

namespace vl::core {

// A command button that keeps a tag, as the dialog's answer lives in one.
class TaggedButton : public QPushButton {
    Q_OBJECT
public:
    using QPushButton::QPushButton;
    QString Tag() const { return tag_; }
    void SetTag(const QString& tag) { tag_ = tag; }

private:
    QString tag_;
};

class AppointmentConflict : public QDialog {
    Q_OBJECT
public:
    explicit AppointmentConflict(QWidget* parent = nullptr);

    QLabel* Image1 = nullptr;
    QLabel* Label1 = nullptr;
    QLabel* Label2 = nullptr;
    vl::controls::ctList* ctList1 = nullptr;
    TaggedButton* cmdaccept = nullptr;
    QPushButton* cmdreschedule = nullptr;

    // The captions of the room test: window "Room Conflict", its message, column 5 "Room".
    void SetRoomConflict();
    // One list row for an entry (or booking) key, cells Date, Start, End, Apt., Provider
    // (or Room). A key already listed is not listed again. Returns the row, or -1.
    int AddConflict(std::int64_t key, const QStringList& cells);
    // Shows the dialog modally (through the platform's modal seam).
    void ShowModal();
    // True unless the user pressed Accept.
    bool Declined() const { return cmdaccept->Tag() != QStringLiteral("Y"); }

    void cmdaccept_Click();
    void cmdreschedule_Click();

    // Escape and the window's close box.
    void reject() override;

protected:
    void showEvent(QShowEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void ApplySizing();
    QSet<std::int64_t> listed_;
};

}  // namespace vl::core

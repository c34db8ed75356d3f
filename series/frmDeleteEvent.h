#pragma once
// Deleting an activity from one provider's calendar: for the provider of the calendar the
// command came from, for attendees chosen in the activity editor, or for everybody. What
// is deleted goes in one transaction; a failure is told and leaves the activity as it was.

#include <QDialog>
#include <QString>
#include <array>

class QLabel;
class QPushButton;
class QRadioButton;

namespace vl::series {

class frmDeleteEvent : public QDialog {
    Q_OBJECT

public:
    explicit frmDeleteEvent(QWidget* parent = nullptr);

    void Command1_Click();
    // "Selected" after "Delete for Specific attendees": the caller opens the activity editor.
    QString Answer() const { return answer_; }

    QLabel* Label1 = nullptr;
    std::array<QRadioButton*, 3> optdelete{};
    QPushButton* Command1 = nullptr;
    QPushButton* Command2 = nullptr;

private:
    QString answer_;
};

}  // namespace vl::series

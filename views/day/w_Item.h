#pragma once
// The to-do item editor ("Add To Do" / "Edit To Do"): one task of the shown provider's
// list. ToDoTaskId of the scheduler state says which: -1 a new task, otherwise the TaskId
// to edit. OK writes the ToDo row, reloads the task list and closes; Cancel writes nothing.
// A failed write keeps the dialog open with what the user entered, so OK can be tried again.

#include <QDate>
#include <QDialog>
#include <functional>

class QButtonGroup;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QRadioButton;

namespace vl::controls {
class ctDate;
class ctDEdit;
}  // namespace vl::controls

namespace vl::views::day {

class w_Item : public QDialog {
    Q_OBJECT

public:
    // `shownDate`: the date of the main window's date box, a new task's entry date.
    // `loadToDo`: the task list's reload after a successful OK.
    w_Item(const QDate& shownDate, std::function<void()> loadToDo, QWidget* parent = nullptr);
    ~w_Item() override;

    bool AddMode() const { return addMode_; }

    void btnOK_Click();
    void cmdHelp_Click();
    void ctDEditComp_DropDown();
    void ctDEditComp_Spin(int direction);
    void ctDEditComp_InvalidEntry();
    void ctDateCDrop_DatePicked();

    // Controls (object names as the members).
    QLineEdit* txtTaskDesc = nullptr;
    QPlainTextEdit* txtnotes = nullptr;
    QGroupBox* fraPriority = nullptr;
    QRadioButton* option1 = nullptr;
    QRadioButton* Option2 = nullptr;
    QRadioButton* Option3 = nullptr;
    QRadioButton* Option4 = nullptr;
    vl::controls::ctDEdit* ctDEditComp = nullptr;
    vl::controls::ctDate* ctDateCDrop = nullptr;
    QLabel* lbldate = nullptr;
    QPushButton* btnOK = nullptr;
    QPushButton* btnCancel = nullptr;
    QPushButton* cmdHelp = nullptr;

    static constexpr int kMaxText = 255;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void changeEvent(QEvent* event) override;
    void done(int result) override;

private:
    void BuildWindow();
    void Form_Load();
    int ChosenPriority() const;  // 0 when no option is chosen

    QDate shownDate_;
    std::function<void()> loadToDo_;
    QButtonGroup* priorities_ = nullptr;
    bool addMode_ = true;
    int taskId_ = -1;
    QDate entered_;
};

}  // namespace vl::views::day

#pragma once
// The holiday list: the practice's holidays (name, date, every year or not), added and
// removed here and read by the calendar views. Without write access the list is shown only;
// removing a holiday is deleting, which needs the delete right.

#include <QDate>
#include <QDialog>

class QCheckBox;
class QLineEdit;
class QPushButton;

namespace vl::controls {
class ctDate;
class ctList;
}  // namespace vl::controls

namespace vl::lists {

class frmholidays : public QDialog {
    Q_OBJECT

public:
    // `shownDate`: the main window's current date, which the calendar starts on (today
    // when it is not a date).
    explicit frmholidays(const QDate& shownDate, QWidget* parent = nullptr);
    ~frmholidays() override;

    // Fills the list, latest date first.
    void loadholidays();

    void cmdadd_Click();
    void cmdremove_Click();
    void txtholiday_Change();

    QLineEdit* txtholiday = nullptr;
    vl::controls::ctDate* ctDateCDrop = nullptr;
    QCheckBox* ckRepeat = nullptr;
    QPushButton* cmdadd = nullptr;
    QPushButton* cmdremove = nullptr;
    QPushButton* cmdcancel = nullptr;
    vl::controls::ctList* ctList1 = nullptr;

protected:
    void changeEvent(QEvent* event) override;
    void done(int result) override;

private:
    void BuildWindow();
    bool CanWrite() const;
    bool CanDelete() const;

    bool loadFailed_ = false;
};

}  // namespace vl::lists

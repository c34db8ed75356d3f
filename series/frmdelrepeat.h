#pragma once
// The series-dates dialog: the delete command of a calendar view lists every entry of a
// series here, all ticked; the user keeps ticked the dates to delete and confirms. Each date
// goes with its child rows and its audit row in a transaction of its own, and the dates that
// could not be deleted are told in one message at the end.

#include "core/deleteappt.h"

#include <QDialog>
#include <array>
#include <vector>

class QLabel;
class QPushButton;

namespace vl::controls {
class ctList;
}

namespace vl::series {

class frmdelrepeat : public QDialog {
    Q_OBJECT

public:
    explicit frmdelrepeat(QWidget* parent = nullptr);

    // One ticked row per member: "", the date in the short form, the start, the text.
    void Fill(const std::vector<vl::core::SeriesMember>& members);
    void selecttodelete(int value);
    void cmdok_Click();

    QLabel* Label1 = nullptr;
    QLabel* Label2 = nullptr;
    vl::controls::ctList* ctList1 = nullptr;
    std::array<QPushButton*, 2> cmdselect{};  // 0 "&Uncheck All", 1 "Check &All"
    QPushButton* cmdok = nullptr;
    QPushButton* cmdcancel = nullptr;

protected:
    void showEvent(QShowEvent* event) override;

private:
    std::vector<vl::core::SeriesMember> members_;  // row by row
};

// Shows the dialog for a series (the road core's delete command takes).
void ShowSeriesDates(const std::vector<vl::core::SeriesMember>& members);

}  // namespace vl::series

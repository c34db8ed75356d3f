#pragma once
// The series dialog: turns the entry selected in the calling view (day, week or all
// providers) into a repeating series. It copies the item at its load, lets the user describe
// the pattern and the date range, shows sample dates, and on OK checks the times and the
// pattern and hands the dates to the series writer.

#include "series/recurrence.h"
#include "series/serieswriter.h"

#include <QDialog>
#include <QString>
#include <array>
#include <cstdint>

class QButtonGroup;
class QComboBox;
class QLabel;
class QListWidget;
class QPushButton;
class QRadioButton;
class QWidget;

namespace vl::controls {
class ctDEdit;
class ctNEdit;
}  // namespace vl::controls

namespace vl::series {

// The sample dates window: one line per date, closed by the user.
class frmslist : public QDialog {
    Q_OBJECT
public:
    explicit frmslist(QWidget* parent = nullptr);
    QListWidget* List1 = nullptr;
};

class frmRecurAppt : public QDialog {
    Q_OBJECT

public:
    // Loads the window: copies the selected item of the view that CurrentView names.
    explicit frmRecurAppt(QWidget* parent = nullptr);

    // Reads the dialog into the pattern record; a field that cannot be read is taken as 0
    // (or no date), which the check then names.
    bool UIGetInfo();
    bool Validate();
    void getSampleDates();
    bool createRecurApptList();
    void UISetRecurrenceVisibility();
    void LoadPatternCombos();

    const RecurrencePattern& Pattern() const { return pattern_; }
    const SeriesSource& Source() const { return source_; }
    // True once OK has written the series.
    bool Written() const { return written_; }

    // Controls (names as the window calls them; arrays keep their element numbers).
    vl::controls::ctDEdit* ctstart = nullptr;
    vl::controls::ctDEdit* ctend = nullptr;
    QLabel* lblaptext = nullptr;
    QLabel* lblloctext = nullptr;
    QLabel* lblnote = nullptr;
    std::array<QRadioButton*, 4> radRecurrence{};
    QWidget* picDaily = nullptr;
    QWidget* picWeekly = nullptr;
    QWidget* picMonthly = nullptr;
    QWidget* picYearly = nullptr;
    std::array<QRadioButton*, 2> radDaily{};
    vl::controls::ctNEdit* txtRecrDailyDays = nullptr;
    vl::controls::ctNEdit* txtRecrWeeklyWeeks = nullptr;
    // 1 Sunday ... 7 Saturday (chkRecrWeeklySunInd ... chkRecrWeeklySatInd); element 0 unused.
    std::array<QRadioButton*, 8> chkRecrWeekly{};
    std::array<QRadioButton*, 2> radMonthlyScaleInd{};
    vl::controls::ctNEdit* txtRecrMonthlyDay = nullptr;
    std::array<vl::controls::ctNEdit*, 2> txtRecrMonthlyMonths{};
    QComboBox* cmbRecrMonthlyScale = nullptr;
    QComboBox* cmbRecrMonthlyWeekday = nullptr;
    std::array<QRadioButton*, 2> radYearlyScaleInd{};
    std::array<QComboBox*, 2> cmbRecrYearlyMonth{};
    vl::controls::ctNEdit* txtRecrYearlyDay = nullptr;
    QComboBox* cmbRecrYearlyScale = nullptr;
    QComboBox* cmbRecrYearlyWeekday = nullptr;
    vl::controls::ctDEdit* txtRecrStartDate = nullptr;
    std::array<QRadioButton*, 3> radEndDate{};  // 1 "End After", 2 "End On"; element 0 unused
    vl::controls::ctNEdit* txtRecrMaxEvents = nullptr;
    vl::controls::ctDEdit* txtRecrEndDate = nullptr;
    std::array<QPushButton*, 4> cmdRecur{};  // 0 OK, 1 Cancel, 3 Sample Dates; element 2 unused

    void cmdRecur_Click(int index);
    void radRecurrence_Click(int index);

protected:
    void showEvent(QShowEvent* event) override;

private:
    void BuildWindow();
    void CopySelectedItem();
    void SetWeekdayOption(int weekday);  // 0: none

    RecurrencePattern pattern_;
    SeriesSource source_;
    std::int32_t headColor_ = 0;  // the item's ncolor as the grid shows it
    bool written_ = false;
    bool quiet_ = false;  // the dialog itself is emptying a box
};

}  // namespace vl::series

#pragma once
// The report window: the report that ReportKind names, for a date range and a provider,
// shown in the window and printed from it.

#include "output/Reports.h"

#include <QDialog>

class QComboBox;
class QLabel;
class QPushButton;

namespace vl::controls {
class ctDEdit;
}
namespace vl::print {
class VSPrinter;
}

namespace vl::output {

class frmschrpt : public QDialog {
    Q_OBJECT

public:
    explicit frmschrpt(QWidget* parent = nullptr);
    ~frmschrpt() override;

    // Reads ReportKind and fills the window; restores the normal pointer for as long as the
    // window is open. false (after a message) for a kind that has no report.
    bool Load();

    void cmdRun_Click();
    void cmdPrint_Click();

    int Kind() const { return kind_; }
    ReportRequest Request() const;

    QLabel* lblFrom = nullptr;
    vl::controls::ctDEdit* txtFrom = nullptr;
    QLabel* lblTo = nullptr;
    vl::controls::ctDEdit* txtTo = nullptr;
    QLabel* lblProvider = nullptr;
    QComboBox* cboProvider = nullptr;
    QPushButton* cmdRun = nullptr;
    QPushButton* cmdPrint = nullptr;
    QPushButton* cmdClose = nullptr;
    vl::print::VSPrinter* vp = nullptr;

private:
    // Builds the report for the window's values; false when the values or the read failed.
    bool Build();
    void FillProviders();

    int kind_ = 0;
    const ReportSpec* spec_ = nullptr;
    bool built_ = false;     // vp holds the report of the values shown
    bool pointer_ = false;   // the normal pointer is pushed over the caller's hourglass
};

// Shows the report window for ReportKind modally (the day view's "frmschrpt").
void ShowReportWindow();

}  // namespace vl::output

#pragma once
// The options dialog of the iCalendar export: which entries (the selected one, today, the
// shown week, a date range, all), then the file to write.

#include "output/ICalExport.h"

#include <QDialog>

class QLabel;
class QPushButton;
class QRadioButton;

namespace vl::controls {
class ctDEdit;
}

namespace vl::output {

class frmiCalExport : public QDialog {
    Q_OBJECT

public:
    // The calling view's hand-over: the selected entry's key (0: none), the view and the
    // shown date or week.
    explicit frmiCalExport(const ICalRequest& handOver, QWidget* parent = nullptr);

    void cmdExport_Click();
    ICalRequest Request() const;
    // Entries written by the last export; -1 when none was written.
    int Exported() const { return exported_; }
    // Entries the last export left out for their times.
    int LeftOut() const { return leftOut_; }
    QString ExportedPath() const { return path_; }

    QRadioButton* optSelected = nullptr;
    QRadioButton* optToday = nullptr;
    QRadioButton* optWeek = nullptr;
    QRadioButton* optRange = nullptr;
    QRadioButton* optAll = nullptr;
    QLabel* lblFrom = nullptr;
    vl::controls::ctDEdit* txtFrom = nullptr;
    QLabel* lblTo = nullptr;
    vl::controls::ctDEdit* txtTo = nullptr;
    QPushButton* cmdExport = nullptr;
    QPushButton* cmdCancel = nullptr;

private:
    void EnableRange();

    ICalRequest handOver_;
    int exported_ = -1;
    int leftOut_ = 0;
    QString path_;
};

// Shows the options dialog modally for the calling view's hand-over (the views' File >
// Export > iCalendar).
void ShowICalExport(const ICalRequest& handOver);

}  // namespace vl::output

#pragma once
// The preferences dialog ("Preferences"): hours shown, slot size, 12- or 24-hour times,
// week columns, all-providers columns, hiding completed tasks and the e-mail reminder text.
// Each choice is stored as a preference of the signed-in user, and the shown calendar takes
// the display settings at once.

#include <QDialog>

class QCheckBox;
class QComboBox;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QToolButton;

namespace vl::controls {
class ctNEdit;
}

namespace vl::shell {

class SchedulerView;

class frmaopts : public QDialog {
    Q_OBJECT

public:
    // `view`: the view shown now (nullptr: none).
    explicit frmaopts(SchedulerView* view, QWidget* parent = nullptr);

    QComboBox* cbostart = nullptr;
    QComboBox* cboend = nullptr;
    QRadioButton* optunits[5] = {};        // 5, 10, 15, 30, 60 minutes
    QRadioButton* opttime[2] = {};         // standard, military
    QRadioButton* optdisplaycols[2] = {};  // 5, 7 columns
    vl::controls::ctNEdit* tctcols = nullptr;
    QToolButton* tctcolsUp = nullptr;
    QToolButton* tctcolsDown = nullptr;
    QCheckBox* cktasks = nullptr;
    QLineEdit* txtemail = nullptr;
    QPushButton* cmdOk = nullptr;
    QPushButton* cmdhelp = nullptr;  // Cancel

    void cmdOk_Click();
    void tctcols_Spin(int direction);
    // The check made when the user leaves the column box; false keeps the focus there.
    bool tctcols_Validate();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void Form_Load();
    SchedulerView* view_;
};

// The number at the start of a text ("12abc" gives 12), 0 when there is none.
double LeadingNumber(const QString& text);

}  // namespace vl::shell

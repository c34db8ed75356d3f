#pragma once
// The print options dialog ("Print Options"): fonts of the title lines and of the times,
// title alignment, the printout's slot size, weekend days of the week printout, provider
// columns per page and the task bar. Stored in dezazida.ini [PrintLayout], shared by every
// user of that file.

#include <QDialog>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QToolButton;

namespace vl::shell {

class frmpopts : public QDialog {
    Q_OBJECT

public:
    // `weekViewActive`: the week view is the main window's active view (the weekend box
    // is shown only then).
    explicit frmpopts(bool weekViewActive, QWidget* parent = nullptr);

    QLabel* lblTitle = nullptr;  // hidden: holds the chosen title font
    QLabel* lbltitlefont = nullptr;
    QPushButton* cmdtitlefont = nullptr;
    QComboBox* cboalign = nullptr;
    QLabel* lbltime = nullptr;  // hidden: holds the chosen time font
    QLabel* lbltimefont = nullptr;
    QPushButton* cmdtimefont = nullptr;
    QComboBox* cbounits = nullptr;
    QCheckBox* ckweekends = nullptr;
    QLineEdit* txtcols = nullptr;
    QToolButton* txtcolsUp = nullptr;
    QToolButton* txtcolsDown = nullptr;
    QCheckBox* ckTaskBar = nullptr;
    QPushButton* cmdOk = nullptr;
    QPushButton* cmdcancel = nullptr;
    QPushButton* cmdhelp = nullptr;

    void cmdOk_Click();
    void cmdtitlefont_Click();
    void cmdtimefont_Click();
    void txtcols_Spin(int direction);

    // The column count as stored: a whole number 1 to 9, nothing else.
    static bool ValidColumnCount(const QString& text);

protected:
    void showEvent(QShowEvent* event) override;

private:
    void Form_Load();
    void LoadFont(const QString& prefix, QLabel* hidden, QLabel* shown);
    void ChooseFontFor(QLabel* hidden, QLabel* shown);
    bool WriteFont(const QString& prefix, QLabel* hidden);
    bool weekViewActive_;
};

}  // namespace vl::shell

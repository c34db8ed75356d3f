#pragma once
// The About box: the program's version and the database it is configured for.

#include <QDialog>

class QLabel;
class QPushButton;

namespace vl::shell {

class AboutDialog : public QDialog {
    Q_OBJECT

public:
    explicit AboutDialog(QWidget* parent = nullptr);

    QLabel* picIcon = nullptr;
    QLabel* lblTitle = nullptr;
    QLabel* lblVersion = nullptr;
    QLabel* lblDescription = nullptr;
    QLabel* Label3 = nullptr;
    QLabel* lbldbpath = nullptr;
    QLabel* lblDisclaimer = nullptr;
    QPushButton* cmdOk = nullptr;

protected:
    void showEvent(QShowEvent* event) override;
};

}  // namespace vl::shell

#pragma once
// The provider picker ("Select Therapist"): the active providers that have a user row, by
// name; the chosen one becomes the shown provider (ProviderId, ProviderName).

#include <QDialog>

class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QToolButton;

namespace vl::shell {

class frmsltpv : public QDialog {
    Q_OBJECT

public:
    explicit frmsltpv(QWidget* parent = nullptr);

    QLabel* Label1 = nullptr;
    QListWidget* List1 = nullptr;  // the names
    QListWidget* List2 = nullptr;  // hidden: the id at the same position
    QLabel* Label2 = nullptr;
    QLineEdit* txtfind = nullptr;
    QToolButton* cmdfind = nullptr;
    QPushButton* cmdOk = nullptr;
    QPushButton* cmdcancel = nullptr;

    void cmdOk_Click();
    void cmdcancel_Click();
    void cmdfind_Click();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void Form_Load();
};

}  // namespace vl::shell

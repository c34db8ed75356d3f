#pragma once
// The patient alert window: the alert text in one label, closed by the user.

#include <QDialog>

class QLabel;

namespace vl::core {

class frmAlert : public QDialog {
    Q_OBJECT
public:
    explicit frmAlert(QWidget* parent = nullptr);
    QLabel* lblalert;
};

}  // namespace vl::core

// The patient alert window's label and layout.
#include "core/frmAlert.h"

#include <QFont>
#include <QLabel>
#include <QVBoxLayout>

namespace vl::core {

frmAlert::frmAlert(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("frmAlert"));
    setWindowTitle(QStringLiteral("Alert"));
    lblalert = new QLabel(this);
    lblalert->setObjectName(QStringLiteral("lblalert"));
    lblalert->setFont(QFont(QStringLiteral("Arial"), 9));
    lblalert->setWordWrap(true);
    lblalert->setTextFormat(Qt::PlainText);  // alert texts are typed by users, not markup
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(lblalert);
    setMinimumWidth(300);
}

}  // namespace vl::core

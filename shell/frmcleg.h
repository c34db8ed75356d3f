#pragma once
// The colour legend ("Color Legend"): the colours in which the grids paint entries, with
// the site's word for the person treated.

#include <QDialog>

class QLabel;
class QPushButton;

namespace vl::shell {

class frmcleg : public QDialog {
    Q_OBJECT

public:
    explicit frmcleg(QWidget* parent = nullptr);

    QLabel* lblcolorcode[8] = {};
    QLabel* lblctext[8] = {};
    QPushButton* cmdclose = nullptr;

    // The swatch colour of a row as the program writes colours (&HBBGGRR).
    static qint64 RowColor(int row);
};

}  // namespace vl::shell

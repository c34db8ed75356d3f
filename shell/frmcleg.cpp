// The colour legend: the eight colours of the grids' entries, each beside its caption.
#include "shell/frmcleg.h"

#include "core/dezazida.h"

#include <QGridLayout>
#include <QLabel>
#include <QPushButton>

namespace vl::shell {

namespace {

// Shows a fixed table of colours as swatches beside their captions. The constructor walks the
// table once, turning each number into a QColor through FromBgr, and then rewrites the first four
// captions with the site's own word, so the four appointment rows must stay first. The row count
// of 8 is repeated in the label arrays, the loop, RowColor and the grid row of the Close button,
// and has to change in all of them together.
struct LegendRow {
    qint64 color;
    const char* text;
};

const LegendRow kRows[8] = {
    {16711681, "Pending Appointment with Patient"},
    {12632256, "Tentative Appointment with Patient"},
    {49152, "Kept Appointment with Patient"},
    {192, "Missed/Cancelled Appointment with Patient"},
    {16777088, "Activity/Event"},
    {16744703, "Unavailable Time"},
    {49344, "Holiday"},
    {12632064, "Group Therapy"},
};

// Red is in the lowest byte and blue in the third, the reverse of the usual RGB order. For example
// 16711681 is 0xFF0001, which gives red 1, green 0 and blue 255.
QColor FromBgr(qint64 bgr) {
    return QColor(static_cast<int>(bgr & 0xFF), static_cast<int>((bgr >> 8) & 0xFF), static_cast<int>((bgr >> 16) & 0xFF));
}

}  // namespace

// A row outside 0 to 7 gives 0, a value that no row of the table uses.
qint64 frmcleg::RowColor(int row) {
    return row >= 0 && row < 8 ? kRows[row].color : 0;
}

frmcleg::frmcleg(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("frmcleg"));
    setWindowTitle(QStringLiteral("Color Legend"));
    auto* grid = new QGridLayout(this);
    for (int i = 0; i < 8; ++i) {
        lblcolorcode[i] = new QLabel(this);
        lblcolorcode[i]->setObjectName(QStringLiteral("lblcolorcode(%1)").arg(i));
        lblcolorcode[i]->setFixedSize(32, 18);
        // A label does not paint its Window colour by itself; without this the swatch would not
        // show the palette set below.
        lblcolorcode[i]->setAutoFillBackground(true);
        lblcolorcode[i]->setFrameStyle(QFrame::Box);
        QPalette p = lblcolorcode[i]->palette();
        p.setColor(QPalette::Window, FromBgr(kRows[i].color));
        lblcolorcode[i]->setPalette(p);
        lblctext[i] = new QLabel(QString::fromLatin1(kRows[i].text), this);
        lblctext[i]->setObjectName(QStringLiteral("lblctext(%1)").arg(i));
        grid->addWidget(lblcolorcode[i], i, 0);
        grid->addWidget(lblctext[i], i, 1);
    }
    cmdclose = new QPushButton(QStringLiteral("Close"), this);
    cmdclose->setObjectName(QStringLiteral("cmdclose"));
    grid->addWidget(cmdclose, 8, 1, Qt::AlignRight);
    connect(cmdclose, &QPushButton::clicked, this, &QDialog::accept);

    // Load: the first four rows name the site's word for the person treated.
    const QString w = vl::core::State().WordUsage;
    lblctext[0]->setText(QStringLiteral("Pending Appointment with ") + w);
    lblctext[1]->setText(QStringLiteral("Tentative Appointment with ") + w);
    lblctext[2]->setText(QStringLiteral("Kept Appointment with ") + w);
    lblctext[3]->setText(QStringLiteral("Missed/Cancelled Appointment with ") + w);
}

}  // namespace vl::shell

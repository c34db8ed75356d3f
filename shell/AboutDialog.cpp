// The About box's labels: title, version, legal notice and the server and database named in
// veltrane.ini, read each time the box opens.
#include "shell/AboutDialog.h"

#include "core/dezazida.h"
#include "core/settings.h"
#include "platform/controls/WindowHelpers.h"
#include "shell/ProgramInfo.h"

#include <QGridLayout>
#include <QLabel>
#include <QPushButton>
#include <QStyle>

namespace vl::shell {

// Builds a fixed column of labels and an OK button in the constructor, then fills lbldbpath with
// the server and database names read from the ini file that State().ProductIni names. The version
// and legal texts come from ProgramInfo.h, so a new version number needs no change here. All of
// this runs once per constructed dialog; showEvent only decides, at each showing, whether the
// window may be resized.
AboutDialog::AboutDialog(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("AboutDialog"));
    setWindowTitle(QStringLiteral("About Veltrane Scheduler"));
    picIcon = new QLabel(this);
    picIcon->setObjectName(QStringLiteral("picIcon"));
    picIcon->setPixmap(style()->standardIcon(QStyle::SP_DesktopIcon).pixmap(32, 32));
    lblTitle = new QLabel(QStringLiteral("Veltrane Scheduler"), this);
    lblTitle->setObjectName(QStringLiteral("lblTitle"));
    QFont f = lblTitle->font();
    f.setBold(true);
    // The title is sized relative to the inherited font, so a 9-point default gives a 13-point
    // title.
    f.setPointSize(f.pointSize() + 4);
    lblTitle->setFont(f);
    lblVersion = new QLabel(VersionText(), this);
    lblVersion->setObjectName(QStringLiteral("lblVersion"));
    lblDescription = new QLabel(LegalNotice(), this);
    lblDescription->setObjectName(QStringLiteral("lblDescription"));
    Label3 = new QLabel(QStringLiteral("Data:"), this);
    Label3->setObjectName(QStringLiteral("Label3"));
    lbldbpath = new QLabel(this);
    lbldbpath->setObjectName(QStringLiteral("lbldbpath"));
    lblDisclaimer = new QLabel(QStringLiteral(
        "Warning: this program is protected by copyright law. Unauthorized reproduction or distribution of "
        "this program, or any portion of it, may result in severe civil and criminal penalties."), this);
    lblDisclaimer->setObjectName(QStringLiteral("lblDisclaimer"));
    lblDisclaimer->setWordWrap(true);
    cmdOk = new QPushButton(QStringLiteral("OK"), this);
    cmdOk->setObjectName(QStringLiteral("cmdOk"));
    connect(cmdOk, &QPushButton::clicked, this, &QDialog::accept);

    auto* grid = new QGridLayout(this);
    // The icon spans rows 0 and 1, so title and version stand beside it, while column 0 is free
    // again for Label3 in row 3.
    grid->addWidget(picIcon, 0, 0, 2, 1, Qt::AlignTop);
    grid->addWidget(lblTitle, 0, 1, 1, 2);
    grid->addWidget(lblVersion, 1, 1, 1, 2);
    grid->addWidget(lblDescription, 2, 1, 1, 2);
    grid->addWidget(Label3, 3, 0, Qt::AlignTop);
    grid->addWidget(lbldbpath, 3, 1, 1, 2);
    grid->addWidget(lblDisclaimer, 4, 0, 1, 3);
    grid->addWidget(cmdOk, 5, 2);

    // Read from the file each time, so the box shows it even when the connection failed.
    const QString ini = vl::core::State().ProductIni;
    // The line break puts the two values on separate lines of one label: a DataSource of A and an
    // InitialCatalog of B show as "Server=A" above "DB: B".
    lbldbpath->setText(QStringLiteral("Server=") +
                       vl::core::ReadIniString(ini, QStringLiteral("SQLServer"), QStringLiteral("DataSource")) +
                       QStringLiteral("\r\nDB: ") +
                       vl::core::ReadIniString(ini, QStringLiteral("SQLServer"), QStringLiteral("InitialCatalog")));
}

void AboutDialog::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // AllowSizing is looked up at each show, so a changed setting takes effect the next time this
    // dialog is shown.
    if (vl::core::State().AllowSizing) vl::controls::EnableFormResize(this);
}

}  // namespace vl::shell

// The provider picker: the active providers listed by name, a typed name found in the list, and
// the chosen one made the shown provider.
#include "shell/frmsltpv.h"

#include "core/dezazida.h"
#include "platform/ui/MsgBox.h"

#include <QGridLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QStyle>
#include <QToolButton>

namespace vl::shell {

using vl::core::State;

// Widgets are made first, then wired, and Form_Load comes last because it fills both lists and may
// switch cmdOk off.
frmsltpv::frmsltpv(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("frmsltpv"));
    setWindowTitle(QStringLiteral("Select Therapist"));
    Label1 = new QLabel(QStringLiteral("Therapists"), this);
    Label1->setObjectName(QStringLiteral("Label1"));
    List1 = new QListWidget(this);
    List1->setObjectName(QStringLiteral("List1"));
    List2 = new QListWidget(this);
    List2->setObjectName(QStringLiteral("List2"));
    // List2 is left out of the grid and stays hidden; row n of List2 holds the id for the name in
    // row n of List1, so the two lists must be filled, ordered and cleared together.
    List2->hide();
    Label2 = new QLabel(QStringLiteral("Find:"), this);
    Label2->setObjectName(QStringLiteral("Label2"));
    txtfind = new QLineEdit(this);
    txtfind->setObjectName(QStringLiteral("txtfind"));
    cmdfind = new QToolButton(this);
    cmdfind->setObjectName(QStringLiteral("cmdfind"));
    cmdfind->setIcon(style()->standardIcon(QStyle::SP_FileDialogContentsView));
    cmdfind->setAutoRaise(true);
    cmdOk = new QPushButton(QStringLiteral("&Ok"), this);
    cmdOk->setObjectName(QStringLiteral("cmdOk"));
    // Without this, Enter could press a button of the dialog by itself; Enter is handled in
    // eventFilter instead.
    cmdOk->setAutoDefault(false);
    cmdcancel = new QPushButton(QStringLiteral("&Cancel"), this);
    cmdcancel->setObjectName(QStringLiteral("cmdcancel"));
    cmdcancel->setAutoDefault(false);

    auto* grid = new QGridLayout(this);
    grid->addWidget(Label1, 0, 0, 1, 3);
    grid->addWidget(List1, 1, 0, 1, 3);
    grid->addWidget(Label2, 2, 0);
    grid->addWidget(txtfind, 2, 1);
    grid->addWidget(cmdfind, 2, 2);
    grid->addWidget(cmdOk, 3, 1);
    grid->addWidget(cmdcancel, 3, 2);

    connect(cmdOk, &QPushButton::clicked, this, [this] { cmdOk_Click(); });
    connect(cmdcancel, &QPushButton::clicked, this, [this] { cmdcancel_Click(); });
    connect(cmdfind, &QToolButton::clicked, this, [this] { cmdfind_Click(); });
    connect(List1, &QListWidget::itemDoubleClicked, this, [this] { cmdOk_Click(); });
    List1->installEventFilter(this);
    txtfind->installEventFilter(this);
    Form_Load();
}

void frmsltpv::Form_Load() {
    try {
        // EXISTS lists a provider once even if several user rows match. A null archive or exclude
        // flag counts as 0, and a provider excluded from the scheduler is still listed for the
        // signed-in user whose own id it is.
        vl::db::Recordset rs = vl::core::MainDb().Query(QStringLiteral(
            "SELECT pi.id, pi.prov_lastname FROM provider_info pi "
            "WHERE EXISTS (SELECT 1 FROM passwords pw WHERE lower(pw.pswd_user_id) = lower(pi.id)) "
            "AND COALESCE(pi.archive, 0) = 0 "
            "AND (COALESCE(pi.ExcludeFromScheduler, 0) = 0 OR lower(pi.id) = lower(?)) "
            "ORDER BY lower(pi.prov_lastname), pi.id"),
            {State().UserId});
        for (; !rs.Eof(); rs.MoveNext()) {
            List1->addItem(rs.Text("prov_lastname"));
            List2->addItem(rs.Text("id"));
        }
    } catch (const vl::db::DbError& e) {
        vl::core::ReportDbError(QStringLiteral("Error loading list of providers. "), e);
        cmdOk->setEnabled(false);
        return;
    }
    // The first name is selected in advance, so Ok at once takes it; with no names there is
    // nothing to accept.
    if (List1->count() > 0)
        List1->setCurrentRow(0);
    else
        cmdOk->setEnabled(false);
}

// The choice is handed over through State(), written before the dialog closes; callers look there
// and not at the dialog's result. With no current row (-1) the dialog stays open.
void frmsltpv::cmdOk_Click() {
    const int row = List1->currentRow();
    if (row < 0 || row >= List2->count()) return;
    State().ProviderId = List2->item(row)->text();
    State().ProviderName = List1->item(row)->text();
    accept();
}

// State() is left as it was, so a caller that compares ProviderId sees no change.
void frmsltpv::cmdcancel_Click() {
    reject();
}

// Selects the topmost name that begins with the text, in any case; a repeated search gives the
// same row, and without a match the selection stays.
void frmsltpv::cmdfind_Click() {
    const QString text = txtfind->text();
    if (text.isEmpty()) return;
    for (int i = 0; i < List1->count(); ++i) {
        if (List1->item(i)->text().startsWith(text, Qt::CaseInsensitive)) {
            List1->setCurrentRow(i);
            return;
        }
    }
}

// Returning true ends the key press here: Enter in a filled find box only searches, and Enter in
// the list works like Ok. An empty find box lets the key go on to the dialog.
bool frmsltpv::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            if (watched == txtfind && !txtfind->text().isEmpty()) {
                cmdfind_Click();
                return true;
            }
            if (watched == List1 && List1->count() > 0) {
                cmdOk_Click();
                return true;
            }
        }
    }
    return QDialog::eventFilter(watched, event);
}

}  // namespace vl::shell

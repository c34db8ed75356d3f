#include "editor/frmspatnt.h"

#include "core/dezazida.h"
#include "editor/EditorBoxes.h"
#include "editor/frmnore.h"
#include "editor/patients.h"
#include "platform/controls/WindowHelpers.h"
#include "platform/controls/ctList.h"
#include "platform/ui/BusyPointer.h"
#include "platform/ui/MsgBox.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

namespace vl::editor {

using vl::core::State;
using namespace vl::ui;

frmspatnt::frmspatnt(frmnore* editor, QWidget* parent) : QDialog(parent ? parent : editor), editor_(editor) {
    setObjectName(QStringLiteral("frmspatnt"));
    auto* top = new QVBoxLayout(this);
    auto* findRow = new QHBoxLayout;
    findRow->addWidget(new QLabel(QStringLiteral("Find:"), this));
    txtfind = new QLineEdit(this);
    txtfind->setObjectName(QStringLiteral("txtfind"));
    cmdfind = new QPushButton(QStringLiteral("Find"), this);
    cmdfind->setObjectName(QStringLiteral("cmdfind"));
    cmdfind->setEnabled(false);
    cmdfind->setAutoDefault(false);
    findRow->addWidget(txtfind, 1);
    findRow->addWidget(cmdfind);
    top->addLayout(findRow);
    ctList1 = new vl::controls::ctList(this);
    ctList1->setObjectName(QStringLiteral("ctList1"));
    top->addWidget(ctList1, 1);
    pnlprogress = new QProgressBar(this);
    pnlprogress->setObjectName(QStringLiteral("pnlprogress"));
    pnlprogress->setRange(0, 100);
    pnlprogress->hide();
    top->addWidget(pnlprogress);
    auto* buttons = new QHBoxLayout;
    cmdselect = new QPushButton(QStringLiteral("&Select"), this);
    cmdselect->setObjectName(QStringLiteral("cmdselect"));
    cmdselect->setAutoDefault(false);
    cmdcancel = new QPushButton(QStringLiteral("&Cancel"), this);
    cmdcancel->setObjectName(QStringLiteral("cmdcancel"));
    cmdcancel->setAutoDefault(false);
    buttons->addStretch(1);
    buttons->addWidget(cmdselect);
    buttons->addWidget(cmdcancel);
    top->addLayout(buttons);

    const QString word = State().WordUsage.isEmpty() ? QStringLiteral("Patient") : State().WordUsage;
    for (const auto& [caption, width] : {std::pair{word, 180}, {QStringLiteral("Account"), 80},
                                         {QStringLiteral("Home Phone"), 100}, {QStringLiteral("Work Phone"), 140},
                                         {QStringLiteral("CPT"), 60}, {QStringLiteral("Other Phone"), 100},
                                         {QStringLiteral("EMail"), 140}})
        ctList1->AddColumn(caption, width);
    setWindowTitle(QStringLiteral("Select ") + word);

    connect(txtfind, &QLineEdit::textChanged, this, [this](const QString& t) { cmdfind->setEnabled(!t.isEmpty()); });
    connect(txtfind, &QLineEdit::returnPressed, this, [this] { cmdfind_Click(); });
    connect(cmdfind, &QPushButton::clicked, this, [this] { cmdfind_Click(); });
    connect(cmdselect, &QPushButton::clicked, this, [this] { cmdselect_Click(); });
    connect(ctList1, &vl::controls::ctList::DblClick, this, [this] { cmdselect_Click(); });
    connect(cmdcancel, &QPushButton::clicked, this, [this] { reject(); });

    loadpatients();
    NoAutoDefaultButtons(this);
}

void frmspatnt::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    if (State().AllowSizing) vl::controls::EnableFormResize(this);
}

void frmspatnt::loadpatients() {
    BusyPointer busy;
    pnlprogress->show();
    ctList1->ClearRows();
    const QString pattern = PhonePattern();
    const QString workPattern = WorkPhonePattern();
    std::vector<PatientRow> rows;
    try {
        rows = QueryPatients(std::nullopt, false);
    } catch (const vl::db::DbError& e) {
        busy.Restore();
        vl::core::ReportDbError(QStringLiteral("Error loading patient list. "), e);
    }
    const auto total = rows.size();
    std::size_t done = 0;
    setUpdatesEnabled(false);
    for (const PatientRow& p : rows) {
        // Cells are written one by one, so a ";" in a stored value stays inside its cell.
        const int row = ctList1->AddItem(QString());
        const QStringList cells = {PatientText(p), p.acct, ShownPhone(p.phoneH, pattern), ShownPhone(p.phoneB, workPattern),
                                   p.defaultCpt, ShownPhone(p.otherPhone, pattern), p.email};
        for (int c = 0; c < cells.size(); ++c) ctList1->SetCellText(row, c + 1, cells.at(c));
        ctList1->SetRowTag(row, p.id);
        ++done;
        if (done % 500 == 0 || done == total) pnlprogress->setValue(static_cast<int>(done * 100 / total));
    }
    setUpdatesEnabled(true);
    // Done: an empty bar left standing would look like a load that never started.
    pnlprogress->setValue(0);
    pnlprogress->hide();
}

void frmspatnt::cmdfind_Click() { FindNameInList(ctList1, txtfind->text()); }

void frmspatnt::cmdselect_Click() {
    const int row = ctList1->ListIndex();
    if (row < 0 || !editor_) return;
    frmnore& e = *editor_;
    e.txtpatients->setText(ctList1->CellText(row, 1));
    e.txtpatients->SetTag(ctList1->RowTag(row));
    e.txtaccount->setText(ctList1->CellText(row, 2));
    e.lblHPhone->setText(ctList1->CellText(row, 3));
    e.lblwphone->setText(ctList1->CellText(row, 4));
    e.lblcphone->setText(ctList1->CellText(row, 6));
    e.lblemail->setText(ctList1->CellText(row, 7));
    e.SelectService(ctList1->CellText(row, 5));
    accept();
}

}  // namespace vl::editor

// The series-dates dialog: the ticked list of a series' dates and the deletion of those kept
// ticked.
#include "series/frmdelrepeat.h"

#include "core/dezazida.h"
#include "core/rights.h"
#include "core/utilities.h"
#include "platform/controls/WindowHelpers.h"
#include "platform/controls/ctList.h"
#include "platform/ui/BusyPointer.h"
#include "platform/ui/Modal.h"
#include "platform/ui/MsgBox.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QStringList>
#include <QVBoxLayout>

namespace vl::series {

// Shows the dates of a series as ticked rows and deletes those still ticked on OK. Fill copies the
// members and adds one row for each in the same order, and cmdok_Click later finds the member by
// row number, so the rows must not be reordered or removed in between. ShowSeriesDates runs the
// whole course: create, fill, show.
frmdelrepeat::frmdelrepeat(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("frmdelrepeat"));
    setWindowTitle(QStringLiteral("Repeating Appointment"));
    auto* root = new QVBoxLayout(this);
    Label1 = new QLabel(QStringLiteral("The appointment you selected to delete is a repeating appointment. You can delete "
                                       "all appointments in the group or selected appointments."),
                        this);
    Label1->setObjectName(QStringLiteral("Label1"));
    Label1->setWordWrap(true);
    Label2 = new QLabel(QStringLiteral("Check appointments to delete."), this);
    Label2->setObjectName(QStringLiteral("Label2"));
    ctList1 = new vl::controls::ctList(this);
    ctList1->setObjectName(QStringLiteral("ctList1"));
    ctList1->AddColumn(QString(), 24);
    ctList1->AddColumn(QStringLiteral("Date"), 90);
    ctList1->AddColumn(QStringLiteral("Time"), 80);
    ctList1->AddColumn(QStringLiteral("Appointment"), 220);
    ctList1->ShowAtLeast(8);
    root->addWidget(Label1);
    root->addWidget(Label2);
    root->addWidget(ctList1, 1);
    auto* buttons = new QHBoxLayout;
    const char* captions[] = {"&Uncheck All", "Check &All"};
    // The index doubles as the check value: button 0 passes 0 and clears the ticks, button 1
    // passes 1 and sets them. Swapping the captions alone would reverse their effect.
    for (int i = 0; i < 2; ++i) {
        cmdselect[i] = new QPushButton(QString::fromLatin1(captions[i]), this);
        cmdselect[i]->setObjectName(QStringLiteral("cmdselect") + QString::number(i));
        connect(cmdselect[i], &QPushButton::clicked, this, [this, i] { selecttodelete(i); });
        buttons->addWidget(cmdselect[i]);
    }
    buttons->addStretch();
    cmdok = new QPushButton(QStringLiteral("Ok"), this);
    cmdok->setObjectName(QStringLiteral("cmdok"));
    cmdcancel = new QPushButton(QStringLiteral("&Cancel"), this);
    cmdcancel->setObjectName(QStringLiteral("cmdcancel"));
    buttons->addWidget(cmdok);
    buttons->addWidget(cmdcancel);
    root->addLayout(buttons);
    connect(cmdok, &QPushButton::clicked, this, &frmdelrepeat::cmdok_Click);
    connect(cmdcancel, &QPushButton::clicked, this, &QDialog::reject);
    vl::controls::ApplyXPStyle(this);
}

void frmdelrepeat::showEvent(QShowEvent* event) {
    if (vl::core::State().AllowSizing) vl::controls::EnableFormResize(this);
    QDialog::showEvent(event);
}

void frmdelrepeat::Fill(const std::vector<vl::core::SeriesMember>& members) {
    // The dialog keeps its own copy, since the delete step needs the full member and not just the
    // texts in the row.
    members_ = members;
    ctList1->ClearRows();
    for (const vl::core::SeriesMember& m : members_) {
        // The cells go in one by one: a ";" in a text must not shift the columns.
        const int row = ctList1->AddItem(QStringLiteral(";;;"));
        // Rows count from 0 but columns from 1: column 1 holds the tick, so the date goes into
        // column 2.
        ctList1->SetCellText(row, 2, vl::core::ShortDateText(m.date));
        ctList1->SetCellText(row, 3, m.startText);
        ctList1->SetCellText(row, 4, m.text);
        ctList1->SetRowData(row, m.key);
        if (m.groupSession) ctList1->SetRowTag(row, QStringLiteral("G"));
        ctList1->SetCellCheck(row, 1, 1);
    }
    ctList1->FitColumnsToContent();
}

void frmdelrepeat::selecttodelete(int value) {
    for (int row = 0; row < ctList1->ListCount(); ++row) ctList1->SetCellCheck(row, 1, value);
}

// Without the delete right it returns early and the dialog stays open with nothing deleted.
// Otherwise it works through the ticked rows, gathers the failures and closes.
void frmdelrepeat::cmdok_Click() {
    // One refusal for the whole list, not one per ticked date.
    if (!vl::core::RequireSchedulerRight(vl::core::SchedulerRight::Delete)) return;
    QStringList failures;
    {
        vl::ui::BusyPointer busy;
        // Bounded by both the rows and the members, so the index into members_ stays in range even
        // if the two counts differ.
        for (int row = 0; row < ctList1->ListCount() && row < static_cast<int>(members_.size()); ++row) {
            if (ctList1->CellCheck(row, 1) != 1) continue;
            const vl::core::SeriesMember& m = members_[static_cast<std::size_t>(row)];
            // A failure does not stop the loop: with five dates ticked and the second failing, the
            // other three are still tried.
            const vl::core::DeleteOutcome outcome = vl::core::DeleteSeriesMember(m);
            // An entry another user deleted meanwhile is gone as wished.
            if (outcome.status == vl::core::DeleteStatus::Failed)
                failures << vl::core::ShortDateText(m.date) + QLatin1Char(' ') + m.startText + QStringLiteral(": ") +
                                outcome.error;
        }
    }
    if (!failures.isEmpty())
        vl::ui::MsgBox(QStringLiteral("Error deleting appointment. These dates could not be deleted:\n") +
                           failures.join(QLatin1Char('\n')),
                       vl::ui::vbExclamation, QStringLiteral("Error Deleting"));
    // Closes after failures too; the message before it is where the user learns which dates
    // remain.
    accept();
}

// Returns once the dialog is closed. Cancel rejects it without reaching the delete step, and the
// caller gets no result either way.
void ShowSeriesDates(const std::vector<vl::core::SeriesMember>& members) {
    frmdelrepeat dialog;
    dialog.Fill(members);
    vl::ui::ShowModal(&dialog);
}

}  // namespace vl::series

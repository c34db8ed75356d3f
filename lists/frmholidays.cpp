// The holiday list window: adding and removing holidays of the practice, by the user's rights.
#include "lists/frmholidays.h"

#include "core/dezazida.h"
#include "core/rights.h"
#include "lists/ListsCommon.h"
#include "platform/controls/WindowHelpers.h"
#include "platform/controls/ctDate.h"
#include "platform/controls/ctDateSerial.h"
#include "platform/controls/ctList.h"
#include "platform/ui/Ui.h"

#include <QCheckBox>
#include <QEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace vl::lists {

using namespace vl::core;
using namespace vl::ui;
using vl::controls::ctList;

// Shows the Holidays table in a list beside a small entry form, and adds or deletes rows through
// the database at once, with no separate save step. CanWrite and CanDelete combine the user's
// rights with loadFailed_, so after a failed load both kinds of change are refused. An added
// holiday leads to a full reload, which puts it in its sorted place, while a removed one is just
// taken out of the list. Each list row carries its HolidayID as row data, and the delete depends
// on that.
frmholidays::frmholidays(const QDate& shownDate, QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("frmholidays"));
    setWindowTitle(QStringLiteral("Holidays"));
    BuildWindow();
    vl::controls::ApplyXPStyle(this);
    ctDateCDrop->SetPickedDate(vl::controls::DateToSerial(shownDate.isValid() ? shownDate : Today()));
    // Runs before the rights check below, because it may switch cmdremove on for a user with the
    // Delete right; in the other order the read-only state would be undone.
    loadholidays();
    if (!CanWrite()) {
        // Read-only: the list is shown, nothing can be changed.
        txtholiday->setReadOnly(true);
        ckRepeat->setEnabled(false);
        cmdadd->setEnabled(false);
        cmdremove->setEnabled(false);
    }
}

frmholidays::~frmholidays() = default;

void frmholidays::BuildWindow() {
    auto* top = new QHBoxLayout(this);
    auto* left = new QGridLayout();
    top->addLayout(left);
    auto* lblHoliday = new QLabel(QStringLiteral("Holiday"), this);
    txtholiday = new QLineEdit(this);
    txtholiday->setObjectName(QStringLiteral("txtholiday"));
    txtholiday->setMaxLength(50);
    RefuseCharacters(txtholiday, QStringLiteral(";|"));
    lblHoliday->setBuddy(txtholiday);
    left->addWidget(lblHoliday, 0, 0);
    left->addWidget(txtholiday, 1, 0);
    auto* lblDate = new QLabel(QStringLiteral("Date"), this);
    ctDateCDrop = new vl::controls::ctDate(this);
    ctDateCDrop->setObjectName(QStringLiteral("ctDateCDrop"));
    left->addWidget(lblDate, 2, 0);
    left->addWidget(ctDateCDrop, 3, 0);
    ckRepeat = new QCheckBox(QStringLiteral("Repeat yearly"), this);
    ckRepeat->setObjectName(QStringLiteral("ckRepeat"));
    left->addWidget(ckRepeat, 4, 0);
    left->setRowStretch(5, 1);

    auto* middle = new QVBoxLayout();
    top->addLayout(middle);
    middle->addStretch(1);
    cmdadd = new QPushButton(QStringLiteral("&Add >>"), this);
    cmdadd->setObjectName(QStringLiteral("cmdadd"));
    cmdremove = new QPushButton(QStringLiteral("<< &Remove"), this);
    cmdremove->setObjectName(QStringLiteral("cmdremove"));
    middle->addWidget(cmdadd);
    middle->addWidget(cmdremove);
    middle->addStretch(1);
    cmdcancel = new QPushButton(QStringLiteral("&Close"), this);
    cmdcancel->setObjectName(QStringLiteral("cmdcancel"));
    middle->addWidget(cmdcancel);
    // Qt makes buttons in a dialog autoDefault, so Enter in the name box could press one of them.
    // With it off, a holiday is added only by pressing Add itself.
    for (QPushButton* b : {cmdadd, cmdremove, cmdcancel}) b->setAutoDefault(false);
    // Both start disabled: Add waits for a name in txtholiday_Change, Remove for a loaded row in
    // loadholidays.
    cmdadd->setEnabled(false);
    cmdremove->setEnabled(false);

    ctList1 = new ctList(this);
    ctList1->setObjectName(QStringLiteral("ctList1"));
    ctList1->AddColumn(QStringLiteral("Holiday"), 150);
    ctList1->AddColumn(QStringLiteral("Date"), 80);
    ctList1->AddColumn(QStringLiteral("Recurring"), 65);
    ctList1->ShowAtLeast(8);
    top->addWidget(ctList1, 1);

    connect(cmdadd, &QPushButton::clicked, this, [this] { cmdadd_Click(); });
    connect(cmdremove, &QPushButton::clicked, this, [this] { cmdremove_Click(); });
    connect(cmdcancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(txtholiday, &QLineEdit::textChanged, this, [this] { txtholiday_Change(); });
}

// Asked again at each use and not stored, so a load that fails later, such as the reload after an
// add, takes effect at the next keystroke or click.
bool frmholidays::CanWrite() const {
    return !loadFailed_ && HasSchedulerRight(SchedulerRight::Write);
}

bool frmholidays::CanDelete() const {
    return !loadFailed_ && HasSchedulerRight(SchedulerRight::Delete);
}

// Rebuilds the list from the table, newest date first, with the higher HolidayID first among equal
// dates. It is called on opening and after each successful add.
void frmholidays::loadholidays() {
    ctList1->ClearRows();
    try {
        vl::db::Recordset rs = MainDb().Query(QStringLiteral(
            "SELECT HolidayID, Holiday, HolidayDate, HolidayRepeat FROM Holidays ORDER BY HolidayDate DESC, HolidayID DESC"));
        for (; !rs.Eof(); rs.MoveNext()) {
            // Adds an empty row and fills it by its number; the cell columns count from 1.
            const int row = ctList1->AddItem(QString());
            // Cell by cell: a name another program stored with ";" stays in its column.
            ctList1->SetCellText(row, 1, rs.Text(QStringLiteral("Holiday")));
            ctList1->SetCellText(row, 2, rs.Field(QStringLiteral("HolidayDate")).toDate().toString(QStringLiteral("MM/dd/yyyy")));
            if (rs.Int(QStringLiteral("HolidayRepeat")) != 0) ctList1->SetCellText(row, 3, QStringLiteral("Y"));
            // The key is kept with the row, not shown, and cmdremove_Click reads it back to name
            // the record to delete.
            ctList1->SetRowData(row, static_cast<std::int32_t>(rs.Int(QStringLiteral("HolidayID"))));
        }
    } catch (const vl::db::DbError& e) {
        // The list may be empty or half filled at this point. Nothing in these methods resets the
        // flag, so adding and removing stay off until the window is opened anew.
        loadFailed_ = true;
        cmdadd->setEnabled(false);
        cmdremove->setEnabled(false);
        ctList1->SetListIndex(-1);
        ReportDbError(QStringLiteral("Error loading holiday list. "), e);
        return;
    }
    ctList1->FitColumnsToContent();
    if (ctList1->ListCount() > 0) {
        // The first row is selected so that Remove has a target as soon as it is enabled.
        ctList1->SetListIndex(0);
        cmdremove->setEnabled(CanDelete());
    }
}

void frmholidays::txtholiday_Change() {
    // CanWrite is part of the test because typing would otherwise switch Add back on after a
    // failed load.
    cmdadd->setEnabled(!txtholiday->text().isEmpty() && CanWrite());
}

void frmholidays::cmdadd_Click() {
    if (!CanWrite()) {
        NoPermission();
        return;
    }
    if (txtholiday->text().isEmpty()) return;
    const QDate day = vl::controls::SerialToDate(ctDateCDrop->PickedDate());
    try {
        // The check box is stored as 1 or 0; loadholidays shows any value other than 0 as "Y".
        MainDb().Execute(QStringLiteral("INSERT INTO Holidays (Holiday, HolidayDate, HolidayRepeat) VALUES (?, ?, ?)"),
                         {txtholiday->text(), day, ckRepeat->isChecked() ? 1 : 0});
    } catch (const vl::db::DbError& e) {
        // The input stays, so the user can correct it and add again.
        ReportDbError(QStringLiteral("Error adding holiday. "), e);
        txtholiday->setFocus();
        return;
    }
    // Clearing the name raises textChanged, so txtholiday_Change switches Add off again until a
    // new name is typed. The picked date is left as it is.
    txtholiday->clear();
    ckRepeat->setChecked(false);
    loadholidays();
    txtholiday->setFocus();
}

void frmholidays::cmdremove_Click() {
    if (!CanDelete()) {
        NoPermission();
        return;
    }
    // -1 means that no row is selected; the click then only returns the focus to the name box.
    const int row = ctList1->ListIndex();
    if (row >= 0) {
        // Both texts go into one arg() call, which fills the places in a single pass. With two
        // chained calls, a holiday name containing "%2" would be replaced by the date.
        if (MsgBox(QStringLiteral("Are you sure you want to remove the holiday \"%1\" on %2?")
                       .arg(ctList1->CellText(row, 1), ctList1->CellText(row, 2)),
                   vbYesNo | vbQuestion, QStringLiteral("Remove Holiday")) == vbYes) {
            // Set only after the DELETE has run without an error, so a holiday that could not be
            // deleted stays visible in the list.
            bool removed = false;
            try {
                MainDb().Execute(QStringLiteral("DELETE FROM Holidays WHERE HolidayID = ?"), {ctList1->RowData(row)});
                removed = true;
            } catch (const vl::db::DbError& e) {
                MsgBox(QStringLiteral("Error deleting holiday. ") + e.Description(), vbExclamation,
                       QStringLiteral("Database Error"));
            }
            if (removed) {
                ctList1->RemoveRow(row);
                // Removing the row may leave no selection, so the first remaining one is chosen.
                // With an empty list there is nothing to delete and the button goes off.
                if (ctList1->ListCount() > 0) {
                    ctList1->SetListIndex(0);
                    cmdremove->setEnabled(true);
                } else {
                    cmdremove->setEnabled(false);
                }
            }
        }
    }
    txtholiday->setFocus();
}

void frmholidays::changeEvent(QEvent* event) {
    QDialog::changeEvent(event);
    if (event->type() == QEvent::ActivationChange && isActiveWindow() && State().AllowSizing)
        vl::controls::EnableFormResize(this);
}

// Close and Escape both reach this through reject(). The base call hides the dialog first, and
// then the main window is brought forward.
void frmholidays::done(int result) {
    QDialog::done(result);
    BringMainWindowForward();
}

}  // namespace vl::lists

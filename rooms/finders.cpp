// The appointment finder and the room booking finder: their shared list window, the searches,
// Go To and the printout of the list.
#include "rooms/finders.h"

#include "core/dezazida.h"
#include "core/utilities.h"
#include "platform/controls/WindowHelpers.h"
#include "platform/controls/ctDEdit.h"
#include "platform/controls/ctDateSerial.h"
#include "platform/controls/ctList.h"
#include "platform/print/VSPrinter.h"
#include "platform/ui/BusyPointer.h"
#include "platform/ui/MsgBox.h"
#include "rooms/frmrooms.h"
#include "rooms/searches.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>

namespace vl::rooms {

using vl::core::State;
using namespace vl::ui;

// Lets the user search appointments or room bookings by text, list the hits, jump to one and print
// the list. FinderBase builds the window and does the shared work of filling rows, collecting them
// and sending them to the printer, while frmfinda and frmfroom supply the search, the jump and the
// page layout through virtual methods. A search stores the record's key as row data, and Go To
// reads the record again by that key, so it follows the date stored now and not the one listed.
// Printing works from the list's cells and runs no new search.
QString insertpipes(const QString& text) {
    QString out = text;
    out.replace(QLatin1Char(';'), QLatin1Char('|'));
    return out;
}

namespace {

// Characters that would break the list's cells or the printed table's fields.
const QRegularExpression kRefused(QStringLiteral("[\"*;|]"));

// The cast matches the 16-bit argument of the helper; minutes of a day, at most 1440, fit it
// easily.
QString TimeText(int minutes) {
    return vl::core::MinutesToTimeText(static_cast<std::int16_t>(minutes));
}

}  // namespace

// The number of columns is kept because AddRow and PrintRows both build their rows from it. The
// buttons are connected through lambdas, so the virtual handlers are looked up at the click, when
// the derived finder is fully built.
FinderBase::FinderBase(const QString& name, const QString& caption, const QString& label, const QStringList& columns,
                       QWidget* parent)
    : QDialog(parent), columnCount_(static_cast<int>(columns.size())) {
    setObjectName(name);
    setWindowTitle(caption);
    auto* grid = new QGridLayout(this);
    Label1 = new QLabel(label, this);
    Label1->setObjectName(QStringLiteral("Label1"));
    txtfind = new QLineEdit(this);
    txtfind->setObjectName(QStringLiteral("txtfind"));
    cmdfind = new QPushButton(QStringLiteral("&Find"), this);
    cmdfind->setObjectName(QStringLiteral("cmdfind"));
    // Enter in the text box runs Find. The other buttons give up autoDefault so that Enter cannot
    // land on them instead.
    cmdfind->setDefault(true);
    cmdfind->setEnabled(false);
    ctList1 = new vl::controls::ctList(this);
    ctList1->setObjectName(QStringLiteral("ctList1"));
    for (const QString& c : columns) ctList1->AddColumn(c, c == QLatin1String("Description") ? 200 : 90);
    ctList1->SetMultiSelect(true);
    cmdgoto = new QPushButton(QStringLiteral("&Go To"), this);
    cmdgoto->setObjectName(QStringLiteral("cmdgoto"));
    cmdgoto->setEnabled(false);
    cmdgoto->setAutoDefault(false);
    cmdprint = new QPushButton(QStringLiteral("&Print"), this);
    cmdprint->setObjectName(QStringLiteral("cmdprint"));
    cmdprint->setEnabled(false);
    cmdprint->setAutoDefault(false);
    ckselected = new QCheckBox(QStringLiteral("Print &Selected Items Only"), this);
    ckselected->setObjectName(QStringLiteral("ckselected"));
    cmdcancel = new QPushButton(QStringLiteral("&Cancel"), this);
    cmdcancel->setObjectName(QStringLiteral("cmdcancel"));
    cmdcancel->setAutoDefault(false);
    ctDEdit1 = new vl::controls::ctDEdit(vl::controls::ctDEdit::Kind::Date, this);
    ctDEdit1->setObjectName(QStringLiteral("ctDEdit1"));
    // Never shown by this class: the box serves as a holder for the date, and in frmfinda also the
    // start time, that Go To works out.
    ctDEdit1->setVisible(false);

    grid->addWidget(Label1, 0, 0, 1, 3);
    grid->addWidget(txtfind, 1, 0, 1, 2);
    grid->addWidget(cmdfind, 1, 2);
    grid->addWidget(ctList1, 2, 0, 1, 3);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(cmdgoto);
    buttons->addWidget(cmdprint);
    buttons->addWidget(ckselected);
    buttons->addStretch();
    buttons->addWidget(cmdcancel);
    grid->addLayout(buttons, 3, 0, 1, 3);

    // Keeps the search text free of the refused characters and lets Find be pressed only when some
    // text is left.
    connect(txtfind, &QLineEdit::textChanged, this, [this](const QString& t) {
        if (t.contains(kRefused)) {
            // Typed or pasted: the refused characters never enter.
            const int pos = txtfind->cursorPosition();
            QString clean = t;
            clean.remove(kRefused);
            // setText emits textChanged again, and that nested call, now with clean text, sets the
            // state of Find. This is why the outer call returns without touching the button.
            txtfind->setText(clean);
            // setText moves the cursor to the end, so it is put back. The cleaned text can be
            // shorter than the old position: "a;" with the cursor at 2 becomes "a", and the cursor
            // goes to 1.
            txtfind->setCursorPosition(std::min<int>(pos, clean.size()));
            return;
        }
        cmdfind->setEnabled(!t.isEmpty());
    });
    connect(cmdfind, &QPushButton::clicked, this, [this] { cmdfind_Click(); });
    connect(cmdgoto, &QPushButton::clicked, this, [this] { cmdgoto_Click(); });
    connect(cmdprint, &QPushButton::clicked, this, [this] { cmdprint_Click(); });
    connect(cmdcancel, &QPushButton::clicked, this, [this] { reject(); });
    // Click and SelChange both recheck the current row, so Go To follows the list whichever of the
    // two signals arrives.
    connect(ctList1, &vl::controls::ctList::Click, this, [this] { cmdgoto->setEnabled(ctList1->ListIndex() >= 0); });
    connect(ctList1, &vl::controls::ctList::SelChange, this, [this] { cmdgoto->setEnabled(ctList1->ListIndex() >= 0); });

    vl::controls::ApplyXPStyle(this);
    ctDEdit1->SetEntryDateOrder(State().DateOrder);
    resize(640, 420);
}

void FinderBase::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    if (State().AllowSizing) vl::controls::EnableFormResize(this);
}

void FinderBase::keyPressEvent(QKeyEvent* event) {
    // Returning before the base class matters, because QDialog rejects the dialog on Escape. Other
    // keys still reach it, so Enter keeps pressing the default button.
    if (event->key() == Qt::Key_Escape) return;  // Escape does not close the finder
    QDialog::keyPressEvent(event);
}

// Adds an empty row first and then writes the cells one by one, so a ";" inside a text cannot
// split it into two cells. The key goes into the row data, where cmdgoto_Click finds it.
void FinderBase::AddRow(const QStringList& cells, std::int32_t key) {
    // One separator less than there are columns: six columns need ";;;;;", which is six empty
    // cells.
    const int row = ctList1->AddItem(QString(columnCount_ - 1, QLatin1Char(';')));
    if (row < 0) return;
    // The cells count from 0 and the list's columns from 1, hence c + 1.
    for (int c = 0; c < cells.size(); ++c) ctList1->SetCellText(row, c + 1, cells.at(c));
    ctList1->SetRowData(row, key);
}

// An invalid date gives an empty cell; a valid one is written in the date order of the shared
// state.
QString FinderBase::DateText(const QDate& date) const {
    if (!date.isValid()) return QString();
    return vl::controls::ctDEdit::FormatDate(vl::controls::DateToSerial(date), State().DateOrder);
}

// Leaves the window ready for another try: the old search text is selected, so typing replaces it,
// and the list and Print are reset. Go To is not touched here, because both searches disable it
// before they call this.
void FinderBase::NoMatch() {
    MsgBox(QStringLiteral("No Matching Records."), vbExclamation, QStringLiteral("Find"));
    txtfind->setSelection(0, static_cast<int>(txtfind->text().size()));
    ctList1->ClearRows();
    cmdprint->setEnabled(false);
    txtfind->setFocus();
}

// Reads the rows in list order. With the check box on, rows that are not selected are skipped, so
// an empty selection gives an empty result and a printout with the header alone.
QStringList FinderBase::PrintRows() const {
    QStringList rows;
    for (int r = 0; r < ctList1->ListCount(); ++r) {
        if (ckselected->isChecked() && !ctList1->RowSelected(r)) continue;
        QStringList cells;
        for (int c = 1; c <= columnCount_; ++c) cells << ctList1->CellText(r, c);
        rows << vl::core::ReadableRow(cells);
    }
    return rows;
}

// Prints the header as a table without a body, then one table per row. The format must have as
// many fields as the finder has columns, since PrintRows delivers that many cells.
void FinderBase::PrintTable(vl::print::VSPrinter& vp, const QString& format, const QString& header, bool gapAfterRows) {
    vp.AppendParagraph(QString());
    vp.AddTable(format, header, QString());
    vp.AppendParagraph(QString());
    for (const QString& row : PrintRows()) {
        vp.AddTable(format, header, row, std::nullopt, std::nullopt, true);
        if (gapAfterRows) vp.AppendParagraph(QString());
    }
}

// The printer object lives on the stack for this one printout and stays hidden; the derived class
// fills it before PrintDocument sends it.
void FinderBase::cmdprint_Click() {
    vl::print::VSPrinter vp(this);
    vp.hide();
    BuildPrintout(vp);
    // A false result with an empty LastError is passed over in silence, so a message appears only
    // when there is an error text to show.
    if (!vp.PrintDocument(true) && !vp.LastError().isEmpty())
        MsgBox(QStringLiteral("Error printing. ") + vp.LastError(), vbExclamation, QStringLiteral("Error"));
}

// ---------------------------------------------------------------------------------------

frmfinda::frmfinda(vl::controls::ctDEdit* dateBox, QWidget* parent)
    : FinderBase(QStringLiteral("frmfinda"), QStringLiteral("Find"),
                 QStringLiteral("Find Appointment that contains the following name or description:"),
                 {QStringLiteral("Description"), QStringLiteral("Date"), QStringLiteral("Start"), QStringLiteral("End"),
                  QStringLiteral("Location"), QStringLiteral("Status")},
                 parent),
      dateBox_(dateBox) {
    // The base class leaves this box enabled, so it is switched off here and cmdfind_Click
    // switches it on again.
    ckselected->setEnabled(false);  // until a search has rows
}

// The buttons and the list are reset before the query, so a failed search leaves no old rows that
// could be printed or gone to.
void frmfinda::cmdfind_Click() {
    BusyPointer busy;
    cmdgoto->setEnabled(false);
    cmdprint->setEnabled(false);
    ckselected->setEnabled(false);
    ctList1->ClearRows();
    std::vector<FoundAppointment> rows;
    try {
        rows = FindAppointments(State().ProviderId, AppointmentFindPattern(txtfind->text()));
    } catch (const vl::db::DbError& e) {
        // The normal pointer comes back before the message, which waits for the user.
        busy.Restore();
        vl::core::ReportDbError(QStringLiteral("Error searching database. "), e);
        return;
    }
    if (rows.empty()) {
        busy.Restore();
        NoMatch();
        ckselected->setEnabled(false);
    } else {
        cmdprint->setEnabled(true);
        ckselected->setEnabled(true);
        for (const FoundAppointment& a : rows)
            AddRow({vl::core::ReadableCell(a.text), DateText(a.date), TimeText(a.start), TimeText(a.end), a.location,
                    FindStatusText(a.ncolor)},
                   a.key);
    }
    // No row is current after a search, so Go To waits until the user picks one.
    ctList1->SetListIndex(-1);
}

// Reads the chosen appointment anew, puts its date and start time into the hidden box and copies
// both to the main window's box. The dialog stays open when no row is current, the read fails or
// the appointment has no valid date.
void frmfinda::cmdgoto_Click() {
    ctDEdit1->SetValue(1);
    const int row = ctList1->ListIndex();
    if (row < 0) return;
    std::optional<FoundAppointment> found;
    try {
        found = ReadAppointment(ctList1->RowData(row));
    } catch (const vl::db::DbError& e) {
        vl::core::ReportDbError(QStringLiteral("Error going to specified view. "), e);
        return;
    }
    if (!found || !found->date.isValid()) return;  // gone meanwhile: nothing to go to
    ctDEdit1->SetDateValue(vl::controls::DateToSerial(found->date));
    // The start travels as text in minutes after midnight: 9:30 becomes "570".
    ctDEdit1->SetTag(QString::number(found->start));
    // The finder can be built without a date box; then it just closes.
    if (dateBox_) {
        dateBox_->SetDateValue(ctDEdit1->DateValue());
        dateBox_->SetTag(ctDEdit1->Tag());
    }
    accept();
}

// The six widths, the six titles and the six list columns belong together; a change to one needs
// the others changed too.
void frmfinda::BuildPrintout(vl::print::VSPrinter& vp) {
    vp.SetPageFooter(QStringLiteral("||Page %d"));
    vp.SetPageHeader(QStringLiteral("|Appointments|"));
    vp.StartDoc();
    vp.AppendParagraph(QString());
    PrintTable(vp, QStringLiteral("2160|1300|1300|1300|2800|1440;"),
               QStringLiteral("Description|Date|Start|End|Location|Status;"), true);
    vp.EndDoc();
}

// ---------------------------------------------------------------------------------------

frmfroom::frmfroom(frmrooms* scheduler, QWidget* parent)
    : FinderBase(QStringLiteral("frmfroom"), QStringLiteral("Find Room"),
                 QStringLiteral("Find Meeting/Activity that contains the following name or description:"),
                 {QStringLiteral("Description"), QStringLiteral("Date"), QStringLiteral("Start"), QStringLiteral("End"),
                  QStringLiteral("Room")},
                 parent),
      scheduler_(scheduler) {}

// Works like the appointment search, but covers bookings without a provider filter and leaves the
// check box alone.
void frmfroom::cmdfind_Click() {
    BusyPointer busy;
    ctList1->ClearRows();
    cmdgoto->setEnabled(false);
    cmdprint->setEnabled(false);
    std::vector<FoundBooking> rows;
    try {
        rows = FindBookings(BookingFindPattern(txtfind->text()));
    } catch (const vl::db::DbError& e) {
        busy.Restore();
        vl::core::ReportDbError(QStringLiteral("Error searching database. "), e);
        return;
    }
    if (rows.empty()) {
        busy.Restore();
        NoMatch();
    } else {
        cmdprint->setEnabled(true);
        for (const FoundBooking& b : rows)
            AddRow({vl::core::ReadableCell(b.text), DateText(b.date), TimeText(b.start), TimeText(b.end), b.room}, b.key);
    }
    ctList1->SetListIndex(-1);
}

// Hands the room and the date read just now to the scheduler. A booking that is gone, or has no
// valid date, moves nothing, yet the dialog still closes; it stays open when no row is current or
// the read fails.
void frmfroom::cmdgoto_Click() {
    ctDEdit1->SetValue(1);
    const int row = ctList1->ListIndex();
    if (row < 0) return;
    std::optional<FoundBooking> found;
    try {
        found = ReadBooking(ctList1->RowData(row));
    } catch (const vl::db::DbError& e) {
        vl::core::ReportDbError(QStringLiteral("Error going to specified view. "), e);
        return;
    }
    if (found && found->date.isValid() && scheduler_) {
        ctDEdit1->SetDateValue(vl::controls::DateToSerial(found->date));
        scheduler_->GoToRoom(found->roomId, found->date);
    }
    accept();
}

// Five fields to match this finder's five columns, with no blank paragraph between the rows.
void frmfroom::BuildPrintout(vl::print::VSPrinter& vp) {
    vp.StartDoc();
    vp.SetPageHeader(QStringLiteral("|Room Schedule|"));
    vp.SetPageFooter(QStringLiteral("||Page %d"));
    PrintTable(vp, QStringLiteral("2880|1440|1440|1440|2880;"), QStringLiteral("Description|Date|Start|End|Room;"), false);
    vp.EndDoc();
}

}  // namespace vl::rooms

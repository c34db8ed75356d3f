// The task list beside the day grid: its loading, its To Do menu and access, the tick, the
// clicks on its rows and the editor, delete and print of its tasks.
#include "views/day/frmtodo.h"

#include "core/dezazida.h"
#include "core/rights.h"
#include "core/utilities.h"
#include "platform/controls/ctList.h"
#include "platform/print/VSPrinter.h"
#include "platform/ui/Ui.h"
#include "views/day/todotasks.h"
#include "views/day/w_Item.h"

#include <QAction>
#include <QMenu>
#include <QVBoxLayout>

namespace vl::views::day {

using namespace vl::core;
using namespace vl::ui;

namespace {

// The list counts its columns from 1, so Done is 1, Task 2, Priority 3 and the due date 4. The
// tick handler, LoadToDo and the printout all rely on this numbering.
constexpr int kDoneColumn = 1;
constexpr int kNoteMark = 15;
// The widths are in twips and have to agree with the numbers in BuildPrintout: the 720 of the
// first column fixes where the tick box is drawn and how far a note is indented.
const QString kPrintFormat = QStringLiteral("^720|5800|1000|1800;");
const QString kPrintHeader = QStringLiteral("Done|Task|Priority|Date Due;");

// Read afresh on each call, so the list events follow the current level. The handlers treat 1 or
// less as read-only, 2 as write without delete, and 3 or more as full access.
int Level() {
    return State().SchedulerAccess;
}

}  // namespace

// The date comes in as a callback, not as a value, so that OpenEditor gets whatever the date box
// shows at the moment the editor opens.
frmtodo::frmtodo(std::function<QDate()> shownDate, QWidget* parent)
    : QWidget(parent), shownDate_(std::move(shownDate)) {
    setObjectName(QStringLiteral("frmtodo"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    ctList1 = new vl::controls::ctList(this);
    ctList1->setObjectName(QStringLiteral("ctList1"));
    ctList1->SetTitle(QStringLiteral("Task List"));
    ctList1->AddColumn(QStringLiteral("Done"), 40);
    ctList1->AddColumn(QStringLiteral("Task"), 160);
    ctList1->AddColumn(QStringLiteral("Priority"), 70);
    ctList1->AddColumn(QStringLiteral("Complete by"), 100);
    layout->addWidget(ctList1);

    vp = new vl::print::VSPrinter(this);
    vp->setObjectName(QStringLiteral("vp"));
    vp->hide();

    connect(ctList1, &vl::controls::ctList::CheckClick, this,
            [this](int row, int column, int value) { ctList1_CheckClick(row, column, value); });
    connect(ctList1, &vl::controls::ctList::SelChange, this, [this] { ctList1_SelChange(); });
    connect(ctList1, &vl::controls::ctList::DblClick, this, [this] { ctList1_DblClick(); });
    connect(ctList1, &vl::controls::ctList::RightClick, this, [this](int, int) { ctList1_RightClick(); });

    mnuToDo = new QMenu(QStringLiteral("&To Do"), this);
    mnuToDo->setObjectName(QStringLiteral("mnuToDo"));
    mnuToDo->menuAction()->setObjectName(QStringLiteral("mnuToDo"));
    // The inner lambda copies the handler pointer, because this helper's own parameters are gone
    // by the time the action is triggered.
    auto item = [this](const char* name, const QString& caption, void (frmtodo::*handler)()) {
        QAction* a = mnuToDo->addAction(caption);
        a->setObjectName(QString::fromLatin1(name));
        connect(a, &QAction::triggered, this, [this, handler] { (this->*handler)(); });
        return a;
    };
    mnuTNew = item("mnuTNew", QStringLiteral("&New To Do..."), &frmtodo::mnuTNew_Click);
    mnuTEdit = item("mnuTEdit", QStringLiteral("&Edit To Do"), &frmtodo::mnuTEdit_Click);
    mnuTDelete = item("mnuTDelete", QStringLiteral("&Delete To Do"), &frmtodo::mnuTDelete_Click);
    mnuTsep1 = mnuToDo->addSeparator();
    mnuTsep1->setObjectName(QStringLiteral("mnuTsep1"));
    mnuTPrint = item("mnuTPrint", QStringLiteral("&Print"), &frmtodo::mnuTPrint_Click);
    connect(mnuToDo, &QMenu::aboutToShow, this, [this] { mnuToDo_Opening(); });

    // Has to follow the building of the menu, since it uses the menu's actions without testing
    // them for null.
    SetMenuAccess();
}

frmtodo::~frmtodo() = default;

// ---------------------------------------------------------------------------------------
// Loading

void frmtodo::LoadToDo(bool reportFailure) {
    const SchedulerState& s = State();
    vl::controls::ctList& list = *ctList1;
    // The old rows go before the read, so after a failed read the list does not show another
    // provider's tasks as if they were current.
    list.ClearRows();
    try {
        for (const ToDoRow& t : ReadToDoList(MainDb(), s.ProviderId, s.TaskRollOver)) {
            const QString word = ToDoPriorityWord(t.priority);
            const QString due = ToDoDueText(t.due, s.DateOrder);
            // AddItem takes the cells as one text parted by ";". A task "Call;fax" would push its
            // second half into the Priority column, so the row is added with "Call fax" and the
            // real text is then put into cell 2.
            QString cellSafe = t.task;
            cellSafe.replace(QLatin1Char(';'), QLatin1Char(' '));
            const int row = list.AddItem(QStringList{QString(), cellSafe, word, due}.join(QLatin1Char(';')));
            // A ";" that came in by another road stays in the task's own cell.
            if (cellSafe != t.task) list.SetCellText(row, 2, t.task);
            // The row carries its task id. Tick, edit and delete find the stored task through this
            // value, not through the row's position.
            list.SetRowData(row, t.taskId);
            list.SetCellCheck(row, kDoneColumn, t.completed ? 1 : 0);
            // The note is kept on the row itself, and BuildPrintout reads it back from there
            // without another query.
            if (!t.notes.isEmpty()) {
                list.SetRowNoteMark(row, kNoteMark);
                list.SetRowNote(row, t.notes);
            }
        }
    } catch (const vl::db::DbError& e) {
        if (reportFailure) ReportLoadError(QStringLiteral("Error loading tasks. "), e);
    }
    // Runs after a failed read too. A reload therefore drops the selection and goes back to the
    // top of the list.
    list.SetListIndex(-1);
    list.EnsureVisible(0);
}

// ---------------------------------------------------------------------------------------
// Menu access

void frmtodo::SetMenuAccess() {
    const int level = Level();
    if (level <= 1) mnuToDo->menuAction()->setVisible(false);
    if (level == 2) mnuTDelete->setVisible(false);
}

void frmtodo::EnableRowItems(bool hasRow) {
    mnuTEdit->setEnabled(hasRow);
    mnuTDelete->setEnabled(hasRow);
}

// ---------------------------------------------------------------------------------------
// List events

void frmtodo::ctList1_CheckClick(int row, int column, int value) {
    if (Level() <= 1) {
        // Read-only access stores nothing, so the tick is not taken either.
        ctList1->SetCellCheck(row, column, value ? 0 : 1);
        return;
    }
    // Stands after the access test, so at read-only level a tick in another column is taken back
    // as well.
    if (column != kDoneColumn) return;
    const std::int32_t taskId = ctList1->RowData(row);
    try {
        // False means that no stored task took the change, an exception that the statement failed.
        // The list already shows the new tick in both cases, so both reload it to show what is
        // stored.
        if (!SetToDoCompleted(MainDb(), taskId, value == 1)) {
            MsgBox(QStringLiteral("Error editing task status. Another user may have deleted this task. "), vbExclamation,
                   QStringLiteral("Error"));
            ReloadSoon();
        }
    } catch (const vl::db::DbError& e) {
        ReportDbError(QStringLiteral("Error editing task status. "), e);
        ReloadSoon();
    }
}

// The call is queued with this widget as its context, so Qt drops it if the widget is destroyed
// first.
void frmtodo::ReloadSoon() {
    // The tick arrives while the list is still handling the click on that row: the rows
    // are rebuilt once the click is done with.
    QMetaObject::invokeMethod(this, [this] { LoadToDo(); }, Qt::QueuedConnection);
}

void frmtodo::ctList1_SelChange() {
    const int level = Level();
    if (level <= 1) return;
    const bool hasRow = ctList1->SelectedRow() >= 0;
    mnuTEdit->setEnabled(hasRow);
    // Losing the selection disables Delete at every level that gets here, but a selected row
    // enables it from level 3 up. At level 2 the item is hidden and stays as it was.
    if (!hasRow || level >= 3) mnuTDelete->setEnabled(hasRow);
}

void frmtodo::ctList1_DblClick() {
    if (Level() <= 1) return;
    const int row = ctList1->SelectedRow();
    if (row < 0) return;
    // The editor gets no task id as an argument: it has to be in the shared state before
    // OpenEditor runs.
    State().ToDoTaskId = ctList1->RowData(row);
    OpenEditor();
}

void frmtodo::ctList1_RightClick() {
    if (Level() <= 1) return;
    EnableRowItems(ctList1->ListIndex() >= 0);
    ShowPopupMenu(mnuToDo);
}

// ---------------------------------------------------------------------------------------
// To Do menu

void frmtodo::mnuToDo_Opening() {
    // Sets the row items from the current selection whenever the menu opens, so they do not depend
    // on an earlier selection event.
    EnableRowItems(ctList1->ListIndex() >= 0);
}

void frmtodo::OpenEditor() {
    BusyPointer busy;
    // An empty callback gives a null date. The second argument lets the editor have the list
    // rebuilt, and the pointer is restored before ShowModal, which would otherwise run under the
    // busy pointer.
    w_Item editor(shownDate_ ? shownDate_() : QDate(), [this] { LoadToDo(); }, this);
    busy.Restore();
    ShowModal(&editor);
}

void frmtodo::mnuTNew_Click() {
    if (!HasSchedulerRight(SchedulerRight::Write)) return;
    // No stored task is meant, so the id left by an earlier edit has to be overwritten.
    State().ToDoTaskId = -1;
    OpenEditor();
}

void frmtodo::mnuTEdit_Click() {
    if (!HasSchedulerRight(SchedulerRight::Write)) return;
    if (ctList1->ListCount() == 0 || ctList1->ListIndex() < 0) return;
    State().ToDoTaskId = ctList1->RowData(ctList1->SelectedRow());
    OpenEditor();
}

void frmtodo::mnuTDelete_Click() {
    if (!HasSchedulerRight(SchedulerRight::Delete)) return;
    if (ctList1->ListCount() == 0 || ctList1->ListIndex() < 0) return;
    if (MsgBox(QStringLiteral("Are you sure you want to delete this item?"), vbYesNo, QStringLiteral("Delete Item")) != vbYes)
        return;
    BusyPointer busy;
    // The row is noted before the delete, so that the same row can be taken out afterwards. A full
    // LoadToDo would also lose the selection and scroll to the top.
    const int row = ctList1->ListIndex();
    const std::int32_t taskId = ctList1->RowData(row);
    try {
        if (DeleteToDo(MainDb(), taskId)) {
            ctList1->RemoveRow(row);
            return;
        }
        busy.Restore();
        MsgBox(QStringLiteral("Error deleting task. Another user may have deleted this task. "), vbExclamation,
               QStringLiteral("Error"));
        // The task was not there to delete, so the list is out of date and is read again.
        LoadToDo();
    } catch (const vl::db::DbError& e) {
        busy.Restore();
        // The task is still stored, so its row stays.
        ReportDbError(QStringLiteral("Error deleting task. "), e);
    }
}

void frmtodo::mnuTPrint_Click() {
    if (ctList1->ListCount() == 0) return;
    BuildPrintout(*vp);
    vp->PrintDocument(true);
}

void frmtodo::BuildPrintout(vl::print::VSPrinter& engine) {
    const SchedulerState& s = State();
    engine.SetPageHeader(QStringLiteral("Task List for: ") + s.ProviderName + QStringLiteral("||") +
                         ShortDateText(Today(), s.DateOrder));
    engine.SetPageFooter(QStringLiteral("||Page %d"));
    engine.StartDoc();
    engine.AppendParagraph(QString());
    engine.SetTableBorder(10);
    // Prints the column titles alone. The tasks follow as separate tables of the same format,
    // which keeps the columns in line and leaves room for a note under its task.
    engine.AddTable(kPrintFormat, kPrintHeader, QString());
    engine.AppendParagraph(QString());
    const vl::controls::ctList& list = *ctList1;
    for (int row = 0; row < list.ListCount(); ++row) {
        const QString body = vl::core::ReadableRow({list.CellCheck(row, kDoneColumn) == 1 ? QStringLiteral("x") : QString(),
                                                     list.CellText(row, 2), list.CellText(row, 3), list.CellText(row, 4)});
        engine.SetPenX(1440);
        engine.AddTable(kPrintFormat, kPrintHeader, body, std::nullopt, std::nullopt, true);
        // A tick box of 180 twips in the middle of the Done cell, around its mark; placed
        // after the row, so it goes with the row onto a new page.
        const QRectF done = engine.LastRowRect();
        // 360 is half of the 720 twips of the Done column. The box reaches 90 to either side, from
        // 270 to 450 twips from the cell's left edge.
        const QPointF centre(done.left() + 360, done.top() + done.height() / 2);
        engine.DrawBoxOnLastRow(QRectF(centre.x() - 90, centre.y() - 90, 180, 180));
        const QString note = list.RowNote(row);
        if (!note.isEmpty()) {
            // The row starts at 1440 and its Task column at 1440 + 720 = 2160, so a note at 2200
            // stands just inside the Task column.
            engine.SetPenX(2200);
            engine.AppendParagraph(note);
        }
        engine.SetPenX(1440);
        engine.AppendParagraph(QString());
    }
    engine.EndDoc();
}

}  // namespace vl::views::day

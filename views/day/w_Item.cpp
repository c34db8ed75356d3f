// The to-do item editor's window: its controls, loading the task, the completion date box
// and its drop-down calendar, and the save on OK.
#include "views/day/w_Item.h"

#include "core/dezazida.h"
#include "core/utilities.h"
#include "platform/controls/WindowHelpers.h"
#include "platform/controls/ctDEdit.h"
#include "platform/controls/ctDate.h"
#include "platform/controls/ctDateSerial.h"
#include "platform/ui/Ui.h"
#include "views/day/todotasks.h"

#include <QApplication>
#include <QButtonGroup>
#include <QEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTextCursor>
#include <QValidator>
#include <QVBoxLayout>

namespace vl::views::day {

using namespace vl::core;
using namespace vl::ui;
using vl::controls::ctDEdit;

namespace {

// A due date below this day number is no date (the empty edit reads 1, and stepping an
// empty edit lands on the first days of 1900).
constexpr int kFirstDueSerial = 100;

// The description's characters that the list and its printout use as separators. They are
// refused however they arrive: typed or pasted.
class DescriptionValidator : public QValidator {
public:
    using QValidator::QValidator;
    // Drops the refused characters and keeps the rest, so a paste is not rejected as a whole, and
    // the answer is Acceptable for whatever remains, even an empty text. For example "a;b|c" with
    // the cursor at 5 becomes "abc" with the cursor at 3.
    State validate(QString& input, int& pos) const override {
        QString kept;
        kept.reserve(input.size());
        int newPos = pos;
        for (int i = 0; i < input.size(); ++i) {
            const QChar c = input.at(i);
            if (c == QLatin1Char('"') || c == QLatin1Char('*') || c == QLatin1Char(';') || c == QLatin1Char('|')) {
                // Only a character dropped before the cursor moves it back; one dropped after it
                // leaves the position as it was.
                if (i < pos) --newPos;
                continue;
            }
            kept.append(c);
        }
        input = kept;
        pos = newPos;
        return Acceptable;
    }
};

}  // namespace

// The controls must exist before Form_Load fills them. A task that cannot be loaded does not stop
// construction: the window is still created, with OK disabled.
w_Item::w_Item(const QDate& shownDate, std::function<void()> loadToDo, QWidget* parent)
    : QDialog(parent), shownDate_(shownDate), loadToDo_(std::move(loadToDo)) {
    setObjectName(QStringLiteral("w_Item"));
    BuildWindow();
    Form_Load();
}

w_Item::~w_Item() = default;

void w_Item::BuildWindow() {
    auto* top = new QVBoxLayout(this);
    auto* grid = new QGridLayout();
    top->addLayout(grid);

    auto* lblDesc = new QLabel(QStringLiteral("Description"), this);
    lblDesc->setObjectName(QStringLiteral("lblDesc"));
    txtTaskDesc = new QLineEdit(this);
    txtTaskDesc->setObjectName(QStringLiteral("txtTaskDesc"));
    txtTaskDesc->setMaxLength(kMaxText);
    // The edit is the validator's parent and deletes it.
    txtTaskDesc->setValidator(new DescriptionValidator(txtTaskDesc));
    lblDesc->setBuddy(txtTaskDesc);
    grid->addWidget(lblDesc, 0, 0);
    grid->addWidget(txtTaskDesc, 0, 1, 1, 2);

    auto* lblNotes = new QLabel(QStringLiteral("Notes"), this);
    lblNotes->setObjectName(QStringLiteral("lblNotes"));
    txtnotes = new QPlainTextEdit(this);
    txtnotes->setObjectName(QStringLiteral("txtnotes"));
    txtnotes->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    txtnotes->setTabChangesFocus(true);
    lblNotes->setBuddy(txtnotes);
    grid->addWidget(lblNotes, 1, 0, Qt::AlignTop);
    grid->addWidget(txtnotes, 1, 1, 1, 2);
    // QPlainTextEdit has no length limit of its own, so text beyond kMaxText is cut off here after
    // each change, whether typed, pasted or loaded.
    connect(txtnotes, &QPlainTextEdit::textChanged, this, [this] {
        const QString text = txtnotes->toPlainText();
        if (text.size() <= kMaxText) return;
        QTextCursor cursor = txtnotes->textCursor();
        // setPlainText puts the cursor back at the start, so its place is noted first, and held to
        // kMaxText because a position past the cut text would be out of range.
        const int at = std::min(cursor.position(), kMaxText);
        // Without the block, setPlainText would emit textChanged and enter this handler again.
        const QSignalBlocker block(txtnotes);
        txtnotes->setPlainText(text.left(kMaxText));
        cursor = txtnotes->textCursor();
        cursor.setPosition(at);
        txtnotes->setTextCursor(cursor);
    });

    fraPriority = new QGroupBox(QStringLiteral("Priority"), this);
    fraPriority->setObjectName(QStringLiteral("fraPriority"));
    auto* prio = new QHBoxLayout(fraPriority);
    priorities_ = new QButtonGroup(this);
    // The button's id in the group is the priority itself, so ChosenPriority can read it straight
    // from checkedId(). The filter lets a focus change to the button close the calendar.
    auto option = [this, prio](const char* name, const QString& caption, int priority) {
        auto* b = new QRadioButton(caption, fraPriority);
        b->setObjectName(QString::fromLatin1(name));
        prio->addWidget(b);
        priorities_->addButton(b, priority);
        b->installEventFilter(this);
        return b;
    };
    option1 = option("option1", QStringLiteral("Low"), 1);
    Option2 = option("Option2", QStringLiteral("Medium"), 2);
    Option3 = option("Option3", QStringLiteral("High"), 3);
    Option4 = option("Option4", QStringLiteral("Urgent"), 4);
    grid->addWidget(fraPriority, 2, 0, 1, 3);

    auto* lblComp = new QLabel(QStringLiteral("Complete By Date"), this);
    lblComp->setObjectName(QStringLiteral("lblComp"));
    ctDEditComp = new ctDEdit(ctDEdit::Kind::Date, this);
    ctDEditComp->setObjectName(QStringLiteral("ctDEditComp"));
    lblComp->setBuddy(ctDEditComp);
    grid->addWidget(lblComp, 3, 0);
    grid->addWidget(ctDEditComp, 3, 1);

    auto* lblEntered = new QLabel(QStringLiteral("Date Entered"), this);
    lblEntered->setObjectName(QStringLiteral("lblEntered"));
    lbldate = new QLabel(this);
    lbldate->setObjectName(QStringLiteral("lbldate"));
    grid->addWidget(lblEntered, 4, 0);
    grid->addWidget(lbldate, 4, 1);
    grid->setColumnStretch(2, 1);

    auto* buttons = new QHBoxLayout();
    btnOK = new QPushButton(QStringLiteral("&OK"), this);
    btnOK->setObjectName(QStringLiteral("btnOK"));
    // Enter in the one-line description presses OK; in the notes box it starts a new line.
    btnOK->setDefault(true);
    btnCancel = new QPushButton(QStringLiteral("&Cancel"), this);
    btnCancel->setObjectName(QStringLiteral("btnCancel"));
    cmdHelp = new QPushButton(QStringLiteral("&Help"), this);
    cmdHelp->setObjectName(QStringLiteral("cmdHelp"));
    buttons->addStretch(1);
    buttons->addWidget(btnOK);
    buttons->addWidget(btnCancel);
    buttons->addWidget(cmdHelp);
    top->addLayout(buttons);

    // The calendar drops over the fields under the due-date box; it is no part of the layout.
    ctDateCDrop = new vl::controls::ctDate(this);
    // As a child of the window it is placed in window coordinates, and it stays hidden until the
    // due-date box asks for it.
    ctDateCDrop->setObjectName(QStringLiteral("ctDateCDrop"));
    ctDateCDrop->hide();

    txtTaskDesc->installEventFilter(this);
    txtnotes->installEventFilter(this);

    connect(btnOK, &QPushButton::clicked, this, [this] { btnOK_Click(); });
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);  // Escape too
    connect(cmdHelp, &QPushButton::clicked, this, [this] { cmdHelp_Click(); });
    connect(ctDEditComp, &ctDEdit::DropDown, this, [this] { ctDEditComp_DropDown(); });
    connect(ctDEditComp, &ctDEdit::Spin, this, [this](int direction) { ctDEditComp_Spin(direction); });
    connect(ctDEditComp, &ctDEdit::InvalidEntry, this, [this](int) { ctDEditComp_InvalidEntry(); });
    connect(ctDateCDrop, &vl::controls::ctDate::DatePicked, this, [this] { ctDateCDrop_DatePicked(); });
}

void w_Item::Form_Load() {
    SchedulerState& s = State();
    vl::controls::ApplyXPStyle(this);
    ctDEditComp->SetEntryDateOrder(s.DateOrder);
    // The id is kept in the window, so OK writes to the task that was loaded even if the shared
    // state has moved on since.
    taskId_ = s.ToDoTaskId;
    addMode_ = taskId_ == -1;

    if (addMode_) {
        setWindowTitle(QStringLiteral("Add To Do"));
        // A new task is entered under the day passed to the constructor, which need not be today.
        entered_ = shownDate_;
        lbldate->setText(ShortDateText(entered_, s.DateOrder));
        option1->setChecked(true);
        return;
    }

    setWindowTitle(QStringLiteral("Edit To Do"));
    // A missing row and a database error end in the same message; error stays empty when the row
    // was simply not found.
    std::optional<ToDoTask> task;
    QString error;
    try {
        task = ReadToDo(MainDb(), taskId_);
    } catch (const vl::db::DbError& e) {
        error = e.Description();
    }
    if (!task) {
        MsgBox(QStringLiteral("Unable to load Task. Another user may have deleted this task. ") + error, vbExclamation,
               QStringLiteral("Error"));
        // Nothing was loaded, so an OK would write blank fields over a task that may still exist.
        // Cancel and Help keep working.
        btnOK->setEnabled(false);
        return;
    }
    txtTaskDesc->setText(task->task);
    txtnotes->setPlainText(task->notes);
    entered_ = task->entered;
    lbldate->setText(ShortDateText(task->entered, s.DateOrder));
    if (task->due.isValid())
        ctDEditComp->SetDateValue(vl::controls::DateToSerial(task->due));
    else
        ctDEditComp->SetValue(-1);
    // Priorities of 4 and up share Option4, so a stored 5 is written back as 4 when the task is
    // saved.
    const std::int64_t p = task->priority.value_or(0);
    if (p == 1) option1->setChecked(true);
    else if (p == 2) Option2->setChecked(true);
    else if (p == 3) Option3->setChecked(true);
    else if (p >= 4) Option4->setChecked(true);
    // 0, a negative value or none: no option, and OK asks for one.
}

// checkedId() is -1 when no button is checked; that becomes 0, the one value btnOK_Click tests
// for.
int w_Item::ChosenPriority() const {
    const int id = priorities_->checkedId();
    return id >= 1 && id <= 4 ? id : 0;
}

// Checks the input, writes it, refreshes the list and closes, in that order. Any failure returns
// before accept(), so the window stays open with what the user typed.
void w_Item::btnOK_Click() {
    if (txtTaskDesc->text().trimmed().isEmpty()) {
        MsgBox(QStringLiteral("No item entered!"), vbExclamation, QStringLiteral("Warning"));
        txtTaskDesc->setFocus();
        return;
    }
    const int priority = ChosenPriority();
    if (priority == 0) {
        // A task without one of the four priorities would have no place in the list.
        MsgBox(QStringLiteral("No priority selected!"), vbExclamation, QStringLiteral("Warning"));
        option1->setFocus();
        return;
    }

    ToDoEntry entry;
    // Trimming served only the test for emptiness; the description is stored with its outer
    // spaces.
    entry.task = txtTaskDesc->text();
    entry.priority = static_cast<std::int16_t>(priority);
    const int due = ctDEditComp->DateValue();
    // The 1 of an empty edit is below kFirstDueSerial, so entry.due is an invalid QDate, which the
    // write stores as Null.
    entry.due = due < kFirstDueSerial ? QDate() : vl::controls::SerialToDate(due);
    entry.notes = txtnotes->toPlainText();  // an emptied box clears the stored notes

    if (addMode_) {
        try {
            // The provider is read from the shared state at this moment, not when the window
            // opened.
            AddToDo(MainDb(), State().ProviderId, entered_, entry);
        } catch (const vl::db::DbError& e) {
            ReportDbError(QStringLiteral("Error adding task. Try again. "), e);
            return;
        }
    } else {
        try {
            // False means that no row has this TaskId any more, for example after a deletion
            // elsewhere while the window was open. It raises no exception, so it needs its own
            // message.
            if (!UpdateToDo(MainDb(), taskId_, entry)) {
                MsgBox(QStringLiteral("Error saving task. Try again. "), vbExclamation, QStringLiteral("Error"));
                return;
            }
        } catch (const vl::db::DbError& e) {
            ReportDbError(QStringLiteral("Error saving task. Try again. "), e);
            return;
        }
    }
    // Runs only after a successful write, so the reload can read the new values. An empty callback
    // is allowed and skipped.
    if (loadToDo_) loadToDo_();
    accept();
}

void w_Item::cmdHelp_Click() {
    ShowHelp(172);
}

// Works as a toggle: a hidden calendar is shown and a visible one hidden. Values under 10, such as
// the 1 of an empty edit, are not handed to the calendar as a picked date.
void w_Item::ctDEditComp_DropDown() {
    if (ctDEditComp->DateValue() < 10)
        ctDateCDrop->DropDown();
    else
        ctDateCDrop->SetPickedDate(ctDEditComp->DateValue());
    if (ctDateCDrop->isHidden()) {
        // The point is the lower left corner of the due-date box in window coordinates, which
        // move() expects for a child of the window. No layout sizes the calendar, hence
        // adjustSize(), and raise() puts it above the fields it covers.
        const QPoint below = ctDEditComp->mapTo(this, QPoint(0, ctDEditComp->height()));
        ctDateCDrop->adjustSize();
        ctDateCDrop->move(below);
        ctDateCDrop->show();
        ctDateCDrop->raise();
    } else {
        ctDateCDrop->hide();
    }
}

// The picked day goes only into the due-date box; it reaches the database with OK.
void w_Item::ctDateCDrop_DatePicked() {
    ctDEditComp->SetDateValue(ctDateCDrop->PickedDate());
    ctDateCDrop->hide();
}

// Direction 0 goes one day forward, anything else one day back. From an empty edit, one step
// forward gives 1 + 1 = 2, still below kFirstDueSerial and so saved as no date.
void w_Item::ctDEditComp_Spin(int direction) {
    ctDEditComp->SetDateValue(ctDEditComp->DateValue() + (direction == 0 ? 1 : -1));
}

// The entry is replaced first and selected afterwards, so the selection covers the new content.
void w_Item::ctDEditComp_InvalidEntry() {
    ctDEditComp->SetValue(1);
    ctDEditComp->SelectText();
    QApplication::beep();
}

// Focus reaching the description, the notes or a priority button closes an open calendar. The
// event is only watched and then passed to the base class, so the control still gets its focus.
// The pointer test is there because filters are installed before the calendar is created.
bool w_Item::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::FocusIn && ctDateCDrop && !ctDateCDrop->isHidden()) ctDateCDrop->hide();
    return QDialog::eventFilter(watched, event);
}

// ActivationChange comes on losing activation as well as on gaining it; isActiveWindow() leaves
// only the gain.
void w_Item::changeEvent(QEvent* event) {
    QDialog::changeEvent(event);
    if (event->type() == QEvent::ActivationChange && isActiveWindow() && State().AllowSizing)
        vl::controls::EnableFormResize(this);
}

// QDialog sends both accept() and reject() through here, so OK, Cancel and Escape all hand
// activation back. The base call comes first so that the dialog is hidden before the other window
// is activated.
void w_Item::done(int result) {
    QDialog::done(result);
    // The day view's window comes to the front again.
    if (QWidget* p = parentWidget()) {
        // The parent may be a widget inside the window, so its top-level window is the one
        // activated.
        if (QWidget* top = p->window()) top->activateWindow();
    }
}

}  // namespace vl::views::day

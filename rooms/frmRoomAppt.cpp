// The room booking dialog: the time spin buttons, the checks of what was typed and the save of a
// new or changed booking.
#include "rooms/frmRoomAppt.h"

#include "core/dezazida.h"
#include "platform/controls/WindowHelpers.h"
#include "platform/controls/ctDEdit.h"
#include "platform/controls/ctDateSerial.h"
#include "platform/ui/MsgBox.h"
#include "rooms/roomsdb.h"

#include <QApplication>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>

namespace vl::rooms {

using vl::controls::ctDEdit;
using vl::core::State;
using namespace vl::ui;

namespace {

// Lets the user enter or change one room booking: date, start, end and description. The spin
// handlers step the values, and input that a box rejects is replaced by a value that fails the
// checks on OK. cmdOk_Click runs those checks, then calls SaveNew or SaveUpdate depending on
// OkTag, and closes the dialog when they return true. The caller must set RoomId or BookingKey and
// OkTag before that. Saved() tells whether something was written, which the dialog's result alone
// does not.
void SpinTime(ctDEdit* e, int direction) {
    const int v = e->TimeValue();
    if (direction == 0) {
        // Going up stops at 1440, the end of the day. A box without a time holds -1, and max(0, -1
        // + 1) makes its first step up midnight.
        if (v < 1440) e->SetTimeValue(std::max(0, v + 1));
    } else if (v >= 1) {
        // Going down stops at 0, and a box at -1 stays as it is.
        e->SetTimeValue(v - 1);
    }
}

}  // namespace

frmRoomAppt::frmRoomAppt(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("frmRoomAppt"));
    setWindowTitle(QStringLiteral("Room Schedule"));
    auto* grid = new QGridLayout(this);
    auto label = [this](const char* text) { return new QLabel(QString::fromLatin1(text), this); };
    lblRoom = new QLabel(this);
    lblRoom->setObjectName(QStringLiteral("lblRoom"));
    ctedate = new ctDEdit(ctDEdit::Kind::Date, this);
    ctedate->setObjectName(QStringLiteral("ctedate"));
    ctstart = new ctDEdit(ctDEdit::Kind::Time, this);
    ctstart->setObjectName(QStringLiteral("ctstart"));
    ctend = new ctDEdit(ctDEdit::Kind::Time, this);
    ctend->setObjectName(QStringLiteral("ctend"));
    txtsubject = new QPlainTextEdit(this);
    txtsubject->setObjectName(QStringLiteral("txtsubject"));
    cmdOk = new QPushButton(QStringLiteral("Ok"), this);
    cmdOk->setObjectName(QStringLiteral("cmdOk"));
    cmdOk->setDefault(false);
    cmdOk->setAutoDefault(false);
    cmdCancel = new QPushButton(QStringLiteral("&Cancel"), this);
    cmdCancel->setObjectName(QStringLiteral("cmdCancel"));
    cmdCancel->setAutoDefault(false);

    grid->addWidget(label("Room:"), 0, 0);
    grid->addWidget(lblRoom, 0, 1, 1, 3);
    grid->addWidget(label("Date:"), 1, 0);
    grid->addWidget(ctedate, 1, 1);
    grid->addWidget(label("Start Time:"), 2, 0);
    grid->addWidget(ctstart, 2, 1);
    grid->addWidget(label("End Time:"), 2, 2);
    grid->addWidget(ctend, 2, 3);
    grid->addWidget(label("Description:"), 3, 0, 1, 4);
    grid->addWidget(txtsubject, 4, 0, 1, 4);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(cmdOk);
    buttons->addWidget(cmdCancel);
    grid->addLayout(buttons, 5, 0, 1, 4);

    connect(cmdOk, &QPushButton::clicked, this, [this] { cmdOk_Click(); });
    connect(cmdCancel, &QPushButton::clicked, this, [this] { cmdCancel_Click(); });
    connect(ctedate, &ctDEdit::Spin, this, [this](int direction) {
        // A value below the first date serial is no date, so there is nothing to step from.
        // Otherwise one serial is one day.
        if (ctedate->DateValue() < vl::controls::kFirstDateSerial) return;
        if (direction == 0) ctedate->SetDateValue(ctedate->DateValue() + 1);
        if (direction == 1) ctedate->SetDateValue(ctedate->DateValue() - 1);
    });
    connect(ctstart, &ctDEdit::Spin, this, [this](int direction) { SpinTime(ctstart, direction); });
    connect(ctend, &ctDEdit::Spin, this, [this](int direction) { SpinTime(ctend, direction); });
    connect(ctedate, &ctDEdit::InvalidEntry, this, [this](int) {
        // The value 1 lies below the 100 that cmdOk_Click asks for, so a rejected date cannot be
        // saved. The text is selected so that typing replaces it.
        ctedate->SetValue(1);
        ctedate->SelectText(0, 10);
    });
    for (ctDEdit* e : {ctstart, ctend}) {
        // The pointer is captured by value, because the loop variable is gone by the time the
        // signal arrives.
        connect(e, &ctDEdit::InvalidEntry, this, [e](int) {
            e->SetValue(-1);
            e->SelectText(0, 5);
            QApplication::beep();
        });
    }

    // The Description takes what its column holds, never more.
    try {
        limit_ = BookingTextWidth();
    } catch (const vl::db::DbError&) {
        // The dialog still opens when the column width cannot be read, and takes 100 characters
        // then.
        limit_ = 100;
    }
    // Cuts typed or pasted text back to the limit. setPlainText emits textChanged again, but the
    // nested call finds the text short enough and returns at once.
    connect(txtsubject, &QPlainTextEdit::textChanged, this, [this] {
        const QString t = txtsubject->toPlainText();
        if (t.size() <= limit_) return;
        QTextCursor c = txtsubject->textCursor();
        // With a limit of 100 and the cursor at 105 after a paste, the cursor ends at 100; a
        // position inside the limit is kept.
        const int pos = std::min(c.position(), limit_);
        txtsubject->setPlainText(t.left(limit_));
        // Setting the text resets the cursor, and textCursor() returns a copy, so the copy must be
        // moved and then handed back.
        c = txtsubject->textCursor();
        c.setPosition(pos);
        txtsubject->setTextCursor(c);
    });

    // The form's Load.
    vl::controls::ApplyXPStyle(this);
    ctstart->SetUse24Hour(State().MilitaryTime);
    ctend->SetUse24Hour(State().MilitaryTime);
    ctedate->SetEntryDateOrder(State().DateOrder);
    resize(420, 300);
}

frmRoomAppt::~frmRoomAppt() = default;

void frmRoomAppt::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    if (State().AllowSizing) vl::controls::EnableFormResize(this);
}

// Returns nothing, so cmdOk_Click can show the message, set the focus and leave in one statement,
// with the dialog still open.
void frmRoomAppt::Refuse(const QString& text, const QString& title, QWidget* focus) {
    MsgBox(text, vbExclamation, title);
    focus->setFocus();
}

// The first check that fails ends the attempt, so the user sees one message at a time, with the
// focus on the box to correct.
void frmRoomAppt::cmdOk_Click() {
    const QString missing = QStringLiteral("Missing Data");
    if (ctedate->Value() < 100) return Refuse(QStringLiteral("Enter a valid date."), missing, ctedate);
    if (ctstart->TimeValue() < 0) return Refuse(QStringLiteral("Enter valid start time."), missing, ctstart);
    if (ctend->Value() < 1) return Refuse(QStringLiteral("Enter valid end time."), missing, ctend);
    // Equal times are refused as well: 540 to 540 fails, 540 to 541 passes. A booking therefore
    // cannot run past midnight.
    if (ctstart->TimeValue() >= ctend->TimeValue())
        return Refuse(QStringLiteral("End time must be greater than start time"), QStringLiteral("Invalid Data"), ctstart);
    if (txtsubject->toPlainText().isEmpty())
        return Refuse(QStringLiteral("No Subject for appointment time entered."), missing, txtsubject);
    // Any tag other than "NEW" changes the booking of BookingKey.
    const bool ok = OkTag == QLatin1String("NEW") ? SaveNew() : SaveUpdate();
    if (ok) accept();
}

void frmRoomAppt::cmdCancel_Click() {
    reject();
}

// Writes a booking for RoomId. A return of 0 from InsertBooking counts as not saved and keeps the
// dialog open, with no message from here.
bool frmRoomAppt::SaveNew() {
    try {
        if (InsertBooking(RoomId, vl::controls::SerialToDate(ctedate->DateValue()), ctstart->TimeValue(), ctend->TimeValue(),
                          txtsubject->toPlainText()) == 0)
            return false;
    } catch (const vl::db::DbError& e) {
        vl::core::ReportDbError(QStringLiteral("Error saving. "), e);
        return false;  // the input stays for another try
    }
    saved_ = true;
    return true;
}

// The result says whether the dialog may close, not whether the booking was written. Two outcomes
// return true with saved_ still false.
bool frmRoomAppt::SaveUpdate() {
    BookingChange c;
    c.start = ctstart->TimeValue();
    c.end = ctend->TimeValue();
    // Set because this dialog edits the date and the text along with the two times.
    c.withDateAndText = true;
    c.date = vl::controls::SerialToDate(ctedate->DateValue());
    c.text = txtsubject->toPlainText();
    WriteOutcome outcome;
    try {
        outcome = SaveBooking(BookingKey, c);
    } catch (const vl::db::DbError& e) {
        vl::core::ReportDbError(QStringLiteral("Error saving. "), e);
        return false;
    }
    // The dialog stays open with the input intact, and no message is shown here.
    if (outcome == WriteOutcome::Refused) return false;
    if (outcome == WriteOutcome::Vanished) {
        MsgBox(QStringLiteral("Error saving. Another user may have deleted this assignment."), vbExclamation,
               QStringLiteral("Error"));
        return true;  // nothing left to save to; the reload shows it gone
    }
    // A linked booking cannot be changed from this dialog, so it closes after the message and
    // Saved() stays false.
    if (outcome == WriteOutcome::Linked) {
        MsgBox(QStringLiteral("Unable to change this room slot in Room Scheduler. This room slot is associated with a "
                              "scheduled event or appointment."),
               vbInformation);
        return true;
    }
    saved_ = true;
    return true;
}

}  // namespace vl::rooms

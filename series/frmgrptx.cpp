// The group session dialog: the group's members, their scheduled and kept marks and phones,
// and the save of the session.
#include "series/frmgrptx.h"

#include "core/AppointmentConflict.h"
#include "core/apptcodes.h"
#include "core/appthelpers.h"
#include "core/auditlog.h"
#include "core/bookingguard.h"
#include "core/currentview.h"
#include "core/dezazida.h"
#include "core/lookups.h"
#include "core/rights.h"
#include "core/utilities.h"
#include "editor/EditorBoxes.h"
#include "editor/frmnore.h"
#include "platform/controls/WindowHelpers.h"
#include "platform/controls/ctDEdit.h"
#include "platform/controls/ctDateSerial.h"
#include "platform/controls/ctList.h"
#include "platform/ui/BusyPointer.h"
#include "platform/ui/Launch.h"
#include "platform/ui/MsgBox.h"

#include <QApplication>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace vl::series {

using vl::controls::ctDEdit;
using vl::core::MainDb;

namespace {

// Column numbers of ctList1, counted from 1 in the order in which BuildWindow adds the columns;
// the list's rows are counted from 0. kSchd and kKept hold check marks, the other three hold text.
// Reordering the AddColumn calls means changing these numbers too.
constexpr int kSchd = 1, kName = 2, kKept = 3, kHome = 4, kWork = 5;
// Times are minutes after midnight, so 1440 is 24 * 60, the end of the day. It is the upper stop
// for spinning the time boxes.
constexpr int kLastMinute = 1440;

}  // namespace

// NewApptMode is read once into newSession_, and the rest of the dialog goes by that copy when it
// chooses between booking and editing. BuildWindow has to come first because it creates the
// widgets and connects their signals; the three loaders then fill the lists with those signals
// blocked. The caller follows with Preset and then shows the dialog.
frmgrptx::frmgrptx(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("frmgrptx"));
    const vl::core::SchedulerState& s = vl::core::State();
    newSession_ = s.NewApptMode;
    setWindowTitle(newSession_ ? QStringLiteral("New Group Appointment") : QStringLiteral("Edit Group Appointment"));
    BuildWindow();
    vl::controls::ApplyXPStyle(this);
    ctedate->SetEntryDateOrder(s.DateOrder);
    for (ctDEdit* t : {ctstart, ctend}) {
        t->SetUse24Hour(s.MilitaryTime);
        t->SetShowAmPm(!s.MilitaryTime);
    }
    // Ok starts disabled and is switched by Reevaluate, or by showEvent for a stored session.
    cmdOk->setEnabled(false);
    FirstActivation = true;
    loadgroups();
    loadlocs();
    loadroomslist();
    // The day view's session is on the main window's date.
    if (s.CurrentView == 1) {
        // The box is hidden but still in use: loadmembers and saveappt read the date that Preset
        // puts into it.
        ctedate->hide();
        lbldate->hide();
    }
    // Attendance belongs to a stored session, so a new one has no button for marking everybody
    // kept.
    if (newSession_) cmdkept->hide();
    SessionChanged = false;
}

void frmgrptx::BuildWindow() {
    auto* root = new QVBoxLayout(this);
    auto* fraGroup = new QGroupBox(QStringLiteral("Select Group and Location"), this);
    auto* g1 = new QGridLayout(fraGroup);
    cbogroup = new QComboBox(fraGroup);
    cbogroup->setObjectName(QStringLiteral("cbogroup"));
    cbolocation = new QComboBox(fraGroup);
    cbolocation->setObjectName(QStringLiteral("cbolocation"));
    cbolocation->setEditable(true);
    cbolocation->setInsertPolicy(QComboBox::NoInsert);
    cbolocation->lineEdit()->setMaxLength(50);
    vl::editor::RefuseSeparators(cbolocation);
    vl::controls::AttachAutoComplete(cbolocation);
    cborooms = new QComboBox(fraGroup);
    cborooms->setObjectName(QStringLiteral("cborooms"));
    // This combo is not editable, so the user has no entry to pick for "no room". The filter lets
    // the Delete key do that, see eventFilter.
    cborooms->installEventFilter(this);
    cmdrooms = new QPushButton(QStringLiteral("Browse..."), fraGroup);
    cmdrooms->setObjectName(QStringLiteral("cmdrooms"));
    g1->addWidget(new QLabel(QStringLiteral("Group:"), fraGroup), 0, 0);
    g1->addWidget(cbogroup, 0, 1, 1, 2);
    g1->addWidget(new QLabel(QStringLiteral("Location:"), fraGroup), 1, 0);
    g1->addWidget(cbolocation, 1, 1, 1, 2);
    g1->addWidget(new QLabel(QStringLiteral("Room:"), fraGroup), 2, 0);
    g1->addWidget(cborooms, 2, 1);
    g1->addWidget(cmdrooms, 2, 2);
    // When beside the group: one column of every frame is taller than a 800 px screen.
    auto* groupWhen = new QHBoxLayout;
    groupWhen->addWidget(fraGroup, 1);
    root->addLayout(groupWhen);

    auto* fraWhen = new QGroupBox(QStringLiteral("When"), this);
    auto* g2 = new QGridLayout(fraWhen);
    lbldate = new QLabel(QStringLiteral("Date:"), fraWhen);
    lbldate->setObjectName(QStringLiteral("lbldate"));
    ctedate = new ctDEdit(ctDEdit::Kind::Date, fraWhen);
    ctedate->setObjectName(QStringLiteral("ctedate"));
    ctstart = new ctDEdit(ctDEdit::Kind::Time, fraWhen);
    ctstart->setObjectName(QStringLiteral("ctstart"));
    ctend = new ctDEdit(ctDEdit::Kind::Time, fraWhen);
    ctend->setObjectName(QStringLiteral("ctend"));
    g2->addWidget(lbldate, 0, 0);
    g2->addWidget(ctedate, 0, 1);
    g2->addWidget(new QLabel(QStringLiteral("Start Time:"), fraWhen), 1, 0);
    g2->addWidget(ctstart, 1, 1);
    g2->addWidget(new QLabel(QStringLiteral("End Time:"), fraWhen), 2, 0);
    g2->addWidget(ctend, 2, 1);
    groupWhen->addWidget(fraWhen);

    auto* fraMembers = new QGroupBox(QStringLiteral("Members"), this);
    auto* l3 = new QVBoxLayout(fraMembers);
    ctList1 = new vl::controls::ctList(fraMembers);
    ctList1->setObjectName(QStringLiteral("ctList1"));
    ctList1->AddColumn(QStringLiteral("Schd"), 40);
    ctList1->AddColumn(QStringLiteral("Name"), 160);
    ctList1->AddColumn(QStringLiteral("Kept"), 40);
    ctList1->AddColumn(QStringLiteral("H Phone"), 110);
    ctList1->AddColumn(QStringLiteral("W Phone"), 150);
    ctList1->ShowAtLeast(6);  // a group's members seen together
    cmdLoadMembers = new QPushButton(QStringLiteral("Load Members"), fraMembers);
    cmdLoadMembers->setObjectName(QStringLiteral("cmdLoadMembers"));
    cmdkept = new QPushButton(QStringLiteral("&Mark All Kept"), fraMembers);
    cmdkept->setObjectName(QStringLiteral("cmdkept"));
    cmdkept->setToolTip(QStringLiteral("Mark All as Kept"));
    l3->addWidget(ctList1);
    auto* mb = new QHBoxLayout;
    mb->addWidget(cmdLoadMembers);
    mb->addWidget(cmdkept);
    l3->addLayout(mb);
    root->addWidget(fraMembers, 1);

    auto* fraNote = new QGroupBox(QStringLiteral("Note"), this);
    auto* l4 = new QVBoxLayout(fraNote);
    txtnotes = new QPlainTextEdit(fraNote);
    txtnotes->setObjectName(QStringLiteral("txtnotes"));
    l4->addWidget(txtnotes);
    root->addWidget(fraNote);

    auto* buttons = new QHBoxLayout;
    cmdOk = new QPushButton(QStringLiteral("Ok"), this);
    cmdOk->setObjectName(QStringLiteral("cmdOk"));
    cmdcancel = new QPushButton(QStringLiteral("&Cancel"), this);
    cmdcancel->setObjectName(QStringLiteral("cmdcancel"));
    cmdhelp = new QPushButton(QStringLiteral("&Help"), this);
    cmdhelp->setObjectName(QStringLiteral("cmdhelp"));
    for (QPushButton* b : {cmdOk, cmdcancel, cmdhelp}) buttons->addWidget(b);
    root->addLayout(buttons);
    vl::editor::NoAutoDefaultButtons(this);

    // currentTextChanged fires for changes made in code as well as by the user, while activated,
    // connected next, fires only for a choice by the user. Members are therefore loaded from
    // activated, and code that sets the index has to call cbogroup_Click itself, as Preset does.
    connect(cbogroup, &QComboBox::currentTextChanged, this, [this] {
        Reevaluate();
        Changed();
    });
    connect(cbogroup, qOverload<int>(&QComboBox::activated), this, [this] { cbogroup_Click(); });
    // Also fires when an entry is picked from the list, so LocationTyped alone does not mean a new
    // name. cbolocation_LostFocus looks the text up in the list before it asks anything.
    connect(cbolocation, &QComboBox::editTextChanged, this, [this] {
        Changed();
        LocationTyped = true;
    });
    connect(cbolocation, qOverload<int>(&QComboBox::activated), this, [this] { Changed(); });
    vl::editor::OnLostFocus(cbolocation, [this] { cbolocation_LostFocus(); });
    connect(cborooms, &QComboBox::currentIndexChanged, this, [this] { Changed(); });
    connect(cmdrooms, &QPushButton::clicked, this, [this] {
        // The rooms' day is browsed in a window of its own over this dialog, which stays as it is.
        if (cborooms->count() < 1 || !vl::views::HasDayWindow(QStringLiteral("frmrooms"))) return;
        // The window gets the date and times now in the boxes, not those of the last save. Nothing
        // is taken back from it here; the room is still chosen in cborooms.
        vl::ui::BusyPointer busy;
        vl::core::State().ListEditorKind = 2;
        vl::views::HandOver h;
        h.date = vl::controls::SerialToDate(ctedate->DateValue());
        h.start = ctstart->TimeValue();
        h.end = ctend->TimeValue();
        vl::views::OpenDayWindow(QStringLiteral("frmrooms"), h);
    });
    // A new date does not reload the members. The list keeps the members found for the date at the
    // time of loading until the user refreshes it.
    connect(ctedate, &ctDEdit::Change, this, [this] {
        Reevaluate();
        Changed();
    });
    connect(ctedate, &ctDEdit::Spin, this, [this](int direction) {
        const int v = ctedate->DateValue();
        // An empty or invalid date is below the first serial and is not spun. Otherwise direction
        // 0 adds a day and any other direction takes one off, stopping at kFirstDateSerial.
        if (v < vl::controls::kFirstDateSerial) return;
        ctedate->SetDateValue(direction == 0 ? v + 1 : std::max(vl::controls::kFirstDateSerial, v - 1));
    });
    connect(ctedate, &ctDEdit::InvalidEntry, this, [this](int) {
        ctedate->SetValue(1);
        ctedate->SelectText(0, 10, true);
        QApplication::beep();
    });
    for (ctDEdit* t : {ctstart, ctend}) {
        connect(t, &ctDEdit::Change, this, [this] {
            Reevaluate();
            Changed();
        });
        connect(t, &ctDEdit::Spin, this, [t](int direction) {
            const int v = t->TimeValue();
            // Direction 0 goes up a minute, 1 goes down, and neither wraps round midnight: 1439
            // becomes 1440 and stays there, 1 becomes 0 and stays there.
            if (direction == 0 && v < kLastMinute) t->SetTimeValue(v + 1);
            else if (direction == 1 && v >= 1) t->SetTimeValue(v - 1);
        });
        connect(t, &ctDEdit::InvalidEntry, this, [t](int) {
            // -1 is the empty box, which okenabled and cmdOk_Click treat as a missing time.
            t->SetValue(-1);
            t->SelectText(0, 5, true);
            QApplication::beep();
        });
    }
    // The note is the second "|" field of the entry's note: a "|" would split it.
    connect(txtnotes, &QPlainTextEdit::textChanged, this, [this] {
        // Marked before the test for "|", because the signal is blocked while the cleaned text is
        // put back and this handler does not run a second time.
        Changed();
        const QString text = txtnotes->toPlainText();
        if (!text.contains(QLatin1Char('|'))) return;
        QString clean = text;
        clean.remove(QLatin1Char('|'));
        // Without the blocker setPlainText would call this handler again. It also puts the cursor
        // at the start, so the cursor is moved to the end for the user to type on: "a|b" becomes
        // "ab" with the cursor after the b.
        const QSignalBlocker quiet(txtnotes);
        txtnotes->setPlainText(clean);
        txtnotes->moveCursor(QTextCursor::End);
    });
    // Clearing Schd marks does not touch the Ok button, since okenabled counts rows and not marks.
    // A session can be saved with nobody scheduled.
    connect(ctList1, &vl::controls::ctList::CheckClick, this, [this](int row, int column, int) {
        Changed();
        // Attendance is recorded only on a stored session.
        if (newSession_ && column == kKept) ctList1->SetCellCheck(row, kKept, 0);
    });
    connect(cmdLoadMembers, &QPushButton::clicked, this, &frmgrptx::cmdLoadMembers_Click);
    connect(cmdkept, &QPushButton::clicked, this, &frmgrptx::cmdkept_Click);
    connect(cmdOk, &QPushButton::clicked, this, &frmgrptx::cmdOk_Click);
    connect(cmdcancel, &QPushButton::clicked, this, &frmgrptx::cmdcancel_Click);
    connect(cmdhelp, &QPushButton::clicked, this, [] { vl::ui::ShowHelp(106); });
}

// Index -1 makes saveappt use room 0, which removes the session's booking without adding another.
// Returning true keeps the key from the combo itself; other events go on to QDialog.
bool frmgrptx::eventFilter(QObject* watched, QEvent* event) {
    if (watched == cborooms && event->type() == QEvent::KeyPress &&
        static_cast<QKeyEvent*>(event)->key() == Qt::Key_Delete) {
        cborooms->setCurrentIndex(-1);  // no room
        return true;
    }
    return QDialog::eventFilter(watched, event);
}

// Preset runs before the first show and sets off the change signals, so SessionChanged is cleared
// here for a stored session. FirstActivation limits this to the first show; a later show event
// would otherwise throw away the mark of real edits. Ok is enabled whatever okenabled says,
// because with nothing changed it just closes the dialog.
void frmgrptx::showEvent(QShowEvent* event) {
    if (vl::core::State().AllowSizing) vl::controls::EnableFormResize(this);
    if (!newSession_ && FirstActivation) {
        // The caller's presets are no change of the user's.
        FirstActivation = false;
        SessionChanged = false;
        cmdOk->setEnabled(true);
    }
    QDialog::showEvent(event);
}

void frmgrptx::loadgroups() {
    // The signals are already connected, so filling the combo unblocked would run Reevaluate and
    // Changed for entries the user never chose.
    const QSignalBlocker quiet(cbogroup);
    cbogroup->clear();
    try {
        vl::db::Recordset rs = MainDb().Query(QStringLiteral("SELECT GroupID, GroupName FROM Groups ORDER BY lower(GroupName), GroupID"));
        // The GroupID travels as item data; ChosenGroupId reads it back, and Preset finds a stored
        // session's group by it.
        for (; !rs.Eof(); rs.MoveNext()) cbogroup->addItem(rs.Text("GroupName"), static_cast<int>(rs.Int("GroupID")));
    } catch (const vl::db::DbError& e) {
        vl::core::ReportDbError(QStringLiteral("Error loading groups. "), e);
    }
    // Adding the first item to an empty combo selects it. Index -1 undoes that, so a new session
    // starts without a group and the user has to choose one.
    cbogroup->setCurrentIndex(-1);
}

// Unlike loadgroups, this does not clear the combo first, and neither does loadroomslist, so a
// second call would list the entries twice. The blocker also keeps LocationTyped from being raised
// while the list is filled. A database error is reported and the dialog opens with the names read
// so far.
void frmgrptx::loadlocs() {
    const QSignalBlocker quiet(cbolocation);
    try {
        vl::db::Recordset rs = MainDb().Query(QStringLiteral("SELECT Location FROM Locations ORDER BY lower(Location)"));
        for (; !rs.Eof(); rs.MoveNext()) cbolocation->addItem(rs.Text("Location"));
    } catch (const vl::db::DbError& e) {
        vl::core::ReportDbError(QStringLiteral("Error loading locations. "), e);
    }
    cbolocation->setCurrentIndex(-1);
}

void frmgrptx::loadroomslist() {
    const QSignalBlocker quiet(cborooms);
    try {
        vl::db::Recordset rs = MainDb().Query(QStringLiteral("SELECT roomid, room FROM rooms ORDER BY lower(room), roomid"));
        for (; !rs.Eof(); rs.MoveNext()) cborooms->addItem(rs.Text("room"), static_cast<int>(rs.Int("roomid")));
    } catch (const vl::db::DbError& e) {
        vl::core::ReportDbError(QStringLiteral("Error loading room list. "), e);
    }
    cborooms->setCurrentIndex(-1);
    // Browsing needs at least one room and a registered rooms window. The click handler tests both
    // again, as a window can be registered or removed while the dialog exists.
    cmdrooms->setEnabled(cborooms->count() > 0 && vl::views::HasDayWindow(QStringLiteral("frmrooms")));
}

// Call it after construction and before the dialog is shown. For a new session it sets times and
// date only and leaves editKey_ at 0, which makes saveappt insert a row. For a stored one the
// order counts: editKey_ must be set before cbogroup_Click, because loadsavedmembers selects by
// it.
void frmgrptx::Preset(const vl::views::HandOver& h) {
    ctstart->SetTimeValue(h.start);
    ctend->SetTimeValue(h.end);
    ctedate->SetDateValue(vl::controls::DateToSerial(h.date));
    if (newSession_) return;
    editKey_ = h.key;
    if (editKey_ < 1) {
        // A view that hands no key over: the session is the selected item of its grid.
        if (vl::core::CurrentViewGrid* grid = vl::core::GetCurrentViewGrid())
            if (grid->SelectedItem() >= 1) editKey_ = grid->ItemKey(grid->SelectedItem()).trimmed().toInt();
    }
    // The session's own group: by its stored key, by its exact name when no key was stored.
    int index = h.groupId > 0 ? cbogroup->findData(h.groupId) : -1;
    // This also runs when a key was handed over but is not on the list, since findData then gives
    // -1 as well.
    if (index < 0) index = vl::editor::FindItemText(cbogroup, h.groupName);
    if (index < 0) {
        vl::ui::MsgBox(QStringLiteral("The group of this session (") + h.groupName +
                           QStringLiteral(") is no longer on the list of groups. Its members cannot be shown."),
                       vl::ui::vbExclamation, QStringLiteral("Group Not Found"));
    } else {
        // Setting the index in code does not emit activated, so the members are loaded by the
        // direct call that follows.
        cbogroup->setCurrentIndex(index);
        cbogroup_Click();
    }
    // A stored session stays with its group, also when that group was not found in the list.
    cbogroup->setEnabled(false);
    cbolocation->setEditText(h.location);
    txtnotes->setPlainText(h.note);
    // findData gives -1 for a room that is not on the list, and the combo then shows no room.
    if (h.roomId > 0) cborooms->setCurrentIndex(cborooms->findData(h.roomId));
}

// 0 stands for no group chosen, so callers need not test the index before reading the item data.
std::int32_t frmgrptx::ChosenGroupId() const {
    return cbogroup->currentIndex() < 0 ? 0 : cbogroup->currentData().toInt();
}

// Uses the same test as cmdLoadMembers_Click: with rows in the list the button refreshes, with
// none it loads. Call it after anything that fills or clears the list.
void frmgrptx::MembersCaption() {
    cmdLoadMembers->setText(ctList1->ListCount() > 0 ? QStringLiteral("Refresh Members") : QStringLiteral("Load Members"));
}

void frmgrptx::Reevaluate() {
    cmdOk->setEnabled(okenabled());
}

// Covers only what must be present: a group, both times and at least one member row, ticked or
// not. The order of the times and the date are left to cmdOk_Click, which can tell the user what
// is wrong.
bool frmgrptx::okenabled() const {
    // 00:00 is a time: only an empty box (-1) is missing.
    return cbogroup->currentIndex() >= 0 && ctstart->Value() >= 0 && ctend->Value() >= 0 && ctList1->ListCount() > 0;
}

// The data string is kept as the row's tag in the form id|account|home phone. saveappt takes
// fields 1 and 2 from it, so both loaders must build it in that order. Both marks start at 0 and
// the caller sets those it needs.
int frmgrptx::AddMemberRow(const QString& name, const QString& homePhone, const QString& workPhone, const QString& data) {
    const int row = ctList1->AddItem(QStringLiteral(";;;;"));
    ctList1->SetCellText(row, kName, name);
    ctList1->SetCellText(row, kHome, homePhone);
    ctList1->SetCellText(row, kWork, workPhone);
    ctList1->SetRowTag(row, data);
    ctList1->SetCellCheck(row, kSchd, 0);
    ctList1->SetCellCheck(row, kKept, 0);
    return row;
}

// Lists patients whose active membership covers the session date, first and last day included: one
// running from 10 to 20 March is listed on both the 10th and the 20th, whatever the time of day
// stored. A membership without a patient record is dropped by the inner join. Patient ids are
// matched without regard to case.
void frmgrptx::loadmembers(std::int32_t groupId) {
    ctList1->ClearRows();
    const QDate day = vl::controls::SerialToDate(ctedate->DateValue());
    try {
        // Memberships by whole days; the group's leader plays no part in who is listed.
        vl::db::Recordset rs = MainDb().Query(QStringLiteral(
            "SELECT p.id, p.last_name, p.first_name, p.acctnbr, p.telephone_h, p.telephone_b "
            "FROM GroupMembers m INNER JOIN patient_info p ON lower(p.id) = lower(m.PatientID) "
            "WHERE m.GroupID = ? AND m.activestatus = 1 AND m.startDate IS NOT NULL "
            "AND CAST(m.startDate AS date) <= CAST(? AS date) "
            "AND (m.enddate IS NULL OR CAST(m.enddate AS date) >= CAST(? AS date)) "
            "ORDER BY lower(p.last_name), lower(p.first_name), p.id"),
            {groupId, day, day});
        for (; !rs.Eof(); rs.MoveNext()) {
            vl::core::PatientContact contact;
            contact.telephone_h = rs.Text("telephone_h");
            contact.telephone_b = rs.Text("telephone_b");
            const int row = AddMemberRow(rs.Text("last_name") + QStringLiteral(", ") + rs.Text("first_name"),
                                         vl::core::FormatPatientPhone(contact, QStringLiteral("telephone_h")),
                                         vl::core::FormatPatientPhone(contact, QStringLiteral("telephone_b")),
                                         rs.Text("id") + QLatin1Char('|') + rs.Text("acctnbr") + QLatin1Char('|') +
                                             rs.Text("telephone_h"));
            // Members of a new session start as scheduled. For a stored session the marks stay at
            // 0 here, and the refresh in cmdLoadMembers_Click sets them afterwards.
            if (newSession_) ctList1->SetCellCheck(row, kSchd, 1);
        }
    } catch (const vl::db::DbError& e) {
        vl::core::ReportDbError(QStringLiteral("Error loading groups members. "), e);
    }
}

// Reads the rows stored under editKey_ and ignores the group's present membership. The left join
// keeps a member whose patient record is gone, with the saved name and no current phones.
void frmgrptx::loadsavedmembers() {
    ctList1->ClearRows();
    try {
        // The saved name, with the patient's current phones, in one read.
        vl::db::Recordset rs = MainDb().Query(QStringLiteral(
            "SELECT g.PatientId, g.PatientAcct, g.PatientName, g.Kept, g.HPhone, p.telephone_h, p.telephone_b "
            "FROM AppointmentsGroup g LEFT JOIN patient_info p ON lower(p.id) = lower(g.PatientId) "
            "WHERE g.nKeyId = ? ORDER BY lower(g.PatientName), g.PatientId"),
            {editKey_});
        for (; !rs.Eof(); rs.MoveNext()) {
            vl::core::PatientContact contact;
            contact.telephone_h = rs.Text("telephone_h");
            contact.telephone_b = rs.Text("telephone_b");
            const int row = AddMemberRow(rs.Text("PatientName"),
                                         vl::core::FormatPatientPhone(contact, QStringLiteral("telephone_h")),
                                         vl::core::FormatPatientPhone(contact, QStringLiteral("telephone_b")),
                                         rs.Text("PatientId") + QLatin1Char('|') + rs.Text("PatientAcct") +
                                             QLatin1Char('|') + rs.Text("HPhone"));
            // saveappt stores scheduled members only, so a stored row is by itself a scheduled
            // one.
            ctList1->SetCellCheck(row, kSchd, 1);
            ctList1->SetCellCheck(row, kKept, rs.Int("Kept") == 1 ? 1 : 0);
        }
    } catch (const vl::db::DbError& e) {
        vl::core::ReportDbError(QStringLiteral("Error loading groups members. "), e);
    }
}

// Runs on the user's choice of a group and from Preset. The caption and the Ok button depend on
// the number of rows, so they are brought up to date after loading.
void frmgrptx::cbogroup_Click() {
    if (newSession_)
        loadmembers(ChosenGroupId());
    else
        loadsavedmembers();
    MembersCaption();
    Reevaluate();
    Changed();
}

void frmgrptx::cmdLoadMembers_Click() {
    if (cbogroup->currentIndex() < 0) return;
    // With an empty list there is nothing to lose and the members are loaded at once. With rows
    // present the user is asked first, because reloading builds the rows anew and sets their Kept
    // marks back to 0.
    if (ctList1->ListCount() == 0) {
        loadmembers(ChosenGroupId());
        Changed();
    } else if (vl::ui::MsgBox(QStringLiteral("Refreshing members will delete the members displayed and re-load members "
                                             "based on their effective dates in group. You will need to re-check "
                                             "attendance for each. Continue?"),
                              vl::ui::vbYesNo, QStringLiteral("Veltrane")) == vl::ui::vbYes) {
        // The saved members are replaced only when the session is saved.
        loadmembers(ChosenGroupId());
        // loadmembers ticks Schd by itself only for a new session; this loop does it for a stored
        // one.
        for (int row = 0; row < ctList1->ListCount(); ++row) ctList1->SetCellCheck(row, kSchd, 1);
        Changed();
    }
    MembersCaption();
    Reevaluate();
}

void frmgrptx::cmdkept_Click() {
    // Copies Schd into Kept row by row, in both directions: a scheduled member becomes kept, and
    // an unscheduled one loses a Kept mark it may have had.
    for (int row = 0; row < ctList1->ListCount(); ++row) ctList1->SetCellCheck(row, kKept, ctList1->CellCheck(row, kSchd));
    Changed();
}

// Offers to add a typed location to the stored list. It acts only on text that is not blank, was
// changed since the last time focus was lost, and is not in the combo yet.
void frmgrptx::cbolocation_LostFocus() {
    const QString text = cbolocation->currentText();
    if (!text.trimmed().isEmpty() && LocationTyped && vl::editor::FindItemText(cbolocation, text) < 0) {
        {
            const QSignalBlocker quiet(cbolocation);
            // The name joins the combo before the question, so it is found there next time and the
            // user is not asked about it again in this dialog, whatever the answer. Adding an item
            // can change the selection, so the index is reset and the typed text put back, with
            // signals blocked so that this does not count as typing.
            cbolocation->addItem(text);
            cbolocation->setCurrentIndex(-1);
            cbolocation->setEditText(text);
        }
        // The right is tested first; without it the question is not asked and nothing is inserted.
        // The name still stays in the combo and in the session.
        if (vl::core::RequireSchedulerRight(vl::core::SchedulerRight::Write) &&
            vl::ui::MsgBox(QStringLiteral("Location is not on the list. Do you want to add it?"), vl::ui::vbYesNo,
                           QStringLiteral("Item Not Found")) == vl::ui::vbYes) {
            try {
                MainDb().Execute(QStringLiteral("INSERT INTO Locations (Location) VALUES (?)"), {text});
            } catch (const vl::db::DbError&) {
                // The session keeps the typed name either way.
            }
        }
    }
    LocationTyped = false;
}

void frmgrptx::cmdcancel_Click() {
    vl::core::SchedulerState& s = vl::core::State();
    if (s.NewApptMode) {
        // The mode lives in the shared scheduler state and would outlast the dialog. The time
        // selection is then dropped through a callback, which may not be set and is therefore
        // tested before the call.
        s.NewApptMode = false;
        const auto& roads = vl::editor::frmnore::CurrentRoads();
        if (roads.dropTimeSelection) roads.dropTimeSelection(s.CurrentView);
    }
    reject();
}

void frmgrptx::cmdOk_Click() {
    // An unchanged session is closed without any check or write, so looking at a stored session
    // leaves no audit row.
    if (!SessionChanged) {
        accept();
        return;
    }
    if (cbogroup->currentIndex() < 0) return;
    const vl::core::SchedulerState& s = vl::core::State();
    // Shows the message and puts the focus on the box to correct. It returns nothing, which is why
    // the checks below can return its call directly.
    auto missing = [](const QString& text, QWidget* focus) {
        vl::ui::MsgBox(text, vl::ui::vbExclamation, QStringLiteral("Missing Data"));
        focus->setFocus();
    };
    if (s.CurrentView != 1 && s.CurrentView != 2 && s.CurrentView != 4) return;
    if (ctstart->Value() < 0) return missing(QStringLiteral("Enter valid start time."), ctstart);
    if (ctend->Value() < 0) return missing(QStringLiteral("Enter valid end time."), ctend);
    // Equal times are refused, and so is a session running past midnight: 23:00 to 01:00 compares
    // 1380 with 60.
    if (ctend->TimeValue() <= ctstart->TimeValue())
        return missing(QStringLiteral("End time must be greater than start time"), ctstart);
    // The date is checked wherever the user can see and change it.
    if ((!ctedate->isHidden() || s.CurrentView != 1) && ctedate->DateValue() < vl::controls::kFirstDateSerial)
        return missing(QStringLiteral("Enter a valid date."), ctedate);
    // On false the dialog stays open with all entries in place, so the user can change the time or
    // room and try again.
    if (!saveappt()) return;
    saved_ = true;
    accept();
}

bool frmgrptx::saveappt() {
    if (!vl::core::RequireSchedulerRight(vl::core::SchedulerRight::Write)) return false;
    const vl::core::SchedulerState& s = vl::core::State();
    // Copies, because in view 4 ColumnProvider can replace them with the provider of the grid's
    // column; the shared state stays as it was.
    QString provider = s.ProviderId;
    QString providerName = s.ProviderName;
    if (s.CurrentView == 4)
        if (vl::core::CurrentViewGrid* grid = vl::core::GetCurrentViewGrid()) grid->ColumnProvider(provider, providerName);
    const QDate day = vl::controls::SerialToDate(ctedate->DateValue());
    const int start = ctstart->TimeValue();
    const int end = ctend->TimeValue();
    const std::int32_t roomId = cborooms->currentIndex() < 0 ? 0 : cborooms->currentData().toInt();
    const QString groupName = cbogroup->currentText();
    const std::int32_t groupId = ChosenGroupId();
    const QString location = cbolocation->currentText();
    std::int32_t key = editKey_;
    try {
        vl::ui::BusyPointer busy;
        // Under the day locks, with the tests again inside the transaction; a declined conflict
        // leaves everything as it is, the dialog open.
        vl::db::Connection& db = MainDb();
        vl::core::AcceptedClashes accepted;
        // patientId is left empty because a session has many members and no single patient. The
        // key is 0 for a new session.
        const vl::core::Placement place{.key = key, .date = day, .start = start, .end = end, .providerId = provider,
                                        .patientId = {}, .roomId = roomId};
        std::int32_t written = key;
        const vl::core::Placed placed = vl::core::PlaceInTransaction(db, {place}, accepted, vl::core::AskWithConflictDialog, [&] {
            // Set back to the stored key at the start of the body, so that if the body runs again
            // it does not go on with a key from an insert that was rolled back.
            written = key;
            // Nine values in the order of the question marks in both statements below; the UPDATE
            // adds the key as the tenth. A change to one column list has to be made in both. The
            // sixth value is 0 without a location and 1 with one.
            const vl::db::Params values = {start, end, day, groupName, location, location.isEmpty() ? 0 : 1,
                                           vl::core::kColorGroupSession, provider, vl::core::MakeGroupCapptNote(txtnotes->toPlainText())};
            bool existed = false;
            if (key > 0) {
                vl::db::Params p = values;
                p.push_back(written);
                // The number of updated rows tells whether the session is still there. If key 57
                // was deleted, 0 rows change, the INSERT returns a new key such as 80, and the
                // booking and members below are written under 80.
                existed = db.Execute(QStringLiteral(
                              "UPDATE appointments SET nStartTime = ?, nEndTime = ?, dapptdate = ?, cappttext = ?, "
                              "CLOCATION = ?, BLOCATEICO = ?, BremindIco = 0, BPrivateIco = 0, ncolor = ?, BTentIco = 0, "
                              "clinicianid = ?, CapptNote = ? WHERE nkeyid = ?"),
                              p) > 0;
            }
            if (!existed) {
                // New, or deleted by another user meanwhile: written as a new session.
                written = static_cast<std::int32_t>(
                    db.Query(QStringLiteral("INSERT INTO appointments (nStartTime, nEndTime, dapptdate, cappttext, CLOCATION, "
                                            "BLOCATEICO, BremindIco, BPrivateIco, ncolor, BTentIco, clinicianid, CapptNote) "
                                            "VALUES (?, ?, ?, ?, ?, ?, 0, 0, ?, 0, ?, ?) RETURNING nkeyid"),
                             values)
                        .Int("nkeyid"));
            }
            // The old booking is deleted and written again, which covers a changed room, a changed
            // time and a removed room alike and leaves at most one booking for the session.
            db.Execute(QStringLiteral("DELETE FROM roomschedule WHERE apptid = ?"), {written});
            if (roomId > 0)
                db.Execute(QStringLiteral("INSERT INTO roomschedule (nStartTime, nEndTime, nApptDate, croomtext, croomid, apptid) "
                                          "VALUES (?, ?, ?, ?, ?, ?)"),
                           {start, end, day, providerName, roomId, written});
            // Members are replaced as a whole, in the same transaction as the session row. Someone
            // no longer ticked as scheduled loses the stored row, and the Kept mark with it.
            db.Execute(QStringLiteral("DELETE FROM AppointmentsGroup WHERE nKeyId = ?"), {written});
            QStringList rows;
            vl::db::Params members;
            for (int row = 0; row < ctList1->ListCount(); ++row) {
                if (ctList1->CellCheck(row, kSchd) != 1) continue;
                const QString data = ctList1->RowTag(row);
                // One group of six placeholders per scheduled member, matched by the six values
                // added below in the column order of the INSERT. Three members give three groups
                // and 18 values.
                rows << QStringLiteral("(?, ?, ?, ?, ?, ?)");
                members.emplace_back(written);
                members.emplace_back(vl::core::GetPipeField(data, 1));
                members.emplace_back(vl::core::GetPipeField(data, 2));
                members.emplace_back(ctList1->CellText(row, kName));
                members.emplace_back(ctList1->CellCheck(row, kKept) == 1 ? 1 : 0);
                members.emplace_back(groupId);
            }
            // With nobody scheduled there would be nothing after VALUES and the statement would
            // fail, so it is skipped and the session is stored without members.
            if (!rows.isEmpty())
                db.Execute(QStringLiteral("INSERT INTO AppointmentsGroup (nKeyId, PatientId, PatientAcct, PatientName, Kept, "
                                          "GroupId) VALUES ") +
                               rows.join(QStringLiteral(", ")),
                           members);
            // The audit row goes with the session (behind its savepoint); one that cannot be written does not stop it.
            vl::core::WriteAuditLogOn(db,
                s.UserId, QStringLiteral("Scheduler"),
                existed ? QStringLiteral("Modify Appointment") : QStringLiteral("Add Appointment"), QString(),
                (existed ? QStringLiteral("Modified Group Appointment of ") : QStringLiteral("Added Group Appointment of ")) +
                    vl::core::ShortDateText(day) + QStringLiteral(" for ") + groupName);
            return true;
        });
        // Any result but Written, such as a declined conflict, ends here with SessionKey
        // untouched.
        if (placed != vl::core::Placed::Written) return false;
        // Taken over only after the write has succeeded. It differs from editKey_ when the session
        // was inserted and not updated.
        SessionKey = written;
        return true;
    } catch (const vl::db::DbError& e) {
        vl::core::ReportDbError(QStringLiteral("Error saving appointment. "), e);
        return false;
    }
}

}  // namespace vl::series

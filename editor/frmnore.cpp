// The appointment editor's window: its controls and their handlers, the roads of the calling
// views, the date and time boxes and the Cancel, Help and Rooms buttons.
#include "editor/frmnore.h"

#include "core/dezazida.h"
#include "editor/EditorBoxes.h"
#include "editor/frmnore_Shared.h"
#include "platform/controls/WindowHelpers.h"
#include "platform/controls/ctDEdit.h"
#include "platform/controls/ctDateSerial.h"
#include "platform/controls/ctList.h"
#include "platform/ui/Launch.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFrame>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHelpEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStyle>
#include <QToolTip>
#include <QVBoxLayout>
#include <algorithm>

namespace vl::editor {

using vl::controls::ctDEdit;
using vl::core::SchedulerState;
using vl::core::State;
using namespace vl::ui;

namespace {

// Builds the window's combo boxes, editable or pick-only. The object name matches the member name,
// as it does for the other controls.
QComboBox* MakeCombo(const char* name, bool editable, QWidget* parent) {
    auto* box = new QComboBox(parent);
    box->setObjectName(QLatin1String(name));
    box->setEditable(editable);
    // By default an editable QComboBox adds the typed text to its list when Enter is pressed.
    // NoInsert keeps the list to its loaded rows, while the typed text stays in the edit field.
    if (editable) box->setInsertPolicy(QComboBox::NoInsert);
    // A long service or location name is shown cut, and the window keeps its size.
    box->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    // Under this size policy the width hint comes from this length, not from the longest item, so
    // loading other rows does not widen the frame.
    box->setMinimumContentsLength(12);
    return box;
}

// A patient's phone or e-mail beside its caption. It asks for the width of a usual value, so
// the editor keeps its width whoever is chosen; a longer value is shown shortened with an
// ellipsis (never running past the frame) and whole in its tip.
class ContactLabel : public QLabel {
public:
    // The sample text in usual is only measured for the width and never painted.
    ContactLabel(const char* name, const QString& usual, QWidget* parent) : QLabel(parent), usual_(usual) {
        setObjectName(QLatin1String(name));
    }
    // The width is that of the sample plus the margins and does not depend on the current text.
    // The height is still QLabel's own.
    QSize sizeHint() const override {
        const QMargins m = contentsMargins();
        return {fontMetrics().horizontalAdvance(usual_) + m.left() + m.right(), QLabel::sizeHint().height()};
    }
    // The same value as the minimum keeps a layout from squeezing the label below the width of a
    // usual value.
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    bool event(QEvent* e) override {
        // The tip appears only when the shortened form differs from the full text, that is, when
        // something is cut off. A value that fits goes on to QLabel's normal handling.
        if (e->type() == QEvent::ToolTip && Shown() != text()) {
            QToolTip::showText(static_cast<QHelpEvent*>(e)->globalPos(), text(), this);
            return true;
        }
        return QLabel::event(e);
    }
    // Replaces QLabel's painting altogether, so the label draws one run of plain text and nothing
    // else a QLabel could show. Passing the alignment, palette, enabled state and foreground role
    // keeps its look in line with the plain labels beside it.
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        style()->drawItemText(&p, contentsRect(), int(alignment()), palette(), isEnabled(), Shown(), foregroundRole());
    }

private:
    // Worked out afresh from the current width on each call, so a resize needs no bookkeeping.
    // text() keeps the whole value for the tip and for code that reads the label.
    QString Shown() const { return fontMetrics().elidedText(text(), Qt::ElideRight, contentsRect().width()); }
    QString usual_;
};

// A null name leaves the label without an object name.
QLabel* MakeLabel(const char* name, const QString& text, QWidget* parent) {
    auto* l = new QLabel(text, parent);
    if (name) l->setObjectName(QLatin1String(name));
    return l;
}

}  // namespace

// One set of roads serves all editor windows. The static inside the function is built on first
// use, so roads can be installed before any window exists. Until then the functions are empty, and
// calling an empty std::function throws, so callers test a road before using it.
frmnore::Roads& RoadsStore() {
    static frmnore::Roads roads;
    return roads;
}

// Replaces the whole set at once: a road left unset in the argument becomes empty, even if it was
// installed before.
void frmnore::SetRoads(Roads roads) { RoadsStore() = std::move(roads); }
const frmnore::Roads& frmnore::CurrentRoads() { return RoadsStore(); }

// BuildWindow must come first, because it creates the controls and until then the member pointers
// are null. The snapshot that changes are measured against is not taken here but at the first
// show, after the caller's presets.
frmnore::frmnore(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("frmnore"));
    BuildWindow();
    Load();
}

// Nothing is deleted by hand: the controls are created with a parent and the layouts belong to the
// window, so Qt destroys them with it.
frmnore::~frmnore() = default;

// ---------------------------------------------------------------------------------------
// The window

void frmnore::BuildWindow() {
    setWindowTitle(QStringLiteral("New Appointment"));
    auto* top = new QVBoxLayout(this);

    // Patient frame.
    auto* fp = new QGroupBox(this);
    // The four fraappttype frames are stored at the index their object name ends in, 0 to 3, in
    // the order patient, event, availability, block category.
    fp->setObjectName(QStringLiteral("fraappttype0"));
    auto* gp = new QGridLayout(fp);
    lblpatient = MakeLabel("lblpatient", QStringLiteral("Patient:"), fp);
    txtpatients = new TagLineEdit(fp);
    txtpatients->setObjectName(QStringLiteral("txtpatients"));
    txtpatients->setMaxLength(100);
    cmdPatientList = new QPushButton(QStringLiteral("..."), fp);
    cmdPatientList->setObjectName(QStringLiteral("cmdPatientList"));
    lblacct = MakeLabel("lblacct", QStringLiteral("Acct. #"), fp);
    txtaccount = new QLineEdit(fp);
    txtaccount->setObjectName(QStringLiteral("txtaccount"));
    // The sample numbers and the sample address only set the width of the labels. The work phone
    // sample is longer by a space and five digits to leave room for an extra number.
    const QString phone = QStringLiteral("(555) 555-5555");
    lblHPhone = new ContactLabel("lblHPhone", phone, fp);
    lblwphone = new ContactLabel("lblwphone", phone + QStringLiteral(" 55555"), fp);
    lblcphone = new ContactLabel("lblcphone", phone, fp);
    lblemail = new ContactLabel("lblemail", QStringLiteral("firstname.lastname@example.com"), fp);
    cbostatus = MakeCombo("cbostatus", false, fp);
    cbocpt = MakeCombo("cbocpt", true, fp);
    cboapttype = MakeCombo("cboapttype", false, fp);
    ckemail = new QCheckBox(QStringLiteral("Send E-Mail Confirmation"), fp);
    ckemail->setObjectName(QStringLiteral("ckemail"));
    // r is the running grid row. The last widget of each row carries the r++, so a widget added at
    // the end of a row must take the increment over, or the next row lands on top of it.
    int r = 0;
    gp->addWidget(lblpatient, r, 0);
    gp->addWidget(txtpatients, r, 1, 1, 2);
    gp->addWidget(cmdPatientList, r++, 3);
    gp->addWidget(lblacct, r, 0);
    gp->addWidget(txtaccount, r++, 1);
    gp->addWidget(new QLabel(QStringLiteral("Home Phone"), fp), r, 0);
    gp->addWidget(lblHPhone, r, 1);
    gp->addWidget(new QLabel(QStringLiteral("Work Phone"), fp), r, 2);
    gp->addWidget(lblwphone, r++, 3);
    gp->addWidget(new QLabel(QStringLiteral("Other Phone"), fp), r, 0);
    gp->addWidget(lblcphone, r++, 1);
    // The address has the frame's width: most are longer than a phone number.
    gp->addWidget(new QLabel(QStringLiteral("Email"), fp), r, 0);
    gp->addWidget(lblemail, r++, 1, 1, 3);
    gp->addWidget(new QLabel(QStringLiteral("Status:"), fp), r, 0);
    gp->addWidget(cbostatus, r++, 1);
    gp->addWidget(new QLabel(QStringLiteral("CPT/Service:"), fp), r, 0);
    gp->addWidget(cbocpt, r++, 1, 1, 3);
    gp->addWidget(new QLabel(QStringLiteral("Category:"), fp), r, 0);
    gp->addWidget(cboapttype, r++, 1, 1, 3);
    gp->addWidget(ckemail, r++, 0, 1, 4);
    fraappttype[0] = fp;

    auto* fe = new QGroupBox(this);
    fe->setObjectName(QStringLiteral("fraappttype1"));
    auto* ge = new QVBoxLayout(fe);
    ge->addWidget(new QLabel(QStringLiteral("Event/Activity:"), fe));
    cboevents = MakeCombo("cboevents", true, fe);
    ge->addWidget(cboevents);
    ge->addWidget(new QLabel(QStringLiteral("Schedule an Activity or Event (e.g. Inservice, Meeting)"), fe));
    fraappttype[1] = fe;

    auto* fa = new QGroupBox(this);
    fa->setObjectName(QStringLiteral("fraappttype2"));
    auto* ga = new QVBoxLayout(fa);
    ga->addWidget(new QLabel(QStringLiteral("Availability:"), fa));
    cboavail = MakeCombo("cboavail", true, fa);
    ga->addWidget(cboavail);
    ga->addWidget(new QLabel(QStringLiteral("Schedule your availability (e.g. Out of Office, Vacation)"), fa));
    fraappttype[2] = fa;

    auto* ft = new QGroupBox(QStringLiteral("Appointment Type"), this);
    ft->setObjectName(QStringLiteral("fraappttype3"));
    auto* gt = new QGridLayout(ft);
    gt->addWidget(new QLabel(QStringLiteral("Category:"), ft), 0, 0);
    cbocats = MakeCombo("cbocats", false, ft);
    gt->addWidget(cbocats, 0, 1);
    gt->addWidget(new QLabel(QStringLiteral("Code"), ft), 0, 2);
    lblaptcolor = MakeLabel("lblaptcolor", QString(), ft);
    // The swatch has no text and would shrink to almost nothing without a minimum size. With auto
    // fill on, the background colour of its palette is painted.
    lblaptcolor->setMinimumSize(24, 16);
    lblaptcolor->setAutoFillBackground(true);
    gt->addWidget(lblaptcolor, 0, 3);
    gt->addWidget(new QLabel(QStringLiteral("Schedule Appointment Type (e.g. Medication Evals)"), ft), 1, 0, 1, 4);
    fraappttype[3] = ft;

    // All four kind frames start hidden, so the window shows one only after it has been shown
    // explicitly.
    for (QGroupBox* f : fraappttype) {
        top->addWidget(f);
        f->hide();
    }

    fraWhen = new QGroupBox(QStringLiteral("When"), this);
    fraWhen->setObjectName(QStringLiteral("fraWhen"));
    auto* gw = new QGridLayout(fraWhen);
    lbldate = MakeLabel("lbldate", QStringLiteral("Date:"), fraWhen);
    ctedate = new ctDEdit(ctDEdit::Kind::Date, fraWhen);
    ctedate->setObjectName(QStringLiteral("ctedate"));
    ctstart = new ctDEdit(ctDEdit::Kind::Time, fraWhen);
    ctstart->setObjectName(QStringLiteral("ctstart"));
    ctend = new ctDEdit(ctDEdit::Kind::Time, fraWhen);
    ctend->setObjectName(QStringLiteral("ctend"));
    SSCheck1 = new QCheckBox(QStringLiteral("All Day Event"), fraWhen);
    SSCheck1->setObjectName(QStringLiteral("SSCheck1"));
    gw->addWidget(lbldate, 0, 0);
    gw->addWidget(ctedate, 0, 1);
    gw->addWidget(new QLabel(QStringLiteral("Start Time:"), fraWhen), 1, 0);
    gw->addWidget(ctstart, 1, 1);
    gw->addWidget(new QLabel(QStringLiteral("End Time:"), fraWhen), 2, 0);
    gw->addWidget(ctend, 2, 1);
    gw->addWidget(SSCheck1, 3, 0, 1, 2);
    // When beside where: one column of every frame is taller than a 800 px screen.
    auto* whenWhere = new QHBoxLayout;
    // The column for location and room gets the stretch in whenWhere, so extra width goes to those
    // boxes and not to the date and time boxes.
    auto* where = new QVBoxLayout;
    whenWhere->addWidget(fraWhen);
    whenWhere->addLayout(where, 1);
    top->addLayout(whenWhere);

    fraLocation = new QGroupBox(QStringLiteral("Location"), this);
    fraLocation->setObjectName(QStringLiteral("fraLocation"));
    cbolocation = MakeCombo("cbolocation", true, fraLocation);
    (new QVBoxLayout(fraLocation))->addWidget(cbolocation);
    where->addWidget(fraLocation);

    fraRoom = new QGroupBox(QStringLiteral("Room"), this);
    fraRoom->setObjectName(QStringLiteral("fraRoom"));
    auto* gr = new QHBoxLayout(fraRoom);
    cborooms = MakeCombo("cborooms", false, fraRoom);
    cmdrooms = new QPushButton(QStringLiteral("Browse..."), fraRoom);
    cmdrooms->setObjectName(QStringLiteral("cmdrooms"));
    cmdrooms->setToolTip(QStringLiteral("Browse Room Schedule for Availability"));
    cmdrooms->setEnabled(false);
    gr->addWidget(cborooms, 1);
    gr->addWidget(cmdrooms);
    where->addWidget(fraRoom);

    fraNote = new QGroupBox(QStringLiteral("Note"), this);
    fraNote->setObjectName(QStringLiteral("fraNote"));
    txtnotes = new QPlainTextEdit(fraNote);
    txtnotes->setObjectName(QStringLiteral("txtnotes"));
    (new QVBoxLayout(fraNote))->addWidget(txtnotes);
    top->addWidget(fraNote);

    pnlpatlist = new QFrame(this);
    pnlpatlist->setObjectName(QStringLiteral("pnlpatlist"));
    pnlpatlist->setFrameShape(QFrame::Panel);
    auto* gl = new QGridLayout(pnlpatlist);
    gl->addWidget(new QLabel(QStringLiteral("Find:"), pnlpatlist), 0, 0);
    txtfind = new QLineEdit(pnlpatlist);
    txtfind->setObjectName(QStringLiteral("txtfind"));
    cmdfind = new QPushButton(QStringLiteral("Find"), pnlpatlist);
    cmdfind->setObjectName(QStringLiteral("cmdfind"));
    // Matches the empty search box. The textChanged handler below enables the button as soon as
    // there is text and disables it again when the box is emptied.
    cmdfind->setEnabled(false);
    ctList1 = new vl::controls::ctList(pnlpatlist);
    ctList1->setObjectName(QStringLiteral("ctList1"));
    // The first element spells out std::pair so that the list's element type can be deduced; the
    // plain braces after it are then converted to that type.
    for (const auto& [caption, width] : {std::pair{"Name", 160}, {"Acct #", 70}, {"Home Phone", 90}, {"Work Phone", 120},
                                         {"CPT", 50}, {"Other Phone", 90}, {"Email", 120}})
        ctList1->AddColumn(QLatin1String(caption), width);
    gl->addWidget(txtfind, 0, 1);
    gl->addWidget(cmdfind, 0, 2);
    gl->addWidget(ctList1, 1, 0, 1, 3);
    pnlpatlist->hide();
    top->addWidget(pnlpatlist);

    ckAlarm = new QCheckBox(QStringLiteral("Set Alarm"), this);
    ckAlarm->setObjectName(QStringLiteral("ckAlarm"));
    top->addWidget(ckAlarm);
    lblcreated = MakeLabel("lblcreated", QString(), this);
    lblmodified = MakeLabel("lblmodified", QString(), this);
    // Side by side, so the editor of a stored appointment still fits a 800 px screen.
    auto* stamps = new QHBoxLayout;
    stamps->addWidget(lblcreated);
    stamps->addStretch(1);
    stamps->addWidget(lblmodified);
    top->addLayout(stamps);

    auto* buttons = new QHBoxLayout;
    cmdnewpat = new QPushButton(QStringLiteral("Add &New Patient"), this);
    cmdnewpat->setObjectName(QStringLiteral("cmdnewpat"));
    cmdnewpat->hide();
    cmdOk = new QPushButton(QStringLiteral("Ok"), this);
    cmdOk->setObjectName(QStringLiteral("cmdOk"));
    // Push buttons in a QDialog are auto-default unless told otherwise, and Enter in a field would
    // then press one of them. Here Enter has its own uses, such as starting the search in txtfind.
    cmdOk->setAutoDefault(false);
    cmdcancel = new QPushButton(QStringLiteral("&Cancel"), this);
    cmdcancel->setObjectName(QStringLiteral("cmdcancel"));
    cmdcancel->setAutoDefault(false);
    cmdhelp = new QPushButton(QStringLiteral("&Help"), this);
    cmdhelp->setObjectName(QStringLiteral("cmdhelp"));
    cmdhelp->setAutoDefault(false);
    buttons->addWidget(cmdnewpat);
    buttons->addStretch(1);
    buttons->addWidget(cmdOk);
    buttons->addWidget(cmdcancel);
    buttons->addWidget(cmdhelp);
    top->addLayout(buttons);

    // Handlers.
    connect(cmdOk, &QPushButton::clicked, this, [this] { cmdOk_Click(); });
    connect(cmdcancel, &QPushButton::clicked, this, [this] { cmdcancel_Click(); });
    connect(cmdhelp, &QPushButton::clicked, this, [this] { cmdhelp_Click(); });
    connect(cmdrooms, &QPushButton::clicked, this, [this] { cmdrooms_Click(); });
    connect(cmdPatientList, &QPushButton::clicked, this, [this] { cmdPatientList_Click(); });
    connect(cmdnewpat, &QPushButton::clicked, this, [this] { cmdnewpat_Click(); });
    connect(cmdfind, &QPushButton::clicked, this, [this] { cmdfind_Click(); });
    connect(txtfind, &QLineEdit::textChanged, this, [this](const QString& t) { cmdfind->setEnabled(!t.isEmpty()); });
    // Return calls the handler directly and not through the button, so the button's disabled state
    // does not hold it back and cmdfind_Click can run with an empty box.
    connect(txtfind, &QLineEdit::returnPressed, this, [this] { cmdfind_Click(); });
    connect(ctList1, &vl::controls::ctList::Click, this, [this] { ctList1_Click(); });
    // Type-ahead in the patient list: a key moves to the next row whose column 1 begins with that
    // character, letter case ignored. The search starts below the selected row and wraps round, so
    // pressing the same key again walks through the matches. With five rows and row 2 selected it
    // tries 3, 4, then 0, 1, 2.
    connect(ctList1, &vl::controls::ctList::KeyPress, this, [this](std::int16_t& key) {
        const int sel = ctList1->ListIndex();
        // Without a selected row there is no starting point, and a key of zero or less is no
        // character to search for.
        if (sel < 0 || key <= 0) return;
        const QString c(QChar(static_cast<char16_t>(key)));
        auto starts = [&](int row) { return ctList1->CellText(row, 1).startsWith(c, Qt::CaseInsensitive); };
        int found = -1;
        for (int row = sel + 1; row < ctList1->ListCount() && found < 0; ++row)
            if (starts(row)) found = row;
        // Runs only if nothing was found below the selection. It may reach the selected row
        // itself, which then stays selected when it is the sole match.
        for (int row = 0; row < ctList1->ListCount() && found < 0; ++row)
            if (starts(row)) found = row;
        if (found >= 0) {
            ctList1->SetListIndex(found);
            ctList1->EnsureVisible(found);
        }
    });
    // clicked is emitted for the user's click but not for setChecked, so code that sets a check
    // box while filling the window does not start its handler. The same holds for SSCheck1.
    connect(ckemail, &QCheckBox::clicked, this, [this] { ckemail_Click(); });
    connect(SSCheck1, &QCheckBox::clicked, this, [this] { SSCheck1_Click(); });
    // activated reports a choice by the user, even of the item already chosen, and stays silent
    // when code sets the index. The handler's byUser therefore keeps its default of true here.
    connect(cbocpt, qOverload<int>(&QComboBox::activated), this, [this](int i) { cbocpt_Click(i); });
    connect(cbocats, qOverload<int>(&QComboBox::activated), this, [this](int i) { cbocats_Click(i); });
    // A locked box and Enter (13) start no look-up. The key travels by reference, so LookupPatient
    // can change it for the signal's sender.
    connect(txtpatients, &TagLineEdit::KeyPress, this, [this](std::int16_t& key) {
        if (txtpatients->Locked() || key == 13) return;
        LookupPatient(key);
    });
    connect(txtpatients, &TagLineEdit::LostFocus, this, [this] { txtpatients_LostFocus(); });
    connect(ctedate, &ctDEdit::Spin, this, [this](int d) { DateSpin(d); });
    connect(ctstart, &ctDEdit::Spin, this, [this](int d) { TimeSpin(ctstart, d); });
    connect(ctend, &ctDEdit::Spin, this, [this](int d) { TimeSpin(ctend, d); });
    // A refused date is replaced by a fixed value and selected, so that the next typing overwrites
    // it; the beep tells the user that the entry was not taken.
    connect(ctedate, &ctDEdit::InvalidEntry, this, [this](int) {
        ctedate->SetValue(1);
        ctedate->SelectText(0, 10, true);
        QApplication::beep();
    });
    // t is captured by value, because the loop variable is gone by the time the signal arrives;
    // each handler thus resets its own box.
    for (ctDEdit* t : {ctstart, ctend})
        connect(t, &ctDEdit::InvalidEntry, this, [t](int) {
            t->SetValue(-1);
            t->SelectText(0, 5, true);
            QApplication::beep();
        });

    // Typing aids and key filters.
    for (QComboBox* box : {cbocpt, cbolocation}) RefuseSeparators(box);
    for (QComboBox* box : {cbocpt, cbolocation, cboevents, cboavail}) vl::controls::AttachAutoComplete(box);
    RefuseSeparators(txtnotes);
    // lineEdit() is null for a combo box that is not editable, so this list may hold only boxes
    // made with editable set to true.
    for (QComboBox* box : {cbolocation, cboevents, cboavail}) box->lineEdit()->setMaxLength(50);
    // textEdited fires when the user edits the text, not when code sets it, so the flag tells a
    // typed location from a loaded one.
    connect(cbolocation->lineEdit(), &QLineEdit::textEdited, this, [this] { LocationTyped = true; });
    // The event and availability boxes share one flag, since they belong to different kinds of
    // entry.
    connect(cboevents->lineEdit(), &QLineEdit::textEdited, this, [this] { ListNameTyped = true; });
    connect(cboavail->lineEdit(), &QLineEdit::textEdited, this, [this] { ListNameTyped = true; });
    for (QComboBox* box : {cbolocation, cboevents, cboavail}) OnLostFocus(box, [this, box] { TypedNameLostFocus(box); });
    OnLostFocus(cbostatus, [this] { cbostatus_LostFocus(); });
    // Without this filter the Delete key would never reach eventFilter, which uses it to clear the
    // room.
    cborooms->installEventFilter(this);
    NoAutoDefaultButtons(this);
}

void frmnore::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // Applied at show time, so the window follows the setting as it stands when it opens.
    if (State().AllowSizing) vl::controls::EnableFormResize(this);
    // By now the caller has written its date and times, so the presets become part of the starting
    // state and do not count as changes. The flag keeps a later show from taking the user's edits
    // as the new starting state.
    if (!snapshotTaken_) TakeSnapshot();
}

// ---------------------------------------------------------------------------------------
// The date and time boxes

void frmnore::SSCheck1_Click() {
    // Only ticking the box sets the times; clearing it leaves both as they are.
    if (!SSCheck1->isChecked()) return;
    // DayStart and DayEnd are in hours and the time boxes take minutes: a DayStart of 8 gives 480.
    // The clamp keeps a setting outside the day within 0 to kLastMinute.
    ctstart->SetTimeValue(std::clamp(State().DayStart * 60, 0, kLastMinute));
    ctend->SetTimeValue(std::clamp(State().DayEnd * 60, 0, kLastMinute));
}

// Direction 0 goes one day forward and 1 one day back; other values do nothing.
void frmnore::DateSpin(int direction) {
    const int v = ctedate->DateValue();
    // A value below the first valid serial is no date to count from, so the arrows leave the box
    // alone.
    if (v < vl::controls::kFirstDateSerial) return;
    if (direction == 0) ctedate->SetDateValue(v + 1);
    else if (direction == 1 && v > vl::controls::kFirstDateSerial) ctedate->SetDateValue(v - 1);
}

// Direction 0 adds a minute and any other value takes one off. The time stops at kLastMinute and
// at 0 and does not wrap round midnight: at 0 a step down does nothing.
void frmnore::TimeSpin(ctDEdit* box, int direction) {
    const int v = box->TimeValue();
    if (direction == 0) {
        if (v < kLastMinute) box->SetTimeValue(v + 1);
    } else if (v >= 1) {
        box->SetTimeValue(v - 1);
    }
}

// Lets Delete clear the room. The box is not editable, so its text cannot simply be erased; index
// -1 means that no room is chosen.
bool frmnore::eventFilter(QObject* watched, QEvent* event) {
    if (watched == cborooms && event->type() == QEvent::KeyPress &&
        static_cast<QKeyEvent*>(event)->key() == Qt::Key_Delete) {
        cborooms->setCurrentIndex(-1);
        // Returning true consumes the key, so the combo box does not handle it as well.
        return true;
    }
    return QDialog::eventFilter(watched, event);
}

// ---------------------------------------------------------------------------------------
// Buttons

void frmnore::cmdcancel_Click() {
    // A reference, so that clearing NewApptMode below changes the shared state and not a copy.
    SchedulerState& s = State();
    // Only a new entry has a time selection to drop in the calling view; cancelling a stored one
    // just closes the window. The flag is cleared before the road is called, so the view already
    // sees the mode as ended.
    if (s.NewApptMode) {
        s.NewApptMode = false;
        if (RoadsStore().dropTimeSelection) RoadsStore().dropTimeSelection(s.CurrentView);
    }
    // The base class is named on purpose: this class's reject() calls cmdcancel_Click, so a plain
    // reject() here would recurse without end.
    QDialog::reject();
}

void frmnore::cmdhelp_Click() { ShowHelp(helpContext_); }

void frmnore::cmdrooms_Click() {
    // With no rooms in the list or no browser installed the click does nothing. Otherwise the
    // browser gets this window itself and can work on its controls directly.
    if (cborooms->count() < 1 || !RoadsStore().roomBrowser) return;
    RoadsStore().roomBrowser(*this);
}

}  // namespace vl::editor

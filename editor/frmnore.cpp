#include "editor/frmnore.h"

#include "core/apptcodes.h"
#include "core/appthelpers.h"
#include "core/auditlog.h"
#include "core/currentview.h"
#include "core/dezazida.h"
#include "core/lookups.h"
#include "core/rights.h"
#include "core/utilities.h"
#include "editor/EditorBoxes.h"
#include "editor/editordb.h"
#include "editor/frmnewpat.h"
#include "editor/frmspatnt.h"
#include "editor/patients.h"
#include "platform/controls/WindowHelpers.h"
#include "platform/controls/ctDEdit.h"
#include "platform/controls/ctDateSerial.h"
#include "platform/controls/ctList.h"
#include "platform/ui/BusyPointer.h"
#include "platform/ui/Clock.h"
#include "platform/ui/Launch.h"
#include "platform/ui/Modal.h"
#include "platform/ui/MsgBox.h"

#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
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
#include <QTime>
#include <QToolTip>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>
#include <optional>

namespace vl::editor {

using vl::controls::ctDEdit;
using vl::core::SchedulerState;
using vl::core::State;
using vl::db::DbError;
using vl::db::Value;
using namespace vl::ui;

namespace {

const QString kPatientNotChecked = QStringLiteral(
    "The patient could not be looked up: the patient list cannot be read from the database. Check the "
    "connection and type the name again.");


constexpr int kLastMinute = 1440;
constexpr auto kUnlistedItem = "(no longer listed)";

frmnore::Roads& RoadsStore() {
    static frmnore::Roads roads;
    return roads;
}

QComboBox* MakeCombo(const char* name, bool editable, QWidget* parent) {
    auto* box = new QComboBox(parent);
    box->setObjectName(QLatin1String(name));
    box->setEditable(editable);
    if (editable) box->setInsertPolicy(QComboBox::NoInsert);
    // A long service or location name is shown cut, and the window keeps its size.
    box->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    box->setMinimumContentsLength(12);
    return box;
}

// A patient's phone or e-mail beside its caption. It asks for the width of a usual value, so
// the editor keeps its width whoever is chosen; a longer value is shown shortened with an
// ellipsis (never running past the frame) and whole in its tip.
class ContactLabel : public QLabel {
public:
    ContactLabel(const char* name, const QString& usual, QWidget* parent) : QLabel(parent), usual_(usual) {
        setObjectName(QLatin1String(name));
    }
    QSize sizeHint() const override {
        const QMargins m = contentsMargins();
        return {fontMetrics().horizontalAdvance(usual_) + m.left() + m.right(), QLabel::sizeHint().height()};
    }
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    bool event(QEvent* e) override {
        if (e->type() == QEvent::ToolTip && Shown() != text()) {
            QToolTip::showText(static_cast<QHelpEvent*>(e)->globalPos(), text(), this);
            return true;
        }
        return QLabel::event(e);
    }
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        style()->drawItemText(&p, contentsRect(), int(alignment()), palette(), isEnabled(), Shown(), foregroundRole());
    }

private:
    QString Shown() const { return fontMetrics().elidedText(text(), Qt::ElideRight, contentsRect().width()); }
    QString usual_;
};

QLabel* MakeLabel(const char* name, const QString& text, QWidget* parent) {
    auto* l = new QLabel(text, parent);
    if (name) l->setObjectName(QLatin1String(name));
    return l;
}

QString StampText(const Value& when, const Value& user) {
    const QDateTime t = when.toDateTime();
    const QString stamp = t.isValid() ? vl::core::ShortDateText(t.date()) + QLatin1Char(' ') +
                                            t.time().toString(QStringLiteral("h:mm:ss AP"))
                                      : QString();
    return stamp + QStringLiteral(" (") + user.toText() + QLatin1Char(')');
}

// Alarm defaults of a provider: the provider's own live rows, the first of each detail.
struct AlarmDefaults {
    bool on = false;
    std::int16_t lead = 0;
};

AlarmDefaults ReadAlarmDefaults(const QString& providerId) {
    AlarmDefaults d;
    try {
        vl::db::Recordset rs = EditorQuery(QStringLiteral(
            "SELECT UP_Pref_Detail, UP_PD_Value FROM User_Preferences WHERE lower(UP_UserID) = lower(?) "
            "AND lower(UP_Pref_Category) = 'interfaces' "
            "AND lower(UP_Pref_Detail) IN ('schedulealarm', 'schedulealarmtime') AND UP_DateDeleted IS NULL "
            "ORDER BY UP_ID"),
            {providerId});
        bool statusSeen = false, leadSeen = false;
        for (; !rs.Eof(); rs.MoveNext()) {
            const QString detail = rs.Text(QStringLiteral("UP_Pref_Detail")).toLower();
            bool ok = false;
            const double v = rs.Text(QStringLiteral("UP_PD_Value")).trimmed().toDouble(&ok);
            if (detail == QLatin1String("schedulealarm") && !statusSeen) {
                statusSeen = true;
                d.on = ok && v == 1.0;
            } else if (detail == QLatin1String("schedulealarmtime") && !leadSeen) {
                leadSeen = true;
                if (ok && v > 0) d.lead = static_cast<std::int16_t>(std::min(v, double(kLastMinute)));
            }
        }
    } catch (const DbError&) {
        // No defaults: the alarm starts clear.
    }
    return d;
}

}  // namespace

void frmnore::SetRoads(Roads roads) { RoadsStore() = std::move(roads); }
const frmnore::Roads& frmnore::CurrentRoads() { return RoadsStore(); }

frmnore::frmnore(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("frmnore"));
    BuildWindow();
    Load();
}

frmnore::~frmnore() = default;

// ---------------------------------------------------------------------------------------
// The window

void frmnore::BuildWindow() {
    setWindowTitle(QStringLiteral("New Appointment"));
    auto* top = new QVBoxLayout(this);

    // Patient frame.
    auto* fp = new QGroupBox(this);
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
    lblaptcolor->setMinimumSize(24, 16);
    lblaptcolor->setAutoFillBackground(true);
    gt->addWidget(lblaptcolor, 0, 3);
    gt->addWidget(new QLabel(QStringLiteral("Schedule Appointment Type (e.g. Medication Evals)"), ft), 1, 0, 1, 4);
    fraappttype[3] = ft;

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
    cmdfind->setEnabled(false);
    ctList1 = new vl::controls::ctList(pnlpatlist);
    ctList1->setObjectName(QStringLiteral("ctList1"));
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
    connect(txtfind, &QLineEdit::returnPressed, this, [this] { cmdfind_Click(); });
    connect(ctList1, &vl::controls::ctList::Click, this, [this] { ctList1_Click(); });
    connect(ctList1, &vl::controls::ctList::KeyPress, this, [this](std::int16_t& key) {
        const int sel = ctList1->ListIndex();
        if (sel < 0 || key <= 0) return;
        const QString c(QChar(static_cast<char16_t>(key)));
        auto starts = [&](int row) { return ctList1->CellText(row, 1).startsWith(c, Qt::CaseInsensitive); };
        int found = -1;
        for (int row = sel + 1; row < ctList1->ListCount() && found < 0; ++row)
            if (starts(row)) found = row;
        for (int row = 0; row < ctList1->ListCount() && found < 0; ++row)
            if (starts(row)) found = row;
        if (found >= 0) {
            ctList1->SetListIndex(found);
            ctList1->EnsureVisible(found);
        }
    });
    connect(ckemail, &QCheckBox::clicked, this, [this] { ckemail_Click(); });
    connect(SSCheck1, &QCheckBox::clicked, this, [this] { SSCheck1_Click(); });
    connect(cbocpt, qOverload<int>(&QComboBox::activated), this, [this](int i) { cbocpt_Click(i); });
    connect(cbocats, qOverload<int>(&QComboBox::activated), this, [this](int i) { cbocats_Click(i); });
    connect(txtpatients, &TagLineEdit::KeyPress, this, [this](std::int16_t& key) {
        if (txtpatients->Locked() || key == 13) return;
        LookupPatient(key);
    });
    connect(txtpatients, &TagLineEdit::LostFocus, this, [this] { txtpatients_LostFocus(); });
    connect(ctedate, &ctDEdit::Spin, this, [this](int d) { DateSpin(d); });
    connect(ctstart, &ctDEdit::Spin, this, [this](int d) { TimeSpin(ctstart, d); });
    connect(ctend, &ctDEdit::Spin, this, [this](int d) { TimeSpin(ctend, d); });
    connect(ctedate, &ctDEdit::InvalidEntry, this, [this](int) {
        ctedate->SetValue(1);
        ctedate->SelectText(0, 10, true);
        QApplication::beep();
    });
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
    for (QComboBox* box : {cbolocation, cboevents, cboavail}) box->lineEdit()->setMaxLength(50);
    connect(cbolocation->lineEdit(), &QLineEdit::textEdited, this, [this] { LocationTyped = true; });
    connect(cboevents->lineEdit(), &QLineEdit::textEdited, this, [this] { ListNameTyped = true; });
    connect(cboavail->lineEdit(), &QLineEdit::textEdited, this, [this] { ListNameTyped = true; });
    for (QComboBox* box : {cbolocation, cboevents, cboavail}) OnLostFocus(box, [this, box] { TypedNameLostFocus(box); });
    OnLostFocus(cbostatus, [this] { cbostatus_LostFocus(); });
    cborooms->installEventFilter(this);
    NoAutoDefaultButtons(this);
}

void frmnore::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    if (State().AllowSizing) vl::controls::EnableFormResize(this);
    if (!snapshotTaken_) TakeSnapshot();
}

// ---------------------------------------------------------------------------------------
// Loading

void frmnore::Load() {
    SchedulerState& s = State();
    loading_ = true;
    vl::ui::BusyPointer busy;
    vl::controls::ApplyXPStyle(this);
    ctedate->SetEntryDateOrder(s.DateOrder);
    for (ctDEdit* t : {ctstart, ctend}) {
        t->SetUse24Hour(s.MilitaryTime);
        t->SetShowAmPm(!s.MilitaryTime);
    }
    const auto label = vl::core::GetFacesheetItemLabel(2);
    if (label.Found() && !label.value.isEmpty()) {
        lblacct->setText(label.value);
        ctList1->SetColumnCaption(2, label.value);
    }
    const QString word = s.WordUsage.isEmpty() ? QStringLiteral("Patient") : s.WordUsage;
    lblpatient->setText(word + QLatin1Char(':'));
    cmdnewpat->setText(QStringLiteral("Add New ") + word);

    const AlarmDefaults alarm = ReadAlarmDefaults(s.ProviderId);
    s.AlarmDefaultOn = alarm.on;
    s.AlarmLeadMinutes = alarm.lead;
    if (alarm.on) ckAlarm->setChecked(true);

    const int kind = s.EditorEntryKind;
    const bool isNew = s.NewApptMode;
    isNew_ = isNew;
    switch (kind) {
    case 1:
        cmdnewpat->show();
        fraappttype[0]->show();
        loadsesstypes();
        loadlocs();
        loadroomslist();
        loadcats();
        if (isNew) {
            const std::int32_t selected = GetSelectedApptKey(s.CurrentView);
            if (selected > 0) SetApptType(selected);
        }
        cbostatus->addItems(vl::core::StatusListTexts());
        if (isNew) cbostatus->setCurrentIndex(2);
        SSCheck1->setEnabled(false);
        break;
    case 2:
        fraappttype[1]->show();
        loadlocs();
        loadevents();
        loadroomslist();
        break;
    case 3:
        fraappttype[2]->show();
        fraLocation->setEnabled(false);
        fraRoom->setEnabled(false);
        loadavail();
        break;
    case 4:
        fraappttype[3]->show();
        loadlocs();
        loadcats();
        loadroomslist();
        break;
    default:
        break;
    }
    if (s.CurrentView == 1) {
        ctedate->hide();
        lbldate->hide();
    }
    if (kind >= 1 && kind <= 3) {
        if (isNew) {
            helpContext_ = 53;
        } else {
            LoadAppointment();
            setWindowTitle(QStringLiteral("Edit Appointment"));
            helpContext_ = 198;
            cmdnewpat->hide();
            cmdPatientList->setEnabled(false);
        }
    } else if (kind == 4) {
        helpContext_ = 8;
        if (!isNew) LoadAppointment();
    }
    WhenAtOpening = ctedate->Text() + QStringLiteral(" at ") + ctstart->Text();
    if (loadFailed_) cmdOk->setEnabled(false);
    loading_ = false;
}

void frmnore::LoadFailure(const QString& context, const DbError& error) {
    // One message for the opening: what fails after a first failure fails for its reason.
    if (!loadFailed_) vl::core::ReportDbError(context, error);
    lostAtLoad_ = lostAtLoad_ || error.IsConnectionLost();
    // Saving from a half-loaded window would write what the load could not show.
    loadFailed_ = true;
    if (cmdOk) cmdOk->setEnabled(false);
}

vl::db::Recordset frmnore::LoadQuery(const QString& sql, const vl::db::Params& params) {
    // After a lost connection the rest of the opening does not wait for the server again.
    if (lostAtLoad_) throw DbError(QStringLiteral("The connection to the database was lost."), QStringLiteral("08006"));
    return EditorQuery(sql, params);
}

void frmnore::loadsesstypes() {
    try {
        vl::db::Recordset rs = LoadQuery(QStringLiteral("Select * from session_types Order by sess_cpt_code"));
        for (; !rs.Eof(); rs.MoveNext())
            cbocpt->addItem(rs.Text(QStringLiteral("sess_cpt_code")) + QStringLiteral("  ") +
                                rs.Text(QStringLiteral("sess_cpt_name")),
                            QVariant::fromValue<qint64>(rs.Int(QStringLiteral("sess_cpt_time"))));
    } catch (const DbError& e) {
        LoadFailure(QStringLiteral("Error loading session types. "), e);
    }
    cbocpt->setCurrentIndex(-1);
}

void frmnore::loadlocs() {
    try {
        vl::db::Recordset rs = LoadQuery(QStringLiteral("Select * from locations Order by Location"));
        for (; !rs.Eof(); rs.MoveNext()) cbolocation->addItem(rs.Text(QStringLiteral("location")));
    } catch (const DbError& e) {
        LoadFailure(QStringLiteral("Error loading locations. "), e);
    }
    cbolocation->setCurrentIndex(-1);
}

void frmnore::loadroomslist() {
    try {
        vl::db::Recordset rs = LoadQuery(QStringLiteral("Select * from rooms order by room"));
        for (; !rs.Eof(); rs.MoveNext())
            cborooms->addItem(rs.Text(QStringLiteral("room")), QVariant::fromValue<qint64>(rs.Int(QStringLiteral("roomid"))));
        // The room browser belongs to the room views; without one the button stays off.
        cmdrooms->setEnabled(cborooms->count() > 0 && static_cast<bool>(RoadsStore().roomBrowser));
    } catch (const DbError& e) {
        LoadFailure(QStringLiteral("Error loading room list. "), e);
    }
    cborooms->setCurrentIndex(-1);
}

void frmnore::loadcats() {
    try {
        vl::db::Recordset rs = LoadQuery(QStringLiteral("Select * from AptCategories Order by AptCategory"));
        for (; !rs.Eof(); rs.MoveNext()) {
            const QString name = rs.Text(QStringLiteral("aptcategory"));
            const QVariant color = QVariant::fromValue<qint64>(rs.Int(QStringLiteral("aptcategorycolor")));
            cboapttype->addItem(name, color);
            cbocats->addItem(name, color);
        }
    } catch (const DbError& e) {
        LoadFailure(QStringLiteral("Error loading appointment categories. "), e);
    }
    cboapttype->setCurrentIndex(-1);
    cbocats->setCurrentIndex(-1);
}

void frmnore::loadevents() {
    try {
        vl::db::Recordset rs = LoadQuery(QStringLiteral("Select * from events Order by event"));
        for (; !rs.Eof(); rs.MoveNext()) cboevents->addItem(rs.Text(QStringLiteral("event")));
    } catch (const DbError& e) {
        LoadFailure(QStringLiteral("Error loading events items. "), e);
    }
    cboevents->setCurrentIndex(-1);
}

void frmnore::loadavail() {
    try {
        vl::db::Recordset rs = LoadQuery(QStringLiteral("Select * from availability Order by avail"));
        for (; !rs.Eof(); rs.MoveNext()) cboavail->addItem(rs.Text(QStringLiteral("avail")));
    } catch (const DbError& e) {
        LoadFailure(QStringLiteral("Error loading availability items. "), e);
    }
    cboavail->setCurrentIndex(-1);
}

std::int32_t frmnore::GetSelectedApptKey(int view) {
    if (view != 1 && view != 2 && view != 4) return 0;
    vl::core::CurrentViewGrid* grid = vl::core::GetCurrentViewGrid();
    if (!grid) return 0;
    const int item = grid->SelectedItem();
    if (item < 1) return 0;
    bool ok = false;
    const double key = grid->ItemKey(item).trimmed().toDouble(&ok);
    if (!ok || !std::isfinite(key) || key < 0 || key > 2147483647.0) return 0;
    return static_cast<std::int32_t>(std::lround(key));
}

void frmnore::SetApptType(std::int32_t key) {
    if (cboapttype->count() == 0) return;
    try {
        vl::db::Recordset rs = EditorQuery(
            QStringLiteral("SELECT Appointment_Type FROM appointments WHERE nkeyid = ? AND Appointment_Type IS NOT NULL"),
            {key});
        if (rs.Eof()) return;
        const int i = FindItemData(cboapttype, rs.Int(QStringLiteral("Appointment_Type")));
        if (i >= 0) cboapttype->setCurrentIndex(i);
    } catch (const DbError& e) {
        vl::core::ReportDbError(QStringLiteral("Error setting appointment type. "), e);
    }
}

bool frmnore::GetAlarmStatus(const QString& providerId) { return ReadAlarmDefaults(providerId).on; }
std::int16_t frmnore::GetAlarmTime(const QString& providerId) { return ReadAlarmDefaults(providerId).lead; }

void frmnore::KeepUnlistedItem(QComboBox* box, qint64 data) {
    int i = FindItemData(box, data);
    if (i < 0) {
        box->addItem(QLatin1String(kUnlistedItem), QVariant::fromValue<qint64>(data));
        i = box->count() - 1;
    }
    box->setCurrentIndex(i);
}

void frmnore::LoadAppointment() {
    SchedulerState& s = State();
    const int kind = s.EditorEntryKind;
    try {
        vl::db::Recordset rs = LoadQuery(QStringLiteral("SELECT * FROM appointments WHERE nkeyid = ?"), {s.EditApptKey});
        loadedRow_ = RowValues(rs);
        if (rs.Eof()) return;
        auto field = [&](const char* name) { return rs.HasField(QLatin1String(name)) ? rs.Field(QLatin1String(name)) : Value(); };
        ctstart->SetTimeValue(static_cast<int>(rs.Int(QStringLiteral("nStartTime"))));
        ctend->SetTimeValue(static_cast<int>(std::min<long long>(rs.Int(QStringLiteral("nEndTime")), kLastMinute)));
        const QDate date = rs.Field(QStringLiteral("dapptdate")).toDate();
        if (date.isValid()) ctedate->SetDateValue(vl::controls::DateToSerial(date));
        lblcreated->setText(QStringLiteral("Created: ") + StampText(field("createddate"), field("createduid")));
        lblmodified->setText(QStringLiteral("Last Modified: ") + StampText(field("lastmodifieddate"), field("lastmodifieduid")));
        const QString text = rs.Text(QStringLiteral("cappttext"));
        const QString patientId = rs.Text(QStringLiteral("patientid"));
        switch (kind) {
        case 1: {
            txtpatients->setText(text);
            txtpatients->SetTag(patientId);
            txtpatients->SetLocked(true);
            txtaccount->setText(rs.Text(QStringLiteral("PatientAcct")));
            if (const auto p = ReadPatient(patientId)) {
                lblHPhone->setText(ShownPhone(p->phoneH, PhonePattern()));
                lblwphone->setText(ShownPhone(p->phoneB, WorkPhonePattern()));
                lblcphone->setText(p->otherPhoneType.isEmpty() ? QString() : ShownPhone(p->otherPhone, PhonePattern()));
                lblemail->setText(p->email);
            }
            break;
        }
        case 2: cboevents->setEditText(text); break;
        case 3: cboavail->setEditText(text); break;
        case 4: {
            int i = FindItemText(cbocats, text);
            if (i < 0) {
                cbocats->addItem(text, QVariant::fromValue<qint64>(field("appointment_type").toInt()));
                i = cbocats->count() - 1;
            }
            cbocats->setCurrentIndex(i);
            cbocats_Click(i);
            break;
        }
        default: break;
        }
        cbolocation->setEditText(rs.Text(QStringLiteral("CLOCATION")));
        ckAlarm->setChecked(rs.Int(QStringLiteral("BremindIco")) == 1);
        if (kind == 1) {
            cbostatus->setCurrentIndex(vl::core::StatusIndexOfColor(static_cast<std::int32_t>(rs.Int(QStringLiteral("ncolor")))));
            const Value category = field("appointment_type");
            // A category since removed from the list stays the entry's category.
            if (!category.isNull() && cboapttype->count() > 0) KeepUnlistedItem(cboapttype, category.toInt());
            const QString service = vl::core::GetPipeField(rs.Text(QStringLiteral("CapptNote")), 1);
            const int si = cbocpt->findText(service);
            if (si >= 0) cbocpt->setCurrentIndex(si);
            cbocpt->setEditText(service);
        }
        txtnotes->setPlainText(vl::core::GetPipeField(rs.Text(QStringLiteral("CapptNote")), 2));
        const std::int32_t room = vl::core::GetScheduledRoomId(s.EditApptKey);
        // A room since removed from the list keeps its booking.
        if (room >= 1) KeepUnlistedItem(cborooms, room);
    } catch (const DbError& e) {
        LoadFailure(QStringLiteral("Error loading appointment. "), e);
    }
}

void frmnore::Preset(const QDate& date, int start, int end) {
    if (date.isValid()) ctedate->SetDateValue(vl::controls::DateToSerial(date));
    if (start >= 0) ctstart->SetTimeValue(std::min(start, kLastMinute));
    if (end >= 0) ctend->SetTimeValue(std::min(end, kLastMinute));
    WhenAtOpening = ctedate->Text() + QStringLiteral(" at ") + ctstart->Text();
}

// ---------------------------------------------------------------------------------------
// What counts as a change

QString frmnore::Snapshot() const {
    QStringList f;
    f << txtpatients->text() << txtpatients->Tag() << txtaccount->text() << lblHPhone->text() << lblwphone->text()
      << lblcphone->text() << lblemail->text() << QString::number(cbostatus->currentIndex()) << cbocpt->currentText()
      << cboapttype->currentData().toString() << QString::number(cboapttype->currentIndex())
      << QString::number(ckemail->isChecked()) << cboevents->currentText() << cboavail->currentText()
      << cbocats->currentText() << cbocats->currentData().toString() << QString::number(ctedate->DateValue())
      << QString::number(ctstart->TimeValue()) << QString::number(ctend->TimeValue())
      << QString::number(SSCheck1->isChecked()) << cbolocation->currentText() << cborooms->currentData().toString()
      << QString::number(cborooms->currentIndex()) << txtnotes->toPlainText() << QString::number(ckAlarm->isChecked());
    return f.join(QChar(0x1F));
}

void frmnore::TakeSnapshot() {
    snapshot_ = Snapshot();
    snapshotTaken_ = true;
    openedColumns_ = BuildColumns(CurrentProvider(nullptr));
    openedRoom_ = ChosenRoom();
}

bool frmnore::DataChanged() const {
    if (isNew_) return true;
    if (!snapshotTaken_) return false;
    return Snapshot() != snapshot_;
}

// ---------------------------------------------------------------------------------------
// Boxes

void frmnore::SetSwatch(qint64 color) {
    swatchColor_ = color;
    QPalette p = lblaptcolor->palette();
    // The stored colour is &HBBGGRR.
    p.setColor(QPalette::Window, QColor(int(color & 0xFF), int((color >> 8) & 0xFF), int((color >> 16) & 0xFF)));
    lblaptcolor->setPalette(p);
}

void frmnore::cbocats_Click(int index) {
    if (index < 0 || index >= cbocats->count()) return;
    SetSwatch(cbocats->itemData(index).toLongLong());
}

void frmnore::cbocpt_Click(int index, bool byUser) {
    if (index < 0 || index >= cbocpt->count()) return;
    const qint64 minutes = cbocpt->itemData(index).toLongLong();
    if (minutes < 1) return;
    const int start = ctstart->TimeValue();
    if (start < 0) return;
    ctend->SetTimeValue(static_cast<int>(std::min<qint64>(start + minutes, kLastMinute)));
    if (byUser && ctend->isEnabled()) ctend->setFocus();
}

void frmnore::SSCheck1_Click() {
    if (!SSCheck1->isChecked()) return;
    ctstart->SetTimeValue(std::clamp(State().DayStart * 60, 0, kLastMinute));
    ctend->SetTimeValue(std::clamp(State().DayEnd * 60, 0, kLastMinute));
}

void frmnore::DateSpin(int direction) {
    const int v = ctedate->DateValue();
    if (v < vl::controls::kFirstDateSerial) return;
    if (direction == 0) ctedate->SetDateValue(v + 1);
    else if (direction == 1 && v > vl::controls::kFirstDateSerial) ctedate->SetDateValue(v - 1);
}

void frmnore::TimeSpin(ctDEdit* box, int direction) {
    const int v = box->TimeValue();
    if (direction == 0) {
        if (v < kLastMinute) box->SetTimeValue(v + 1);
    } else if (v >= 1) {
        box->SetTimeValue(v - 1);
    }
}

bool frmnore::eventFilter(QObject* watched, QEvent* event) {
    if (watched == cborooms && event->type() == QEvent::KeyPress &&
        static_cast<QKeyEvent*>(event)->key() == Qt::Key_Delete) {
        cborooms->setCurrentIndex(-1);
        return true;
    }
    return QDialog::eventFilter(watched, event);
}

void frmnore::TypedNameLostFocus(QComboBox* box) {
    bool& flag = box == cbolocation ? LocationTyped : ListNameTyped;
    const QString text = box->currentText();
    if (!flag || text.trimmed().isEmpty()) {
        flag = false;
        return;
    }
    flag = false;
    if (FindItemText(box, text.trimmed()) >= 0 || FindItemText(box, text) >= 0) return;
    box->addItem(text);
    box->setCurrentIndex(box->count() - 1);
    QString question, insert, context;
    if (box == cbolocation) {
        question = QStringLiteral("Location is not on the list. Do you want to add it?");
        insert = QStringLiteral("INSERT INTO locations (location) VALUES (?)");
        context = QStringLiteral("Error adding location. ");
    } else if (box == cboevents) {
        question = QStringLiteral("Event is not on the list. Do you want to add it?");
        insert = QStringLiteral("INSERT INTO Events (event) VALUES (?)");
        context = QStringLiteral("Error adding event. ");
    } else {
        question = QStringLiteral("Item is not on the list. Do you want to add it?");
        insert = QStringLiteral("INSERT INTO availability (avail) VALUES (?)");
        context = QStringLiteral("Error adding availability item. ");
    }
    if (MsgBox(question, vbYesNo, QStringLiteral("Item Not Found")) != vbYes) return;
    try {
        EditorExecute(insert, {text});
    } catch (const DbError& e) {
        vl::core::ReportDbError(context, e);
    }
}

void frmnore::cbostatus_LostFocus() {
    if (cbostatus->currentIndex() == 3 && !txtpatients->Tag().isEmpty())
        vl::core::ShowPatientAlert(QLatin1String(vl::core::kAlertCheckIn), txtpatients->Tag());
}

// ---------------------------------------------------------------------------------------
// The patient

void frmnore::ClearPatientFields() {
    for (QLabel* l : {lblHPhone, lblwphone, lblcphone, lblemail}) l->clear();
    txtaccount->clear();
    cbocpt->setCurrentIndex(-1);
    cbocpt->setEditText(QString());
    txtpatients->SetTag(QString());
}

void frmnore::SelectService(const QString& code) {
    cbocpt->setCurrentIndex(-1);
    cbocpt->setEditText(QString());
    if (code.isEmpty()) return;
    const int i = FindItemStartingWith(cbocpt, code);
    if (i < 0) return;
    cbocpt->setCurrentIndex(i);
    // Chosen with a patient: the typist stays where he types.
    cbocpt_Click(i, false);
}

void frmnore::ChoosePatient(const QString& text, const QString& id, const QString& acct, const QString& hphone,
                            const QString& wphone, const QString& cphone, const QString& email, const QString& cpt) {
    txtpatients->setText(text);
    txtpatients->SetTag(id);
    txtaccount->setText(acct);
    lblHPhone->setText(hphone);
    lblwphone->setText(wphone);
    lblcphone->setText(cphone);
    lblemail->setText(email);
    SelectService(cpt);
}

void frmnore::LookupPatient(std::int16_t& keyAscii) {
    const int caret = txtpatients->hasSelectedText() ? txtpatients->selectionStart() : txtpatients->cursorPosition();
    if (keyAscii < 32) {
        // Backspace and other control keys begin no name.
        ClearPatientFields();
        return;
    }
    const QString search = txtpatients->text().left(caret) + QChar(static_cast<char16_t>(keyAscii));
    std::vector<PatientRow> rows;
    try {
        rows = QueryPatients(search, true);
        PatientLookupFailed = false;
    } catch (const DbError& e) {
        // Not the same as no such patient: nothing may say the name is not there.
        PatientLookupFailed = true;
        vl::core::ReportDbError(QStringLiteral("Error reading patient list. "), e);
    }
    if (rows.empty()) {
        ClearPatientFields();
        return;
    }
    const PatientRow& p = rows.front();
    const QString text = PatientText(p);
    ChoosePatient(text, p.id, p.acct, ShownPhone(p.phoneH, PhonePattern()), ShownPhone(p.phoneB, WorkPhonePattern()),
                  ShownPhone(p.otherPhone, PhonePattern()), p.email, p.defaultCpt);
    txtpatients->setText(text);
    txtpatients->setSelection(static_cast<int>(search.size()), static_cast<int>(text.size() - search.size()));
    keyAscii = 0;
}

void frmnore::txtpatients_LostFocus() {
    if (txtpatients->Locked()) return;
    // The look-up failed (already reported): the typed name stays for another try.
    if (txtpatients->Tag().isEmpty() && PatientLookupFailed) return;
    if (txtpatients->Tag().isEmpty() && !txtpatients->text().isEmpty()) {
        MsgBox(QStringLiteral("Name entered is not in database. Use lookup, try again, or add New Patient."), vbExclamation,
               QStringLiteral("Veltrane"));
        txtpatients->clear();
        ClearPatientFields();
        txtpatients->setFocus();
        return;
    }
    if (!txtpatients->Tag().isEmpty())
        vl::core::ShowPatientAlert(QLatin1String(vl::core::kAlertAppointment), txtpatients->Tag());
}

void frmnore::cmdPatientList_Click() {
    const QString before = txtpatients->Tag();
    {
        BusyPointer busy;
        frmspatnt dialog(this);
        busy.Restore();
        ShowModal(&dialog);
    }
    if (txtpatients->Tag() != before && !txtpatients->Tag().isEmpty())
        vl::core::ShowPatientAlert(QLatin1String(vl::core::kAlertAppointment), txtpatients->Tag());
}

namespace {

// Puts a patient who was just added into the editor's patient fields.
bool FillFromNewPatient(const QString& id, const std::function<void(const PatientRow&)>& fill) {
    if (id.isEmpty()) return false;
    try {
        if (const auto p = ReadPatient(id)) {
            fill(*p);
            return true;
        }
    } catch (const DbError& e) {
        vl::core::ReportDbError(QStringLiteral("Error reading patient list. "), e);
    }
    return false;
}

}  // namespace

void frmnore::cmdnewpat_Click() {
    QString added;
    {
        BusyPointer busy;
        frmnewpat dialog(this);
        busy.Restore();
        ShowModal(&dialog);
        added = dialog.SavedPatientId();
    }
    FillFromNewPatient(added, [this](const PatientRow& p) {
        ChoosePatient(PatientText(p), p.id, p.acct, ShownPhone(p.phoneH, PhonePattern()),
                      ShownPhone(p.phoneB, WorkPhonePattern()), ShownPhone(p.otherPhone, PhonePattern()), p.email,
                      p.defaultCpt);
    });
}

void frmnore::AddNewPatient() {
    const QString text = txtpatients->text();
    QString last, first;
    if (const int comma = text.indexOf(QLatin1Char(',')); comma >= 0) {
        last = text.left(comma).trimmed();
        first = text.mid(comma + 1).trimmed();
    } else if (const int blank = text.indexOf(QLatin1Char(' ')); blank >= 0) {
        first = text.left(blank).trimmed();
        last = text.mid(blank + 1).trimmed();
    }
    QString added;
    {
        BusyPointer busy;
        frmnewpat dialog(this);
        if (!last.isEmpty() || !first.isEmpty()) {
            dialog.txtlname->setText(last);
            dialog.txtfname->setText(first);
        }
        busy.Restore();
        ShowModal(&dialog);
        added = dialog.SavedPatientId();
    }
    const bool filled = FillFromNewPatient(added, [this](const PatientRow& p) {
        ChoosePatient(PatientText(p), p.id, p.acct, ShownPhone(p.phoneH, PhonePattern()),
                      ShownPhone(p.phoneB, WorkPhonePattern()), ShownPhone(p.otherPhone, PhonePattern()), p.email,
                      p.defaultCpt);
    });
    if (!filled) {
        pnlpatlist->show();
        ctList1->setFocus();
    }
}

void frmnore::cmdfind_Click() { FindNameInList(ctList1, txtfind->text()); }

void frmnore::ctList1_Click() {
    const int row = ctList1->ListIndex();
    if (row < 0) return;
    ChoosePatient(ctList1->CellText(row, 1), ctList1->RowTag(row), ctList1->CellText(row, 2), ctList1->CellText(row, 3),
                  ctList1->CellText(row, 4), ctList1->CellText(row, 6), ctList1->CellText(row, 7),
                  ctList1->CellText(row, 5));
    pnlpatlist->hide();
    vl::core::ShowPatientAlert(QLatin1String(vl::core::kAlertAppointment), txtpatients->Tag());
}

void frmnore::ckemail_Click() {
    if (txtpatients->Tag().isEmpty() || !ckemail->isChecked()) return;
    const vl::core::Lookup<QString> found = checkForEmailAddress(txtpatients->Tag());
    const QString address = found.value;
    if (!address.isEmpty()) {
        EmailAddressHeld = address;
        return;
    }
    if (found.Failed()) {
        // Reported; no claim that the patient has no address.
        EmailAddressHeld.clear();
        ckemail->setChecked(false);
        return;
    }
    MsgBox(QStringLiteral("No e-mail address entered for this patient."), vbOKOnly);
    EmailAddressHeld.clear();
    ckemail->setChecked(false);
}

// ---------------------------------------------------------------------------------------
// Buttons

void frmnore::cmdcancel_Click() {
    SchedulerState& s = State();
    if (s.NewApptMode) {
        s.NewApptMode = false;
        if (RoadsStore().dropTimeSelection) RoadsStore().dropTimeSelection(s.CurrentView);
    }
    QDialog::reject();
}

void frmnore::cmdhelp_Click() { ShowHelp(helpContext_); }

void frmnore::cmdrooms_Click() {
    if (cborooms->count() < 1 || !RoadsStore().roomBrowser) return;
    RoadsStore().roomBrowser(*this);
}

QString frmnore::CurrentProvider(QString* name) const {
    const SchedulerState& s = State();
    if (s.CurrentView == 4 && RoadsStore().columnProvider) {
        QString id, display;
        if (RoadsStore().columnProvider(id, display)) {
            if (name) *name = display;
            return id;
        }
    }
    if (name) *name = s.ProviderName;
    return s.ProviderId;
}

QString frmnore::EntryText() const {
    if (!txtpatients->text().isEmpty()) return txtpatients->text();
    if (!cboevents->currentText().isEmpty()) return cboevents->currentText();
    if (!cboavail->currentText().isEmpty()) return cboavail->currentText();
    return cbocats->currentText();
}

void frmnore::cmdOk_Click() {
    SchedulerState& s = State();
    if (loadFailed_) return;
    if (!DataChanged()) {
        QDialog::accept();
        return;
    }
    if (!vl::core::HasSchedulerRight(vl::core::SchedulerRight::Write)) {
        MsgBox(QStringLiteral("You do not have permissions for this function."), vbExclamation);
        return;
    }
    if (txtpatients->text().isEmpty() && cboevents->currentText().isEmpty() && cboavail->currentText().isEmpty() &&
        cbocats->currentText().isEmpty())
        return;
    if (s.EditorEntryKind == 1 && txtpatients->Tag().isEmpty() && PatientLookupFailed) {
        MsgBox(kPatientNotChecked, vbExclamation, QStringLiteral("Veltrane"));
        return;
    }
    bool patientThere = true;
    try {
        if (s.EditorEntryKind == 1) patientThere = PatientExists(txtpatients->Tag());
    } catch (const DbError& e) {
        // No answer: nothing is offered or saved on it, and the user hears that it was not saved.
        vl::core::ReportDbError(QStringLiteral("Error saving appointment. The appointment was not saved. "), e);
        return;
    }
    if (!patientThere) {
        if (MsgBox(QStringLiteral("Patient not found in database. Add patient now?"), vbYesNo, QStringLiteral("Veltrane")) ==
            vbYes) {
            AddNewPatient();
        } else {
            txtaccount->clear();
            for (QLabel* l : {lblHPhone, lblwphone, lblcphone, lblemail}) l->clear();
            if (txtpatients->isEnabled()) txtpatients->setFocus();
        }
        return;
    }
    // The entry's date and times are checked before anything is tested against them.
    auto missing = [](const QString& text, QWidget* focus) {
        MsgBox(text, vbExclamation, QStringLiteral("Missing Data"));
        if (focus->isEnabled()) focus->setFocus();
    };
    if (ctedate->DateValue() < vl::controls::kFirstDateSerial) {
        missing(QStringLiteral("Enter a valid date."), ctedate);
        return;
    }
    const int start = ctstart->TimeValue();
    const int end = ctend->TimeValue();
    if (start < 0) {
        missing(QStringLiteral("Enter valid start time."), ctstart);
        return;
    }
    if (end < 0) {
        missing(QStringLiteral("Enter valid end time."), ctend);
        return;
    }
    if (start >= end) {
        missing(QStringLiteral("End time must be greater than start time"), ctstart);
        return;
    }
    const std::int32_t key = s.NewApptMode ? 0 : s.EditApptKey;
    QString providerName;
    const QString providerId = CurrentProvider(&providerName);
    std::optional<BusyPointer> busy;
    if (s.CurrentView == 4) busy.emplace();
    const bool ok = saveappt(key, providerId, providerName);
    busy.reset();
    // A failed save keeps the window and what was typed; nothing is mailed for it.
    if (!ok) return;
    if (ckemail->isChecked() && s.EditorEntryKind == 1) {
        // The address of the patient the entry was saved for, not of one chosen earlier.
        const vl::core::Lookup<QString> found = txtpatients->Tag().isEmpty()
                                                    ? vl::core::Lookup<QString>::Miss()
                                                    : checkForEmailAddress(txtpatients->Tag());
        const QString address = found.value;
        if (found.Failed()) {
            // Reported by the look-up; the entry is saved, only the reminder was not sent.
        } else if (address.isEmpty()) {
            MsgBox(QStringLiteral("No e-mail address entered for this patient."), vbOKOnly);
        } else {
            const auto therapist = vl::core::GetProviderFullName(providerId);
            SendEmail(address, txtpatients->text(), therapist.value, ctedate->Text(), ctstart->Text());
        }
    }
    QDialog::accept();
}

EntryColumns frmnore::BuildColumns(const QString& providerId) const {
    const SchedulerState& s = State();
    const int kind = s.EditorEntryKind;
    const int start = ctstart->TimeValue();
    const int end = std::min(ctend->TimeValue(), kLastMinute);
    const QString location = cbolocation->currentText();
    const bool patient = !txtpatients->text().isEmpty();

    EntryColumns cols;
    auto set = [&](const char* column, Value v) { cols.emplace_back(QLatin1String(column), std::move(v)); };
    set("nStartTime", start);
    set("nEndTime", end);
    set("dapptdate", vl::controls::SerialToDate(ctedate->DateValue()));
    set("cappttext", EntryText());
    Value category = cboapttype->currentIndex() >= 0 ? Value(cboapttype->currentData().toLongLong()) : Value();
    set("CLOCATION", location);
    set("BLOCATEICO", location.isEmpty() ? 0 : 1);
    set("BremindIco", ckAlarm->isChecked() ? 1 : 0);
    const int lead = s.AlarmLeadMinutes < 1 ? 10 : s.AlarmLeadMinutes;
    // A reminder before midnight of the day before is still a time of this day.
    set("ReminderTime", ckAlarm->isChecked() ? Value(std::max(0, start - lead)) : Value());
    set("BPrivateIco", 0);
    if (kind == 4) set("appttype", vl::core::kApptTypeBlock);
    if (patient) {
        if (const auto code = vl::core::ColorOfStatusIndex(cbostatus->currentIndex())) set("ncolor", *code);
        set("BTentIco", cbostatus->currentText() == QLatin1String("Tentative") ? 1 : 0);
        set("patientid", txtpatients->Tag());
        set("PatientAcct", txtaccount->text());
        set("hphone", lblHPhone->text());
        set("wphone", lblwphone->text());
    } else if (!cboevents->currentText().isEmpty()) {
        set("ncolor", vl::core::kColorActivity);
    } else if (!cboavail->currentText().isEmpty()) {
        set("ncolor", vl::core::kColorAvailability);
    } else {
        set("ncolor", swatchColor_);
        category = swatchColor_;
    }
    set("appointment_type", category);
    set("clinicianid", providerId);
    set("CapptNote", vl::core::MakeCapptNote(cbocpt->currentText(), txtnotes->toPlainText()));
    return cols;
}

qint64 frmnore::ChosenRoom() const { return cborooms->currentIndex() >= 0 ? cborooms->currentData().toLongLong() : -1; }

QString frmnore::FieldText(const QString& field, const EntryColumns& cols) const {
    auto value = [&](const char* name) {
        for (const auto& [c, v] : cols)
            if (c.compare(QLatin1String(name), Qt::CaseInsensitive) == 0) return v;
        return Value();
    };
    if (field == QLatin1String("date and time"))
        return vl::core::ShortDateText(value("dapptdate").toDate()) + QStringLiteral(" ") +
               vl::core::MinutesToTimeText(static_cast<std::int16_t>(value("nstarttime").toInt())) + QStringLiteral(" - ") +
               vl::core::MinutesToTimeText(static_cast<std::int16_t>(value("nendtime").toInt()));
    if (field == QLatin1String("text")) return value("cappttext").toText();
    if (field == QLatin1String("status")) {
        const int i = vl::core::StatusIndexOfColor(static_cast<std::int32_t>(value("ncolor").toInt()));
        const QStringList texts = vl::core::StatusListTexts();
        return i >= 0 && i < texts.size() ? texts[i] : QString();
    }
    if (field == QLatin1String("category")) {
        const int i = FindItemData(cboapttype, value("appointment_type").toInt());
        return i >= 0 ? cboapttype->itemText(i) : QString();
    }
    if (field == QLatin1String("location")) return value("clocation").toText();
    if (field == QLatin1String("reminder"))
        return value("bremindico").toInt() == 1
                   ? vl::core::MinutesToTimeText(static_cast<std::int16_t>(value("remindertime").toInt()))
                   : QStringLiteral("none");
    if (field == QLatin1String("note")) {
        const QString note = value("capptnote").toText();
        const QString service = vl::core::GetPipeField(note, 1);
        const QString text = vl::core::GetPipeField(note, 2);
        return service.isEmpty() ? text : text.isEmpty() ? service : service + QStringLiteral(", ") + text;
    }
    if (field == QLatin1String("provider")) {
        const QString id = value("clinicianid").toText();
        const auto name = vl::core::GetProviderLastName(id);
        return name.value.isEmpty() ? id : name.value;
    }
    return QString();
}

bool frmnore::saveappt(std::int32_t key, const QString& providerId, const QString& providerName) {
    SchedulerState& s = State();
    const int kind = s.EditorEntryKind;
    EntrySave e;
    e.key = key;
    e.userId = s.UserId;
    e.now = vl::ui::Now();
    e.columns = BuildColumns(providerId);
    if (snapshotTaken_ && !isNew_) {
        e.opened = openedColumns_;
        e.loadedRow = loadedRow_;
    }
    const QDate date = vl::controls::SerialToDate(ctedate->DateValue());
    e.place.key = key;
    e.place.date = date;
    e.place.start = ctstart->TimeValue();
    e.place.end = ctend->TimeValue();
    e.place.providerId = providerId;
    e.place.patientId = txtpatients->Tag();
    if (cborooms->currentIndex() >= 0) e.place.roomId = static_cast<std::int32_t>(ChosenRoom());
    e.withRoom = cborooms->currentIndex() >= 0 && cborooms->isEnabled();
    e.roomChanged = e.opened.empty() || ChosenRoom() != openedRoom_;
    switch (kind) {
    case 1: e.roomText = providerName; break;
    case 2: e.roomText = cboevents->currentText(); break;
    case 4: e.roomText = cbocats->currentText(); break;
    default: break;
    }
    const QString text = EntryText();
    const QString when = ctedate->Text() + QStringLiteral(" at ") + ctstart->Text();
    e.addedNotes = QStringLiteral("Added Appointment on ") + when + QStringLiteral(" for ") + text;
    e.modifiedNotes = QStringLiteral("Modified Appointment (") + WhenAtOpening + QStringLiteral(") to ") + when +
                      QStringLiteral(" for ") + text;

    auto askField = [this](const FieldClash& c) {
        return MsgBox(QStringLiteral("Another user changed the ") + c.field +
                          QStringLiteral(" of this appointment since you opened it, to \"") + FieldText(c.field, c.theirs) +
                          QStringLiteral("\". Save yours (\"") + FieldText(c.field, c.mine) +
                          QStringLiteral("\") over it?\r\n\r\nYes saves yours; No keeps the other user's ") + c.field +
                          QStringLiteral(" and saves your other changes."),
                      vbYesNo | vbQuestion, QStringLiteral("Changed by Another User")) == vbYes;
    };
    const SaveResult r = SaveEditorEntry(vl::core::MainDb(), e, vl::core::AskWithConflictDialog, askField);
    using Outcome = SaveResult::Outcome;
    switch (r.outcome) {
    case Outcome::Refused:
        MsgBox(QStringLiteral("You do not have permissions for this function."), vbExclamation);
        return false;
    case Outcome::Declined: return false;
    case Outcome::Failed:
        vl::core::ReportDbError(QStringLiteral("Error saving appointment. "), r.error);
        return false;
    case Outcome::LostUnsaved:
        MsgBox(QStringLiteral("The connection to the database was lost while the appointment was being saved. It was "
                              "not saved: press OK to save it again."),
               vbExclamation, QStringLiteral("Error"));
        return false;
    case Outcome::LostUnknown:
        MsgBox(QStringLiteral("The connection to the database was lost while the appointment was being saved, and it "
                              "cannot be told whether it was saved. Look for it in the schedule before you enter it "
                              "again."),
               vbExclamation, QStringLiteral("Error"));
        return false;
    case Outcome::Saved: break;
    }
    if (r.lostButSaved)
        MsgBox(QStringLiteral("The connection to the database was lost while the appointment was being saved. It was "
                              "saved."),
               vbInformation, QStringLiteral("Veltrane"));
    saved_ = true;
    savedKey_ = r.key;
    return true;
}

void frmnore::SendEmail(const QString& address, const QString& patientText, const QString& therapist,
                        const QString& dateText, const QString& timeText) {
    const QString body = ReminderText(State().EmailReminderText, dateText, timeText, therapist);
    const QString to = address.isEmpty() ? patientText : patientText + QStringLiteral(" <") + address + QLatin1Char('>');
    if (MsgBox(QStringLiteral("To: ") + to + QStringLiteral("\r\n") + body, vbYesNo, QStringLiteral("Send e-mail?")) != vbYes)
        return;
    QString error;
    if (!ShellOpen(MailtoLink(address, QLatin1String(kReminderSubject), body), &error))
        MsgBox(QStringLiteral("Error Occurred in sending email. ") + error, vbOKOnly);
}

}  // namespace vl::editor

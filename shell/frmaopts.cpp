// The preferences dialog: its choices filled from the scheduler state and, on Ok, saved as the
// user's preferences and handed to the shown calendar.
#include "shell/frmaopts.h"

#include "core/dezazida.h"
#include "core/settings.h"
#include "platform/controls/WindowHelpers.h"
#include "platform/controls/ctNEdit.h"
#include "platform/ui/MsgBox.h"
#include "shell/SchedulerView.h"

#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QFocusEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QToolButton>
#include <QVBoxLayout>
#include <cmath>

namespace vl::shell {

using vl::core::State;

namespace {
// Builds the preferences form, fills it from the scheduler state and the stored preferences, and
// writes the choices back on Ok. Cancel only rejects, so state and preferences stay as they were.
// cmdOk_Click changes the shared State(), saves the values under their preference names and passes
// hours, slot size and clock style to the view given at construction. The position in this array
// is also the index of the slot-size button and the interval number given to the grid, so the
// three orders must agree.
const int kUnits[5] = {5, 10, 15, 30, 60};
const QString kGeneral = QStringLiteral("SchedulerGeneral");
}  // namespace

double LeadingNumber(const QString& text) {
    static const QRegularExpression re(QStringLiteral("^\\s*([-+]?(\\d+\\.?\\d*|\\.\\d+))"));
    const QRegularExpressionMatch m = re.match(text);
    return m.hasMatch() ? m.captured(1).toDouble() : 0.0;
}

frmaopts::frmaopts(SchedulerView* view, QWidget* parent) : QDialog(parent), view_(view) {
    setObjectName(QStringLiteral("frmaopts"));
    setWindowTitle(QStringLiteral("Preferences"));
    auto* top = new QGridLayout(this);

    auto* range = new QGroupBox(QStringLiteral("Time Range"), this);
    auto* rl = new QGridLayout(range);
    cbostart = new QComboBox(range);
    cbostart->setObjectName(QStringLiteral("cbostart"));
    cbostart->addItems({"6:00 am", "7:00 am", "8:00 am", "9:00 am", "10:00 am", "11:00 am", "12:00 pm", "1:00 pm"});
    cboend = new QComboBox(range);
    cboend->setObjectName(QStringLiteral("cboend"));
    cboend->addItems({" 5:00 pm", " 6:00 pm", " 7:00 pm", " 8:00 pm", " 9:00 pm", "10:00 pm", "11:00 pm"});
    rl->addWidget(new QLabel(QStringLiteral("Day starts at:"), range), 0, 0);
    rl->addWidget(cbostart, 0, 1);
    rl->addWidget(new QLabel(QStringLiteral("Day ends at:"), range), 1, 0);
    rl->addWidget(cboend, 1, 1);
    top->addWidget(range, 0, 0);

    auto* units = new QGroupBox(QStringLiteral("Time Units"), this);
    auto* ul = new QVBoxLayout(units);
    auto* unitGroup = new QButtonGroup(this);
    const char* unitText[5] = {"5 mins.", "10 mins.", "15 mins.", "30 mins.", "60 mins."};
    for (int i = 0; i < 5; ++i) {
        optunits[i] = new QRadioButton(QString::fromLatin1(unitText[i]), units);
        optunits[i]->setObjectName(QStringLiteral("optunits(%1)").arg(i));
        unitGroup->addButton(optunits[i], i);
        ul->addWidget(optunits[i]);
    }
    top->addWidget(units, 0, 1, 2, 1);

    auto* time = new QGroupBox(QStringLiteral("Time"), this);
    auto* tl = new QVBoxLayout(time);
    opttime[0] = new QRadioButton(QStringLiteral("Standard Time"), time);
    opttime[1] = new QRadioButton(QStringLiteral("Military Time"), time);
    auto* weekGroup = new QGroupBox(QStringLiteral("Week View"), this);
    auto* wl = new QVBoxLayout(weekGroup);
    wl->addWidget(new QLabel(QStringLiteral("Display Columns"), weekGroup));
    optdisplaycols[0] = new QRadioButton(QStringLiteral("5 (Mon-Fri)"), weekGroup);
    optdisplaycols[1] = new QRadioButton(QStringLiteral("7 (Mon-Sun)"), weekGroup);
    for (int i = 0; i < 2; ++i) {
        opttime[i]->setObjectName(QStringLiteral("opttime(%1)").arg(i));
        optdisplaycols[i]->setObjectName(QStringLiteral("optdisplaycols(%1)").arg(i));
        tl->addWidget(opttime[i]);
        wl->addWidget(optdisplaycols[i]);
    }
    // Five columns is the default; Form_Load changes it only when the stored text is "7".
    optdisplaycols[0]->setChecked(true);
    top->addWidget(time, 1, 0);
    top->addWidget(weekGroup, 2, 0);

    auto* all = new QGroupBox(QStringLiteral("All Provider View"), this);
    auto* al = new QGridLayout(all);
    tctcols = new vl::controls::ctNEdit(all);
    tctcols->setObjectName(QStringLiteral("tctcols"));
    tctcolsUp = new QToolButton(all);
    tctcolsUp->setObjectName(QStringLiteral("tctcolsUp"));
    tctcolsUp->setArrowType(Qt::UpArrow);
    tctcolsDown = new QToolButton(all);
    tctcolsDown->setObjectName(QStringLiteral("tctcolsDown"));
    tctcolsDown->setArrowType(Qt::DownArrow);
    al->addWidget(new QLabel(QStringLiteral("Columns to Display"), all), 0, 0);
    al->addWidget(tctcols, 0, 1);
    al->addWidget(tctcolsUp, 0, 2);
    al->addWidget(tctcolsDown, 0, 3);
    al->addWidget(new QLabel(QStringLiteral("(Allowed range 5-10)"), all), 1, 0, 1, 4);
    top->addWidget(all, 2, 1);
    connect(tctcolsUp, &QToolButton::clicked, this, [this] { tctcols_Spin(0); });
    connect(tctcolsDown, &QToolButton::clicked, this, [this] { tctcols_Spin(1); });
    tctcols->installEventFilter(this);
    // Focus may sit on a widget inside the column box, whose focus events do not reach the box's
    // own filter, so its children are watched as well.
    for (QWidget* child : tctcols->findChildren<QWidget*>()) child->installEventFilter(this);

    auto* tasks = new QGroupBox(QStringLiteral("Tasks"), this);
    auto* kl = new QVBoxLayout(tasks);
    cktasks = new QCheckBox(QStringLiteral("Hide Completed Tasks"), tasks);
    cktasks->setObjectName(QStringLiteral("cktasks"));
    kl->addWidget(cktasks);
    top->addWidget(tasks, 3, 0);

    auto* mail = new QGroupBox(QStringLiteral("e-Mail Reminder Text"), this);
    auto* ml = new QVBoxLayout(mail);
    txtemail = new QLineEdit(mail);
    txtemail->setObjectName(QStringLiteral("txtemail"));
    ml->addWidget(txtemail);
    ml->addWidget(new QLabel(QStringLiteral("Use [DATE], [TIME], [THERAPIST] for placeholders"), mail));
    top->addWidget(mail, 4, 0, 1, 2);

    auto* buttons = new QHBoxLayout();
    cmdOk = new QPushButton(QStringLiteral("Ok"), this);
    cmdOk->setObjectName(QStringLiteral("cmdOk"));
    cmdhelp = new QPushButton(QStringLiteral("&Cancel"), this);
    cmdhelp->setObjectName(QStringLiteral("cmdhelp"));
    buttons->addStretch(1);
    buttons->addWidget(cmdOk);
    buttons->addWidget(cmdhelp);
    top->addLayout(buttons, 5, 0, 1, 2);
    connect(cmdOk, &QPushButton::clicked, this, [this] { cmdOk_Click(); });
    connect(cmdhelp, &QPushButton::clicked, this, &QDialog::reject);

    // Must come last, because it sets values on the widgets created above.
    Form_Load();
}

void frmaopts::Form_Load() {
    const vl::core::SchedulerState& s = State();
    // The list starts at 6 am, so the index is the hour less 6: DayStart 8 selects index 2, "8:00
    // am", and 13 selects the last entry. An hour outside the list leaves the box without a
    // selection.
    cbostart->setCurrentIndex(s.DayStart - 6 >= 0 && s.DayStart - 6 < cbostart->count() ? s.DayStart - 6 : -1);
    // This list starts at 5 pm, hour 17: DayEnd 18 selects index 1, " 6:00 pm".
    cboend->setCurrentIndex(s.DayEnd - 17 >= 0 && s.DayEnd - 17 < cboend->count() ? s.DayEnd - 17 : -1);
    opttime[s.MilitaryTime ? 1 : 0]->setChecked(true);
    // A slot size that is not in kUnits checks no button, and cmdOk_Click then keeps the current
    // size.
    for (int i = 0; i < 5; ++i)
        if (s.TimeUnit == kUnits[i]) optunits[i]->setChecked(true);
    cktasks->setChecked(s.TaskRollOver);
    const QString all = QString::fromLatin1(vl::core::kAllUsersId);
    if (vl::core::GetPreference(QString(), kGeneral, QStringLiteral("WeekCols"), all, QString()) == QLatin1String("7"))
        optdisplaycols[1]->setChecked(true);
    // The stored value is text, so it is read by its leading number and cut to a whole one: "7.9"
    // shows 7, and empty text shows 0.
    tctcols->SetValue(std::trunc(LeadingNumber(
        vl::core::GetPreference(QString(), QStringLiteral("Scheduler"), QStringLiteral("AllCols"), all, QString()))));
    txtemail->setText(s.EmailReminderText);
}

void frmaopts::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    if (State().AllowSizing) vl::controls::EnableFormResize(this);
}

// Direction 0 steps up and 1 steps down. Each guard looks at one end only: 9 goes up to 10 and 10
// stays, 6 goes down to 5 and 5 stays, while a value below the range, such as 0, can still be
// stepped up.
void frmaopts::tctcols_Spin(int direction) {
    const double n = tctcols->Value();
    if (direction == 0 && n <= 9) tctcols->SetValue(n + 1);
    if (direction == 1 && n >= 6) tctcols->SetValue(n - 1);
}

// Tests the range only, so 7.5 passes here; cmdOk_Click makes the stricter test for a whole
// number.
bool frmaopts::tctcols_Validate() {
    const double n = tctcols->Value();
    if (n > 10 || n < 5) {
        vl::ui::MsgBox(QStringLiteral("You can only have a range of 5 - 10 columns."), vl::ui::vbInformation,
                       QStringLiteral("Veltrane"));
        // The focus has already moved on when this runs from eventFilter, so it has to be brought
        // back.
        tctcols->setFocus();
        return false;
    }
    return true;
}

// Runs the column check when the user tabs or clicks out of the box. Other focus reasons, such as
// switching to another window, are left out so that they raise no message, and so is a move to a
// widget inside the box.
bool frmaopts::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::FocusOut) {
        // The cast holds because the event type was tested just above.
        const auto reason = static_cast<QFocusEvent*>(event)->reason();
        // Leaving the box for another control of the dialog, not the dialog closing.
        if ((reason == Qt::TabFocusReason || reason == Qt::BacktabFocusReason || reason == Qt::MouseFocusReason) &&
            isVisible() && QApplication::focusWidget() != nullptr && !tctcols->isAncestorOf(QApplication::focusWidget()))
            tctcols_Validate();
    }
    // The event is passed on even after a failed check; the filter does not hold the focus itself
    // but relies on tctcols_Validate to set it again.
    return QDialog::eventFilter(watched, event);
}

void frmaopts::cmdOk_Click() {
    // A reference to the shared state, so the assignments below take effect for its other users at
    // once.
    vl::core::SchedulerState& s = State();
    using vl::core::SavePreference;
    s.TaskRollOver = cktasks->isChecked();
    SavePreference(kGeneral, QStringLiteral("TaskRollOver"), s.TaskRollOver ? "True" : "False", QString());
    SavePreference(kGeneral, QStringLiteral("WeekCols"), optdisplaycols[0]->isChecked() ? "5" : "7", QString());
    s.MilitaryTime = !opttime[0]->isChecked();
    SavePreference(kGeneral, QStringLiteral("MilitaryTime"), s.MilitaryTime ? "True" : "False", QString());
    for (int i = 0; i < 5; ++i) {
        // The buttons exclude one another, so at most one size is stored; with none checked,
        // TimeUnit and its preference stay unchanged.
        if (!optunits[i]->isChecked()) continue;
        s.TimeUnit = static_cast<std::int16_t>(kUnits[i]);
        SavePreference(kGeneral, QStringLiteral("TimeUnit"), QString::number(kUnits[i]), QString());
    }
    // Reverses the offsets of Form_Load: start index 2 gives hour 8, end index 1 gives hour 18.
    s.DayStart = static_cast<std::int16_t>(cbostart->currentIndex() + 6);
    s.DayEnd = static_cast<std::int16_t>(cboend->currentIndex() + 17);
    SavePreference(kGeneral, QStringLiteral("StartTime"), QString::number(s.DayStart), QString());
    SavePreference(kGeneral, QStringLiteral("EndTime"), QString::number(s.DayEnd), QString());

    // The grid options are sent only when a view was passed in and CurrentView is 1 to 4; the
    // preferences are saved either way.
    if (view_ && s.CurrentView >= 1 && s.CurrentView <= 4) {
        GridOptions o;
        // The grid takes the position, not the minutes: a TimeUnit of 15 gives timeInterval 2.
        for (int i = 0; i < 5; ++i)
            if (s.TimeUnit == kUnits[i]) o.timeInterval = i;
        // Grid times are minutes since midnight: a start at hour 8 gives 480.
        o.workStart = o.viewStart = s.DayStart * 60;
        o.workEnd = s.DayEnd * 60;
        // The view ends one minute before the closing hour, so that hour does not open a further
        // slot: with DayEnd 18, workEnd is 1080 and viewEnd is 1079.
        o.viewEnd = s.DayEnd * 60 - 1;
        o.scrollToTime = o.workStart;
        o.use24Hour = s.MilitaryTime;
        // The view is reloaded only when ApplyGridOptions reports true.
        if (view_->ApplyGridOptions(o)) view_->Reload();
    }

    s.EmailReminderText = txtemail->text();
    SavePreference(kGeneral, QStringLiteral("eMailReminder"), s.EmailReminderText, QString());
    const double cols = tctcols->Value();
    // Ok does not run tctcols_Validate, so the value is tested again here: 8 is stored as "8",
    // while 0, 12 or 7.5 is stored as "5" without a message.
    const bool inRange = cols >= 5 && cols <= 10 && cols == std::trunc(cols);
    SavePreference(QStringLiteral("Scheduler"), QStringLiteral("AllCols"),
                   inRange ? QString::number(static_cast<int>(cols)) : QStringLiteral("5"), QString());
    accept();
}

}  // namespace vl::shell

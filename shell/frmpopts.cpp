// The print options dialog: its choices read from and written to dezazida.ini [PrintLayout],
// the fonts picked in the font dialog.
#include "shell/frmpopts.h"

#include "core/dezazida.h"
#include "core/settings.h"
#include "platform/controls/WindowHelpers.h"
#include "platform/ui/CommonDialogs.h"
#include "platform/ui/Launch.h"
#include "platform/ui/MsgBox.h"
#include "shell/frmaopts.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QToolButton>
#include <cmath>

namespace vl::shell {

using vl::core::State;

namespace {

// Edits the print layout, which is kept as text in one section of the ini file named by
// State().SchedulerIni. The constructor builds the widgets and Form_Load fills them, with a
// fallback for text that is empty or out of range. The hidden labels lblTitle and lbltime carry
// the chosen fonts from LoadFont or the font dialog to WriteFont, while the visible labels show
// only name and size. Nothing is written before OK, which checks the column count first and closes
// the dialog only when all writes succeed.
const QString kSection = QStringLiteral("PrintLayout");

QString Read(const QString& key) {
    return vl::core::ReadIniString(State().SchedulerIni, kSection, key);
}

bool Write(const QString& key, const QString& value) {
    return vl::core::WriteIniString(State().SchedulerIni, kSection, key, value);
}

// Writes up to six significant digits without trailing zeros and with a point as decimal sign, so
// 8 gives "8" and 9.75 gives "9.75", which LeadingNumber can read back.
QString SizeText(double size) {
    return QString::number(size, 'g', 6);
}

}  // namespace

// Accepts a single digit from 1 to 9 with blanks around it: " 5 " passes, while "0", "10" and
// empty text fail. The box itself admits two characters of any kind, so this test is what keeps
// the range.
bool frmpopts::ValidColumnCount(const QString& text) {
    static const QRegularExpression re(QStringLiteral("^[1-9]$"));
    return re.match(text.trimmed()).hasMatch();
}

frmpopts::frmpopts(bool weekViewActive, QWidget* parent) : QDialog(parent), weekViewActive_(weekViewActive) {
    setObjectName(QStringLiteral("frmpopts"));
    setWindowTitle(QStringLiteral("Print Options"));
    auto* top = new QGridLayout(this);

    auto* title = new QGroupBox(QStringLiteral("Title"), this);
    auto* tl = new QGridLayout(title);
    lblTitle = new QLabel(title);
    lblTitle->setObjectName(QStringLiteral("lblTitle"));
    lblTitle->hide();
    lbltitlefont = new QLabel(title);
    lbltitlefont->setObjectName(QStringLiteral("lbltitlefont"));
    cmdtitlefont = new QPushButton(QStringLiteral("Title Font..."), title);
    cmdtitlefont->setObjectName(QStringLiteral("cmdtitlefont"));
    cboalign = new QComboBox(title);
    cboalign->setObjectName(QStringLiteral("cboalign"));
    tl->addWidget(new QLabel(QStringLiteral("Font:"), title), 0, 0);
    tl->addWidget(lbltitlefont, 0, 1);
    tl->addWidget(cmdtitlefont, 0, 2);
    tl->addWidget(new QLabel(QStringLiteral("Align:"), title), 1, 0);
    tl->addWidget(cboalign, 1, 1, 1, 2);
    top->addWidget(title, 0, 0);

    auto* time = new QGroupBox(QStringLiteral("Time"), this);
    auto* ml = new QGridLayout(time);
    lbltime = new QLabel(time);
    lbltime->setObjectName(QStringLiteral("lbltime"));
    lbltime->hide();
    lbltimefont = new QLabel(time);
    lbltimefont->setObjectName(QStringLiteral("lbltimefont"));
    cmdtimefont = new QPushButton(QStringLiteral("Time Font..."), time);
    cmdtimefont->setObjectName(QStringLiteral("cmdtimefont"));
    cbounits = new QComboBox(time);
    cbounits->setObjectName(QStringLiteral("cbounits"));
    ckweekends = new QCheckBox(QStringLiteral("Print Weekend Appointments"), time);
    ckweekends->setObjectName(QStringLiteral("ckweekends"));
    // Stays hidden unless the dialog was opened for the week view; Form_Load then shows it.
    ckweekends->hide();
    ml->addWidget(new QLabel(QStringLiteral("Font:"), time), 0, 0);
    ml->addWidget(lbltimefont, 0, 1);
    ml->addWidget(cmdtimefont, 0, 2);
    ml->addWidget(new QLabel(QStringLiteral("Units:"), time), 1, 0);
    ml->addWidget(cbounits, 1, 1, 1, 2);
    ml->addWidget(ckweekends, 2, 0, 1, 3);
    top->addWidget(time, 1, 0);

    auto* all = new QGroupBox(QStringLiteral("All Provider View"), this);
    auto* al = new QGridLayout(all);
    txtcols = new QLineEdit(all);
    txtcols->setObjectName(QStringLiteral("txtcols"));
    txtcols->setMaxLength(2);
    txtcolsUp = new QToolButton(all);
    txtcolsUp->setObjectName(QStringLiteral("txtcolsUp"));
    txtcolsUp->setArrowType(Qt::UpArrow);
    txtcolsDown = new QToolButton(all);
    txtcolsDown->setObjectName(QStringLiteral("txtcolsDown"));
    txtcolsDown->setArrowType(Qt::DownArrow);
    al->addWidget(new QLabel(QStringLiteral("Columns Per Page"), all), 0, 0);
    al->addWidget(txtcols, 0, 1);
    al->addWidget(txtcolsUp, 0, 2);
    al->addWidget(txtcolsDown, 0, 3);
    al->addWidget(new QLabel(QStringLiteral("(1-9)"), all), 0, 4);
    top->addWidget(all, 2, 0);

    auto* bar = new QGroupBox(QStringLiteral("Task Bar"), this);
    auto* bl = new QHBoxLayout(bar);
    ckTaskBar = new QCheckBox(QStringLiteral("Print Task Bar (useful for color print-outs)"), bar);
    ckTaskBar->setObjectName(QStringLiteral("ckTaskBar"));
    bl->addWidget(ckTaskBar);
    top->addWidget(bar, 3, 0);

    auto* buttons = new QHBoxLayout();
    cmdOk = new QPushButton(QStringLiteral("OK"), this);
    cmdOk->setObjectName(QStringLiteral("cmdOk"));
    cmdcancel = new QPushButton(QStringLiteral("&Cancel"), this);
    cmdcancel->setObjectName(QStringLiteral("cmdcancel"));
    cmdhelp = new QPushButton(QStringLiteral("&Help"), this);
    cmdhelp->setObjectName(QStringLiteral("cmdhelp"));
    buttons->addStretch(1);
    buttons->addWidget(cmdOk);
    buttons->addWidget(cmdcancel);
    buttons->addWidget(cmdhelp);
    top->addLayout(buttons, 4, 0);

    connect(cmdOk, &QPushButton::clicked, this, [this] { cmdOk_Click(); });
    connect(cmdcancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(cmdhelp, &QPushButton::clicked, this, [] { vl::ui::ShowHelp(202); });
    connect(cmdtitlefont, &QPushButton::clicked, this, [this] { cmdtitlefont_Click(); });
    connect(cmdtimefont, &QPushButton::clicked, this, [this] { cmdtimefont_Click(); });
    connect(txtcolsUp, &QToolButton::clicked, this, [this] { txtcols_Spin(0); });
    connect(txtcolsDown, &QToolButton::clicked, this, [this] { txtcols_Spin(1); });
    // Fills the combo boxes and sets the values, so it has to follow the creation of the widgets.
    Form_Load();
}

void frmpopts::Form_Load() {
    vl::controls::ApplyXPStyle(this);
    // The file stores the index of the chosen entry, not its text, so changing the order here
    // would change the meaning of saved settings.
    cbounits->addItems({"5 minutes", "10 minutes", "15 minutes", "30 minutes"});
    cboalign->addItems({"Left justify", "Right justify", "Center justify"});

    const int align = static_cast<int>(LeadingNumber(Read(QStringLiteral("TitleAlign"))));
    // "1" selects right justify; empty text reads as 0 and a value such as 7 falls back to 0, both
    // giving left justify.
    cboalign->setCurrentIndex(align >= 0 && align <= 2 ? align : 0);
    const double units = std::nearbyint(LeadingNumber(Read(QStringLiteral("TimeUnits"))));
    // The stored number is an index, rounded to a whole one: "1" means 10 minutes. A number
    // outside 0 to 3 falls back to 15 minutes, but empty text reads as 0 and so selects 5 minutes.
    cbounits->setCurrentIndex(units >= 0 && units <= 3 ? static_cast<int>(units) : 2);

    LoadFont(QStringLiteral("Title"), lblTitle, lbltitlefont);
    LoadFont(QStringLiteral("Time"), lbltime, lbltimefont);
    // Only a capital "Y" counts as on; cmdOk_Click writes empty text for off.
    ckTaskBar->setChecked(Read(QStringLiteral("Taskbar")) == QLatin1String("Y"));
    // Outside the week view the weekend setting is neither read here nor written on OK, so the
    // stored value survives.
    if (weekViewActive_) {
        ckweekends->setChecked(LeadingNumber(Read(QStringLiteral("PrintWeekends"))) != 0);
        ckweekends->show();
    }
    QString cols = Read(QStringLiteral("AllViewCols"));
    // The stored text is shown unchecked, even when it is out of range; cmdOk_Click tests it
    // before saving.
    txtcols->setText(cols.isEmpty() ? QStringLiteral("5") : cols);
}

// Reads the four keys that WriteFont writes under the same prefix, so the key names in the two
// methods must match. The real font goes to the hidden label and a text such as "Arial;8", the
// result when name and size are empty, to the shown one.
void frmpopts::LoadFont(const QString& prefix, QLabel* hidden, QLabel* shown) {
    QString name = Read(prefix + QStringLiteral("Font"));
    if (name.isEmpty()) name = QStringLiteral("Arial");
    const QString sizeText = Read(prefix + QStringLiteral("FontSize"));
    QFont f(name);
    double size = 8;
    if (!sizeText.isEmpty()) size = LeadingNumber(sizeText);
    // Qt accepts only point sizes above zero. A text such as "abc" reads as 0 and leaves the font
    // at its default size.
    if (size > 0) f.setPointSizeF(size);
    // Case does not matter, and anything other than "True", empty text included, means not bold.
    f.setBold(Read(prefix + QStringLiteral("FontBold")).compare(QLatin1String("True"), Qt::CaseInsensitive) == 0);
    f.setItalic(Read(prefix + QStringLiteral("FontItalic")).compare(QLatin1String("True"), Qt::CaseInsensitive) == 0);
    hidden->setFont(f);
    shown->setText(name + QStringLiteral(";") + (sizeText.isEmpty() ? QStringLiteral("8") : sizeText));
}

// Works on a copy of the font, so cancelling the font dialog leaves both labels as they were. The
// choice lives only in the hidden label until OK is pressed.
void frmpopts::ChooseFontFor(QLabel* hidden, QLabel* shown) {
    QFont f = hidden->font();
    if (!vl::ui::ChooseFont(&f)) return;
    hidden->setFont(f);
    shown->setText(f.family() + QStringLiteral(";") + SizeText(f.pointSizeF()));
}

void frmpopts::cmdtitlefont_Click() {
    ChooseFontFor(lblTitle, lbltitlefont);
}

void frmpopts::cmdtimefont_Click() {
    ChooseFontFor(lbltime, lbltimefont);
}

// Direction 0 steps up to 9 at most and 1 steps down to 1 at least. Empty or non-numeric text is
// left alone, and a number above the range can only go down: "12" becomes "11".
void frmpopts::txtcols_Spin(int direction) {
    const QString text = txtcols->text().trimmed();
    if (text.isEmpty()) return;
    bool ok = false;
    const int n = text.toInt(&ok);
    if (!ok) return;
    if (direction == 0 && n < 9) txtcols->setText(QString::number(n + 1));
    if (direction == 1 && n > 1) txtcols->setText(QString::number(n - 1));
}

void frmpopts::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // The setting is read each time the dialog is shown, not once at construction.
    if (State().AllowSizing) vl::controls::EnableFormResize(this);
}

// Stops at the first write that fails and reports false; the keys written before it keep their new
// values.
bool frmpopts::WriteFont(const QString& prefix, QLabel* hidden) {
    const QFont f = hidden->font();
    return Write(prefix + QStringLiteral("Font"), f.family()) &&
           Write(prefix + QStringLiteral("FontSize"), SizeText(f.pointSizeF())) &&
           Write(prefix + QStringLiteral("FontBold"), f.bold() ? QStringLiteral("True") : QStringLiteral("False")) &&
           Write(prefix + QStringLiteral("FontItalic"), f.italic() ? QStringLiteral("True") : QStringLiteral("False"));
}

void frmpopts::cmdOk_Click() {
    // Tested before the first write, so a bad column count leaves the file untouched and the
    // dialog open.
    if (!ValidColumnCount(txtcols->text())) {
        vl::ui::MsgBox(QStringLiteral("Enter a number between 1 and 9."), vl::ui::vbOKOnly);
        txtcols->setFocus();
        return;
    }
    // The chain ends at the first failure, leaving the later keys with their old values. Pressing
    // OK again starts from the first key, and since the widgets still hold the choices, a repeat
    // writes the full set.
    const bool saved =
        WriteFont(QStringLiteral("Title"), lblTitle) && WriteFont(QStringLiteral("Time"), lbltime) &&
        Write(QStringLiteral("TitleAlign"), QString::number(cboalign->currentIndex())) &&
        Write(QStringLiteral("TimeUnits"), QString::number(cbounits->currentIndex())) &&
        (!weekViewActive_ || Write(QStringLiteral("Printweekends"), ckweekends->isChecked() ? "1" : "0")) &&
        Write(QStringLiteral("AllViewCols"), txtcols->text().trimmed()) &&
        Write(QStringLiteral("Taskbar"), ckTaskBar->isChecked() ? QStringLiteral("Y") : QString());
    if (!saved) {
        // The dialog stays open with the choices, so the user may try again or cancel.
        vl::ui::MsgBox(QStringLiteral("Unable to save the print options to %1.").arg(State().SchedulerIni),
                       vl::ui::vbExclamation);
        return;
    }
    // Reached only after every write has succeeded, so an accepted result means that the file
    // holds the choices.
    accept();
}

}  // namespace vl::shell

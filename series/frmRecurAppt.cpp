// The series dialog and its sample-dates window: the pattern controls, copying the selected
// entry, the checks, and the making of the series.
#include "series/frmRecurAppt.h"

#include "core/currentview.h"
#include "core/dezazida.h"
#include "platform/controls/WindowHelpers.h"
#include "platform/controls/ctDEdit.h"
#include "platform/controls/ctDateSerial.h"
#include "platform/controls/ctNEdit.h"
#include "platform/ui/BusyPointer.h"
#include "platform/ui/Modal.h"
#include "platform/ui/MsgBox.h"

#include <QButtonGroup>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QLocale>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>
#include <cmath>

namespace vl::series {

using vl::controls::ctDEdit;
using vl::controls::ctNEdit;

namespace {

// Runs the dialog that makes a series from the selected calendar entry. The constructor builds the
// controls, fills the combos and copies the entry, in that order, and turns OK off if something is
// missing. OK and Sample Dates both read the controls into pattern_ through UIGetInfo and get the
// dates from BRGetDateStream; the dates then go to SaveProviderApt or into the list of frmslist.
// OK first checks the times and runs Validate, and the dialog closes as accepted when
// createRecurApptList returns true.
constexpr const char* kWeekdayNames[] = {"", "Sunday", "Monday", "Tuesday", "Wednesday", "Thursday", "Friday", "Saturday"};
// Both tables run from 1 for Sunday to 7 for Saturday, the same numbers as the button ids and the
// RecrWeeklyDay flags. The empty entry at 0 keeps index and weekday number equal.
constexpr const char* kWeekdayControls[] = {"",
                                            "chkRecrWeeklySunInd",
                                            "chkRecrWeeklyMonInd",
                                            "chkRecrWeeklyTueInd",
                                            "chkRecrWeeklyWedInd",
                                            "chkRecrWeeklyThuInd",
                                            "chkRecrWeeklyFriInd",
                                            "chkRecrWeeklySatInd"};

template <class W>
W* Named(W* w, const QString& name) {
    // Handing back the same pointer with its own type lets a control be created, named and stored
    // in one expression.
    w->setObjectName(name);
    return w;
}

// Indexed("cmdRecur", 3) gives "cmdRecur3".
QString Indexed(const char* name, int i) { return QString::fromLatin1(name) + QString::number(i); }

// A 16-bit whole number from a number box; anything else reads as 0, which the check names.
int Whole(const ctNEdit* box) {
    const double v = box->Value();
    // A fraction differs from its floor, so 2.5 reads as 0, and so does 40000, which is beyond 16
    // bits; 12 stays 12. The range is tested before the cast, which would be undefined for a value
    // that does not fit an int.
    if (v != std::floor(v) || v < -32768 || v > 32767) return 0;
    return static_cast<int>(v);
}

// The item data of the chosen entry; 0 when none is chosen.
int Chosen(const QComboBox* box) {
    // The combos here carry data from 1 upwards, so 0 cannot be mistaken for a real choice.
    return box->currentIndex() < 0 ? 0 : box->currentData().toInt();
}

QDate DateOf(const ctDEdit* box) {
    // A serial below the first valid one means the box holds no date and becomes an invalid QDate,
    // which radRecurrence_Click tests for with isValid().
    return box->DateValue() < vl::controls::kFirstDateSerial ? QDate() : vl::controls::SerialToDate(box->DateValue());
}

void AddRowToCombo(QComboBox* combo, const QString& text, int data) { combo->addItem(text, data); }

}  // namespace

// The window starts empty; getSampleDates fills List1 before showing it.
frmslist::frmslist(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("frmslist"));
    setWindowTitle(QStringLiteral("Sample Dates"));
    auto* layout = new QVBoxLayout(this);
    List1 = Named(new QListWidget(this), QStringLiteral("List1"));
    layout->addWidget(List1);
}

frmRecurAppt::frmRecurAppt(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("frmRecurAppt"));
    setWindowTitle(QStringLiteral("Recurrance"));
    BuildWindow();

    const vl::core::SchedulerState& s = vl::core::State();
    vl::controls::ApplyXPStyle(this);
    txtRecrStartDate->SetEntryDateOrder(s.DateOrder);
    txtRecrEndDate->SetEntryDateOrder(s.DateOrder);
    for (ctDEdit* t : {ctstart, ctend}) {
        t->SetUse24Hour(s.MilitaryTime);
        t->SetShowAmPm(!s.MilitaryTime);
    }
    // Needs the combos from BuildWindow, whose selection is still empty at this point.
    LoadPatternCombos();
    // Must come before the Weekly click below, which takes the weekday from the copied start date.
    CopySelectedItem();
    radRecurrence[kWeekly]->setChecked(true);
    // setChecked() does not emit clicked, so the handler is called by hand to show the weekly
    // panel and tick the weekday.
    radRecurrence_Click(kWeekly);
    // Two is the smallest number of dates that createRecurApptList accepts.
    txtRecrMaxEvents->SetValue(2);
    radEndDate[1]->setChecked(true);

    // One message for whatever could not be copied.
    const bool copied = txtRecrStartDate->DateValue() >= vl::controls::kFirstDateSerial && ctstart->Value() >= 0 &&
                        ctend->Value() >= 0 && !lblaptext->text().isEmpty() && headColor_ != 0;
    // A missing start date, a negative time, an empty text or a colour of 0 counts as not copied.
    // Location and note may be empty and are not tested.
    if (!copied) {
        vl::ui::MsgBox(QStringLiteral("Error retreiving Appointment values."), vl::ui::vbExclamation, QStringLiteral("Error"));
        // Without a full copy there is nothing to repeat, so OK is off; Cancel and Sample Dates
        // stay usable.
        cmdRecur[0]->setEnabled(false);
    }
}

// Creates the controls and their connections and sets the design defaults. The combos stay empty
// and the dates and times unset until the constructor goes on.
void frmRecurAppt::BuildWindow() {
    auto* root = new QVBoxLayout(this);

    auto* time = Named(new QGroupBox(QStringLiteral("Appointment Time"), this), QStringLiteral("fraTime"));
    auto* tl = new QHBoxLayout(time);
    ctstart = Named(new ctDEdit(ctDEdit::Kind::Time, time), QStringLiteral("ctstart"));
    ctend = Named(new ctDEdit(ctDEdit::Kind::Time, time), QStringLiteral("ctend"));
    tl->addWidget(new QLabel(QStringLiteral("Start"), time));
    tl->addWidget(ctstart);
    tl->addWidget(new QLabel(QStringLiteral("End"), time));
    tl->addWidget(ctend);
    lblaptext = Named(new QLabel(time), QStringLiteral("lblaptext"));
    lblloctext = Named(new QLabel(time), QStringLiteral("lblloctext"));
    lblnote = Named(new QLabel(time), QStringLiteral("lblnote"));
    // These labels are in no layout and stay hidden; they serve as holders for the copied text,
    // location and note.
    for (QLabel* l : {lblaptext, lblloctext, lblnote}) l->hide();
    root->addWidget(time);

    auto* pattern = Named(new QGroupBox(QStringLiteral("Pattern"), this), QStringLiteral("fraPattern"));
    auto* pl = new QHBoxLayout(pattern);
    auto* kinds = new QVBoxLayout;
    auto* kindGroup = new QButtonGroup(this);
    const char* kindCaptions[] = {"Daily", "Weekly", "Monthly", "Yearly"};
    for (int i = 0; i < 4; ++i) {
        radRecurrence[i] = Named(new QRadioButton(QString::fromLatin1(kindCaptions[i]), pattern), Indexed("radRecurrence", i));
        // The button's index is what UIGetInfo stores as RecrPattern and what picks the panel, so
        // the order of the captions must match kDaily to kYearly.
        kindGroup->addButton(radRecurrence[i], i);
        kinds->addWidget(radRecurrence[i]);
        connect(radRecurrence[i], &QRadioButton::clicked, this, [this, i] { radRecurrence_Click(i); });
    }
    pl->addLayout(kinds);
    auto* panels = new QVBoxLayout;  // the four panels share one place
    pl->addLayout(panels, 1);

    // Daily.
    picDaily = Named(new QWidget(pattern), QStringLiteral("picDaily"));
    {
        auto* g = new QGridLayout(picDaily);
        auto* group = new QButtonGroup(picDaily);
        radDaily[0] = Named(new QRadioButton(QStringLiteral("Every"), picDaily), Indexed("radDaily", 0));
        radDaily[1] = Named(new QRadioButton(QStringLiteral("Every weekday"), picDaily), Indexed("radDaily", 1));
        group->addButton(radDaily[0]);
        group->addButton(radDaily[1]);
        txtRecrDailyDays = Named(new ctNEdit(picDaily), QStringLiteral("txtRecrDailyDays"));
        g->addWidget(radDaily[0], 0, 0);
        g->addWidget(txtRecrDailyDays, 0, 1);
        g->addWidget(new QLabel(QStringLiteral("day(s)"), picDaily), 0, 2);
        g->addWidget(radDaily[1], 1, 0, 1, 3);
        // Entering a number picks the option it belongs to, so the user need not click the radio
        // button as well.
        connect(txtRecrDailyDays, &ctNEdit::Change, this, [this] { radDaily[0]->setChecked(true); });
    }
    // Weekly.
    picWeekly = Named(new QWidget(pattern), QStringLiteral("picWeekly"));
    {
        auto* g = new QGridLayout(picWeekly);
        txtRecrWeeklyWeeks = Named(new ctNEdit(picWeekly), QStringLiteral("txtRecrWeeklyWeeks"));
        g->addWidget(new QLabel(QStringLiteral("Recur every"), picWeekly), 0, 0);
        g->addWidget(txtRecrWeeklyWeeks, 0, 1);
        g->addWidget(new QLabel(QStringLiteral("week(s) on:"), picWeekly), 0, 2);
        // One exclusive group for the weekdays means a weekly pattern has at most one of the
        // RecrWeeklyDay flags set.
        auto* group = new QButtonGroup(picWeekly);
        for (int w = 1; w <= 7; ++w) {
            chkRecrWeekly[w] = Named(new QRadioButton(QString::fromLatin1(kWeekdayNames[w]), picWeekly),
                                     QString::fromLatin1(kWeekdayControls[w]));
            group->addButton(chkRecrWeekly[w], w);
            // Four days to a row below the weeks line: Wednesday (4) lands in row 1, column 3, and
            // Thursday (5) in row 2, column 0.
            g->addWidget(chkRecrWeekly[w], 1 + (w - 1) / 4, (w - 1) % 4);
        }
    }
    // Monthly.
    picMonthly = Named(new QWidget(pattern), QStringLiteral("picMonthly"));
    {
        auto* g = new QGridLayout(picMonthly);
        auto* group = new QButtonGroup(picMonthly);
        radMonthlyScaleInd[0] = Named(new QRadioButton(QStringLiteral("Day"), picMonthly), Indexed("radMonthlyScaleInd", 0));
        radMonthlyScaleInd[1] = Named(new QRadioButton(QStringLiteral("The"), picMonthly), Indexed("radMonthlyScaleInd", 1));
        group->addButton(radMonthlyScaleInd[0]);
        group->addButton(radMonthlyScaleInd[1]);
        txtRecrMonthlyDay = Named(new ctNEdit(picMonthly), QStringLiteral("txtRecrMonthlyDay"));
        // Box k belongs to option k: 0 for a day number, 1 for a weekday such as the first Monday.
        // UIGetInfo reads the box of the chosen option.
        for (int k = 0; k < 2; ++k) txtRecrMonthlyMonths[k] = Named(new ctNEdit(picMonthly), Indexed("txtRecrMonthlyMonths", k));
        cmbRecrMonthlyScale = Named(new QComboBox(picMonthly), QStringLiteral("cmbRecrMonthlyScale"));
        cmbRecrMonthlyWeekday = Named(new QComboBox(picMonthly), QStringLiteral("cmbRecrMonthlyWeekday"));
        g->addWidget(radMonthlyScaleInd[0], 0, 0);
        g->addWidget(txtRecrMonthlyDay, 0, 1);
        g->addWidget(new QLabel(QStringLiteral("of every"), picMonthly), 0, 2);
        g->addWidget(txtRecrMonthlyMonths[0], 0, 3);
        g->addWidget(new QLabel(QStringLiteral("month(s)"), picMonthly), 0, 4);
        g->addWidget(radMonthlyScaleInd[1], 1, 0);
        g->addWidget(cmbRecrMonthlyScale, 1, 1);
        g->addWidget(cmbRecrMonthlyWeekday, 1, 2);
        g->addWidget(new QLabel(QStringLiteral("of every"), picMonthly), 1, 3);
        g->addWidget(txtRecrMonthlyMonths[1], 1, 4);
        g->addWidget(new QLabel(QStringLiteral("month(s)"), picMonthly), 1, 5);
        connect(txtRecrMonthlyDay, &ctNEdit::Change, this, [this] { radMonthlyScaleInd[0]->setChecked(true); });
        for (int k = 0; k < 2; ++k)
            connect(txtRecrMonthlyMonths[k], &ctNEdit::Change, this, [this, k] { radMonthlyScaleInd[k]->setChecked(true); });
        // activated fires on a choice by the user and not on setCurrentIndex(), so filling the
        // combos in LoadPatternCombos does not move the option to "The".
        for (QComboBox* c : {cmbRecrMonthlyScale, cmbRecrMonthlyWeekday})
            connect(c, &QComboBox::activated, this, [this] { radMonthlyScaleInd[1]->setChecked(true); });
    }
    // Yearly.
    picYearly = Named(new QWidget(pattern), QStringLiteral("picYearly"));
    {
        auto* g = new QGridLayout(picYearly);
        auto* group = new QButtonGroup(picYearly);
        radYearlyScaleInd[0] = Named(new QRadioButton(QStringLiteral("Every"), picYearly), Indexed("radYearlyScaleInd", 0));
        radYearlyScaleInd[1] = Named(new QRadioButton(QStringLiteral("The"), picYearly), Indexed("radYearlyScaleInd", 1));
        group->addButton(radYearlyScaleInd[0]);
        group->addButton(radYearlyScaleInd[1]);
        // As with the months boxes, combo k belongs to option k, and UIGetInfo reads the one whose
        // option is chosen.
        for (int k = 0; k < 2; ++k) cmbRecrYearlyMonth[k] = Named(new QComboBox(picYearly), Indexed("cmbRecrYearlyMonth", k));
        txtRecrYearlyDay = Named(new ctNEdit(picYearly), QStringLiteral("txtRecrYearlyDay"));
        cmbRecrYearlyScale = Named(new QComboBox(picYearly), QStringLiteral("cmbRecrYearlyScale"));
        cmbRecrYearlyWeekday = Named(new QComboBox(picYearly), QStringLiteral("cmbRecrYearlyWeekday"));
        g->addWidget(radYearlyScaleInd[0], 0, 0);
        g->addWidget(cmbRecrYearlyMonth[0], 0, 1);
        g->addWidget(txtRecrYearlyDay, 0, 2);
        g->addWidget(radYearlyScaleInd[1], 1, 0);
        g->addWidget(cmbRecrYearlyScale, 1, 1);
        g->addWidget(cmbRecrYearlyWeekday, 1, 2);
        g->addWidget(new QLabel(QStringLiteral("of"), picYearly), 1, 3);
        g->addWidget(cmbRecrYearlyMonth[1], 1, 4);
        connect(txtRecrYearlyDay, &ctNEdit::Change, this, [this] { radYearlyScaleInd[0]->setChecked(true); });
        for (int k = 0; k < 2; ++k)
            connect(cmbRecrYearlyMonth[k], &QComboBox::activated, this, [this, k] { radYearlyScaleInd[k]->setChecked(true); });
        for (QComboBox* c : {cmbRecrYearlyScale, cmbRecrYearlyWeekday})
            connect(c, &QComboBox::activated, this, [this] { radYearlyScaleInd[1]->setChecked(true); });
    }
    // All four panels go into one layout, where a hidden widget takes no room, so the visible
    // panel gets the whole place.
    for (QWidget* p : {picDaily, picWeekly, picMonthly, picYearly}) panels->addWidget(p);
    root->addWidget(pattern);

    auto* range = Named(new QGroupBox(QStringLiteral("Date Range"), this), QStringLiteral("fraRange"));
    {
        auto* g = new QGridLayout(range);
        txtRecrStartDate = Named(new ctDEdit(ctDEdit::Kind::Date, range), QStringLiteral("txtRecrStartDate"));
        auto* group = new QButtonGroup(range);
        // The end buttons are numbered 1 and 2, in the array as in their object names; there is no
        // button 0.
        radEndDate[1] = Named(new QRadioButton(QStringLiteral("End After"), range), Indexed("radEndDate", 1));
        radEndDate[2] = Named(new QRadioButton(QStringLiteral("End On"), range), Indexed("radEndDate", 2));
        group->addButton(radEndDate[1]);
        group->addButton(radEndDate[2]);
        txtRecrMaxEvents = Named(new ctNEdit(range), QStringLiteral("txtRecrMaxEvents"));
        txtRecrEndDate = Named(new ctDEdit(ctDEdit::Kind::Date, range), QStringLiteral("txtRecrEndDate"));
        g->addWidget(new QLabel(QStringLiteral("Start"), range), 0, 0);
        g->addWidget(txtRecrStartDate, 0, 1);
        g->addWidget(radEndDate[1], 0, 2);
        g->addWidget(txtRecrMaxEvents, 0, 3);
        g->addWidget(new QLabel(QStringLiteral("occurrences"), range), 0, 4);
        g->addWidget(radEndDate[2], 1, 2);
        g->addWidget(txtRecrEndDate, 1, 3);
        connect(radEndDate[1], &QRadioButton::clicked, this, [this] {
            // Clearing the date can raise its Change signal, whose handler would tick "End On" and
            // undo the click just made. quiet_ holds that handler back while the text is set.
            quiet_ = true;
            txtRecrEndDate->SetText(QString());
            quiet_ = false;
        });
        connect(radEndDate[2], &QRadioButton::clicked, this, [this] {
            // The same guard the other way round: clearing the count must not tick "End After"
            // again.
            quiet_ = true;
            txtRecrMaxEvents->SetText(QString());
            quiet_ = false;
        });
        connect(txtRecrMaxEvents, &ctNEdit::Change, this, [this] {
            // Typing a count picks "End After"; a change made by the clicks above is ignored.
            if (!quiet_) radEndDate[1]->setChecked(true);
        });
        connect(txtRecrEndDate, &ctDEdit::Change, this, [this] {
            if (!quiet_) radEndDate[2]->setChecked(true);
        });
    }
    root->addWidget(range);

    auto* buttons = new QHBoxLayout;
    const char* captions[] = {"&OK", "&Cancel", nullptr, "&Sample Dates..."};
    // Number 2 has no button, hence the null caption that is skipped. The numbers are the cases of
    // cmdRecur_Click.
    for (int i : {0, 1, 3}) {
        cmdRecur[i] = Named(new QPushButton(QString::fromLatin1(captions[i]), this), Indexed("cmdRecur", i));
        buttons->addWidget(cmdRecur[i]);
        connect(cmdRecur[i], &QPushButton::clicked, this, [this, i] { cmdRecur_Click(i); });
    }
    cmdRecur[0]->setDefault(true);
    root->addLayout(buttons);

    // Design defaults.
    radRecurrence[kDaily]->setChecked(true);
    radDaily[0]->setChecked(true);
    radMonthlyScaleInd[0]->setChecked(true);
    radEndDate[1]->setChecked(true);
    // The defaults above were set without a click, so the panels are brought into line here;
    // otherwise all four would be showing.
    UISetRecurrenceVisibility();
}

// Each combo is cleared before it is filled, so a second call would not double the entries. The
// item data, not the position, is what Chosen reads into the pattern.
void frmRecurAppt::LoadPatternCombos() {
    const char* scales[] = {"First", "Second", "Third", "Fourth", "Last"};
    for (QComboBox* c : {cmbRecrMonthlyScale, cmbRecrYearlyScale}) {
        c->clear();
        // The data runs from 1 for First to 5 for Last, one more than the position.
        for (int i = 0; i < 5; ++i) AddRowToCombo(c, QString::fromLatin1(scales[i]), i + 1);
        c->setCurrentIndex(0);
    }
    for (QComboBox* c : {cmbRecrMonthlyWeekday, cmbRecrYearlyWeekday}) {
        c->clear();
        for (int w = 1; w <= 7; ++w) AddRowToCombo(c, QString::fromLatin1(kWeekdayNames[w]), w);
        // This is a position, not a weekday number: Sunday is at 0, so Monday is at 1 while its
        // data is 2.
        c->setCurrentIndex(1);  // Monday
    }
    const QLocale locale;
    for (QComboBox* c : cmbRecrYearlyMonth) {
        c->clear();
        // Month names follow the user's locale, whereas the weekday names come from the fixed
        // English table.
        for (int m = 1; m <= 12; ++m) AddRowToCombo(c, locale.standaloneMonthName(m, QLocale::LongFormat), m);
        // No month is preselected, so Chosen gives 0 for the month until the user picks one.
        c->setCurrentIndex(-1);
    }
}

// Any early return leaves the controls as they were; nothing is reported here, since the
// constructor checks afterwards what arrived.
void frmRecurAppt::CopySelectedItem() {
    const vl::core::SchedulerState& s = vl::core::State();
    if (s.CurrentView != 1 && s.CurrentView != 2 && s.CurrentView != 4) return;
    vl::core::CurrentViewGrid* grid = vl::core::GetCurrentViewGrid();
    if (!grid) return;
    const int i = grid->SelectedItem();
    // An index below 1 is taken as no selected item.
    if (i < 1) return;
    bool numeric = false;
    source_.headKey = grid->ItemKey(i).trimmed().toInt(&numeric);
    // A key that is not a whole number, such as "A12", leaves the series with head key 0.
    if (!numeric) source_.headKey = 0;
    headColor_ = grid->ItemColor(i);
    // These are starting values: the user may change the times and the date, and the times are
    // read again when the series is made.
    ctstart->SetTimeValue(grid->ItemStart(i));
    ctend->SetTimeValue(grid->ItemEnd(i));
    lblaptext->setText(grid->ItemText(i));
    lblloctext->setText(grid->ItemLocation(i));
    lblnote->setText(grid->ItemData(i));
    txtRecrStartDate->SetDateValue(vl::controls::DateToSerial(grid->ItemDate(i)));
}

void frmRecurAppt::showEvent(QShowEvent* event) {
    if (vl::core::State().AllowSizing) vl::controls::EnableFormResize(this);
    QDialog::showEvent(event);
}

// Works from the radio buttons' state and not from a click, so it also serves after setChecked().
// Hiding all panels first avoids two being visible at once.
void frmRecurAppt::UISetRecurrenceVisibility() {
    const std::array<QWidget*, 4> panels = {picDaily, picWeekly, picMonthly, picYearly};
    for (QWidget* p : panels) p->hide();
    for (int i = 0; i < 4; ++i)
        if (radRecurrence[i]->isChecked()) panels[static_cast<std::size_t>(i)]->show();
}

void frmRecurAppt::SetWeekdayOption(int weekday) {
    QButtonGroup* group = chkRecrWeekly[1]->group();
    // An exclusive group does not let its checked button be unticked directly, so exclusiveness is
    // lifted while the seven buttons are set and then restored. A number outside 1 to 7 would
    // leave them all unticked.
    group->setExclusive(false);
    for (int w = 1; w <= 7; ++w) chkRecrWeekly[w]->setChecked(w == weekday);
    group->setExclusive(true);
}

void frmRecurAppt::radRecurrence_Click(int index) {
    UISetRecurrenceVisibility();
    if (index == kWeekly) {
        const QDate start = DateOf(txtRecrStartDate);
        // A click on Weekly replaces an earlier weekday choice by that of the start date; without
        // a valid start date the choice stays.
        if (start.isValid()) SetWeekdayOption(WeekdayNumber(start));
    } else if (index == kMonthly) {
        // A click on Monthly goes back to the day-number option, even if "The" was chosen before.
        radMonthlyScaleInd[0]->setChecked(true);
    }
}

// Reads the controls anew on each call, but fills just the fields of the chosen pattern and
// option; the others keep what an earlier call left in them. The result is true in all cases, as
// judging the values is left to Validate.
bool frmRecurAppt::UIGetInfo() {
    RecurrencePattern& p = pattern_;
    p.SeriesStart = DateOf(txtRecrStartDate);
    for (int i = 0; i < 4; ++i)
        if (radRecurrence[i]->isChecked()) p.RecrPattern = i;
    switch (p.RecrPattern) {
    case kDaily:
        p.RecrDailyWeekdayInd = radDaily[1]->isChecked();
        // With "Every weekday" chosen the number of days is not read and keeps its last value.
        if (radDaily[0]->isChecked()) p.RecrDailyDays = Whole(txtRecrDailyDays);
        break;
    case kWeekly:
        p.RecrWeeklyWeeks = Whole(txtRecrWeeklyWeeks);
        for (int w = 1; w <= 7; ++w) p.RecrWeeklyDay[static_cast<std::size_t>(w)] = chkRecrWeekly[w]->isChecked();
        break;
    case kMonthly:
        p.RecrMonthlyScaleInd = radMonthlyScaleInd[1]->isChecked();
        if (!p.RecrMonthlyScaleInd) {
            p.RecrMonthlyDay = Whole(txtRecrMonthlyDay);
            p.RecrMonthlyMonths = Whole(txtRecrMonthlyMonths[0]);
        } else {
            p.RecrMonthlyMonths = Whole(txtRecrMonthlyMonths[1]);
            p.RecrMonthlyScale = Chosen(cmbRecrMonthlyScale);
            p.RecrMonthlyWeekday = Chosen(cmbRecrMonthlyWeekday);
        }
        break;
    case kYearly:
        p.RecrYearlyScaleInd = radYearlyScaleInd[1]->isChecked();
        // The option picks the combo: 0 goes with a day of the month, 1 with a weekday such as the
        // last Friday of a month.
        p.RecrYearlyMonth = Chosen(cmbRecrYearlyMonth[p.RecrYearlyScaleInd ? 1 : 0]);
        if (!p.RecrYearlyScaleInd) {
            p.RecrYearlyDay = Whole(txtRecrYearlyDay);
        } else {
            p.RecrYearlyScale = Chosen(cmbRecrYearlyScale);
            p.RecrYearlyWeekday = Chosen(cmbRecrYearlyWeekday);
        }
        break;
    default:
        break;
    }
    // Anything but "End On" counts as an end by number of occurrences.
    p.EndAfterCount = !radEndDate[2]->isChecked();
    if (p.EndAfterCount) {
        // Stored before the call below, which receives the pattern with the new count in it.
        p.RecrMaxEvents = Whole(txtRecrMaxEvents);
        // A count always decides the end: an end date from before is dropped.
        SetEndDateFromMaxEvents(p);
    } else {
        // Clears a count left from an earlier read, so that the end date alone describes the end.
        p.RecrMaxEvents = 0;
        p.SeriesEnd = DateOf(txtRecrEndDate);
    }
    return true;
}

// Reads the controls itself, so callers need no UIGetInfo first. The findings are shown together
// in one message, and false means the user has been told.
bool frmRecurAppt::Validate() {
    UIGetInfo();
    const QStringList findings = ValidationFindings(pattern_);
    if (findings.isEmpty()) return true;
    vl::ui::MsgBox(ValidationMessage(findings), vl::ui::vbOKOnly);
    return false;
}

void frmRecurAppt::getSampleDates() {
    UIGetInfo();
    DateStream s;
    {
        // The inner block ends the busy pointer as soon as the dates are worked out, before any
        // window opens.
        vl::ui::BusyPointer busy;
        s = BRGetDateStream(pattern_);
    }
    // With no dates no window opens and no message is shown.
    if (s.dates.empty()) return;
    frmslist list(this);
    {
        vl::ui::BusyPointer busy;
        for (const QDate& d : s.dates) list.List1->addItem(SampleDateText(d, vl::core::State().DateOrder));
    }
    vl::ui::ShowModal(&list);
}

// Returns false to keep the dialog open and true to let it close; cmdRecur_Click calls accept() on
// true.
bool frmRecurAppt::createRecurApptList() {
    UIGetInfo();
    DateStream s;
    {
        vl::ui::BusyPointer busy;
        s = BRGetDateStream(pattern_);
    }
    // An empty stream or a single date stops here, before anything is saved.
    if (s.dates.size() < 2) {
        vl::ui::MsgBox(QStringLiteral("Recurring appointment must have more than one date."), vl::ui::vbExclamation);
        return false;
    }
    // The times are taken from the boxes now, as the user may have changed them since the entry
    // was copied; the head key is still the one from CopySelectedItem.
    source_.start = ctstart->TimeValue();
    source_.end = ctend->TimeValue();
    const SeriesResult r = SaveProviderApt(source_, s.dates);
    // No message is added here for a failed save; the dialog just stays open.
    if (r.outcome == SeriesOutcome::Failed) return false;
    // An outcome that is neither Failed nor Written still closes the dialog, but with written_
    // false.
    written_ = r.outcome == SeriesOutcome::Written;
    // The cut is mentioned only after a successful write, since the message gives the number of
    // copies added.
    if (written_ && s.cutShort)
        vl::ui::MsgBox(QStringLiteral("The series was cut short %1 days after its start date: %2 appointments were added.")
                           .arg(kMaxSeriesDays)
                           .arg(r.copies),
                       vl::ui::vbInformation);
    return true;
}

void frmRecurAppt::cmdRecur_Click(int index) {
    switch (index) {
    case 0: {
        // The times first, as the other entry dialogs check them.
        auto missing = [](const QString& text, QWidget* focus) {
            vl::ui::MsgBox(text, vl::ui::vbExclamation, QStringLiteral("Missing Data"));
            focus->setFocus();
        };
        // missing() returns nothing, so returning its call shows the message, moves the focus and
        // leaves in one statement. Both boxes are tested for a value before their times are
        // compared.
        if (ctstart->Value() < 0) return missing(QStringLiteral("Enter valid start time."), ctstart);
        if (ctend->Value() < 0) return missing(QStringLiteral("Enter valid end time."), ctend);
        // Equal times are refused too: 9:00 to 9:00 has no length. The focus goes to the start
        // box.
        if (ctend->TimeValue() <= ctstart->TimeValue())
            return missing(QStringLiteral("End time must be greater than start time"), ctstart);
        // Validate has already told the user what is wrong, so the click just ends and the dialog
        // stays open.
        if (!Validate()) return;
        // Set before the dates are asked for; UIGetInfo, which runs again inside the call below,
        // does not reset it.
        pattern_.DatesReady = true;
        if (createRecurApptList()) accept();
        return;
    }
    case 1:
        reject();
        return;
    case 3:
        // Sample dates need no times, so this case goes straight to the dates, and the dialog
        // stays open afterwards.
        pattern_.DatesReady = true;
        getSampleDates();
        return;
    default:
        return;
    }
}

}  // namespace vl::series

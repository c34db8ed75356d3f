// The date and time edits of the Ledgora dialogs: their spin steps, the date and time line of
// a dialog, and its preset from the calendar's selected range.
#include "practice/lgedits.h"

#include "platform/controls/ctDEdit.h"
#include "platform/controls/ctDateSerial.h"
#include "platform/controls/ctMDay.h"
#include "platform/controls/ctNEdit.h"
#include "practice/frmLGAppts.h"

#include <QGridLayout>
#include <QLabel>

namespace vl::practice {

using vl::controls::ctDEdit;

// Builds the date, time and length edits of a dialog and gives them their behaviour. AddWhenLine
// creates the three edits and wires the date and the time one here; PresetFromSelection then fills
// the same three from the calendar. An edit without a valid value does not react to its spin
// buttons, so a value has to be typed or preset before it can be stepped. Direction 0 steps up and
// 1 steps down.
void WireDateTimeEdit(ctDEdit* edit, bool isTime) {
    QObject::connect(edit, &ctDEdit::Spin, edit, [edit, isTime](int direction) {
        if (isTime) {
            const int t = edit->TimeValue();
            if (t < 0) return;
            if (direction == 0 && t < 1440) edit->SetTimeValue(t + 1);
            if (direction == 1 && t >= 1) edit->SetTimeValue(t - 1);
        } else {
            const QDate d = vl::controls::SerialToDate(edit->DateValue());
            if (!d.isValid()) return;
            if (direction == 0) edit->SetDateValue(vl::controls::DateToSerial(d.addDays(1)));
            if (direction == 1) edit->SetDateValue(vl::controls::DateToSerial(d.addDays(-1)));
        }
    });
    QObject::connect(edit, &ctDEdit::InvalidEntry, edit, [edit, isTime](int) {
        // The time is emptied with -1, a negative value like those the spin step refuses to count
        // on from.
        edit->SetValue(isTime ? -1 : vl::controls::kEmptyDateSerial);
        edit->SelectText(0, isTime ? 5 : 10);
    });
}

WhenEdits AddWhenLine(QGridLayout* grid, int row, QWidget* parent) {
    // The struct carries plain pointers to the widgets and owns none of them, and the line takes
    // up grid columns 0 to 6 of its row.
    WhenEdits w;
    grid->addWidget(new QLabel(QStringLiteral("Date"), parent), row, 0);
    w.date = new ctDEdit(ctDEdit::Kind::Date, parent);
    w.date->setObjectName(QStringLiteral("txtdate"));
    grid->addWidget(w.date, row, 1);
    grid->addWidget(new QLabel(QStringLiteral("at"), parent), row, 2);
    w.start = new ctDEdit(ctDEdit::Kind::Time, parent);
    w.start->setObjectName(QStringLiteral("txtstarttime"));
    grid->addWidget(w.start, row, 3);
    grid->addWidget(new QLabel(QStringLiteral("for"), parent), row, 4);
    w.duration = new vl::controls::ctNEdit(parent);
    w.duration->setObjectName(QStringLiteral("txtduration"));
    grid->addWidget(w.duration, row, 5);
    grid->addWidget(new QLabel(QStringLiteral("minutes"), parent), row, 6);
    WireDateTimeEdit(w.date, false);
    WireDateTimeEdit(w.start, true);
    return w;
}

void PresetFromSelection(const frmLGAppts& cal, const WhenEdits& when) {
    const bool week = !cal.DayMode();
    const vl::controls::ctMDay* g = week ? cal.ctMDay2 : cal.ctMDay1;
    QDate date = g->ShownDate();
    // Day columns count from 1, so column 3 of the week is the shown date plus two days. A column
    // below 1 is taken as the first day.
    if (week) date = date.addDays(std::max(1, g->SelColumn()) - 1);
    when.date->SetDateValue(vl::controls::DateToSerial(date));
    when.start->SetTimeValue(g->SelStart());
    // The length is the difference of two minute counts: a selection from 540 to 585 presets 45
    // minutes.
    when.duration->SetValue(g->SelEnd() - g->SelStart());
}

}  // namespace vl::practice

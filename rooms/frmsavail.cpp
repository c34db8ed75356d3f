// The search for free providers: the checks of the range, the search and Go To.
#include "rooms/frmsavail.h"

#include "core/dezazida.h"
#include "platform/controls/WindowHelpers.h"
#include "platform/controls/ctDEdit.h"
#include "platform/controls/ctDateSerial.h"
#include "platform/ui/BusyPointer.h"
#include "platform/ui/Clock.h"
#include "platform/ui/MsgBox.h"
#include "rooms/searches.h"

#include <QApplication>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>

namespace vl::rooms {

using vl::controls::ctDEdit;
using vl::core::SchedulerState;
using vl::core::State;
using namespace vl::ui;

// Works in two stages: the constructor reads once the providers the user may show, and a search
// then takes out of that list those whom BusyProviders reports for the chosen day and range. List1
// shows the names that remain and List2 holds their ids row for row, so the two are filled and
// emptied together. searched_ holds the day the list on show was found for, and Go To does nothing
// while it is unset. Go To hands the choice to the caller through the shared scheduler state and
// accepts the dialog.
frmsavail::frmsavail(const QDate& shownDay, QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("frmsavail"));
    setWindowTitle(QStringLiteral("Search Availability by Opening"));
    auto* grid = new QGridLayout(this);
    ctdate = new ctDEdit(ctDEdit::Kind::Date, this);
    ctdate->setObjectName(QStringLiteral("ctdate"));
    ctstart = new ctDEdit(ctDEdit::Kind::Time, this);
    ctstart->setObjectName(QStringLiteral("ctstart"));
    ctend = new ctDEdit(ctDEdit::Kind::Time, this);
    ctend->setObjectName(QStringLiteral("ctend"));
    cmdsearch = new QPushButton(QStringLiteral("&Search"), this);
    cmdsearch->setObjectName(QStringLiteral("cmdsearch"));
    List1 = new QListWidget(this);
    List1->setObjectName(QStringLiteral("List1"));
    cmdgoto = new QPushButton(QStringLiteral("&Go To"), this);
    cmdgoto->setObjectName(QStringLiteral("cmdgoto"));
    cmdgoto->setEnabled(false);
    cmdcancel = new QPushButton(QStringLiteral("&Cancel"), this);
    cmdcancel->setObjectName(QStringLiteral("cmdcancel"));
    grid->addWidget(new QLabel(QStringLiteral("Search for Therapists who have an opening on:"), this), 0, 0, 1, 4);
    grid->addWidget(ctdate, 1, 0, 1, 4);
    grid->addWidget(new QLabel(QStringLiteral("between"), this), 2, 0);
    grid->addWidget(ctstart, 2, 1);
    grid->addWidget(new QLabel(QStringLiteral("and"), this), 2, 2);
    grid->addWidget(ctend, 2, 3);
    grid->addWidget(cmdsearch, 3, 3);
    grid->addWidget(new QLabel(QStringLiteral("Providers Available at above Date/Time"), this), 4, 0, 1, 4);
    grid->addWidget(List1, 5, 0, 1, 4);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(cmdgoto);
    buttons->addWidget(cmdcancel);
    grid->addLayout(buttons, 6, 0, 1, 4);

    connect(cmdsearch, &QPushButton::clicked, this, [this] { cmdsearch_Click(); });
    connect(cmdgoto, &QPushButton::clicked, this, [this] { cmdgoto_Click(); });
    connect(cmdcancel, &QPushButton::clicked, this, [this] { reject(); });
    connect(List1, &QListWidget::itemSelectionChanged, this, [this] { cmdgoto->setEnabled(List1->currentRow() >= 0); });
    connect(List1, &QListWidget::itemDoubleClicked, this, [this] {
        if (List1->count() > 0) cmdgoto_Click();
    });
    // A list that no longer answers a search that could be made goes.
    for (ctDEdit* e : {ctdate, ctstart, ctend})
        connect(e, &ctDEdit::Change, this, [this] {
            // Changing 540 to 600 into 540 to 620 keeps the old list, while 600 to 540 empties it.
            if (!InputsValid()) ClearResults();
        });
    connect(ctdate, &ctDEdit::Spin, this, [this](int direction) {
        // Without a date at or above kFirstDateSerial there is no day to step from. Direction 0
        // adds a day, another value takes one off.
        if (ctdate->DateValue() < vl::controls::kFirstDateSerial) return;
        ctdate->SetDateValue(ctdate->DateValue() + (direction == 0 ? 1 : -1));
    });
    connect(ctdate, &ctDEdit::InvalidEntry, this, [this](int) {
        ctdate->SetValue(1);
        ctdate->SelectText();
        QApplication::beep();
    });
    for (ctDEdit* e : {ctstart, ctend}) {
        connect(e, &ctDEdit::Spin, this, [e](int direction) {
            const int v = e->TimeValue();
            // A negative value means no time, so there is nothing to step. The two checks below
            // stop at the limits: 1439 goes up to 1440 and stays there, and 0 does not go down.
            if (v < 0) return;
            if (direction == 0 && v < 1440) e->SetTimeValue(v + 1);
            if (direction == 1 && v >= 1) e->SetTimeValue(v - 1);
        });
        connect(e, &ctDEdit::InvalidEntry, this, [e](int) {
            e->SetValue(-1);
            e->SelectText();
            QApplication::beep();
        });
    }

    // The form's Load.
    SchedulerState& s = State();
    vl::controls::ApplyXPStyle(this);
    ctdate->SetEntryDateOrder(s.DateOrder);
    ctdate->SetDateValue(vl::controls::DateToSerial(shownDay.isValid() ? shownDay : Today()));
    for (ctDEdit* e : {ctstart, ctend}) {
        e->SetUse24Hour(s.MilitaryTime);
        e->SetShowAmPm(!s.MilitaryTime);
    }
    // A date left by an earlier search must not pass for this dialog's answer when the user
    // cancels.
    s.OpeningSearchResult.clear();
    try {
        for (const Provider& p : ReadShowableProviders(s.UserId, s.AllProvidersAccess == 1))
            providers_.push_back(ProviderRow{p.id, p.name});
    } catch (const vl::db::DbError&) {
        // Without the provider list a search would show nobody as free, so searching is switched
        // off while the dialog still opens.
        cmdsearch->setEnabled(false);
    }
}

frmsavail::~frmsavail() = default;

void frmsavail::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    if (State().AllowSizing) vl::controls::EnableFormResize(this);
}

// The start must lie strictly before the end, so 540 to 540 does not pass. cmdsearch_Click tests
// the same limits one by one to name the first that fails, so a change here belongs there too.
bool frmsavail::InputsValid() const {
    return ctdate->Value() >= 2 && ctstart->TimeValue() >= 0 && ctend->TimeValue() >= 0 &&
           ctstart->TimeValue() < ctend->TimeValue();
}

void frmsavail::ClearResults() {
    lstunavail.clear();
    List1->clear();
    List2.clear();
    searched_ = QDate();
    cmdgoto->setEnabled(false);  // after the list, whose emptying reports a change of selection
}

void frmsavail::cmdsearch_Click() {
    const QString title = QStringLiteral("Missing Data");
    auto refuse = [&](const char* text, QWidget* focus) {
        MsgBox(QString::fromLatin1(text), vbExclamation, title);
        focus->setFocus();
    };
    if (ctdate->Value() < 2) return refuse("Enter a valid date.", ctdate);
    if (ctstart->TimeValue() < 0) return refuse("Enter a start time", ctstart);
    if (ctend->TimeValue() < 0) return refuse("Enter an end time.", ctend);
    if (ctstart->TimeValue() >= ctend->TimeValue()) return refuse("End time must be later than start time", ctend);

    BusyPointer busy;
    // The old list goes before the read, so a failed search leaves an empty list and not the
    // results of another range.
    ClearResults();
    const QDate date = vl::controls::SerialToDate(ctdate->DateValue());
    try {
        lstunavail = BusyProviders(date, ctstart->TimeValue(), ctend->TimeValue());
    } catch (const vl::db::DbError& e) {
        // The message waits for the user, so the busy pointer ends before it shows.
        busy.Restore();
        vl::core::ReportDbError(QStringLiteral("Unable to retreive available clinicians. "), e);
        return;
    }
    for (const ProviderRow& p : providers_) {
        // BusyProviders gives its ids in lower case, so the id is folded for this test alone;
        // List2 keeps it as read, for ProviderId.
        if (lstunavail.contains(p.id.toLower())) continue;
        List1->addItem(p.name);
        List2 << p.id;
    }
    // No row is chosen in advance, so the user has to pick a provider before Go To can act.
    List1->setCurrentRow(-1);
    searched_ = date;
}

void frmsavail::cmdgoto_Click() {
    const int row = List1->currentRow();
    // A double click comes here without passing the button, so the row and the day are tested
    // again.
    if (row < 0 || row >= List2.size() || !searched_.isValid()) return;
    SchedulerState& s = State();
    s.ProviderId = List2.at(row);
    s.ProviderName = List1->item(row)->text();
    // The day the list was found for, even when the date box was changed since.
    s.OpeningSearchResult = ctDEdit::FormatDate(vl::controls::DateToSerial(searched_), s.DateOrder);
    accept();
}

}  // namespace vl::rooms

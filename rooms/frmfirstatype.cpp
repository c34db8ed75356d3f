// The first free slot of an appointment type: the type and provider lists, the search through
// the type's blocks, and Go To.
#include "rooms/frmfirstatype.h"

#include "core/dezazida.h"
#include "platform/controls/WindowHelpers.h"
#include "platform/controls/ctDEdit.h"
#include "platform/controls/ctDateSerial.h"
#include "platform/controls/ctList.h"
#include "platform/db/Connection.h"
#include "platform/ui/BusyPointer.h"
#include "platform/ui/Clock.h"
#include "platform/ui/MsgBox.h"
#include "rooms/searches.h"
#include "shell/SchedulerView.h"

#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPushButton>
#include <QRegularExpressionValidator>

namespace vl::rooms {

using vl::core::SchedulerState;
using vl::core::State;
using namespace vl::ui;

namespace {
// Finds free slots of a given length for an appointment type and provider, and takes the main
// window to the one chosen. Filling the lists and choosing a type enable the search, which writes
// the slots to ctList1 and their dates to rowDates_ under the same row numbers. The provider
// searched for is remembered, because the box can change before Go To. Go To then either moves the
// date or, for another provider, first switches the provider in the shared state and undoes that
// if the switch fails.
const QString kTitle = QStringLiteral("Veltrane");
}

frmfirstatype::frmfirstatype(vl::shell::ViewHost* host, QWidget* parent) : QDialog(parent), host_(host) {
    setObjectName(QStringLiteral("frmfirstatype"));
    setWindowTitle(QStringLiteral("Search Availability by Appointment Type"));
    auto* grid = new QGridLayout(this);
    cboatypes = new QComboBox(this);
    cboatypes->setObjectName(QStringLiteral("cboatypes"));
    txtlength = new QLineEdit(this);
    txtlength->setObjectName(QStringLiteral("txtlength"));
    txtlength->setMaxLength(3);
    // Allows up to three digits, so lengths end at 999. Empty text passes too, which is why the
    // Search button and cmdsearch_Click check for it.
    txtlength->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("\\d{0,3}")), txtlength));
    cboProviders = new QComboBox(this);
    cboProviders->setObjectName(QStringLiteral("cboProviders"));
    cmdsearch = new QPushButton(QStringLiteral("&Search"), this);
    cmdsearch->setObjectName(QStringLiteral("cmdsearch"));
    cmdsearch->setEnabled(false);
    cmdgoto = new QPushButton(QStringLiteral("&Go To"), this);
    cmdgoto->setObjectName(QStringLiteral("cmdgoto"));
    cmdgoto->setEnabled(false);
    cmdcancel = new QPushButton(QStringLiteral("&Cancel"), this);
    cmdcancel->setObjectName(QStringLiteral("cmdcancel"));
    ctList1 = new vl::controls::ctList(this);
    ctList1->setObjectName(QStringLiteral("ctList1"));
    ctList1->AddColumn(QStringLiteral("Date"), 140);
    ctList1->AddColumn(QStringLiteral("Start Time"), 90);
    ctList1->AddColumn(QStringLiteral("End Time"), 90);

    grid->addWidget(new QLabel(QStringLiteral("Find 1st Available Appointment for:"), this), 0, 0);
    grid->addWidget(cboatypes, 0, 1);
    grid->addWidget(new QLabel(QStringLiteral("Length (in minutes):"), this), 1, 0);
    grid->addWidget(txtlength, 1, 1);
    grid->addWidget(new QLabel(QStringLiteral("Where Provider is:"), this), 2, 0);
    grid->addWidget(cboProviders, 2, 1);
    grid->addWidget(cmdsearch, 3, 1);
    grid->addWidget(ctList1, 4, 0, 1, 2);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(cmdgoto);
    buttons->addWidget(cmdcancel);
    grid->addLayout(buttons, 5, 0, 1, 2);

    // The signal activated comes from a choice by the user and not from setCurrentIndex, so the
    // loading below does not trigger it.
    connect(cboatypes, &QComboBox::activated, this, [this](int) { UpdateSearchButton(); });
    connect(txtlength, &QLineEdit::textChanged, this, [this](const QString&) { UpdateSearchButton(); });
    connect(cmdsearch, &QPushButton::clicked, this, [this] { cmdsearch_Click(); });
    connect(cmdgoto, &QPushButton::clicked, this, [this] { cmdgoto_Click(); });
    connect(cmdcancel, &QPushButton::clicked, this, [this] { reject(); });
    connect(ctList1, &vl::controls::ctList::DblClick, this, [this] {
        // A double click goes the same way as the button, but only with a current row.
        if (ctList1->ListCount() > 0 && ctList1->ListIndex() >= 0) cmdgoto_Click();
    });

    // The form's Load.
    vl::controls::ApplyXPStyle(this);
    loadtypes();
    loadprovs();
    // A combo box selects its first item when it is filled; this clears it, so the user has to
    // choose a type.
    cboatypes->setCurrentIndex(-1);
    // The box keeps the provider chosen by loadprovs, so the search still works, just for that one
    // alone.
    if (State().AllProvidersAccess == 0) cboProviders->setEnabled(false);
}

frmfirstatype::~frmfirstatype() = default;

void frmfirstatype::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    if (State().AllowSizing) vl::controls::EnableFormResize(this);
}

// Does nothing until a type is chosen, which leaves the button disabled as built. Type and length
// can be entered in either order, as both signals lead here.
void frmfirstatype::UpdateSearchButton() {
    if (cboatypes->currentIndex() >= 0) cmdsearch->setEnabled(!txtlength->text().isEmpty());
}

void frmfirstatype::loadtypes() {
    try {
        // The color is stored as item data because the search identifies the type's blocks by it,
        // not by the name.
        for (const Category& c : ReadCategories()) cboatypes->addItem(c.name, c.color);
    } catch (const vl::db::DbError& e) {
        MsgBox(QStringLiteral("Error loading appointment types. ") + e.Description(), vbExclamation, kTitle);
    }
}

// Fills the box with names and List1 with the ids in the same order, so one index serves both. The
// row of the current provider is noted on the way, ignoring case.
void frmfirstatype::loadprovs() {
    int noted = -1;
    try {
        for (const Provider& p : ReadActiveProviders()) {
            if (noted < 0 && p.id.compare(State().ProviderId, Qt::CaseInsensitive) == 0) noted = cboProviders->count();
            cboProviders->addItem(p.name);
            List1 << p.id;
        }
    } catch (const vl::db::DbError& e) {
        MsgBox(QStringLiteral("Error loading provider list. ") + e.Description(), vbExclamation, kTitle);
        // With no current row cmdsearch_Click returns early, so a half-filled list is not
        // searched.
        cboProviders->setCurrentIndex(-1);
        return;
    }
    // Falls back to the first provider when the current one is not among the active ones.
    if (cboProviders->count() > 0) cboProviders->setCurrentIndex(noted >= 0 ? noted : 0);
}

void frmfirstatype::cmdsearch_Click() {
    const int length = txtlength->text().toInt();
    // toInt gives 0 for empty text, and "000" also ends here although it enables the button.
    if (txtlength->text().isEmpty() || length <= 0) {
        MsgBox(QStringLiteral("Enter length of time slot"), vbInformation, kTitle);
        txtlength->setFocus();
        return;
    }
    const int type = cboatypes->currentIndex();
    const int prov = cboProviders->currentIndex();
    if (type < 0 || prov < 0 || prov >= List1.size()) return;
    BusyPointer busy;
    ctList1->ClearRows();
    // Must be emptied together with the list, or the rows would point to dates of an earlier
    // search.
    rowDates_.clear();
    // Id and name are fixed before the query, so the results and the final message name the
    // provider actually searched.
    resultProvider_ = List1.at(prov);
    resultProviderName_ = cboProviders->itemText(prov);
    // The clock is read once, so the date and the minutes match even around midnight. 14:35 is
    // passed as 14 * 60 + 35 = 875.
    const QDateTime now = Now();
    std::vector<FreeSlot> found;
    try {
        found = FirstFreeSlots(resultProvider_, cboatypes->itemData(type).toInt(), length, now.date(),
                               now.time().hour() * 60 + now.time().minute());
    } catch (const vl::db::DbError& e) {
        busy.Restore();
        cmdgoto->setEnabled(false);
        MsgBox(QStringLiteral("Error searching for available time. ") + e.Description(), vbExclamation, kTitle);
        return;
    }
    const QLocale c = QLocale::c();
    for (const FreeSlot& s : found) {
        // Two separators make three empty cells, which are then filled one by one.
        const int row = ctList1->AddItem(QStringLiteral(";;"));
        // The C locale keeps the day and month names in English whatever the system language is.
        ctList1->SetCellText(row, 1, c.toString(s.date, QStringLiteral("ddd, MMM d, yyyy")));
        ctList1->SetCellText(row, 2, vl::controls::ctDEdit::FormatTime(s.start, false));
        ctList1->SetCellText(row, 3, vl::controls::ctDEdit::FormatTime(s.end, false));
        ctList1->SetRowTag(row, s.date.toString(Qt::ISODate));
        rowDates_.push_back(s.date);
    }
    cmdgoto->setEnabled(ctList1->ListCount() > 0);
    if (ctList1->ListCount() > 0) {
        // The first slot is selected, so Go To works without another click.
        ctList1->SetListIndex(0);
        return;
    }
    // An empty list alone looks like a search that did not run.
    busy.Restore();
    MsgBox(QStringLiteral("No free time of %1 minutes was found in the %2 blocks of %3 from today on.")
               .arg(length)
               .arg(cboatypes->itemText(type), resultProviderName_),
           vbInformation, kTitle);
}

// Compares the remembered provider with the current one, ignoring case: if they match only the
// date moves, otherwise the provider is switched too.
void frmfirstatype::cmdgoto_Click() {
    const int row = ctList1->ListIndex();
    if (row < 0 || row >= static_cast<int>(rowDates_.size())) return;
    // The slots belong to the provider they were searched for, whatever the box shows now.
    if (resultProvider_.compare(State().ProviderId, Qt::CaseInsensitive) == 0)
        jumptodate(row);
    else
        jumptoclinician(resultProvider_);
}

// Checks the row itself, as rowDates_.at must not be reached with a bad index. Without a host the
// dialog just closes.
void frmfirstatype::jumptodate(int row) {
    if (row < 0 || row >= static_cast<int>(rowDates_.size()) || !rowDates_.at(row).isValid()) return;
    if (host_) host_->SetCurrentDate(rowDates_.at(row));
    accept();
}

// Switches the shared state to the new provider before looking the id up, so each failure after
// that point has to restore both the id and the name.
void frmfirstatype::jumptoclinician(const QString& providerId) {
    SchedulerState& s = State();
    const QString keptId = s.ProviderId;
    const QString keptName = s.ProviderName;
    const int row = ctList1->ListIndex();
    // Leaves before the state is changed, so there is nothing to undo here.
    if (row < 0 || row >= static_cast<int>(rowDates_.size())) return;
    // The remembered name belongs to the searched provider; the box may show another one by now.
    s.ProviderName = providerId == resultProvider_ ? resultProviderName_ : cboProviders->currentText();
    s.ProviderId = providerId;
    bool found = false;
    try {
        // Just checks that the user exists. Both sides are lowered, so case does not matter, and
        // the id is bound as a parameter instead of being put into the statement.
        found = !vl::core::MainDb()
                     .Query(QStringLiteral("SELECT 1 FROM passwords WHERE lower(pswd_user_id) = lower(?)"), {providerId})
                     .Eof();
    } catch (const vl::db::DbError& e) {
        s.ProviderId = keptId;
        s.ProviderName = keptName;
        MsgBox(QStringLiteral("Error moving to selected provider. ") + e.Description(), vbExclamation, kTitle);
        return;
    }
    if (!found) {
        // Restored before the message, so the old provider is current again while it is shown.
        s.ProviderId = keptId;
        s.ProviderName = keptName;
        MsgBox(QStringLiteral("Error moving to selected provider. "), vbExclamation, kTitle);
        return;
    }
    // The host is told last, with the state already switched, so captions, menu access and date
    // are all set for the new provider.
    if (host_) {
        host_->ShowProviderCaptions();
        host_->setmenuaccess();
        host_->SetCurrentDate(rowDates_.at(row));
    }
    accept();
}

}  // namespace vl::rooms

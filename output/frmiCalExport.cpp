// The iCalendar export's options dialog: the range choice, the dates, and the file to write.
#include "output/frmiCalExport.h"

#include "core/dezazida.h"
#include "platform/controls/ctDEdit.h"
#include "platform/controls/ctDateSerial.h"
#include "platform/ui/BusyPointer.h"
#include "platform/ui/Clock.h"
#include "platform/ui/CommonDialogs.h"
#include "platform/ui/Modal.h"
#include "platform/ui/MsgBox.h"
#include "platform/win/FileIo.h"

#include <QDir>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>

namespace vl::output {

using vl::core::SchedulerState;
using vl::core::State;
using vl::ui::MsgBox;

namespace {

// Lets the user choose which entries to write and to which file, then hands the work to
// ExportICalendarFile. The constructor prefills the controls from the request handed over, Request
// lays the user's choice over a copy of it, and cmdExport_Click checks the dates, asks for the
// path, exports and reports the outcome. The dialog accepts only after at least one entry was
// written; a wrong date, a cancelled file dialog, a failure or an empty result leaves it open for
// another try.
const QString kTitle = QStringLiteral("iCalendar Export");

QDate DateOf(const vl::controls::ctDEdit* box) {
    const int serial = box->DateValue();
    // Serials below 2 count as no date and give an invalid QDate, which cmdExport_Click tests for.
    return serial < 2 ? QDate() : vl::controls::SerialToDate(serial);
}

}  // namespace

frmiCalExport::frmiCalExport(const ICalRequest& handOver, QWidget* parent) : QDialog(parent), handOver_(handOver) {
    setObjectName(QStringLiteral("frmiCalExport"));
    setWindowTitle(QStringLiteral("Export to iCalendar"));
    // The buttons share the dialog as parent, so Qt keeps just one of them checked without a
    // button group.
    const auto radio = [this](const char* name, const QString& text) {
        auto* r = new QRadioButton(text, this);
        r->setObjectName(QString::fromLatin1(name));
        return r;
    };
    optSelected = radio("optSelected", QStringLiteral("The &selected appointment"));
    optToday = radio("optToday", QStringLiteral("&Today"));
    optWeek = radio("optWeek", QStringLiteral("This &week"));
    optRange = radio("optRange", QStringLiteral("&Date range"));
    optAll = radio("optAll", QStringLiteral("&All appointments"));
    lblFrom = new QLabel(QStringLiteral("From:"), this);
    lblFrom->setObjectName(QStringLiteral("lblFrom"));
    txtFrom = new vl::controls::ctDEdit(vl::controls::ctDEdit::Kind::Date, this);
    txtFrom->setObjectName(QStringLiteral("txtFrom"));
    lblTo = new QLabel(QStringLiteral("To:"), this);
    lblTo->setObjectName(QStringLiteral("lblTo"));
    txtTo = new vl::controls::ctDEdit(vl::controls::ctDEdit::Kind::Date, this);
    txtTo->setObjectName(QStringLiteral("txtTo"));
    cmdExport = new QPushButton(QStringLiteral("&Export..."), this);
    cmdExport->setObjectName(QStringLiteral("cmdExport"));
    cmdCancel = new QPushButton(QStringLiteral("&Cancel"), this);
    cmdCancel->setObjectName(QStringLiteral("cmdCancel"));
    cmdExport->setDefault(true);

    auto* grid = new QGridLayout(this);
    int row = 0;
    // optAll is left out here and added further down, so that the date boxes sit directly under
    // the range option they belong to.
    for (QRadioButton* r : {optSelected, optToday, optWeek, optRange}) grid->addWidget(r, row++, 0, 1, 4);
    grid->addWidget(lblFrom, row, 1);
    grid->addWidget(txtFrom, row, 2);
    ++row;
    grid->addWidget(lblTo, row, 1);
    grid->addWidget(txtTo, row, 2);
    ++row;
    grid->addWidget(optAll, row++, 0, 1, 4);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(cmdExport);
    buttons->addWidget(cmdCancel);
    grid->addLayout(buttons, row, 0, 1, 4);

    const SchedulerState& s = State();
    txtFrom->SetEntryDateOrder(s.DateOrder);
    txtTo->SetEntryDateOrder(s.DateOrder);
    // Both boxes start on the same day, so the range is a valid single day before the user types
    // anything.
    const QDate shown = handOver_.shownDate.isValid() ? handOver_.shownDate : vl::ui::Today();
    txtFrom->SetDateValue(vl::controls::DateToSerial(shown));
    txtTo->SetDateValue(vl::controls::DateToSerial(shown));
    // A key of 0 means nothing is selected: the option is then disabled and Today is checked in
    // its place.
    optSelected->setEnabled(handOver_.selectedKey > 0);
    (handOver_.selectedKey > 0 ? optSelected : optToday)->setChecked(true);
    // Called directly because the toggled signals are connected only afterwards, so the first
    // check would otherwise leave the date boxes as they were.
    EnableRange();
    // A change of choice fires twice, for the button going off and the one going on; EnableRange
    // looks only at optRange, so the second call gives the same result.
    for (QRadioButton* r : {optSelected, optToday, optWeek, optRange, optAll})
        connect(r, &QRadioButton::toggled, this, &frmiCalExport::EnableRange);
    connect(cmdExport, &QPushButton::clicked, this, &frmiCalExport::cmdExport_Click);
    connect(cmdCancel, &QPushButton::clicked, this, &QDialog::reject);
}

void frmiCalExport::EnableRange() {
    const bool on = optRange->isChecked();
    for (QWidget* w : std::initializer_list<QWidget*>{lblFrom, txtFrom, lblTo, txtTo}) w->setEnabled(on);
}

// Starts from the request handed over so that the selected key, the shown date and the week pass
// through unchanged.
ICalRequest frmiCalExport::Request() const {
    ICalRequest r = handOver_;
    // In a schedule range an empty id stands for all providers, so the current provider is filled
    // in when the caller named none.
    if (r.providerId.isEmpty()) r.providerId = State().ProviderId;
    r.range = optSelected->isChecked() ? ICalRange::Selected
              : optToday->isChecked()  ? ICalRange::Today
              : optWeek->isChecked()   ? ICalRange::ThisWeek
              : optRange->isChecked()  ? ICalRange::DateRange
                                       : ICalRange::All;
    // The boxes are read for every choice, even while disabled; only DateRange has them checked.
    r.from = DateOf(txtFrom);
    r.to = DateOf(txtTo);
    return r;
}

void frmiCalExport::cmdExport_Click() {
    const ICalRequest r = Request();
    if (r.range == ICalRange::DateRange) {
        if (!r.from.isValid() || !r.to.isValid()) {
            MsgBox(QStringLiteral("Enter both dates of the range."), vl::ui::vbExclamation, kTitle);
            return;
        }
        // Equal dates pass and stand for one day.
        if (r.to < r.from) {
            MsgBox(QStringLiteral("The end date is before the start date."), vl::ui::vbExclamation, kTitle);
            return;
        }
    }
    const QString folder = QDir(State().DataFolder).filePath(QStringLiteral("Documents"));
    // Where the file dialog starts; a new folder there is the user's alone (a failure shows
    // when the chosen file is written).
    vl::win::MakePrivateFolders(folder, nullptr);
    // The suggested path goes in and the chosen one comes back in the same variable.
    QString path = QDir(folder).filePath(QStringLiteral("Appointments.ics"));
    if (!vl::ui::GetSaveFileName(&path, QStringLiteral("Export to iCalendar"), QStringLiteral("iCalendar files (*.ics)"),
                                 QStringLiteral("ics")))
        return;
    int count = 0;
    {
        // Lives only for this block, so it is gone before the message boxes below open.
        vl::ui::BusyPointer busy;
        count = ExportICalendarFile(r, path, &leftOut_);
    }
    if (count < 0) return;  // told already
    // Entries whose stored times are no times of the day are named, never silently missing.
    const QString left = leftOut_ == 0 ? QString()
                         : leftOut_ == 1
                             ? QStringLiteral("\n\n1 appointment was left out: its start or end time is not a time of day.")
                             : QStringLiteral("\n\n%1 appointments were left out: their start or end times are not times of day.")
                                   .arg(leftOut_);
    // No file exists in this case, so exported_ and path_ keep their earlier values and the user
    // can pick another range.
    if (count == 0) {
        MsgBox(QStringLiteral("There are no appointments to export.") + left, vl::ui::vbInformation, kTitle);
        return;
    }
    // Set before accept() ends the dialog, so a caller that sees it accepted finds both filled.
    exported_ = count;
    path_ = path;
    // The count is put in before the path, so a "%1" within a folder name is not taken for a
    // placeholder.
    MsgBox((count == 1 ? QStringLiteral("1 appointment was exported to %1.").arg(QDir::toNativeSeparators(path))
                       : QStringLiteral("%1 appointments were exported to %2.").arg(count).arg(QDir::toNativeSeparators(path))) +
               left,
           vl::ui::vbInformation, kTitle);
    accept();
}

void ShowICalExport(const ICalRequest& handOver) {
    frmiCalExport dialog(handOver);
    vl::ui::ShowModal(&dialog);
}

}  // namespace vl::output

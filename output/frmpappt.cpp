// The appointment slip: the selected entry loaded, the slip with the practice's notice built
// and printed.
#include "output/frmpappt.h"

#include "core/currentview.h"
#include "core/dezazida.h"
#include "core/settings.h"
#include "output/Reports.h"
#include "output/ScheduleData.h"
#include "platform/print/VSPrinter.h"
#include "platform/ui/Modal.h"
#include "platform/ui/MsgBox.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace vl::output {

using vl::core::State;
using vl::ui::MsgBox;

namespace {
// Load copies the selected entry's row into text members and puts the stored notice in the edit
// box. BuildSlip later works from those members and the box, without another database read.
// cmdPrint_Click joins the steps: it stores a changed notice, builds the slip into a hidden engine
// and closes the dialog once printing has succeeded. Load has to return true before the window is
// shown, as ShowSlipWindow sees to, or the slip would be built from empty fields.
constexpr auto kNoticeSection = "General";
constexpr auto kNoticeKey = "Notice";
}  // namespace

frmpappt::frmpappt(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("frmpappt"));
    setWindowTitle(QStringLiteral("Print Appointment Slip"));
    lblAppt = new QLabel(this);
    lblAppt->setObjectName(QStringLiteral("lblAppt"));
    // The label shows patient and location text from the database. Left on automatic detection, a
    // text that looks like HTML would be rendered as markup.
    lblAppt->setTextFormat(Qt::PlainText);
    lblNotice = new QLabel(QStringLiteral("Notice:"), this);
    lblNotice->setObjectName(QStringLiteral("lblNotice"));
    txtNotice = new QLineEdit(this);
    txtNotice->setObjectName(QStringLiteral("txtNotice"));
    txtNotice->setMaxLength(499);  // what a profile string holds
    cmdPrint = new QPushButton(QStringLiteral("&Print..."), this);
    cmdPrint->setObjectName(QStringLiteral("cmdPrint"));
    cmdCancel = new QPushButton(QStringLiteral("&Cancel"), this);
    cmdCancel->setObjectName(QStringLiteral("cmdCancel"));
    cmdPrint->setDefault(true);

    auto* grid = new QGridLayout(this);
    grid->addWidget(lblAppt, 0, 0, 1, 2);
    grid->addWidget(lblNotice, 1, 0);
    grid->addWidget(txtNotice, 1, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(cmdPrint);
    buttons->addWidget(cmdCancel);
    grid->addLayout(buttons, 2, 0, 1, 2);
    resize(520, 220);

    connect(cmdPrint, &QPushButton::clicked, this, &frmpappt::cmdPrint_Click);
    connect(cmdCancel, &QPushButton::clicked, this, &QDialog::reject);
}

frmpappt::~frmpappt() = default;

bool frmpappt::Load() {
    vl::core::CurrentViewGrid* grid = vl::core::GetCurrentViewGrid();
    // A missing grid gives 0, the same as no selection, so the check below covers both; item
    // numbers start at 1.
    const int item = grid ? grid->SelectedItem() : 0;
    if (item < 1) {
        MsgBox(QStringLiteral("No Appointment Time is Currently Selected"), vl::ui::vbExclamation, QStringLiteral("Warning"));
        return false;
    }
    key_ = grid->ItemKey(item).toInt();
    ScheduleRange range;
    range.key = key_;
    const auto read = ReadSchedule(range);
    // A failed read and an empty one are kept apart: the first is a database error, the second
    // means that the entry has gone since the grid was filled.
    if (read.Failed()) {
        vl::core::ReportDbError(QStringLiteral("Error opening appointment table. "), vl::db::DbError(read.error));
        return false;
    }
    if (read.value.isEmpty()) {
        MsgBox(QStringLiteral("This appointment no longer exists. Another user may have deleted it."),
               vl::ui::vbExclamation, QStringLiteral("Warning"));
        return false;
    }
    const ScheduleRow& r = read.value.first();
    text_ = r.text;
    // An entry without a patient name is headed by its own text, so the slip's Patient line still
    // says something.
    patient_ = r.patientName.isEmpty() ? r.text : r.patientName;
    provider_ = r.providerName;
    date_ = ReportDayHeading(r.date);
    time_ = r.allDay ? QStringLiteral("All Day") : TimeText(r.start) + QStringLiteral(" - ") + TimeText(r.end);
    location_ = r.location;
    // One arg call fills all four markers in a single pass. With chained calls, a name that
    // contains "%2" would swallow a later value.
    QString shown = QStringLiteral("%1\n%2\n%3\n%4").arg(patient_, date_, time_, provider_);
    if (!location_.isEmpty()) shown += QLatin1Char('\n') + location_;
    lblAppt->setText(shown);
    loadedNotice_ = vl::core::ReadIniString(State().SchedulerIni, QString::fromLatin1(kNoticeSection),
                                           QString::fromLatin1(kNoticeKey));
    // loadedNotice_ keeps the text as read, and cmdPrint_Click compares against it to tell whether
    // the user has changed the notice.
    txtNotice->setText(loadedNotice_);
    return true;
}

void frmpappt::BuildSlip(vl::print::VSPrinter& vp) const {
    // The engine belongs to the caller and may have been used before, so a leftover export file,
    // header or footer is cleared before StartDoc.
    vp.SetExportFile(QString());
    vp.SetPageHeader(QString());
    vp.SetPageFooter(QString());
    vp.StartDoc();
    vp.SetTextAlignment(vl::print::taCenter);
    vp.SetFontSize(16);
    vp.SetFontBold(true);
    vp.AppendParagraph(QStringLiteral("Appointment Reminder"));
    vp.AppendParagraph(QString());
    vp.SetFontSize(12);
    vp.SetFontBold(false);
    vp.SetTextAlignment(vl::print::taLeft);
    vp.AppendParagraph(QStringLiteral("Patient: ") + patient_);
    vp.AppendParagraph(QStringLiteral("Provider: ") + provider_);
    vp.AppendParagraph(QStringLiteral("Date: ") + date_);
    vp.AppendParagraph(QStringLiteral("Time: ") + time_);
    if (!location_.isEmpty()) vp.AppendParagraph(QStringLiteral("Location: ") + location_);
    // A notice of nothing but blanks is left out together with the spacer line above it.
    const QString notice = txtNotice->text().trimmed();
    if (!notice.isEmpty()) {
        vp.AppendParagraph(QString());
        vp.SetTextAlignment(vl::print::taCenter);
        vp.SetFontSize(10);
        vp.AppendParagraph(notice);
        vp.SetTextAlignment(vl::print::taLeft);
    }
    vp.EndDoc();
}

void frmpappt::cmdPrint_Click() {
    const QString notice = txtNotice->text();
    // An untouched notice causes no write to the ini file. If the write fails, the message appears
    // and printing goes on, because BuildSlip takes the notice from the box and not from the file.
    if (notice != loadedNotice_) {
        const QString ini = State().SchedulerIni;
        if (vl::core::WriteIniString(ini, QString::fromLatin1(kNoticeSection), QString::fromLatin1(kNoticeKey), notice))
            loadedNotice_ = notice;
        else
            MsgBox(QStringLiteral("Unable to save the notice to %1.").arg(ini), vl::ui::vbExclamation);
    }
    // The engine is a child widget on the stack: hiding keeps it out of the dialog, and its
    // destructor detaches it from the parent when the method ends.
    vl::print::VSPrinter engine(this);
    engine.hide();
    BuildSlip(engine);
    // When PrintDocument returns false, the dialog stays open with its values, so the user can try
    // again.
    if (engine.PrintDocument(true)) accept();
}

void ShowSlipWindow() {
    frmpappt form;
    if (!form.Load()) return;
    vl::ui::ShowModal(&form);
}

}  // namespace vl::output

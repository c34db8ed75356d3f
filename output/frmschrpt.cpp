// The report window: the range and provider choices, the report shown and printed.
#include "output/frmschrpt.h"

#include "core/dezazida.h"
#include "platform/controls/ctDEdit.h"
#include "platform/controls/ctDateSerial.h"
#include "platform/print/VSPrinter.h"
#include "platform/ui/BusyPointer.h"
#include "platform/ui/Clock.h"
#include "platform/ui/Modal.h"
#include "platform/ui/MsgBox.h"

#include <QComboBox>
#include <QGridLayout>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace vl::output {

using vl::core::SchedulerState;
using vl::core::State;
using vl::ui::MsgBox;

namespace {

// Load looks up the report for ReportKind, sets the starting dates and fills the provider list;
// Build then turns the window's values into a request and has the report's own function fill the
// viewer. built_ ties editing to printing: a changed date or provider clears it, a successful
// build sets it, and Print builds first while it is clear. Load has to succeed first, because
// Build gives up without the spec_ that Load finds. A date box whose serial is below 2 becomes an
// invalid QDate, which Build refuses with a message.
QDate DateOf(const vl::controls::ctDEdit* box) {
    const int serial = box->DateValue();
    return serial < 2 ? QDate() : vl::controls::SerialToDate(serial);
}

// Returns the widget with its own type, so the result can be assigned straight to the typed
// member.
template <class W>
W* Named(W* w, const char* name) {
    w->setObjectName(QString::fromLatin1(name));
    return w;
}

}  // namespace

frmschrpt::frmschrpt(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("frmschrpt"));
    lblFrom = Named(new QLabel(QStringLiteral("From:"), this), "lblFrom");
    txtFrom = Named(new vl::controls::ctDEdit(vl::controls::ctDEdit::Kind::Date, this), "txtFrom");
    lblTo = Named(new QLabel(QStringLiteral("To:"), this), "lblTo");
    txtTo = Named(new vl::controls::ctDEdit(vl::controls::ctDEdit::Kind::Date, this), "txtTo");
    lblProvider = Named(new QLabel(QStringLiteral("Provider:"), this), "lblProvider");
    cboProvider = Named(new QComboBox(this), "cboProvider");
    cmdRun = Named(new QPushButton(QStringLiteral("&Run Report"), this), "cmdRun");
    cmdPrint = Named(new QPushButton(QStringLiteral("&Print..."), this), "cmdPrint");
    cmdClose = Named(new QPushButton(QStringLiteral("&Close"), this), "cmdClose");
    vp = Named(new vl::print::VSPrinter(this), "vp");
    cmdRun->setDefault(true);

    auto* top = new QHBoxLayout;
    // The list's element type is spelled out because the pointers have different types, from which
    // a bare brace list could not be deduced.
    for (QWidget* w : std::initializer_list<QWidget*>{lblFrom, txtFrom, lblTo, txtTo, lblProvider, cboProvider})
        top->addWidget(w);
    top->addStretch(1);
    for (QWidget* w : std::initializer_list<QWidget*>{cmdRun, cmdPrint, cmdClose}) top->addWidget(w);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addWidget(vp, 1);
    resize(900, 700);

    connect(cmdRun, &QPushButton::clicked, this, &frmschrpt::cmdRun_Click);
    connect(cmdPrint, &QPushButton::clicked, this, &frmschrpt::cmdPrint_Click);
    connect(cmdClose, &QPushButton::clicked, this, &QDialog::reject);
    // A changed value means the shown document no longer answers it.
    const auto stale = [this] { built_ = false; };
    connect(txtFrom, &vl::controls::ctDEdit::Change, this, stale);
    connect(txtTo, &vl::controls::ctDEdit::Change, this, stale);
    connect(cboProvider, &QComboBox::currentIndexChanged, this, stale);
}

frmschrpt::~frmschrpt() {
    // Qt keeps override cursors on a stack. The push in Load needs exactly one pop, and a pop
    // without a push would remove the caller's cursor.
    if (pointer_) QGuiApplication::restoreOverrideCursor();
}

bool frmschrpt::Load() {
    SchedulerState& s = State();
    kind_ = s.ReportKind;
    spec_ = FindReport(kind_);
    // pointer_ stops a second Load from pushing another cursor, and the cast skips the push when
    // there is no GUI application. This comes before the check of spec_, so the message below
    // appears under the arrow too.
    if (!pointer_ && qobject_cast<QGuiApplication*>(QCoreApplication::instance())) {
        QGuiApplication::setOverrideCursor(Qt::ArrowCursor);
        pointer_ = true;
    }
    if (!spec_) {
        MsgBox(QStringLiteral("This report is not available."), vl::ui::vbExclamation, QStringLiteral("Reports"));
        return false;
    }
    setWindowTitle(spec_->caption);
    txtFrom->SetEntryDateOrder(s.DateOrder);
    txtTo->SetEntryDateOrder(s.DateOrder);
    const QDate today = vl::ui::Today();
    QDate from = today, to = today;
    // Opened on March 12, the cancellation report starts with March 1 to March 12, courtesy calls
    // with March 13 for both dates, and the other reports with March 12 for both.
    if (kind_ == kReportCancellations) from = QDate(today.year(), today.month(), 1);
    // Courtesy calls are made the day before the visit.
    if (kind_ == kReportCourtesyCalls) from = to = today.addDays(1);
    txtFrom->SetDateValue(vl::controls::DateToSerial(from));
    txtTo->SetDateValue(vl::controls::DateToSerial(to));
    FillProviders();
    // Hiding the list does not empty it: Request still passes on the provider selected in it.
    lblProvider->setVisible(spec_->providerChoice);
    cboProvider->setVisible(spec_->providerChoice);
    built_ = false;
    return true;
}

// Each item shows a name and carries the provider id as its data, which is what Request reads;
// "All Providers" carries an empty id.
void frmschrpt::FillProviders() {
    SchedulerState& s = State();
    cboProvider->clear();
    const bool all = s.AllProvidersAccess == 1 || s.UserAccessType == 2;
    if (all) cboProvider->addItem(QStringLiteral("All Providers"), QString());
    // Without access to all providers, the list holds just the state's own provider and the
    // database is not read.
    if (!all) {
        cboProvider->addItem(s.ProviderName.isEmpty() ? s.ProviderId : s.ProviderName, s.ProviderId);
        cboProvider->setCurrentIndex(0);
        return;
    }
    try {
        // COALESCE makes a NULL flag count as not set. A provider excluded from the scheduler is
        // still listed if the id is that of the signed-in user, compared without regard to case.
        vl::db::Recordset rs = vl::core::MainDb().Query(QStringLiteral(
            "SELECT id, prov_lastname FROM provider_info WHERE COALESCE(archive, 0) = 0 AND "
            "(COALESCE(ExcludeFromScheduler, 0) <> 1 OR lower(id) = lower(?)) ORDER BY lower(prov_lastname), lower(id)"),
            {s.UserId});
        for (; !rs.Eof(); rs.MoveNext()) {
            const QString name = rs.Text(QStringLiteral("prov_lastname")).trimmed();
            cboProvider->addItem(name.isEmpty() ? rs.Text(QStringLiteral("id")) : name, rs.Text(QStringLiteral("id")));
        }
    } catch (const vl::db::DbError& e) {
        // After a failed read the method goes on with the items it has, at least "All Providers",
        // so the window stays usable.
        vl::core::ReportDbError(QStringLiteral("Error opening provider table. "), e);
    }
    int shown = -1;
    // The search starts at 1 because item 0 is "All Providers".
    for (int i = 1; i < cboProvider->count(); ++i)
        if (cboProvider->itemData(i).toString().compare(s.ProviderId, Qt::CaseInsensitive) == 0) shown = i;
    // The state's provider may be absent from the list, for example when archived or after a
    // failed read, and is then appended so that it can be preselected.
    if (shown < 0 && !s.ProviderId.isEmpty()) {
        cboProvider->addItem(s.ProviderName.isEmpty() ? s.ProviderId : s.ProviderName, s.ProviderId);
        shown = cboProvider->count() - 1;
    }
    cboProvider->setCurrentIndex(shown < 0 ? 0 : shown);
}

ReportRequest frmschrpt::Request() const {
    ReportRequest r;
    r.from = DateOf(txtFrom);
    r.to = DateOf(txtTo);
    r.providerId = cboProvider->currentData().toString();
    return r;
}

bool frmschrpt::Build() {
    if (!spec_) return false;
    const ReportRequest r = Request();
    if (!r.from.isValid() || !r.to.isValid()) {
        MsgBox(QStringLiteral("Enter both dates of the report."), vl::ui::vbExclamation, QStringLiteral("Reports"));
        return false;
    }
    // Equal dates pass and give a report of one day.
    if (r.to < r.from) {
        MsgBox(QStringLiteral("The end date is before the start date."), vl::ui::vbExclamation, QStringLiteral("Reports"));
        return false;
    }
    vl::ui::BusyPointer busy;
    // A build that fails leaves built_ false, so the next Print tries again instead of printing
    // what the viewer holds.
    built_ = spec_->build(*vp, r);
    return built_;
}

void frmschrpt::cmdRun_Click() {
    Build();
}

void frmschrpt::cmdPrint_Click() {
    // A document that still matches the window is printed as it stands, without reading the data
    // again; otherwise it is built first, and a failed build ends here.
    if (!built_ && !Build()) return;
    vp->PrintDocument(true);
}

void ShowReportWindow() {
    frmschrpt form;
    if (!form.Load()) return;
    vl::ui::ShowModal(&form);
}

}  // namespace vl::output

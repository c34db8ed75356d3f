// The Ledgora calendar's information panel: the selected appointment's client, fees, co-pays,
// insurances, service and status, or the selected event's providers.
#include "practice/frmLGAppts.h"

#include "core/appthelpers.h"
#include "core/dezazida.h"
#include "platform/controls/ctList.h"
#include "platform/controls/ctMDay.h"
#include "platform/ui/MsgBox.h"
#include "practice/lgdata.h"

#include <QLabel>
#include <QLocale>
#include <QPlainTextEdit>
#include <QStringList>

namespace vl::practice {

using vl::core::State;
using vl::db::DbError;
using vl::ui::MsgBox;

namespace {

// Fills the information panel of the calendar from the database for one selected item.
// setclientdetails handles an appointment and passes its open connection to LoadCoPayDetails for
// the fee shares, while SetEventDetails handles an event. These methods append rows to the shared
// list through AddPanelRow and do not clear it, so old rows must be removed first with EditLabels
// or ClearPanel. A database error ends in a message box, and the rows added before it stay on the
// panel.
QString Money(double v, int decimals) {
    // The English locale groups thousands whatever the user's system settings are, so 1234.5 with
    // two decimals becomes $1,234.50.
    return QStringLiteral("$") + QLocale(QLocale::English).toString(v, 'f', decimals);
}

}  // namespace

// Appends one label and value pair. An empty label makes the row read as a continuation of the one
// above, as the second address line and further providers do.
void frmLGAppts::AddPanelRow(const QString& label, const QString& value) {
    // A ";" inside a stored value must not move the value into another cell.
    const int row = ctListInfo->AddItem(QStringLiteral(";"));
    // Cells count from 1, and both are filled by number after the row exists.
    ctListInfo->SetCellText(row, 1, label);
    ctListInfo->SetCellText(row, 2, value);
}

// Empties the rows and the note but leaves lblCPT as it was; the int argument is not used.
void frmLGAppts::EditLabels(int) {
    ctListInfo->ClearRows();
    txtnote->clear();
}

// Resets the whole panel, lblCPT included, and leaves one placeholder row so that the list is not
// blank when nothing is selected.
void frmLGAppts::ClearPanel() {
    EditLabels(1);
    lblCPT->clear();
    ctListInfo->ClearRows();
    AddPanelRow(QStringLiteral("Appointment"), QStringLiteral("No Appointment Selected"));
    txtnote->clear();
}

// Builds the appointment's rows from top to bottom in the order of the queries. The transaction id
// leads to the client, and the client id then leads to the co-pays and insurances.
void frmLGAppts::setclientdetails(std::int32_t ctrnId) {
    const bool hidden = State().HidePatientNames;
    try {
        auto lg = OpenLG();
        vl::db::Recordset rs = lg->Query(
            QStringLiteral("SELECT c.*, t.ctrnNotes, t.CtrnCallStatus, t.appt_status FROM Clients c "
                           "JOIN ClientTransactions t ON t.ClntID = c.ClntId WHERE t.CtrnId = ?"),
            {ctrnId});
        // -1 means that no client row was found, which later suppresses the status row. A found
        // row with a Null status becomes 0 instead and shows as Not Seen.
        int status = -1;
        if (rs.RecordCount() > 0) {
            const auto clientId = static_cast<std::int32_t>(rs.Int("ClntId"));
            // While names are hidden the panel leaves out who the client is and how to reach them.
            if (!hidden) {
                QString name = rs.Text("clntMr") + QLatin1Char(' ') + rs.Text("ClntFirstName") + QLatin1Char(' ');
                // The initial brings its own blank, so a client without one does not get two
                // blanks before the last name.
                if (!rs.Text("clntmiddleinitial").isEmpty()) name += rs.Text("clntmiddleinitial") + QLatin1Char(' ');
                name += rs.Text("clntlastname") + QLatin1Char(' ') + rs.Text("clntsuffix");
                AddPanelRow(QStringLiteral("Name"), name);
                AddPanelRow(QStringLiteral("Address"), rs.Text("clntaddressone"));
                // The second address line gets a row only when it is filled, so no gap appears
                // above the city.
                if (!rs.Text("clntaddresstwo").isEmpty()) AddPanelRow(QString(), rs.Text("clntaddresstwo"));
                AddPanelRow(QString(), rs.Text("clntcity") + QStringLiteral(", ") + rs.Text("clntstate") +
                                           QStringLiteral("  ") + rs.Text("clntzipcode"));
                // Joins a number and its extension: 5550100 with extension 12 gives "5550100
                // x:12", and an empty extension leaves the number alone.
                auto phone = [&](const char* number, const char* ext) {
                    QString v = rs.Text(QString::fromLatin1(number));
                    if (!rs.Text(QString::fromLatin1(ext)).isEmpty()) v += QStringLiteral(" x:") + rs.Text(QString::fromLatin1(ext));
                    return v;
                };
                AddPanelRow(QStringLiteral("Home Phone"), phone("clntHomePhone", "clnthomeext"));
                AddPanelRow(QStringLiteral("Work Phone"), phone("clntworkphone", "clntworkext"));
                AddPanelRow(QStringLiteral("E-Mail"), rs.Text("clntemailaddress"));
            }
            // Without a usual fee there is no amount to take percentages of, so the co-pay rows
            // are left out altogether. A Null adjustment counts as 0.
            if (!rs.Field("clntusualfee").isNull())
                LoadCoPayDetails(*lg, clientId, rs.Field("clntusualfee").toNumber(),
                                 rs.Field("ClntFeeAdjustment").isNull() ? 0.0 : rs.Field("ClntFeeAdjustment").toNumber());
            // The balance is ledger information: only users with the ledger right see it.
            if (State().LGLedgerAccess && !rs.Field("clntcurrentbalance").isNull())
                AddPanelRow(QStringLiteral("Balance"), Money(rs.Field("clntcurrentbalance").toNumber(), 0));
            // Trimming makes a status of blanks count as none.
            const QString call = rs.Text("CtrnCallStatus").trimmed();
            if (!call.isEmpty()) AddPanelRow(QStringLiteral("Courtesy Call Status"), vl::core::GetCallDescription(call));
            txtnote->setPlainText(QStringLiteral("Note: ") + rs.Text("ctrnNotes"));
            status = rs.Field("appt_status").isNull() ? 0 : static_cast<int>(rs.Int("appt_status"));

            // Only active policies are listed, grouped by type and then by company name. Type P is
            // labelled (P), and whatever else is stored is labelled (S).
            vl::db::Recordset ins = lg->Query(
                QStringLiteral("SELECT i.insrname, p.cpoltype FROM InsuranceCompanies i "
                               "JOIN ClientInsurancePolicies p ON p.insrid = i.insrid "
                               "WHERE p.clntid = ? AND p.cpolactiveind = 1 ORDER BY p.cpoltype, i.insrname"),
                {clientId});
            for (; !ins.Eof(); ins.MoveNext())
                AddPanelRow(ins.Text("cpoltype").trimmed() == QLatin1String("P") ? QStringLiteral("Insurance (P)")
                                                                                 : QStringLiteral("Insurance (S)"),
                            ins.Text("insrname"));
        }
        // The service depends on the transaction alone, so it is looked up even when the client
        // query found no row.
        vl::db::Recordset svc = lg->Query(
            QStringLiteral("SELECT tc.TranName, tc.TranDescription FROM TransactionCodes tc "
                           "JOIN ClientTransactions t ON t.TranID = tc.TranId WHERE t.CtrnId = ?"),
            {ctrnId});
        if (svc.RecordCount() > 0) {
            const QString service = svc.Text("TranName") + QLatin1Char(' ') + svc.Text("TranDescription");
            lblCPT->setText(service);
            AddPanelRow(QStringLiteral("Service"), service);
        }
        // The stored status is the index into this table: 4 gives Arrived, while 0 and 1 share one
        // text.
        static const char* const kStatus[] = {"Not Seen", "Not Seen", "Cancelled", "Missed", "Arrived", "Seen"};
        // The range check protects the array access. Both -1 and an unknown status such as 6 add
        // no row.
        if (status >= 0 && status <= 5) AddPanelRow(QStringLiteral("Appointment Status"), QString::fromLatin1(kStatus[status]));
    } catch (const DbError& e) {
        MsgBox(QStringLiteral("An error occurred getting Client Info. - ") + ErrorNumberText(e) + QStringLiteral("  ") +
                   e.Description(),
               vl::ui::vbCritical, QStringLiteral("Error Getting Information"));
    }
}

// Shows what the client and each further party owe, then the sum. It catches its own database
// errors, so after a failure here setclientdetails still goes on with the remaining rows.
void frmLGAppts::LoadCoPayDetails(vl::db::Connection& lg, std::int32_t clientId, double usualFee, double feeAdjustment) {
    // Percentages apply to the fee after the adjustment: a fee of 120 with an adjustment of 20
    // gives a base of 100.
    const double base = usualFee - feeAdjustment;
    // Works out one distribution row. With a base of 100, a percentage of 25 gives 25 even if a
    // fixed amount is stored too. A Null or zero percentage falls back to the fixed amount, and
    // with neither the share is 0 and has is false.
    auto share = [base](const vl::db::Recordset& rs, bool* has) {
        const vl::db::Value& pct = rs.Field("cdispercentdue");
        const vl::db::Value& fixed = rs.Field("cdisfixedamount");
        *has = true;
        if (!pct.isNull() && pct.toNumber() > 0) return pct.toNumber() / 100.0 * base;
        if (!fixed.isNull()) return fixed.toNumber();
        *has = false;
        return 0.0;
    };
    try {
        double total = 0;
        vl::db::Recordset own = lg.Query(
            QStringLiteral("SELECT cdispercentdue, cdisfixedamount FROM ClientChargeDistributions "
                           "WHERE CDisType = 0 AND ClntID = ? ORDER BY CDisId"),
            {clientId});
        double client = 0;
        bool has = false;
        // Only the client's first distribution, the one with the lowest CDisId, is counted.
        if (own.RecordCount() > 0) client = share(own, &has);
        // The client's row appears even without a distribution, as $0.00.
        AddPanelRow(QStringLiteral("Co-Pay"), QStringLiteral("Client: ") + Money(has ? client : 0.0, 2));
        total = has ? client : 0.0;
        vl::db::Recordset parties = lg.Query(
            QStringLiteral("SELECT d.cdispercentdue, d.cdisfixedamount, p.PartMr, p.PartFirstName, p.PartMiddleInitial, "
                           "p.PartLastName, p.PartSuffix FROM ClientChargeDistributions d "
                           "JOIN ClientParties p ON p.PartId = d.PartId WHERE p.clntid = ? ORDER BY d.CDisId"),
            {clientId});
        for (; !parties.Eof(); parties.MoveNext()) {
            bool partyHas = false;
            const double v = share(parties, &partyHas);
            // A party without a percentage or fixed amount adds 0 here and is still listed.
            total += v;
            const QString who = QStringList{parties.Text("PartMr"), parties.Text("PartFirstName"),
                                            parties.Text("PartMiddleInitial"), parties.Text("PartLastName"),
                                            parties.Text("PartSuffix")}
                                    .join(QLatin1Char(' '));
            AddPanelRow(QStringLiteral("Co-Pay"), who + QStringLiteral(": ") + Money(v, 2));
        }
        // The total is rounded to whole dollars and loses its thousands separator, unlike the rows
        // above: 1234.75 shows as $1235.
        AddPanelRow(QStringLiteral("Co-Pay Total"), Money(total, 0).remove(QLatin1Char(',')));
    } catch (const DbError& e) {
        MsgBox(QStringLiteral("An error occurred getting CoPay Details. - ") + ErrorNumberText(e) + QStringLiteral("  ") +
                   e.Description(),
               vl::ui::vbCritical, QStringLiteral("Error Getting Information"));
    }
}

// Takes the event's title from the item selected in the day grid and the rest from the database,
// so eventId must belong to that selected item.
void frmLGAppts::SetEventDetails(std::int32_t eventId) {
    const int sel = ctMDay1->SelectedItem();
    // Item numbers start at 1; with nothing selected the title stays empty.
    AddPanelRow(QStringLiteral("Event"), sel > 0 ? ctMDay1->ItemText(sel) : QString());
    try {
        auto lg = OpenLG();
        // Yields one row per provider with the event's own columns repeated. The inner joins mean
        // that an event without provider rows returns nothing, and the panel then shows only its
        // title.
        vl::db::Recordset rs = lg->Query(
            QStringLiteral("SELECT p.ProvLastName, p.ProvFirstName, e.CEveAllProvidersInd, e.CEveAllDayInd "
                           "FROM CalendarEvents e JOIN CalendarProviderEvents cp ON cp.CEveId = e.CEveId "
                           "JOIN Providers p ON p.ProvId = cp.ProvId WHERE e.CEveId = ? "
                           "ORDER BY lower(p.ProvLastName), lower(p.ProvFirstName)"),
            {eventId});
        if (rs.RecordCount() > 0) {
            // The row reports the event's own all-day mark under its label.
            const QString allDay = rs.Int("CEveAllDayInd") == 1 ? QStringLiteral("Yes") : QStringLiteral("No");
            AddPanelRow(QStringLiteral("All Day?"), allDay);
            lblCPT->setText(allDay);
            // The event-wide mark replaces the list of names with a single row.
            if (rs.Int("CEveAllProvidersInd") > 0) {
                AddPanelRow(QStringLiteral("Providers"), QStringLiteral("All Providers"));
            } else {
                // Only the first name carries the label; the others follow under an empty one.
                bool firstRow = true;
                for (; !rs.Eof(); rs.MoveNext()) {
                    AddPanelRow(firstRow ? QStringLiteral("Providers") : QString(),
                                LastFirst(rs.Text("ProvLastName"), rs.Text("ProvFirstName")));
                    firstRow = false;
                }
            }
        }
    } catch (const DbError& e) {
        MsgBox(QStringLiteral("An error Occurred getting event info. - ") + ErrorNumberText(e) + QStringLiteral("  ") +
                   e.Description(),
               vl::ui::vbCritical, QStringLiteral("Error Getting Information"));
    }
}

}  // namespace vl::practice

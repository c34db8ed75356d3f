// The Ledgora schedule report (report kind 8): its printout of the providers' appointments day
// by day, and its registration among the reports the report window offers.
#include "practice/lgreport.h"

#include "core/dezazida.h"
#include "core/utilities.h"
#include "output/Reports.h"
#include "platform/print/VSPrinter.h"
#include "platform/ui/Clock.h"
#include "platform/ui/MsgBox.h"
#include "practice/RecurringEvent.h"
#include "practice/lgdata.h"

#include <QLocale>
#include <QStringList>

namespace vl::practice {

using vl::core::State;
using vl::db::DbError;

namespace {

// The transaction's status is looked at first: anything but "S" after trimming is "Charged",
// whatever the appointment status says. So ("C", 4) gives "Charged" and ("S", 4) gives "Arrived",
// while an unlisted number such as 0 gives "Not Seen".
const char* StatusText(const QString& ctrnStatus, long long apptStatus) {
    if (ctrnStatus.trimmed() != QLatin1String("S")) return "Charged";
    switch (apptStatus) {
    case 2: return "Cancelled";
    case 3: return "Missed";
    case 4: return "Arrived";
    case 5: return "Seen";
    default: return "Not Seen";
    }
}

}  // namespace

// The whole read comes before the first call on the printer, so a failed read returns false with
// no document started. From StartDoc on, both ways out go through EndDoc and return its answer.
bool DoScheduleLG(vl::print::VSPrinter& vp, const vl::output::ReportRequest& request) {
    std::vector<LGProvider> providers;
    vl::db::Recordset rs;
    try {
        auto lg = OpenLG();
        providers = ReadLGProviders(*lg);
        QList<std::int32_t> ids;
        for (const LGProvider& p : providers) ids << p.provId;
        // An empty id array matches no row, and both ends of the date range are included. Only the
        // rendering provider counts: an appointment is not repeated under its additional provider.
        // The loop below opens a heading whenever provider or day changes, so it depends on this
        // sort order; unsorted rows would repeat headings and split tables.
        rs = lg->Query(
            QStringLiteral("SELECT t.ProvId, t.CtrnDate, t.CtrnTime, t.CtrnDuration, t.CtrnStatus, t.appt_status, "
                           "c.ClntLastName, c.ClntFirstName, tc.TranName FROM ClientTransactions t "
                           "JOIN TransactionCodes tc ON tc.TranId = t.TranID JOIN Clients c ON c.ClntId = t.ClntID "
                           "WHERE t.ProvId = ANY (CAST(? AS integer[])) AND t.CtrnDate BETWEEN ? AND ? "
                           "AND tc.TranType = 'C' AND t.CtrnDuration > 0 "
                           "ORDER BY t.ProvId, t.CtrnDate, t.CtrnTime, t.CtrnId"),
            {IdArray(ids), request.from, request.to});
    } catch (const DbError& e) {
        vl::ui::MsgBox(QStringLiteral("Error loading appointments. ") + e.Description(), vl::ui::vbExclamation,
                       QStringLiteral("Error"));
        return false;
    }
    const QString title = QStringLiteral("Ledgora Schedule");
    const QString range = QStringLiteral("From %1 to %2")
                              .arg(vl::core::ShortDateText(request.from), vl::core::ShortDateText(request.to));
    vp.SetExportFile(QString());
    vp.SetPageHeader(title + QStringLiteral("|") + range + QStringLiteral("|") + vl::core::ShortDateText(vl::ui::Today()));
    vp.SetPageFooter(QStringLiteral("||Page %d"));
    vp.StartDoc();
    vp.SetTextAlignment(vl::print::taCenter);
    vp.SetFontSize(14);
    vp.SetFontBold(true);
    vp.AppendParagraph(title);
    vp.SetFontSize(10);
    vp.SetFontBold(false);
    vp.AppendParagraph(range);
    vp.AppendParagraph(QString());
    vp.SetTextAlignment(vl::print::taLeft);
    vp.SetTableBorder(0);
    // An empty range still gives a finished document, with its title and one sentence in place of
    // tables.
    if (rs.RecordCount() == 0) {
        vp.AppendParagraph(QStringLiteral("No appointments in this date range."));
        return vp.EndDoc();
    }
    // While names are hidden no client's name reaches the paper.
    const bool hidden = State().HidePatientNames;
    const QString format = QStringLiteral("2000|3600|1400|1800;");
    const QString header = QStringLiteral("Time|Client|Service|Status;");
    QString body;
    // Start values meant to match no row, so that the first one opens both a provider and a day
    // heading.
    std::int32_t provider = -1;
    QDate day;
    // Writes the rows gathered so far as one table. It does nothing while there are none, so it
    // can be called ahead of the very first heading too.
    auto flush = [&] {
        if (body.isEmpty()) return;
        vp.AddTable(format, header, body);
        vp.AppendParagraph(QString());
        body.clear();
    };
    for (; !rs.Eof(); rs.MoveNext()) {
        const auto prov = static_cast<std::int32_t>(rs.Int("ProvId"));
        const QDate date = rs.Field("CtrnDate").toDate();
        // The finished day must be written before the new heading. A new provider also gets a day
        // heading when the date stays the same: provider 1 on March 4 followed by provider 2 on
        // March 4 prints the date twice.
        if (prov != provider || date != day) {
            flush();
            if (prov != provider) {
                QString name;
                for (const LGProvider& p : providers)
                    if (p.provId == prov) name = p.name;
                vp.SetFontBold(true);
                vp.SetFontSize(11);
                vp.AppendParagraph(name);
            }
            provider = prov;
            day = date;
            vp.SetFontBold(true);
            vp.SetFontSize(10);
            vp.AppendParagraph(QLocale::c().toString(day, QStringLiteral("dddd, MMMM d, yyyy")));
            vp.SetFontBold(false);
            vp.SetFontSize(9);
        }
        // Only the time of day of CtrnTime is used; the day comes from CtrnDate. The end stops at
        // midnight: 23:30 for 60 minutes is 1410 + 60 = 1470, cut to 1440.
        const QTime t = rs.Field("CtrnTime").toDateTime().time();
        const int start = t.hour() * 60 + t.minute();
        const int end = std::min(1440, start + static_cast<int>(rs.Int("CtrnDuration")));
        const QString time = vl::core::MinutesToTimeText(static_cast<std::int16_t>(start)) + QStringLiteral(" - ") +
                             vl::core::MinutesToTimeText(static_cast<std::int16_t>(end));
        // A hidden name leaves an empty cell rather than dropping it, so service and status stay
        // in their columns.
        const QString client = hidden ? QString() : LastFirst(rs.Text("ClntLastName"), rs.Text("ClntFirstName"));
        body += vl::core::ReadableRow(
            {time, client, rs.Text("TranName"), QString::fromLatin1(StatusText(rs.Text("CtrnStatus"), rs.Int("appt_status")))});
    }
    // The last day has no following row to trigger its table, so it is written here.
    flush();
    return vp.EndDoc();
}

// Ties the report kind to DoScheduleLG; the kind is not registered until this has run.
void RegisterLedgoraReport() {
    vl::output::RegisterReport(kReportLedgoraSchedule,
                               vl::output::ReportSpec{QStringLiteral("Ledgora Schedule"), false, DoScheduleLG});
}

}  // namespace vl::practice

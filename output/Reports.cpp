// The reports of the report window: the register of kinds, and the schedule, cancellations and
// courtesy-call reports built into the print engine.
#include "output/Reports.h"

#include "core/apptcodes.h"
#include "core/dezazida.h"
#include "core/utilities.h"
#include "output/ScheduleData.h"
#include "platform/print/VSPrinter.h"
#include "platform/ui/Clock.h"

#include <QHash>
#include <QLocale>

namespace vl::output {

using vl::print::VSPrinter;

namespace {

// Holds the table from report kind to builder and builds the three built-in reports. Each builder
// reads its rows through ReadOrReport before it touches the print engine, so a failed read returns
// false with no document begun. StartReport then opens the document, the rows are gathered into
// body text for tables, and EndDoc closes it and gives the builder's result. The schedule report
// relies on the sort order of ReadSchedule for its headings. RegisterReport and FindReport share
// the one static table, which is filled with the built-in kinds on first use.
QHash<int, ReportSpec>& Registry() {
    static QHash<int, ReportSpec> reports = [] {
        QHash<int, ReportSpec> r;
        r.insert(kReportSchedule, ReportSpec{QStringLiteral("Schedule"), true, BuildScheduleReport});
        r.insert(kReportCancellations, ReportSpec{QStringLiteral("Cancellation Report"), true, BuildCancellationReport});
        r.insert(kReportCourtesyCalls, ReportSpec{QStringLiteral("Courtesy Calls"), true, BuildCourtesyCallReport});
        return r;
    }();
    return reports;
}

using vl::core::ReadableRow;

QString RangeText(const ReportRequest& r) {
    return QStringLiteral("From %1 to %2").arg(ReportDateText(r.from), ReportDateText(r.to));
}

// An all-day entry shows no times, whatever its start and end hold.
QString TimeSpan(const ScheduleRow& row) {
    if (row.allDay) return QStringLiteral("All Day");
    return TimeText(row.start) + QStringLiteral(" - ") + TimeText(row.end);
}

// Title block and page furniture shared by the reports.
void StartReport(VSPrinter& vp, const QString& title, const ReportRequest& request) {
    vp.SetExportFile(QString());
    // Three parts split by "|": the title, the provider, and the day of printing, which is not the
    // date range.
    vp.SetPageHeader(title + QStringLiteral("|") + ProviderCaption(request.providerId) + QStringLiteral("|") +
                     ReportDateText(vl::ui::Today()));
    vp.SetPageFooter(QStringLiteral("||Page %d"));
    vp.StartDoc();
    vp.SetTextAlignment(vl::print::taCenter);
    vp.SetFontSize(14);
    vp.SetFontBold(true);
    vp.AppendParagraph(title);
    vp.SetFontSize(10);
    vp.SetFontBold(false);
    vp.AppendParagraph(ProviderCaption(request.providerId));
    vp.AppendParagraph(RangeText(request));
    vp.AppendParagraph(QString());
    vp.SetTextAlignment(vl::print::taLeft);
    // Alignment and border are state that stays in the engine, so a builder that wants something
    // else sets it after StartReport, as the courtesy calls do with their border.
    vp.SetTableBorder(0);
}

// Leaves the font at 9 points and not bold for whatever is printed next.
void Heading(VSPrinter& vp, const QString& text) {
    vp.SetFontBold(true);
    vp.SetFontSize(11);
    vp.AppendParagraph(text);
    vp.SetFontBold(false);
    vp.SetFontSize(9);
}

// On failure the user has already been told and *rows is untouched; the caller just returns false,
// without a second message.
bool ReadOrReport(const ScheduleRange& range, QList<ScheduleRow>* rows) {
    const auto read = ReadSchedule(range);
    if (read.Failed()) {
        vl::core::ReportDbError(QStringLiteral("Error reading appointments. "), vl::db::DbError(read.error));
        return false;
    }
    *rows = read.value;
    return true;
}

void NothingFound(VSPrinter& vp) {
    vp.SetFontSize(10);
    vp.AppendParagraph(QStringLiteral("No appointments in this date range."));
}

}  // namespace

// Registry() puts in the built-in kinds before this change is made, so even an early registration
// of kind 7 replaces the built-in one and is not overwritten by it later.
void RegisterReport(int kind, ReportSpec spec) {
    if (!spec.build) {
        Registry().remove(kind);
        return;
    }
    Registry().insert(kind, std::move(spec));
}

// The pointer leads into the shared table, so use it before the next RegisterReport call, which
// may move or remove the entry.
const ReportSpec* FindReport(int kind) {
    const auto it = Registry().constFind(kind);
    return it == Registry().constEnd() ? nullptr : &*it;
}

QString ReportDateText(const QDate& date) {
    return vl::core::ShortDateText(date);
}

QString ReportDayHeading(const QDate& date) {
    // The C locale keeps the heading in English on every workstation, for example "Tuesday, March
    // 5, 2024".
    return QLocale::c().toString(date, QStringLiteral("dddd, MMMM d, yyyy"));
}

bool BuildScheduleReport(VSPrinter& vp, const ReportRequest& request) {
    QList<ScheduleRow> rows;
    if (!ReadOrReport(ScheduleRange{request.from, request.to, request.providerId}, &rows)) return false;
    StartReport(vp, QStringLiteral("Schedule"), request);
    if (rows.isEmpty()) NothingFound(vp);
    // 6.5 inches between the margins; the service column holds a service's longest word.
    const QString format = QStringLiteral("1800|2600|2000|1300|1660;");
    // The five widths above add up to 9360, which is 6.5 inches at 1440 to the inch, so a wider
    // column must take its room from another. Widths, titles and the cells given to ReadableRow
    // below must keep the same number and order.
    const QString header = QStringLiteral("Time|Appointment|Service|Status|Location;");
    QString provider;
    QDate day;
    QString body;
    // Prints the gathered rows as one table. It must run before the next heading is printed, or
    // the rows would land under the wrong day; with nothing gathered, as before the first group,
    // it does nothing.
    const auto flush = [&] {
        if (body.isEmpty()) return;
        vp.AddTable(format, header, body);
        vp.AppendParagraph(QString());
        body.clear();
    };
    for (const ScheduleRow& r : rows) {
        // A new provider or a new day starts a new table: rows A on the 4th, A on the 4th, A on
        // the 5th and B on the 5th give three. Case is ignored because the query also sorts ids
        // without case.
        if (r.clinicianId.compare(provider, Qt::CaseInsensitive) != 0 || r.date != day) {
            flush();
            // The provider's name is needed only when all providers are listed, and not when just
            // the day changes. The test must come before provider is overwritten below.
            if (request.providerId.isEmpty() && r.clinicianId.compare(provider, Qt::CaseInsensitive) != 0)
                Heading(vp, r.providerName);
            provider = r.clinicianId;
            day = r.date;
            vp.SetFontBold(true);
            vp.SetFontSize(10);
            vp.AppendParagraph(ReportDayHeading(day));
            vp.SetFontBold(false);
            vp.SetFontSize(9);
        }
        body += ReadableRow({TimeSpan(r), ShownText(r), r.service, StatusText(r.color), r.location});
    }
    // No later row follows the last group to push it out.
    flush();
    vp.SetFontSize(10);
    // Counts rows, so an activity with three listed attendees adds three.
    if (!rows.isEmpty()) vp.AppendParagraph(QStringLiteral("Total entries: %1").arg(rows.size()));
    return vp.EndDoc();
}

bool BuildCancellationReport(VSPrinter& vp, const ReportRequest& request) {
    QList<ScheduleRow> all;
    if (!ReadOrReport(ScheduleRange{request.from, request.to, request.providerId}, &all)) return false;
    QList<ScheduleRow> rows;
    int missed = 0, patient = 0, therapist = 0;
    for (const ScheduleRow& r : all) {
        if (!vl::core::IsMissedOrCancelled(r.color)) continue;
        if (r.color == vl::core::kColorMissed) ++missed;
        if (r.color == vl::core::kColorPatientCancelled) ++patient;
        if (r.color == vl::core::kColorTherapistCancelled) ++therapist;
        rows.append(r);
    }
    StartReport(vp, QStringLiteral("Cancellation Report"), request);
    if (rows.isEmpty()) {
        vp.SetFontSize(10);
        vp.AppendParagraph(QStringLiteral("No missed or cancelled appointments in this date range."));
        return vp.EndDoc();
    }
    vp.SetFontSize(9);
    QString body;
    for (const ScheduleRow& r : rows) {
        const QString name = r.patientName.isEmpty() ? r.text : r.patientName;
        body += ReadableRow({ReportDateText(r.date), TimeText(r.start), name, StatusText(r.color), r.providerName});
    }
    vp.AddTable(QStringLiteral("1300|1100|3500|1900|2000;"), QStringLiteral("Date|Time|Patient|Status|Provider;"), body);
    vp.AppendParagraph(QString());
    vp.SetFontSize(10);
    vp.SetFontBold(true);
    // The total counts the rows listed; it is not computed from the three counts.
    vp.AppendParagraph(QStringLiteral("Missed: %1    Patient Cancelled: %2    Therapist Cancelled: %3    Total: %4")
                           .arg(missed)
                           .arg(patient)
                           .arg(therapist)
                           .arg(rows.size()));
    vp.SetFontBold(false);
    return vp.EndDoc();
}

bool BuildCourtesyCallReport(VSPrinter& vp, const ReportRequest& request) {
    ScheduleRange range{request.from, request.to, request.providerId};
    range.withGroupMembers = true;
    QList<ScheduleRow> all;
    if (!ReadOrReport(range, &all)) return false;
    QList<ScheduleRow> rows;
    for (const ScheduleRow& r : all) {
        // Patients to call: their own appointments and the members of group sessions, not
        // cancelled ones.
        if (vl::core::IsMissedOrCancelled(r.color)) continue;
        // Member rows are taken by their flag alone: ReadSchedule gives them the session's colour
        // but leaves their appointment type at 0, so classifying them would say nothing about the
        // patient.
        const bool own = !r.groupMember &&
                         vl::core::ClassifyEntry(r.color, vl::db::Value(r.apptType)) == vl::core::EntryKind::PatientAppointment &&
                         !r.patientId.isEmpty();
        if (own || r.groupMember) rows.append(r);
    }
    StartReport(vp, QStringLiteral("Courtesy Calls"), request);
    if (rows.isEmpty()) {
        NothingFound(vp);
        return vp.EndDoc();
    }
    vp.SetFontSize(9);
    vp.SetTableBorder(1);
    QString body;
    for (const ScheduleRow& r : rows) {
        QString name = r.patientName.isEmpty() ? r.text : r.patientName;
        // Names the session beside the member: "Doe, Ann" in a session with the text "Group A"
        // becomes "Doe, Ann (Group A)".
        if (r.groupMember) name += QStringLiteral(" (") + r.text + QStringLiteral(")");
        body += ReadableRow({ReportDateText(r.date), TimeText(r.start), name, r.homePhone, r.workPhone, r.callText});
    }
    vp.AddTable(QStringLiteral("1150|950|2550|1550|1750|1410;"),  // 6.5 inches between the margins
                QStringLiteral("Date|Time|Patient|Home Phone|Work Phone|Call Status;"), body);
    vp.SetTableBorder(0);
    return vp.EndDoc();
}

}  // namespace vl::output

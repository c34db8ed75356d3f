// The HTML export of a shown day or week: the file's path, the schedule written into it by the
// print engine, and the opening of it on request.
#include "output/HtmlExport.h"

#include "core/dezazida.h"
#include "core/utilities.h"
#include "output/Reports.h"
#include "platform/print/VSPrinter.h"
#include "platform/ui/BusyPointer.h"
#include "platform/ui/Launch.h"
#include "platform/ui/MsgBox.h"
#include "platform/win/FileIo.h"

#include <QDir>
#include <QHash>
#include <QFileInfo>
#include <QRegularExpression>

#include <optional>

namespace vl::output {

using vl::core::State;
using vl::ui::MsgBox;

namespace {

// Writes the schedule of one or more consecutive days as an HTML file and can offer to open it.
// ExportScheduleHtml hands the work to WriteScheduleHtml and asks its question only when a path
// comes back, so an empty string means failure all the way up. The writer reads the whole date
// range before it touches the print engine, then fills one document day by day. The engine may
// belong to the caller, so its export target is put back once the document has ended.
const QString kTitle = QStringLiteral("HTML Export");


}  // namespace

// The same provider, first day and day count give the same path again. Provider "A/7" from 4 March
// 2024 for 7 days becomes Documents/Schedule_A_7_20240304_7.htm under DataFolder; a single day has
// no count at the end.
QString HtmlExportPath(const HtmlExportRequest& request) {
    // Only safe characters of the provider id reach the file name.
    QString who = request.providerId.isEmpty() ? QStringLiteral("All") : request.providerId;
    who.replace(QRegularExpression(QStringLiteral("[^A-Za-z0-9_-]")), QStringLiteral("_"));
    QString name = QStringLiteral("Schedule_%1_%2").arg(who, request.first.toString(QStringLiteral("yyyyMMdd")));
    if (request.days > 1) name += QStringLiteral("_%1").arg(request.days);
    return QDir(State().DataFolder).filePath(QStringLiteral("Documents/") + name + QStringLiteral(".htm"));
}

QString WriteScheduleHtml(const HtmlExportRequest& request) {
    const int days = qMax(1, request.days);
    // Both ends are included, hence the minus one: 7 days from 4 March end on 10 March. A count of
    // zero or less is taken as one day.
    const QDate last = request.first.addDays(days - 1);
    const auto read = ReadSchedule(ScheduleRange{request.first, last, request.providerId});
    if (read.Failed()) {
        vl::core::ReportDbError(QStringLiteral("Error reading appointments. "), vl::db::DbError(read.error));
        return QString();
    }
    const QString path = HtmlExportPath(request);
    const QString folder = QFileInfo(path).absolutePath();
    // A new folder for exports with patient names is the user's alone.
    if (State().DataFolder.isEmpty() || !vl::win::MakePrivateFolders(folder, nullptr)) {
        MsgBox(QStringLiteral("Unable to create the folder %1.").arg(folder), vl::ui::vbExclamation, kTitle);
        return QString();
    }

    vl::ui::BusyPointer busy;
    // Built only when the caller passes no engine; it has to outlive vp, which refers to it.
    std::optional<vl::print::VSPrinter> own;
    if (!request.printer) own.emplace();
    vl::print::VSPrinter& vp = request.printer ? *request.printer : *own;
    const QString previousExport = vp.ExportFile();
    vp.SetExportFile(path);
    vp.SetPageHeader(QString());
    vp.SetPageFooter(QString());
    vp.StartDoc();
    vp.SetTextAlignment(vl::print::taCenter);
    vp.SetFontSize(14);
    vp.SetFontBold(true);
    vp.AppendParagraph(QStringLiteral("Schedule of ") + ProviderCaption(request.providerId));
    vp.SetFontSize(10);
    vp.SetFontBold(false);
    vp.AppendParagraph(days == 1 ? ReportDayHeading(request.first)
                                 : QStringLiteral("%1 to %2").arg(ReportDayHeading(request.first), ReportDayHeading(last)));
    vp.SetTextAlignment(vl::print::taLeft);
    const QString format = QStringLiteral("2000|4400|2960;");
    const QString header = QStringLiteral("Time|Appointment|Status / Location;");
    // Rows come by provider first; each day lists its entries of every provider.
    QHash<QDate, QList<const ScheduleRow*>> byDay;
    // The lists hold pointers into read.value, so read must stay alive and unchanged until the day
    // loop is done.
    for (const ScheduleRow& r : read.value) byDay[r.date].append(&r);
    for (int d = 0; d < days; ++d) {
        const QDate day = request.first.addDays(d);
        vp.SetFontBold(true);
        vp.AppendParagraph(ReportDayHeading(day));
        vp.SetFontBold(false);
        // A day without rows gives an empty list here, so it still gets its heading.
        const QList<const ScheduleRow*> entries = byDay.value(day);
        if (entries.isEmpty()) vp.AppendParagraph(QStringLiteral("No appointments."));
        // Each entry's row is added on its own, so that the rows added after it land under it.
        for (qsizetype n = 0; n < entries.size(); ++n) {
            const ScheduleRow& r = *entries[n];
            const QString time =
                r.allDay ? QStringLiteral("All Day") : TimeText(r.start) + QStringLiteral(" - ") + TimeText(r.end);
            QString text = ShownText(r);
            // With all providers in one table, the name tells whose entry it is.
            if (request.providerId.isEmpty()) text = r.providerName + QStringLiteral(": ") + text;
            QStringList details;
            // Empty parts are dropped before the join, so a row with only a location shows no
            // stray comma.
            for (const QString& part : {StatusText(r.color), r.location})
                if (const QString cell = vl::core::ReadableCell(part); !cell.isEmpty()) details << cell;
            const bool shade = n % 2 == 1;
            const bool first = n == 0;
            // Only the day's first entry passes the header; later ones pass an empty header and
            // true as the last argument, continuing that table.
            vp.AddTable(format, first ? header : QString(), vl::core::ReadableRow({time, text, details.join(QStringLiteral(", "))}), std::nullopt,
                        shade ? std::optional<quint32>(kHtmlRowShade) : std::nullopt, !first);
            if (request.addRows) request.addRows(format, r.capptNote, shade);
        }
        vp.AppendParagraph(QString());
    }
    const bool written = vp.EndDoc();
    // Restored before the result is checked, so a failed export also leaves the caller's engine
    // with its old target.
    vp.SetExportFile(previousExport);
    busy.Restore();
    if (!written) return QString();
    return path;
}

QString ExportScheduleHtml(const HtmlExportRequest& request) {
    const QString path = WriteScheduleHtml(request);
    if (path.isEmpty()) return path;
    const int answer = MsgBox(QStringLiteral("The schedule was saved as %1.\n\nOpen it now?").arg(QDir::toNativeSeparators(path)),
                              vl::ui::vbYesNo | vl::ui::vbQuestion, kTitle);
    if (answer == vl::ui::vbYes) {
        QString error;
        // A failed opening is only reported: the file exists by now, so its path is still
        // returned.
        if (!vl::ui::ShellOpen(path, &error))
            MsgBox(QStringLiteral("Unable to open %1. %2").arg(QDir::toNativeSeparators(path), error), vl::ui::vbExclamation,
                   kTitle);
    }
    return path;
}

}  // namespace vl::output

#pragma once
// The reports of the report window, one per ReportKind. Each builds its document into the
// print engine for a date range and a provider. The built-in kinds are 1 (schedule),
// 2 (cancellations) and 7 (courtesy calls); another library adds its own kind with
// RegisterReport before the window opens.

#include <QDate>
#include <QString>
#include <functional>

namespace vl::print {
class VSPrinter;
}

namespace vl::output {

inline constexpr int kReportSchedule = 1;
inline constexpr int kReportCancellations = 2;
inline constexpr int kReportCourtesyCalls = 7;

struct ReportRequest {
    QDate from;
    QDate to;
    QString providerId;  // "" all providers
};

struct ReportSpec {
    QString caption;       // window caption and report title
    bool providerChoice = true;  // the window offers the provider list
    // Builds the whole document (StartDoc .. EndDoc). false after the builder has told the
    // user why (a failed read); the engine then holds no usable document.
    std::function<bool(vl::print::VSPrinter&, const ReportRequest&)> build;
};

// Adds or replaces a kind; a spec without a builder removes it.
void RegisterReport(int kind, ReportSpec spec);
// The kind's report; nullptr for a kind nobody registered.
const ReportSpec* FindReport(int kind);

// The built-in reports, also callable without the window.
bool BuildScheduleReport(vl::print::VSPrinter& vp, const ReportRequest& request);
bool BuildCancellationReport(vl::print::VSPrinter& vp, const ReportRequest& request);
bool BuildCourtesyCallReport(vl::print::VSPrinter& vp, const ReportRequest& request);

// "mm/dd/yyyy" in the site's date order, and the long form of a day heading.
QString ReportDateText(const QDate& date);
QString ReportDayHeading(const QDate& date);

}  // namespace vl::output

#pragma once
// The Ledgora schedule report (report kind 8): the Ledgora appointments of the providers the
// user works with, day by day, for a date range, read from the Ledgora database.

#include <QDate>

namespace vl::print {
class VSPrinter;
}
namespace vl::output {
struct ReportRequest;
}

namespace vl::practice {

inline constexpr int kReportLedgoraSchedule = 8;

// Builds the whole document; false after telling the user why (a failed read).
bool DoScheduleLG(vl::print::VSPrinter& vp, const vl::output::ReportRequest& request);

// Adds the report to the report window's kinds.
void RegisterLedgoraReport();

}  // namespace vl::practice

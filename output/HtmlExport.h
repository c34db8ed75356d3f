#pragma once
// The HTML export of a shown day or week: the schedule written by the print engine as an
// HTML file in DataFolder/Documents, then opened with its default program when the user
// asks for it. The week view calls this for its File > Export > HTML.

#include "output/ScheduleData.h"

#include <QDate>
#include <QString>
#include <QStringList>
#include <functional>

namespace vl::output {

struct HtmlExportRequest {
    QString providerId;  // "" all providers
    QDate first;         // the shown day, or the first day of the shown week
    int days = 1;        // 1 for a day, 5 or 7 for a week
    // An extra table row under an entry (the week view's service row); no cells: none.
    std::function<QStringList(const ScheduleRow&)> serviceRow;
};

// The file the export writes: DataFolder/Documents/Schedule_<provider>_<yyyymmdd>[_<days>].htm.
QString HtmlExportPath(const HtmlExportRequest& request);

// Writes the file (creating Documents when missing) and offers to open it. Returns the
// path written, or "" after telling the user why nothing was written.
QString ExportScheduleHtml(const HtmlExportRequest& request);

// The same without the question at the end, for callers that open the file themselves.
QString WriteScheduleHtml(const HtmlExportRequest& request);

}  // namespace vl::output

#pragma once
// The HTML export of a shown day or week: the schedule written by the print engine as an
// HTML file in DataFolder/Documents, then opened with its default program when the user
// asks for it. The week view calls this for its File > Export > HTML.

#include "output/ScheduleData.h"

#include <QDate>
#include <QString>
#include <QStringList>
#include <functional>

namespace vl::print {
class VSPrinter;
}

namespace vl::output {

// Each day is one table of three columns (time, appointment, status and location), every
// second entry's row shaded in kHtmlRowShade.
inline constexpr quint32 kHtmlRowShade = 0xFFC0C0;  // blue-green-red

struct HtmlExportRequest {
    QString providerId;  // "" all providers
    QDate first;         // the shown day, or the first day of the shown week
    int days = 1;        // 1 for a day, 5 or 7 for a week
    // The engine the export fills (the week view's); none: one of the export's own.
    vl::print::VSPrinter* printer = nullptr;
    // Called after each entry's row, to add rows to the table just written (the week
    // view's service row): the table's format, the entry's CapptNote, and whether the
    // entry's row is shaded. None: nothing is added.
    std::function<void(const QString& tableFormat, const QString& note, bool shade)> addRows;
};

// The file the export writes: DataFolder/Documents/Schedule_<provider>_<yyyymmdd>[_<days>].htm.
QString HtmlExportPath(const HtmlExportRequest& request);

// Writes the file (creating Documents when missing) and offers to open it. Returns the
// path written, or "" after telling the user why nothing was written.
QString ExportScheduleHtml(const HtmlExportRequest& request);

// The same without the question at the end, for callers that open the file themselves.
QString WriteScheduleHtml(const HtmlExportRequest& request);

}  // namespace vl::output

#pragma once
// The HTML form of a document: what the caller wrote, as a page a browser shows. Every
// text is escaped, so what a user typed stays text.

#include "platform/print/PrintModel.h"

class QString;

namespace vl::print {

QString DocumentHtml(const Document& doc);

// Writes the HTML to the file (replacing it whole, or leaving it as it was on failure).
bool WriteHtml(const Document& doc, const QString& path, QString* error);

}  // namespace vl::print

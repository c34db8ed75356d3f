#pragma once
// Where the engine meets the user: its dialogs are shown, and its failures reported,
// through the program's one modal and message layer, so tests can script them.

class QDialog;
class QString;

namespace vl::print {

int ShowPrintDialog(QDialog* dialog);
void ReportPrintError(const QString& text);

}  // namespace vl::print

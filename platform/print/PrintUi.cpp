// The print engine's dialogs and failure messages, shown through the program's modal and
// message layer.
#include "platform/print/PrintUi.h"

#include <QDialog>
#include <QString>

#if VL_PRINT_HAVE_UI
#include "platform/ui/Modal.h"
#include "platform/ui/MsgBox.h"
#else
#include <QMessageBox>
#endif

namespace vl::print {

int ShowPrintDialog(QDialog* dialog) {
#if VL_PRINT_HAVE_UI
    return vl::ui::ShowModal(dialog);
#else
    return dialog->exec();
#endif
}

void ReportPrintError(const QString& text) {
#if VL_PRINT_HAVE_UI
    vl::ui::MsgBox(text, vl::ui::vbExclamation, QStringLiteral("Error"));
#else
    QMessageBox::warning(nullptr, QStringLiteral("Error"), text);
#endif
}

}  // namespace vl::print

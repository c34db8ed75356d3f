#pragma once
// Every modal dialog is shown through here, so tests can drive it (see UiScript.h).

class QDialog;
class QWidget;

namespace vl::ui {

// Shows the dialog modally and returns its result (QDialog::exec).
int ShowModal(QDialog* dialog);

// Shows a window that is not a QDialog application-modal and returns when it is hidden
// or destroyed.
void ShowModalWidget(QWidget* widget);

}  // namespace vl::ui

#pragma once
// Every modal dialog is shown through here, so tests can drive it (see UiScript.h).

class QDialog;
class QWidget;

namespace vl::ui {

// Shows the dialog modally and returns its result (QDialog::exec). A dialog without a parent
// opens centred on the active window (the main window), not on the screen.
int ShowModal(QDialog* dialog);

// Gives a window the room its content asks for: the size it was given, grown to what its
// layout wants and to its caption beside the title bar's buttons, within the screen it
// opens on. ShowModal does it for every dialog.
void SizeToContent(QWidget* window);

// Moves a dialog without a parent to the centre of `over` (the active window when null);
// nothing when there is none.
void CentreOnWindow(QWidget* dialog, QWidget* over = nullptr);

// Shows a window that is not a QDialog application-modal and returns when it is hidden
// or destroyed.
void ShowModalWidget(QWidget* widget);

}  // namespace vl::ui

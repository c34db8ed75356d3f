#pragma once
// The seam behind MsgBox and the modal shows: a test installs a script that answers
// messages and drives dialogs in place of the real, blocking ones.

#include "platform/ui/MsgBox.h"

class QAction;
class QDialog;
class QMenu;
class QWidget;

namespace vl::ui {

class UiScript {
public:
    virtual ~UiScript() = default;
    // A message instead of the message box; returns the answer.
    virtual int OnMessage(const MessageCall& call) = 0;
    // A dialog instead of QDialog::exec; returns the dialog result.
    virtual int OnModal(QDialog* dialog) = 0;
    // A modal window that is not a QDialog, instead of its event loop.
    virtual void OnModalWidget(QWidget* widget) = 0;
    // A popup menu instead of QMenu::exec; returns the chosen action, which the script
    // triggers as the menu would (nullptr: dismissed).
    virtual QAction* OnPopupMenu(QMenu* menu) = 0;
};

// Installs the script (nullptr: the real message boxes and dialogs again).
void SetUiScript(UiScript* script);
UiScript* CurrentUiScript();

}  // namespace vl::ui

// Message boxes from the callers' button, icon and default codes: the real Qt box, or the test
// script's answer.
#include "platform/ui/MsgBox.h"

#include "platform/ui/UiScript.h"

#include <QApplication>
#include <QCoreApplication>
#include <QCursor>
#include <QGuiApplication>
#include <QMessageBox>
#include <QPushButton>
#include <utility>

namespace vl::ui {

namespace {

// Turns a text and a style code into one MessageCall and gets its answer from the test script or
// from a real QMessageBox. MsgBox resolves the title first, then holds an OK-only message while a
// MessageHold lives, and otherwise asks at once. The hold count and the list of held messages are
// shared by the whole process, and the end of the outermost hold shows the list in the order the
// messages came. The program title is shared too and is read when MsgBox is called.
QString g_programTitle;
bool g_programTitleSet = false;
int g_holds = 0;
QList<MessageCall> g_held;

QMessageBox::StandardButton ToStandard(int answer) {
    switch (answer) {
    case vbOK: return QMessageBox::Ok;
    case vbCancel: return QMessageBox::Cancel;
    case vbAbort: return QMessageBox::Abort;
    case vbRetry: return QMessageBox::Retry;
    case vbIgnore: return QMessageBox::Ignore;
    case vbYes: return QMessageBox::Yes;
    case vbNo: return QMessageBox::No;
    }
    return QMessageBox::NoButton;
}

QMessageBox::Icon ToIcon(int icon) {
    switch (icon) {
    case vbCritical: return QMessageBox::Critical;
    case vbQuestion: return QMessageBox::Question;
    case vbExclamation: return QMessageBox::Warning;
    case vbInformation: return QMessageBox::Information;
    }
    return QMessageBox::NoIcon;
}

int ShowReal(const MessageCall& call) {
    QMessageBox box(QApplication::activeWindow());
    box.setWindowTitle(call.title);
    box.setIcon(ToIcon(call.Icon()));
    box.setTextFormat(Qt::PlainText);
    QString shown = call.text;
    shown.replace(QLatin1String("\r\n"), QLatin1String("\n")).replace(QLatin1Char('\r'), QLatin1Char('\n'));
    box.setText(shown);

    // answers and buttons are filled in step, so a position in one is the same position in the
    // other, however the platform arranges the buttons on the screen.
    const QList<int> answers = call.Answers();
    QList<QAbstractButton*> buttons;
    for (int answer : answers)
        buttons.append(box.addButton(ToStandard(answer)));
    // An out-of-range default falls back to the first button.
    const int index = call.DefaultButton() / vbDefaultButton2;
    // vbDefaultButton3 is 512, and 512 / 256 gives index 2. With vbYesNo only 0 and 1 exist, so
    // index 0, Yes, is used.
    auto* def = qobject_cast<QPushButton*>(buttons.value(index < buttons.size() ? index : 0));
    if (def)
        box.setDefaultButton(def);

    // The pointer over a message is the arrow, even inside a busy stretch.
    const bool busy = QGuiApplication::overrideCursor() != nullptr;
    // Override cursors form a stack: the arrow is pushed only over an existing one and popped
    // after exec, which brings the busy pointer back.
    if (busy)
        QGuiApplication::setOverrideCursor(Qt::ArrowCursor);
    box.exec();
    if (busy)
        QGuiApplication::restoreOverrideCursor();

    const int index2 = buttons.indexOf(box.clickedButton());
    if (index2 >= 0)
        return answers.at(index2);
    // Closed without any button (the application quitting): the answer that does least.
    if (answers.contains(vbCancel))
        return vbCancel;
    if (answers.contains(vbNo))
        return vbNo;
    // Reached only for sets with neither Cancel nor No, so the answer is vbOK or vbAbort.
    return answers.first();
}

}  // namespace

// Button codes 6 to 15 fall to OK alone, so the list is never empty and ShowReal can rely on a
// first entry.
QList<int> MessageCall::Answers() const {
    switch (Buttons()) {
    case vbOKCancel: return {vbOK, vbCancel};
    case vbAbortRetryIgnore: return {vbAbort, vbRetry, vbIgnore};
    case vbYesNoCancel: return {vbYes, vbNo, vbCancel};
    case vbYesNo: return {vbYes, vbNo};
    case vbRetryCancel: return {vbRetry, vbCancel};
    default: return {vbOK};
    }
}

int MsgBox(const QString& text, int style, const QString& title) {
    MessageCall call;
    call.text = text;
    call.style = style;
    call.title = title.isEmpty() ? ProgramTitle() : title;
    // Tested before the script, so a scripted test also sees a held message only when the hold
    // ends.
    if (g_holds > 0 && call.Buttons() == vbOKOnly) {
        g_held.append(call);
        return vbOK;
    }
    if (UiScript* script = CurrentUiScript())
        return script->OnMessage(call);
    return ShowReal(call);
}

MessageHold::MessageHold() { ++g_holds; }

MessageHold::~MessageHold() {
    if (--g_holds > 0) return;
    // The list is emptied before anything is shown. A real box runs an event loop, and a message
    // held during it goes into the fresh list without disturbing this loop.
    const QList<MessageCall> held = std::exchange(g_held, {});
    for (const MessageCall& call : held) {
        try {
            if (UiScript* script = CurrentUiScript()) script->OnMessage(call);
            else ShowReal(call);
        } catch (...) {
            // A destructor must not throw; the message is lost rather than the program.
        }
    }
}

void SetProgramTitle(const QString& title) {
    g_programTitle = title;
    g_programTitleSet = true;
}

QString ProgramTitle() {
    // The flag, not an empty string, marks a title as unset, so a title set to empty stays empty.
    return g_programTitleSet ? g_programTitle : QCoreApplication::applicationName();
}

}  // namespace vl::ui

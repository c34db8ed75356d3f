#pragma once
// Message boxes with the button/icon/default codes the callers are written with.
// Every message of both programs goes through MsgBox, so tests can script the answers
// (see UiScript.h).

#include <QList>
#include <QString>

namespace vl::ui {

// Buttons (low bits of the style).
inline constexpr int vbOKOnly = 0;
inline constexpr int vbOKCancel = 1;
inline constexpr int vbAbortRetryIgnore = 2;
inline constexpr int vbYesNoCancel = 3;
inline constexpr int vbYesNo = 4;
inline constexpr int vbRetryCancel = 5;
// Icon.
inline constexpr int vbCritical = 16;
inline constexpr int vbQuestion = 32;
inline constexpr int vbExclamation = 48;
inline constexpr int vbInformation = 64;
// Default button (counted from the left of the button set).
inline constexpr int vbDefaultButton1 = 0;
inline constexpr int vbDefaultButton2 = 256;
inline constexpr int vbDefaultButton3 = 512;

// Answers.
inline constexpr int vbOK = 1;
inline constexpr int vbCancel = 2;
inline constexpr int vbAbort = 3;
inline constexpr int vbRetry = 4;
inline constexpr int vbIgnore = 5;
inline constexpr int vbYes = 6;
inline constexpr int vbNo = 7;

// One message as it is shown: the title is already resolved (never empty while a
// program title is set).
struct MessageCall {
    QString text;
    int style = vbOKOnly;
    QString title;

    int Buttons() const { return style & 0x0F; }
    int Icon() const { return style & 0x70; }
    int DefaultButton() const { return style & 0xF00; }
    // The answers the button set allows, left to right (e.g. {vbYes, vbNo}).
    QList<int> Answers() const;
};

// Shows a message and returns the answer (vbOK, vbYes, ...). An empty title shows the
// program title. Text is shown as plain text (error descriptions may contain "<").
int MsgBox(const QString& text, int style = vbOKOnly, const QString& title = QString());

// While one lives, a message with the OK button alone is held (answered OK at once) and
// shown when the last hold ends; a question is still asked on the spot. Taken before a
// transaction, it keeps messages off the screen while the transaction holds its locks.
class MessageHold {
public:
    MessageHold();
    ~MessageHold();
    MessageHold(const MessageHold&) = delete;
    MessageHold& operator=(const MessageHold&) = delete;
};

// The title of messages that give none ("ZEVaduvarur", "VLSchemaLift"); set once by each
// program at start-up. Before that it is the application name.
void SetProgramTitle(const QString& title);
QString ProgramTitle();

}  // namespace vl::ui

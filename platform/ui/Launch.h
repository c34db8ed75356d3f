#pragma once
// Starting other programs, opening documents, folders and mailto: addresses with their
// default handler, and help. Programs get an argument list and are never run through a
// shell, so "|" and blanks in an argument arrive as written.

#include <QString>
#include <QStringList>
#include <QUrl>

namespace vl::ui {

// Starts the program detached (the caller does not wait). A missing, non-executable or
// unstartable program gives false and, in *error, the program and the reason
// ("/opt/vl/rarezavav: No such file or directory", "...: Permission denied").
// A name without "/" is looked up on PATH.
bool LaunchProgram(const QString& program, const QStringList& args, QString* error = nullptr);

// Opens a document or folder (a path) or an address with a scheme ("mailto:...",
// "https://...") with the desktop's default handler. A missing local file gives false
// and the reason in *error, as does a target no handler takes.
bool ShellOpen(const QString& target, QString* error = nullptr);

// The URL ShellOpen hands to the desktop for a target: a path becomes a file URL, an
// address keeps its percent-encoding.
QUrl ShellOpenUrl(const QString& target);

// A mailto: link (RFC 6068) with the address, subject and body percent-encoded, so that
// blanks, line breaks, "&", "?", "#" and "%" reach the mail client as written. Line
// breaks in the body are sent as CR LF. An empty subject or body is left out.
QString MailtoLink(const QString& address, const QString& subject, const QString& body);

// The program's help file (set at start-up) and help by context number. A missing help
// file is reported in a message box; an existing one is opened with its default handler
// (a generic viewer cannot be sent to a topic, so the context only reaches the seam).
void SetHelpFile(const QString& path);
QString HelpFile();
void ShowHelp(const QString& helpFile, int contextId);
void ShowHelp(int contextId);  // with HelpFile()

// The seam behind the three operations: tests install a recorder.
class Launcher {
public:
    virtual ~Launcher() = default;
    virtual bool Launch(const QString& program, const QStringList& args, QString* error) = 0;
    virtual bool Open(const QString& target, QString* error) = 0;
    virtual void Help(const QString& helpFile, int contextId) = 0;
};

// Installs the launcher (nullptr: the real desktop again).
void SetLauncher(Launcher* launcher);
Launcher* CurrentLauncher();

}  // namespace vl::ui

#pragma once
// The command line of VLSchemaLift: either a bare server name, or "/"-separated pieces
// after an ignored first piece: "s" (silent), "svr" + one separator + server,
// "db" + one separator + catalog, "INSTALL". Pieces compare exactly (case matters) and may
// come in any order; a later piece overrides an earlier one of the same kind.

#include <QString>
#include <QStringList>

namespace vl::dbupdate {

struct CommandLine {
    QString serverName;    // "" when none
    QString databaseName;  // "" when none
    bool silentMode = false;
    bool installMode = false;

    bool operator==(const CommandLine&) const = default;
};

// The command-line text of a program started with these arguments: joined by single blanks.
QString CommandLineText(const QStringList& arguments);

CommandLine ParseCommandLine(const QString& text);

}  // namespace vl::dbupdate

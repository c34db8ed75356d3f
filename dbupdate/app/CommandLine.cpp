// The update program's command line read into server, catalog, silent and install.
#include "dbupdate/app/CommandLine.h"

namespace vl::dbupdate {

namespace {

// Trims blanks only (tabs and other white space stay), as the command line was always read.
QString TrimBlanks(const QString& s) {
    int from = 0;
    int to = s.size();
    while (from < to && s[from] == ' ') ++from;
    while (to > from && s[to - 1] == ' ') --to;
    return s.mid(from, to - from);
}

}  // namespace

QString CommandLineText(const QStringList& arguments) { return arguments.join(' '); }

CommandLine ParseCommandLine(const QString& text) {
    CommandLine cl;
    if (text.isEmpty()) return cl;
    if (!text.contains('/')) {
        cl.serverName = text;
        return cl;
    }
    const QStringList pieces = text.split('/');
    for (int i = 1; i < pieces.size(); ++i) {
        const QString& piece = pieces[i];
        if (TrimBlanks(piece) == QLatin1String("s"))
            cl.silentMode = true;
        else if (TrimBlanks(piece.left(3)) == QLatin1String("svr"))
            cl.serverName = TrimBlanks(piece.mid(4));
        else if (TrimBlanks(piece.left(2)) == QLatin1String("db"))
            cl.databaseName = TrimBlanks(piece.mid(3));
        else if (TrimBlanks(piece.left(7)) == QLatin1String("INSTALL"))
            cl.installMode = true;
    }
    return cl;
}

}  // namespace vl::dbupdate

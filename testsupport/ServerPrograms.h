#pragma once
// PostgreSQL's server programs (initdb, pg_ctl, pg_basebackup, ...) as the tests run them:
// as the postgres user when the tests run as root, with argument lists only.

#include <QString>
#include <QStringList>

namespace vl::test {

// The folder of the server programs; "" when PostgreSQL's server is not installed.
QString ServerBinDir();
bool RunningAsRoot();
// Runs <ServerBinDir()>/program; its exit code, or -1 when it did not run or crashed.
int RunServerProgram(const QString& program, const QStringList& args, QString* output = nullptr);
// A new folder /tmp/<prefix>XXXXXX that the server's user owns; "" when it cannot be made.
QString MakeServerFolder(const QString& prefix);

}  // namespace vl::test

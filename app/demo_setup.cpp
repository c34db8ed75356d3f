// vl_demo_setup: sets the password of every demo user to the text read from standard input
// (a secret never travels on a command line), scrambled with the installation's constants.
// The database is the one named by veltrane.ini of the configured folders, reached with the
// installation's login.
#include "core/scrambler.h"
#include "platform/db/Connection.h"
#include "platform/win/DataFolderProvider.h"
#include "platform/win/InstallSettings.h"
#include "platform/win/ProfileString.h"

#include <QCoreApplication>
#include <QDir>
#include <QTextStream>
#include <cstdio>

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const vl::win::InstallSettings settings = vl::win::LoadInstallSettings();
    if (!settings.Ok() || !settings.HasScrambler()) {
        std::fprintf(stderr, "vl_demo_setup: %s\n",
                     qPrintable(settings.problem.isEmpty() ? QStringLiteral("the installation settings have no scrambler constants")
                                                           : settings.problem));
        return 2;
    }
    const QString ini = QDir(vl::win::ConfigFolder()).filePath("veltrane.ini");
    const QString cs = QStringLiteral("Provider=SQLOLEDB;Data Source=%1;Initial Catalog=%2;User Id=%3;Password=%4;")
                           .arg(vl::win::ReadIniString(ini, "SQLServer", "DataSource"),
                                vl::win::ReadIniString(ini, "SQLServer", "InitialCatalog"), settings.databaseLogin,
                                settings.databasePassword);
    QTextStream in(stdin);
    const QString password = in.readLine();
    const auto scrambled = vl::core::ScrambleText(*settings.scrambleShift, *settings.scrambleMaskBase, password);
    if (password.isEmpty() || !scrambled) {
        std::fprintf(stderr, "vl_demo_setup: the password cannot be stored\n");
        return 2;
    }
    try {
        vl::db::Connection c;
        c.Open(cs);
        c.Execute("UPDATE passwords SET pswd_password = ?", {*scrambled});
    } catch (const vl::db::DbError& e) {
        std::fprintf(stderr, "vl_demo_setup: %s\n", qPrintable(e.Description()));
        return 3;
    }
    return 0;
}

// The command line, as one table of cases.
#include "dbupdate/app/CommandLine.h"

#include <gtest/gtest.h>

using vl::dbupdate::CommandLine;
using vl::dbupdate::CommandLineText;
using vl::dbupdate::ParseCommandLine;

namespace {

TEST(CommandLineTest, Cases) {
    struct Case {
        QStringList args;
        const char* server;
        const char* db;
        bool silent;
        bool install;
    } cases[] = {
        {{}, "", "", false, false},
        {{"SQLBOX"}, "SQLBOX", "", false, false},
        {{" SQLBOX "}, " SQLBOX ", "", false, false},       // a bare server is taken whole, not trimmed
        {{"SQL", "BOX"}, "SQL BOX", "", false, false},      // arguments joined by one blank
        {{"/s", "/svr=SQLBOX", "/db=Clinic"}, "SQLBOX", "Clinic", true, false},
        {{"/db=Clinic", "/svr:SQLBOX", "/s"}, "SQLBOX", "Clinic", true, false},  // any order, any separator
        {{"/INSTALL", "/svr=SQLBOX"}, "SQLBOX", "", false, true},
        {{"ignored/s"}, "", "", true, false},               // the piece before the first "/" is ignored
        {{"svr=X/db=Y"}, "", "Y", false, false},
        {{"/S", "/install", "/SVR=x", "/DB=y"}, "", "", false, false},  // case matters
        {{"/svr=one", "/svr=two"}, "two", "", false, false},            // the later piece wins
        {{"/svr=  spaced  "}, "spaced", "", false, false},
        {{"/svrXhost"}, "host", "", false, false},
        {{"/ svr=host"}, "", "", false, false},             // only the first three characters count
        {{"/db"}, "", "", false, false},
        {{"/dbase"}, "", "se", false, false},
        {{"/INSTALLNOW"}, "", "", false, true},
        {{"/s", "/"}, "", "", true, false},
        {{"/x", "/svr=a"}, "a", "", false, false},
        {{"/s\t"}, "", "", false, false},                   // only blanks are trimmed
    };
    for (const Case& k : cases) {
        const CommandLine cl = ParseCommandLine(CommandLineText(k.args));
        const std::string where = CommandLineText(k.args).toStdString();
        EXPECT_EQ(cl.serverName, QString(k.server)) << where;
        EXPECT_EQ(cl.databaseName, QString(k.db)) << where;
        EXPECT_EQ(cl.silentMode, k.silent) << where;
        EXPECT_EQ(cl.installMode, k.install) << where;
    }
}

}  // namespace

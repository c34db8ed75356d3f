// The installation settings file: defaults, values, refusal when others may read it.
#include "platform/win/DataFolderProvider.h"
#include "platform/win/Environment.h"
#include "platform/win/InstallSettings.h"
#include "platform/win/SessionSettings.h"
#include "platform/win/tests/WinTestHelpers.h"
#include "testsupport/TempFolder.h"

#include <QFile>
#include <gtest/gtest.h>
#include <unistd.h>

namespace vl::win {
namespace {

using test::ModeOf;
using test::SetMode;

// Writes small settings files into a temporary folder, loads them and checks the values together
// with the problem text. Two kinds of failure are kept apart: a file with the wrong permissions,
// owner or encoding is refused as a whole and leaves the defaults, while a bad value in a good
// file is reported and the other settings stand. WriteInstallSetting is held to the same refusals,
// so it cannot alter a file that loading rejects. The last test follows the loaded session
// settings into the connection parameters.
const QByteArray kFile =
    "; installation settings\n"
    "[database]\n"
    "LOGIN = vlapp\n"
    "Password=\"  db pass \"\n"
    "[Ledgora]\n"
    "Password=lg-pass\n"
    "[Scrambler]\n"
    "ScrambleShift=7\n"
    "ScrambleMaskBase=40\n"
    "[Content]\n"
    "ICD10Passphrase=Phrase-Of-13!\n"
    "TreatmentPlannerPassword=abcde1234\n"
    "[Interfaces]\n"
    "PQRSPartner=Caf\xC3\xA9\n";

// Writes install.ini with exactly the given mode. The default 0600 passes the permission check, so
// a test that leaves it alone sees only the effect of its bytes. The name is the same on every
// call, so a loop replaces its earlier file.
QString Private(vl::test::TempFolder& dir, const QByteArray& bytes, int mode = 0600) {
    const QString path = dir.Write("install.ini", bytes);
    SetMode(path, mode);
    return path;
}

TEST(InstallSettings, MissingFileGivesTheDefaults) {
    vl::test::TempFolder dir;
    const InstallSettings s = LoadInstallSettings(dir.File("install.ini"));
    // A missing file is no problem: Ok() holds, fileFound tells it apart from an empty file, and
    // sourceFile still names the path that was tried.
    EXPECT_TRUE(s.Ok());
    EXPECT_FALSE(s.fileFound);
    EXPECT_EQ(s.sourceFile, dir.File("install.ini"));
    EXPECT_EQ(s.databaseLogin, SystemUserName());
    EXPECT_FALSE(s.databaseLogin.isEmpty());
    EXPECT_EQ(s.databasePassword, "");
    // The Ledgora login follows the database login, which is itself the system user here because
    // no file sets one.
    EXPECT_EQ(s.ledgoraLogin, s.databaseLogin);
    EXPECT_EQ(s.ledgoraPassword, "");
    EXPECT_FALSE(s.HasScrambler());
    EXPECT_EQ(s.icd10Passphrase, "");
    EXPECT_EQ(s.treatmentPlannerPassword, "");
}

TEST(InstallSettings, ValuesOfTheFile) {
    vl::test::TempFolder dir;
    const InstallSettings s = LoadInstallSettings(Private(dir, kFile));
    EXPECT_TRUE(s.Ok()) << s.problem.toStdString();
    EXPECT_TRUE(s.fileFound);
    // The file spells these "[database]" and "LOGIN", so section and key names match without
    // regard to case.
    EXPECT_EQ(s.databaseLogin, "vlapp");
    // The quotes keep the two leading spaces and the trailing one, which trimming would otherwise
    // remove.
    EXPECT_EQ(s.databasePassword, "  db pass ");
    EXPECT_EQ(s.ledgoraLogin, "vlapp");  // defaults to the database login
    EXPECT_EQ(s.ledgoraPassword, "lg-pass");
    // An ASSERT, because the next lines dereference both optionals and must not run when either is
    // empty.
    ASSERT_TRUE(s.HasScrambler());
    EXPECT_EQ(*s.scrambleShift, 7);
    EXPECT_EQ(*s.scrambleMaskBase, 40);
    EXPECT_EQ(s.icd10Passphrase, "Phrase-Of-13!");
    EXPECT_EQ(s.treatmentPlannerPassword, "abcde1234");
    // Value() reaches a key that has no field of its own. The bytes C3 A9 decode to one character,
    // and a key that is not there gives an empty text.
    EXPECT_EQ(s.Value("interfaces", "pqrspartner"), QString::fromUtf8("Café"));  // UTF-8
    EXPECT_EQ(s.Value("Interfaces", "Missing"), "");

    // Without its own password the Ledgora link has none: the product database's password is
    // not sent to the Ledgora server.
    QFile::remove(dir.File("install.ini"));
    const InstallSettings own = LoadInstallSettings(Private(dir, "[Database]\nPassword=db-only\n"));
    EXPECT_EQ(own.databasePassword, "db-only");
    EXPECT_EQ(own.ledgoraPassword, "");
}

TEST(InstallSettings, FileOpenToOthersIsRefused) {
    vl::test::TempFolder dir;
    // Each mode gives group or others at least one right: 0640 lets the group read, 0604 everyone
    // else, and 0602 only lets others write. One such bit is enough for a refusal.
    for (int mode : {0644, 0640, 0604, 0660, 0602}) {
        const QString path = Private(dir, kFile, mode);
        const InstallSettings s = LoadInstallSettings(path);
        EXPECT_FALSE(s.Ok()) << mode;
        EXPECT_TRUE(s.fileFound);
        // The message names the path and the command that mends it, but quotes no value from the
        // file.
        EXPECT_TRUE(s.problem.contains("chmod 600 " + path)) << s.problem.toStdString();
        EXPECT_FALSE(s.problem.contains("db pass"));
        // Nothing of the file is used.
        EXPECT_EQ(s.databaseLogin, SystemUserName());
        // kFile sets a password, both scrambler values and a passphrase, so finding none of them
        // shows that the whole file was dropped and not just one section.
        EXPECT_EQ(s.databasePassword, "");
        EXPECT_FALSE(s.HasScrambler());
        EXPECT_EQ(s.icd10Passphrase, "");
    }
    const QString path = Private(dir, kFile, 0644);
    EXPECT_EQ(LoadInstallSettings(path).problem,
              "The installation settings file " + path +
                  " can be read by other users (permissions 0644), so it is not used. It must "
                  "be accessible to its owner only: chmod 600 " + path);
    // With 0620 the group may write but not read, so the message speaks of changing the file
    // instead of reading it.
    SetMode(path, 0620);
    EXPECT_TRUE(LoadInstallSettings(path).problem.contains("can be changed by other users"));
}

// Text that is not UTF-8 would be read wrongly without a word (a default, or a password
// holding U+FFFD): the file is refused, naming it and the line, and nothing of it is used
// or rewritten.
TEST(InstallSettings, FileThatIsNotUtf8TextIsRefusedNamingTheLine) {
    // Widens ASCII text to two bytes a character with a zero high byte: "[" becomes 5B 00, or 00
    // 5B when big-endian. The byte order mark, when wanted, goes first.
    auto utf16 = [](const char* text, bool bigEndian, bool bom) {
        QByteArray out = bom ? QByteArray(bigEndian ? "\xFE\xFF" : "\xFF\xFE") : QByteArray();
        for (const char* p = text; *p; ++p) out += bigEndian ? QByteArray(1, '\0') + *p : QByteArray(1, *p) + '\0';
        return out;
    };
    const char* wide = "[Database]\r\nLogin=vlapp\r\nPassword=secret\r\n";
    const struct {
        const char* name;
        QByteArray bytes;
        QString fault;
    } cases[] = {
        {"a Windows-1252 password", "[Database]\nLogin=vlapp\nPassword=P\xE4ss\n",
         "holds bytes on line 3 that are not UTF-8 (Windows-1252 text, perhaps)"},
        {"a NUL", QByteArray("[Database]\r\nPassword=ab\0cd\r\n", 27), "holds a NUL byte on line 2"},
        {"UTF-16 with its byte order mark", utf16(wide, false, true), "is UTF-16 text (line 1)"},
        {"UTF-16, big-endian, without one", utf16(wide, true, false), "is UTF-16 text (line 1)"},
        {"UTF-16 without one", utf16(wide, false, false), "is UTF-16 text (line 1)"},
        {"an overlong form", "[Database]\nLogin=vlapp\n\n; a \xC0\xAF\n", "holds bytes on line 4 that are not UTF-8 (Windows-1252 text, perhaps)"},
        {"a surrogate", "[Database]\nPassword=\xED\xA0\x80\n", "holds bytes on line 2 that are not UTF-8 (Windows-1252 text, perhaps)"},
        {"a cut sequence at the end", "[Database]\nPassword=caf\xC3", "holds bytes on line 2 that are not UTF-8 (Windows-1252 text, perhaps)"},
    };
    vl::test::TempFolder dir;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The mode is the default 0600, so only the encoding can be the reason for the refusal.
        const QString path = Private(dir, c.bytes);
        const InstallSettings s = LoadInstallSettings(path);
        EXPECT_TRUE(s.fileFound);
        EXPECT_EQ(s.problem.toStdString(), ("The installation settings file " + path + " " + c.fault +
                                            ", so it is not used. It must be UTF-8 text: save it as UTF-8.")
                                               .toStdString());
        EXPECT_EQ(s.databaseLogin, SystemUserName());
        EXPECT_EQ(s.databasePassword, "");
        QString error;
        // Writing has to load the file first and fails with the same text. The bytes are compared
        // afterwards because a rewrite of text that was decoded wrongly would destroy the user's
        // original.
        EXPECT_FALSE(WriteInstallSetting(path, "Database", "Login", "other", &error));
        EXPECT_EQ(error, s.problem);
        EXPECT_EQ(dir.Read("install.ini"), c.bytes);
    }

    // UTF-8 with its byte order mark is UTF-8.
    const InstallSettings bom = LoadInstallSettings(Private(dir, "\xEF\xBB\xBF[Database]\r\nPassword=p\xC3\xA4ss\r\n"));
    EXPECT_TRUE(bom.Ok()) << bom.problem.toStdString();
    // The password is found, so the three bytes of the mark are not taken as part of the
    // "[Database]" line; if they were, the section would not be recognized.
    EXPECT_EQ(bom.databasePassword, QString::fromUtf8("p\u00e4ss"));

    // The quoting rule: trimmed, then one pair of matching quotes off, no escapes.
    const struct {
        QByteArray line;
        QString password;
    } quoting[] = {
        {"Password=\"\"x\"\"", "\"x\""},
        {"Password = ' a b ' ", " a b "},
        {"Password=a=b;c", "a=b;c"},
        {"Password=\"half", "\"half"},
        {"Password=\"mixed'", "\"mixed'"},
    };
    for (const auto& q : quoting)
        EXPECT_EQ(LoadInstallSettings(Private(dir, "[Database]\n" + q.line + "\n")).databasePassword, q.password)
            << q.line.toStdString();
}

TEST(InstallSettings, FileOfAnotherOwnerIsRefused) {
    if (::geteuid() != 0) GTEST_SKIP() << "giving a file to another user needs root";
    vl::test::TempFolder dir;
    // The mode is right on purpose, which leaves the owner as the only ground for refusal. The
    // expected "user id 0" holds because the test gets this far only as root.
    const QString path = Private(dir, kFile, 0600);
    ASSERT_EQ(::chown(QFile::encodeName(path).constData(), 65534, 65534), 0);
    const InstallSettings s = LoadInstallSettings(path);
    EXPECT_EQ(s.problem, "The installation settings file " + path +
                             " belongs to another user (user id 65534), so it is not used. It must belong to the "
                             "user running the program (user id 0).");
    EXPECT_EQ(s.databasePassword, "");
    EXPECT_FALSE(WriteInstallSetting(path, "Database", "Login", "x"));
}

TEST(InstallSettings, SessionSettingsAndTheirBadValues) {
    vl::test::TempFolder dir;
    // No such file is written, so these are the built-in defaults; the bad-value cases below
    // expect to find them again.
    const InstallSettings defaults = LoadInstallSettings(dir.File("none.ini"));
    EXPECT_EQ(defaults.lockTimeoutSeconds, 10);
    EXPECT_EQ(defaults.statementTimeoutSeconds, 10);
    EXPECT_EQ(defaults.answerTimeoutSeconds, 15);
    EXPECT_EQ(defaults.keepaliveIdleSeconds, 30);
    EXPECT_EQ(defaults.keepaliveIntervalSeconds, 10);
    EXPECT_EQ(defaults.keepaliveCount, 3);
    EXPECT_EQ(defaults.sslMode, "");
    EXPECT_EQ(defaults.channelBinding, "");
    EXPECT_EQ(defaults.tcpUserTimeoutSeconds, 30);
    EXPECT_EQ(defaults.standbyHosts, QStringList());

    // A 0 is accepted for LockTimeout and TcpUserTimeout. The two mode names come back in lower
    // case, and the standby list is split at commas with each entry trimmed, giving a host with
    // port, a bare host and a socket folder.
    const InstallSettings set = LoadInstallSettings(
        Private(dir, "[Database]\nLockTimeout=0\nStatementTimeout=600\nAnswerTimeout=3\nKeepaliveIdle=5\nKeepaliveInterval=2\n"
                     "KeepaliveCount=4\nSslMode=Verify-Full\nChannelBinding=Prefer\nSslRootCert=/etc/vl/ca.pem\nTcpUserTimeout=0\n"
                     "StandbyHosts= db2:5433, db3 ,/var/run/pg\n"));
    EXPECT_TRUE(set.Ok()) << set.problem.toStdString();
    EXPECT_EQ(set.lockTimeoutSeconds, 0);
    EXPECT_EQ(set.statementTimeoutSeconds, 600);
    EXPECT_EQ(set.answerTimeoutSeconds, 3);
    EXPECT_EQ(set.keepaliveIdleSeconds, 5);
    EXPECT_EQ(set.keepaliveIntervalSeconds, 2);
    EXPECT_EQ(set.keepaliveCount, 4);
    EXPECT_EQ(set.sslMode, "verify-full");
    EXPECT_EQ(set.channelBinding, "prefer");
    EXPECT_EQ(set.sslRootCert, "/etc/vl/ca.pem");
    EXPECT_EQ(set.tcpUserTimeoutSeconds, 0);
    EXPECT_EQ(set.standbyHosts, QStringList({"db2:5433", "db3", "/var/run/pg"}));

    // Some of the expected texts are only the start of the message, as they are looked for with
    // contains(). The full ones also fix the range or the list of allowed words.
    const struct {
        const char* line;
        const char* problem;
    } cases[] = {
        {"LockTimeout=ten", "[Database] LockTimeout that is not a whole number from 0 to 3600"},
        {"StatementTimeout=-1", "[Database] StatementTimeout that is not"},
        {"AnswerTimeout=soon", "[Database] AnswerTimeout that is not a whole number from 0 to 86400"},
        {"KeepaliveIdle=0", "[Database] KeepaliveIdle that is not"},
        {"KeepaliveCount=1000", "[Database] KeepaliveCount that is not"},
        {"SslMode=always", "[Database] SslMode that is not one of disable, allow, prefer, require, verify-ca, verify-full"},
        {"ChannelBinding=maybe", "[Database] ChannelBinding that is not one of disable, prefer, require"},
        {"TcpUserTimeout=5000", "[Database] TcpUserTimeout that is not a whole number from 0 to 3600"},
        {"StandbyHosts=db2:5433,db 3", "[Database] StandbyHosts entry that is not host, host:port or a socket folder"},
        {"StandbyHosts=db2:port", "[Database] StandbyHosts entry that is not"},
    };
    for (const auto& c : cases) {
        const InstallSettings s =
            LoadInstallSettings(Private(dir, QByteArray("[Database]\nPassword=pw\n") + c.line + "\n"));
        EXPECT_TRUE(s.problem.contains(c.problem)) << c.line << ": " << s.problem.toStdString();
        EXPECT_EQ(s.lockTimeoutSeconds, 10) << c.line;  // a bad value keeps the default
        EXPECT_EQ(s.sslMode, "") << c.line;
        EXPECT_EQ(s.channelBinding, "") << c.line;
        EXPECT_EQ(s.tcpUserTimeoutSeconds, 30) << c.line;
        // One bad entry drops the whole list: in "db2:5433,db 3" the first host is valid but is
        // not used either.
        EXPECT_EQ(s.standbyHosts, QStringList()) << c.line;
        // The password precedes the bad line and is kept, unlike in a file refused for its mode or
        // encoding.
        EXPECT_EQ(s.databasePassword, "pw");
    }
}

TEST(InstallSettings, BadScramblerValuesAreNamedNotShown) {
    vl::test::TempFolder dir;
    // The shift and the mask base are of use only as a pair, so one without the other is a
    // problem. A mask base of 3 or 263 is rejected, while 255 passes below.
    const struct {
        const char* text;
        const char* problem;
    } cases[] = {
        {"[Scrambler]\nScrambleShift=7\n", "sets only one of"},
        {"[Scrambler]\nScrambleShift=x9\nScrambleMaskBase=40\n", "ScrambleShift that is not"},
        {"[Scrambler]\nScrambleShift=7\nScrambleMaskBase=3\n", "ScrambleMaskBase that is not"},
        {"[Scrambler]\nScrambleShift=7\nScrambleMaskBase=263\n", "ScrambleMaskBase that is not"},
    };
    for (const auto& c : cases) {
        const InstallSettings s =
            LoadInstallSettings(Private(dir, QByteArray("[Database]\nPassword=pw\n") + c.text));
        EXPECT_TRUE(s.problem.contains(c.problem)) << c.text << s.problem.toStdString();
        // Where only the mask base is bad, the valid shift of 7 is dropped with it, so no caller
        // can work with half a pair.
        EXPECT_FALSE(s.HasScrambler());
        EXPECT_EQ(s.databasePassword, "pw");  // the other settings stand
    }
    const InstallSettings edge = LoadInstallSettings(
        Private(dir, "[Scrambler]\nScrambleShift=0\nScrambleMaskBase=255\n"));
    EXPECT_TRUE(edge.Ok());
    // A shift of 0 is a value like any other: HasScrambler() asks whether the values are set, not
    // whether they differ from zero.
    EXPECT_TRUE(edge.HasScrambler());
}

TEST(InstallSettings, WriteCreatesAnOwnerOnlyFile) {
    vl::test::TempFolder dir;
    const QString path = dir.File("install.ini");
    QString error;
    ASSERT_TRUE(WriteInstallSetting(path, "Database", "Password", "p\u00e4ss", &error))
        << error.toStdString();
    EXPECT_EQ(ModeOf(path), 0600);
    // The second write finds the section made by the first and adds its key after the existing
    // one, without a second header. Lines end in CR LF and the text is stored as UTF-8.
    ASSERT_TRUE(WriteInstallSetting(path, "Database", "Login", "vlapp"));
    EXPECT_EQ(dir.Read("install.ini"),
              QByteArray("[Database]\r\nPassword=p\xC3\xA4ss\r\nLogin=vlapp\r\n"));
    const InstallSettings s = LoadInstallSettings(path);
    EXPECT_TRUE(s.Ok());
    EXPECT_EQ(s.databasePassword, QString::fromUtf8("p\u00e4ss"));

    // Once its permissions are loosened, even a file the function created itself is refused, and
    // the error does not reveal the stored password.
    SetMode(path, 0644);
    EXPECT_FALSE(WriteInstallSetting(path, "Database", "Login", "x", &error));
    EXPECT_TRUE(error.contains("chmod 600"));
    EXPECT_FALSE(error.contains(QString::fromUtf8("p\u00e4ss")));
}

TEST(InstallSettings, WhereTheFileIsAndTheOverride) {
    vl::test::TempFolder dir;
    {
        // The inner scope ends this guard before the next one changes the same variable, so the
        // two never overlap.
        test::EnvGuard env("VL_INSTALL_SETTINGS", dir.File("elsewhere.ini"));
        EXPECT_EQ(InstallSettingsPath(), dir.File("elsewhere.ini"));
    }
    test::EnvGuard env("VL_INSTALL_SETTINGS", std::nullopt);
    // With the variable unset, the path is install.ini in the configuration folder, and
    // LoadInstallSettings() without an argument reads from there.
    DataFolders f;
    f.separateFolders = true;
    f.configFolder = f.dataFolder = f.scratchFolder = dir.Path();
    SetDataFoldersOverride(f);
    EXPECT_EQ(InstallSettingsPath(), dir.Path() + "/install.ini");
    Private(dir, kFile);
    EXPECT_EQ(LoadInstallSettings().databaseLogin, "vlapp");
    // Reset by hand because a plain TEST has no TearDown: later tests would otherwise be sent to a
    // temporary folder that is gone.
    SetDataFoldersOverride(std::nullopt);

    // SetValue must fill the typed fields as loading a file does: the login "tester" reaches the
    // Ledgora login as well, and the scrambler values can be read as numbers.
    InstallSettings o = InstallSettings::Defaults();
    o.SetValue("Scrambler", "ScrambleShift", "3");
    o.SetValue("Scrambler", "ScrambleMaskBase", "9");
    o.SetValue("Database", "Login", "tester");
    SetInstallSettingsOverride(o);
    const InstallSettings s = LoadInstallSettings();
    EXPECT_EQ(s.databaseLogin, "tester");
    EXPECT_EQ(s.ledgoraLogin, "tester");
    // value_or(-1) turns a missing value into a failed comparison instead of a read from an empty
    // optional.
    EXPECT_EQ(s.scrambleMaskBase.value_or(-1), 9);
    SetInstallSettingsOverride(std::nullopt);
}

// Both programs' connections take the [Database] session settings; only the scheduler's
// have a statement timeout.
TEST(SessionSettingsTest, BothProgramsTakeTheSettingsAndOnlyTheSchedulerAStatementTimeout) {
    // The numbers all differ from one another and from the defaults, so a value copied into the
    // wrong field, or not copied at all, shows up.
    InstallSettings install = InstallSettings::Defaults();
    install.lockTimeoutSeconds = 3;
    install.statementTimeoutSeconds = 45;
    install.keepaliveIdleSeconds = 12;
    install.keepaliveIntervalSeconds = 4;
    install.keepaliveCount = 5;
    install.sslMode = "verify-full";
    install.channelBinding = "disable";
    install.sslRootCert = "/etc/vl/ca.pem";
    install.tcpUserTimeoutSeconds = 7;
    install.answerTimeoutSeconds = 50;
    install.standbyHosts = {"db2:5433"};
    const struct {
        SessionUse use;
        int statementTimeoutMs;
        int statementWaitMs;
        bool reopenLost;
    } cases[] = {{SessionUse::Scheduler, 45000, 50000, true}, {SessionUse::Update, 0, 0, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.statementTimeoutMs);
        vl::db::ConnectionParams p;
        // Starts from a value that is not 0, so the Update case proves that the timeout is
        // actively cleared and not merely left alone.
        p.statementTimeoutMs = 1234;
        ApplySessionSettings(p, install, c.use);
        EXPECT_EQ(p.lockTimeoutMs, 3000);
        EXPECT_EQ(p.statementTimeoutMs, c.statementTimeoutMs);
        // The answer timeout of 50 seconds feeds two fields: the connect wait is 50000 ms for both
        // uses, but the statement wait is that long only for the scheduler and 0 for the update
        // program.
        EXPECT_EQ(p.statementWaitMs, c.statementWaitMs);
        EXPECT_EQ(p.connectWaitMs, 50000);
        EXPECT_EQ(p.keepaliveIdleSeconds, 12);
        EXPECT_EQ(p.keepaliveIntervalSeconds, 4);
        EXPECT_EQ(p.keepaliveCount, 5);
        EXPECT_EQ(p.sslMode, "verify-full");
        EXPECT_EQ(p.channelBinding, "disable");
        EXPECT_EQ(p.sslRootCert, "/etc/vl/ca.pem");
        EXPECT_EQ(p.tcpUserTimeoutMs, 7000);
        EXPECT_EQ(p.standbyHosts, QStringList({"db2:5433"}));
        EXPECT_EQ(p.reopenLost, c.reopenLost);
    }
}

}  // namespace
}  // namespace vl::win

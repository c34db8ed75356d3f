// Program launch, shell open, mailto links and help: the real desktop side and the
// recorder that tests put in its place.

#include "platform/ui/Launch.h"
#include "platform/ui/MsgBox.h"
#include "testsupport/ScriptedUi.h"
#include "testsupport/TempFolder.h"

#include <QDir>
#include <QFile>
#include <QTest>
#include <gtest/gtest.h>

using namespace vl::ui;
using vl::test::ScriptedUi;
using vl::test::TempFolder;

namespace {

// A program that writes each of its arguments, NUL-terminated, to args.out beside it.
const QByteArray kEchoScript =
    "#!/bin/sh\n"
    "out=\"$(dirname \"$0\")/args.out\"\n"
    "for a in \"$@\"; do printf '%s\\000' \"$a\"; done > \"$out.tmp\" && mv \"$out.tmp\" \"$out\"\n";

// Writes the file into a folder with a blank in its name, so every program started from it also
// tests such a path. The permissions are set after the writing, since the file has to exist first.
QString WriteProgram(const TempFolder& tmp, const QString& name, const QByteArray& body, QFile::Permissions perms) {
    QDir().mkpath(tmp.File("my programs"));
    const QString path = tmp.Write("my programs/" + name, body);
    QFile::setPermissions(path, perms);
    return path;
}

// In octal this is 755, and kNoExec below is 644; they differ only in the execute bits that
// RealLaunch tests.
constexpr QFile::Permissions kExec = QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner | QFile::ReadGroup |
                                     QFile::ExeGroup | QFile::ReadOther | QFile::ExeOther;
constexpr QFile::Permissions kNoExec = QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup | QFile::ReadOther;

}  // namespace

TEST(UiLaunch, ProgramGetsTheExactArgumentsWithoutAShell) {
    TempFolder tmp;
    const QString program = WriteProgram(tmp, "rarezavav", kEchoScript, kExec);
    // Each entry holds something a shell would split, drop or expand: a pipe, two blanks in a row,
    // an empty argument, quotes with $HOME and "*", and letters outside ASCII.
    const QStringList args{"1234|jsmith|1|P 0001", "two  words", "", "it's \"quoted\" $HOME; *", "ä|ö"};

    QString error;
    ASSERT_TRUE(LaunchProgram(program, args, &error)) << error.toStdString();
    const QString out = tmp.File("my programs/args.out");
    // The program runs detached, so the test polls for its output. The script writes to a
    // temporary name and renames it at the end, so once args.out exists it is complete.
    ASSERT_TRUE(QTest::qWaitFor([&] { return QFile::exists(out); }, 10000)) << "the program never ran";

    QByteArray bytes = tmp.Read("my programs/args.out");
    ASSERT_TRUE(bytes.endsWith('\0'));
    // The NUL after the last argument goes first, or split would give a sixth, empty part. The
    // empty third argument is still kept, as nothing between two NULs.
    bytes.chop(1);
    QStringList got;
    for (const QByteArray& part : bytes.split('\0'))
        got << QString::fromUtf8(part);
    EXPECT_EQ(got, args);
}

TEST(UiLaunch, ProgramsThatCannotRunGiveTheReason) {
    TempFolder tmp;
    const QString plain = WriteProgram(tmp, "notexec", kEchoScript, kNoExec);
    // Exists and may be executed, so it passes every check in RealLaunch and fails only at the
    // start itself.
    const QString badInterpreter = WriteProgram(tmp, "badinterp", "#!/no/such/interpreter\n", kExec);
    struct Case {
        QString program;
        QString error;
    };
    // The first program is never written in this test, while the folder in the third case exists
    // because WriteProgram made it. The last case gives only the beginning of the error, as its
    // reason comes from QProcess.
    const Case cases[] = {
        {tmp.File("my programs/rarezavav"), tmp.File("my programs/rarezavav") + ": No such file or directory"},
        {plain, plain + ": Permission denied"},
        {tmp.File("my programs"), tmp.File("my programs") + ": Is a directory"},
        {"vl-no-such-program-on-path", "vl-no-such-program-on-path: No such file or directory"},
        {badInterpreter, badInterpreter + ": "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.program.toStdString());
        QString error;
        EXPECT_FALSE(LaunchProgram(c.program, {"1|u|2|p"}, &error));
        EXPECT_TRUE(error.startsWith(c.error)) << error.toStdString();
        // The 2 stands for the ": " after the name, so at least one character of reason has to
        // follow.
        EXPECT_GT(error.size(), c.program.size() + 2) << "no reason given";
    }
}

TEST(UiShellOpen, MissingLocalFileIsReportedBeforeTheDesktopIsAsked) {
    TempFolder tmp;
    QString error;
    // Both targets here fail before openUrl is reached, so the test needs no handler on the
    // machine.
    EXPECT_FALSE(ShellOpen(tmp.File("week.html"), &error));
    EXPECT_EQ(error, tmp.File("week.html") + ": No such file or directory");
    EXPECT_FALSE(ShellOpen("  ", &error));
}

TEST(UiShellOpen, TargetsBecomeTheRightUrls) {
    TempFolder tmp;
    // "#" and "%" both have a meaning in a URL, so the name survives the round trip only if they
    // are encoded as part of the path.
    const QString file = tmp.Write("day #1 100%.html", "<html></html>");
    const QUrl local = ShellOpenUrl(file);
    EXPECT_TRUE(local.isLocalFile());
    EXPECT_EQ(local.toLocalFile(), file);

    const QString link = "mailto:a.b@example.org?subject=Appointment%20Confirmation&body=A%26B%3F%23%25%0D%0Anext";
    // The escapes have to stay as they are: a decoded "%26" would start a new field, and a decoded
    // "%23" would cut the body off.
    EXPECT_EQ(ShellOpenUrl(link).toEncoded(), link.toLatin1());
    EXPECT_EQ(ShellOpenUrl("https://example.org/sign?id=1").scheme(), "https");
}

TEST(UiMailto, EncodesAddressSubjectAndBody) {
    // The body mixes both kinds of line break; the CR LF stays one "%0D%0A" and the lone LF
    // becomes the same.
    EXPECT_EQ(MailtoLink("pat@example.org", "Appointment Confirmation", "A & B? #1 at 100%\r\nline\nend"),
              "mailto:pat@example.org?subject=Appointment%20Confirmation"
              "&body=A%20%26%20B%3F%20%231%20at%20100%25%0D%0Aline%0D%0Aend");
    EXPECT_EQ(MailtoLink("", "S", ""), "mailto:?subject=S");
    // With no fields there is no "?" either. In the address "&" is encoded while "@" stays
    // readable.
    EXPECT_EQ(MailtoLink("x&y@example.org", "", ""), "mailto:x%26y@example.org");

    // What the mail client decodes is what was written.
    const QString body = "To remind you: 3/4 at 10:00 AM & more?\r\n#%";
    const QUrl url = ShellOpenUrl(MailtoLink("pat@example.org", "S", body));
    const QString query = url.query(QUrl::FullyEncoded);
    // Takes everything after the first "body=", the last field of the link.
    const QString encodedBody = query.section("body=", 1);
    EXPECT_EQ(QUrl::fromPercentEncoding(encodedBody.toLatin1()), body);
}

TEST(UiScriptedLaunch, AreRecordedAndCanFail) {
    ScriptedUi ui;
    QString error;
    EXPECT_TRUE(LaunchProgram("/opt/vl/rarezavav", {"5|jsmith|2|P1"}, &error));
    EXPECT_TRUE(ShellOpen("mailto:pat@example.org", &error));
    // From here on launches and opens fail with these texts. The error is the given text alone,
    // without the program or target that the real functions put in front.
    ui.FailLaunches("No such file or directory");
    ui.FailOpens("no program is set up to open it");
    EXPECT_FALSE(LaunchProgram("/opt/vl/rarezavav", {"6|jsmith|1|P1"}, &error));
    EXPECT_EQ(error, "No such file or directory");
    EXPECT_FALSE(ShellOpen("/tmp/x.html", &error));
    EXPECT_EQ(error, "no program is set up to open it");
    SetHelpFile("/opt/vl/Veltrane.chm");
    ShowHelp(97);

    // Failed calls are recorded like the others, so there are two launches and two opened targets.
    ASSERT_EQ(ui.Launches().size(), 2);
    EXPECT_EQ(ui.Launches()[0].program, "/opt/vl/rarezavav");
    EXPECT_EQ(ui.Launches()[1].args, QStringList{"6|jsmith|1|P1"});
    EXPECT_EQ(ui.Opened(), (QStringList{"mailto:pat@example.org", "/tmp/x.html"}));
    ASSERT_EQ(ui.Helps().size(), 1);
    // ShowHelp(97) names no file, so the recorded one must come from SetHelpFile.
    EXPECT_EQ(ui.Helps()[0].file, "/opt/vl/Veltrane.chm");
    EXPECT_EQ(ui.Helps()[0].context, 97);
}

TEST(UiHelp, MissingHelpFileIsReported) {
    TempFolder tmp;
    ScriptedUi ui;
    // Has to follow the creation of ui, so that no launcher is in place when ShowHelp is called;
    // messages still go to the script.
    SetLauncher(nullptr);  // the real help, with scripted messages
    SetProgramTitle("ZEVaduvarur");
    const QString file = tmp.File("Veltrane.chm");
    // The title is the program title, because RealHelp gives none of its own.
    ui.ExpectMessage("The help file " + file + " was not found.", "ZEVaduvarur", vbOK, vbExclamation);
    ShowHelp(file, 202);
}

// The machine policy file: its switch is read only from a file that root owns and no one
// else may change; any other file leaves the switch off and says why.
#include "platform/win/MachinePolicy.h"
#include "platform/win/tests/WinTestHelpers.h"
#include "testsupport/TempFolder.h"

#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <gtest/gtest.h>

#include <chrono>
#include <fcntl.h>
#include <functional>
#include <future>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

namespace vl::win {
namespace {

using test::SetMode;
using test::SetOwner;

// The user id map of the initial user namespace, as the kernel writes it.
const QByteArray kIdentityMap = "         0          0 4294967295\n";

// Builds the full sentence expected when the user id map is not the identity map. The tests
// compare it whole, so any change of wording in the loader has to be made here too, and path must
// be spelled exactly as it was passed to LoadMachinePolicy.
QString NamespaceRefusal(const QString& path) {
    return "This program runs inside a user namespace (/proc/self/uid_map is not the identity map), where any user "
           "can make a file look root's, so the machine policy file " + path + " is not trusted.";
}

// A missing file is told apart from a refused one by fileFound being false and problem being
// empty; a refused file has a sentence in problem.
TEST(MachinePolicy, AMissingFileLeavesTheHandOverOffWithoutComplaint) {
    vl::test::TempFolder dir;
    const MachinePolicy p = LoadMachinePolicy(dir.File("policy.ini"));
    EXPECT_FALSE(p.fileFound);
    EXPECT_TRUE(p.problem.isEmpty());
    EXPECT_FALSE(p.allowHandOver);
    // The other tests pass paths of their own, so this line alone pins the real location of the
    // policy file.
    EXPECT_EQ(QString::fromLatin1(kMachinePolicyPath), "/etc/vlagenda/policy.ini");
}

// What can be checked depends on who runs the tests: an ordinary user can only show that their own
// file is refused, while root can make every mix of owner and mode in the table.
TEST(MachinePolicy, OnlyARootOwnedFileThatOthersCannotChangeTurnsTheHandOverOn) {
    vl::test::TempFolder dir;
    const QString path = dir.File("policy.ini");
    if (::geteuid() != 0) {
        // Whatever this user writes is theirs, so it must be refused.
        dir.Write("policy.ini", "[SignIn]\nAllowHandOver=1\n");
        SetMode(path, 0644);
        const MachinePolicy mine = LoadMachinePolicy(path);
        EXPECT_FALSE(mine.allowHandOver);
        // The temporary folder belongs to this user as well, so the refusal may name the folder or
        // the file. The fragment "not to root" fits both sentences.
        EXPECT_TRUE(mine.problem.contains("not to root")) << mine.problem.toStdString();
        GTEST_SKIP() << "a file owned by root (or given to another user) can only be made when the tests run as root";
    }
    struct Case {
        const char* name;
        QByteArray text;
        uid_t owner;
        int mode;
        bool on;
        QString problem;  // "" when the file is used
    };
    // The refusal names the numeric owner. The last row shows that ownership counts by itself:
    // mode 0600 lets no one else write, yet a file of user 65534 is still refused.
    const QString refusedBy65534 = "The machine policy file " + path +
                                   " belongs to user id 65534, not to root, so it is not used. It must belong to "
                                   "root and be writable by root only: chown root " + path + "; chmod 644 " + path;
    // Each row fills %1 with its mode as four octal digits, so 0664 has to appear with its leading
    // zero.
    const QString writable = "The machine policy file " + path +
                             " can be changed by other users (permissions %1), so it is not used. It must be "
                             "writable by root only: chmod 644 " + path;
    // Mode 0444 passes, so root need not have write permission. Modes 0664 and 0646 each add one
    // write bit to 0644, for the group and for others, and either is enough for a refusal. A value
    // that is not understood, such as "please", leaves the switch off without a problem text, as
    // "0" does.
    const Case cases[] = {
        {"root, 0644, on", "[SignIn]\nAllowHandOver=1\n", 0, 0644, true, ""},
        {"root, 0600, true in other case", "[signin]\nallowhandover = True\n", 0, 0600, true, ""},
        {"root, yes", "[SignIn]\nAllowHandOver=yes\n", 0, 0444, true, ""},
        {"root, 0", "[SignIn]\nAllowHandOver=0\n", 0, 0644, false, ""},
        {"root, anything else", "[SignIn]\nAllowHandOver=please\n", 0, 0644, false, ""},
        {"root, other section", "[Database]\nAllowHandOver=1\n", 0, 0644, false, ""},
        {"root, group may write", "[SignIn]\nAllowHandOver=1\n", 0, 0664, false, writable.arg("0664")},
        {"root, anyone may write", "[SignIn]\nAllowHandOver=1\n", 0, 0646, false, writable.arg("0646")},
        {"a user's file", "[SignIn]\nAllowHandOver=1\n", 65534, 0644, false, refusedBy65534},
        {"a user's file open to no one else", "[SignIn]\nAllowHandOver=1\n", 65534, 0600, false, refusedBy65534},
    };
    // Passing a map file keeps the outcome independent of where the tests run; in a container the
    // real map may not be the identity map, and every row would then be refused.
    const QString identity = dir.Write("uid_map", kIdentityMap);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each row starts from a new file, so no owner or mode is carried over from the row
        // before.
        QFile::remove(path);
        dir.Write("policy.ini", c.text);
        ASSERT_TRUE(SetOwner(path, c.owner));
        // The umask narrows the mode of a new file, so the mode is set explicitly afterwards: with
        // umask 022 a file asked for as 0664 would come out as 0644, and the row would test
        // nothing.
        ASSERT_TRUE(SetMode(path, c.mode));
        const MachinePolicy p = LoadMachinePolicy(path, identity);
        EXPECT_TRUE(p.fileFound);
        EXPECT_EQ(p.allowHandOver, c.on);
        EXPECT_EQ(p.problem, c.problem);
    }
    QFile::remove(path);
    // The folder is made by root, so its type is the reason expected for the refusal, not its
    // owner.
    ASSERT_TRUE(QDir(dir.Path()).mkdir("policy.ini"));
    const MachinePolicy folder = LoadMachinePolicy(path, identity);
    EXPECT_FALSE(folder.allowHandOver);
    EXPECT_EQ(folder.problem, "The machine policy file " + path + " is not a regular file; it is not used.");
}

// Each map line holds the first id inside, the first id outside and the count. Padding and the
// final line end do not matter, but the numbers must match exactly: 4294967294 is one id short.
// The split map sends every id to itself and its counts add up to 1000 + 4294966295 = 4294967295,
// yet it is refused because it is not the single full line.
TEST(MachinePolicy, OnlyTheIdentityMapIsTheInitialUserNamespace) {
    const struct {
        QByteArray map;
        bool identity;
    } cases[] = {
        {kIdentityMap, true},
        {"0 0 4294967295", true},
        {"         0       1000          1\n", false},  // unshare -Ur by user 1000
        {"         0          0          1\n", false},  // unshare -Ur by root
        {"0 0 4294967294\n", false},
        {"0 0 1000\n1000 1000 4294966295\n", false},
        {"", false},
    };
    for (const auto& c : cases) EXPECT_EQ(IsIdentityUidMap(c.map), c.identity) << c.map.toStdString();
}

// What a user could put at the policy path or around it, each refused with its sentence; the
// file as root keeps it turns the hand-over on.
TEST(MachinePolicy, TheFolderTheFileAndTheNamespaceMustAllBeRoots) {
    if (::geteuid() != 0) GTEST_SKIP() << "files and folders owned by root can only be made when the tests run as root";
    vl::test::TempFolder dir;
    // The policy file gets a subfolder of its own, so that rows can change that folder's owner and
    // mode while the map files and the link target stay outside it.
    ASSERT_TRUE(QDir(dir.Path()).mkdir("etc"));
    const QString folder = dir.File("etc");
    const QString path = folder + "/policy.ini";
    const QString identity = dir.Write("identity_map", kIdentityMap);
    const QString userNs = dir.Write("userns_map", "         0       1000          1\n");
    const QByteArray on = "[SignIn]\nAllowHandOver=1\n";
    // Fills up to an exact size so that both sides of the limit can be tested. The switch takes 25
    // bytes; for 65536 the loop adds 655 lines of 100 bytes, then 10 semicolons and a line end for
    // the last 11 bytes.
    auto padded = [&](qint64 size) {  // the switch, then comment lines to `size` bytes
        QByteArray text = on;
        while (text.size() < size) text += QByteArray(qMin<qint64>(99, size - text.size() - 1), ';') + '\n';
        // The cut matters only for a size below the 25 bytes of the switch itself; otherwise the
        // loop already ends on the exact size.
        return text.left(size);
    };
    struct Case {
        const char* name;
        std::function<void()> make;  // lays out the folder and path
        QString uidMap;
        bool on;
        QString problem;
    };
    auto file = [&](const QByteArray& text) {
        // text is copied because the returned function runs in the loop further down, when a
        // temporary such as the result of padded() is gone. path outlives the table and is taken
        // by reference.
        return [&, text] {
            QFile f(path);
            // An ASSERT in here returns from this inner function only; the row is marked as failed
            // and the loop still goes on to its checks.
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            f.write(text);
            f.close();
            ASSERT_TRUE(SetMode(path, 0644));
        };
    };
    const Case cases[] = {
        {"root's file in root's folder", file(on), identity, true, ""},
        {"exactly 64 KB", file(padded(64 * 1024)), identity, true, ""},
        {"in a user namespace of its own", file(on), userNs, false, NamespaceRefusal(path)},
        {"no user id map to read", file(on), dir.File("no_map"), false, NamespaceRefusal(path)},
        {"the folder is a user's",
         [&] {
             file(on)();
             // The file itself still meets the rules. The folder is what counts here, because
             // whoever owns it can rename or replace the files in it.
             ASSERT_TRUE(SetOwner(folder, 65534));
         },
         identity, false,
         "The folder " + folder + " of the machine policy file belongs to user id 65534, not to root, so the file is "
         "not used. It must belong to root and be writable by root only: chown root " + folder + "; chmod 755 " +
             folder},
        {"the group may change the folder",
         [&] {
             file(on)();
             // 0775 adds only the group's write bit to 0755, which is enough to let group members
             // swap the file.
             ASSERT_TRUE(SetMode(folder, 0775));
         },
         identity, false,
         "The folder " + folder + " of the machine policy file can be changed by other users (permissions 0775), so "
         "the file is not used. It must be writable by root only: chmod 755 " + folder},
        {"a link to root's file elsewhere",
         [&] {
             dir.Write("elsewhere.ini", on);
             // The target meets the rules for owner and mode, so the link itself is the reason for
             // the refusal.
             ASSERT_TRUE(SetMode(dir.File("elsewhere.ini"), 0644));
             ASSERT_TRUE(QFile::link(dir.File("elsewhere.ini"), path));
         },
         identity, false, "The machine policy file " + path + " is a symbolic link; it is not used."},
        {"one byte over 64 KB", file(padded(64 * 1024 + 1)), identity, false,
         "The machine policy file " + path + " is larger than 64 KB, so it is not used."},
        {"300 MB",
         [&] {
             file(on)();
             // Growing the file this way writes no data, and the added bytes read as NUL. The
             // expected sentence is about the size, so the size has to be judged before the
             // content.
             ASSERT_EQ(::truncate(QFile::encodeName(path).constData(), 300LL * 1024 * 1024), 0);
         },
         identity, false, "The machine policy file " + path + " is larger than 64 KB, so it is not used."},
        {"a NUL", file(QByteArray("[SignIn]\nAllow\0HandOver=1\n", 26)), identity, false,
         "The machine policy file " + path + " holds a NUL byte on line 2, so it is not used. It must be UTF-8 text."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // On the row with the link this removes the link and not its target. Owner and mode of the
        // folder are then reset, since an earlier row may have changed them.
        QFile::remove(path);
        ASSERT_TRUE(SetOwner(folder, 0));
        ASSERT_TRUE(SetMode(folder, 0755));
        c.make();
        const MachinePolicy p = LoadMachinePolicy(path, c.uidMap);
        EXPECT_TRUE(p.fileFound);
        EXPECT_EQ(p.allowHandOver, c.on);
        // Compared as std::string so that a mismatch is printed as readable text.
        EXPECT_EQ(p.problem.toStdString(), c.problem.toStdString());
    }
}

// A FIFO at the path must not hold up start-up: refused at once. (Should the read wait, a
// writer is opened to release it, so the test fails rather than hangs.)
TEST(MachinePolicy, AFifoIsRefusedWithoutWaiting) {
    vl::test::TempFolder dir;
    const QString path = dir.File("policy.ini");
    ASSERT_EQ(::mkfifo(QFile::encodeName(path).constData(), 0644), 0);
    const QString identity = dir.Write("uid_map", kIdentityMap);
    std::promise<MachinePolicy> result;
    std::future<MachinePolicy> answer = result.get_future();
    // The load runs on its own thread because opening a FIFO for reading normally waits for a
    // writer, and the test has to be able to time it.
    std::thread reader([&] { result.set_value(LoadMachinePolicy(path, identity)); });
    const bool prompt = answer.wait_for(std::chrono::seconds(5)) == std::future_status::ready;
    if (!prompt) {
        // With O_NONBLOCK this open fails at once if no reader is waiting, so the rescue cannot
        // hang either. If a reader is waiting, the open releases it and the close gives it end of
        // file.
        const int writer = ::open(QFile::encodeName(path).constData(), O_WRONLY | O_NONBLOCK);
        if (writer >= 0) ::close(writer);
    }
    // The join comes before every check, since the thread uses local variables by reference and
    // destroying a thread that was not joined ends the program.
    reader.join();
    EXPECT_TRUE(prompt) << "the read of the policy file waited on the FIFO";
    const MachinePolicy p = answer.get();
    EXPECT_FALSE(p.allowHandOver);
    if (::geteuid() == 0)
        EXPECT_EQ(p.problem, "The machine policy file " + path + " is not a regular file; it is not used.");
    else
        EXPECT_FALSE(p.problem.isEmpty());  // this user's folder is refused before the file
}

// The attack itself: in a user namespace of its own, the user's own folder and file look
// root's. The probe reads the policy as the program would, with its real user id map.
TEST(MachinePolicy, InAUserNamespaceOfItsOwnALookalikeRootFileIsNotTrusted) {
    vl::test::TempFolder dir;
    const QString path = dir.Write("policy.ini", "[SignIn]\nAllowHandOver=1\n");
    ASSERT_TRUE(SetMode(path, 0644));
    // With 0755 on the folder and 0644 on the file both meet the mode rules, and inside the
    // namespace both seem to belong to root. Only the check of the user id map is left to refuse
    // them.
    ASSERT_TRUE(SetMode(dir.Path(), 0755));

    QProcess inside;
    // -U makes a new user namespace and -r maps the current user to root in it. A separate program
    // is needed so that the test process itself stays outside.
    inside.start(QStringLiteral("unshare"), {QStringLiteral("-Ur"), QStringLiteral(VL_POLICY_PROBE), path});
    if (!inside.waitForStarted(10000)) GTEST_SKIP() << "unshare cannot be started here";
    ASSERT_TRUE(inside.waitForFinished(30000));
    const QString said = QString::fromUtf8(inside.readAllStandardOutput());
    // Some systems forbid user namespaces. A failed exit or empty output is taken as that case and
    // skips the test.
    if (inside.exitCode() != 0 || said.isEmpty())
        GTEST_SKIP() << "no user namespace can be made here: " << inside.readAllStandardError().toStdString();
    // The probe prints the switch on the first line and the problem text on the second.
    EXPECT_EQ(said, "off\n" + NamespaceRefusal(path) + "\n");

    // The same file outside, where root's is root's.
    QFile map(QStringLiteral("/proc/self/uid_map"));
    // The counterpart needs real root and the initial namespace; elsewhere the test ends here,
    // with the refusal inside already checked.
    if (::geteuid() != 0 || !map.open(QIODevice::ReadOnly) || !IsIdentityUidMap(map.readAll())) return;
    QProcess outside;
    outside.start(QStringLiteral(VL_POLICY_PROBE), {path});
    ASSERT_TRUE(outside.waitForFinished(30000));
    // The empty second line means that the file was used and no problem was reported.
    EXPECT_EQ(QString::fromUtf8(outside.readAllStandardOutput()), "on\n\n");
}

}  // namespace
}  // namespace vl::win

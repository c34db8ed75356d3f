// The machine policy file: its switch is read only from a file that root owns and no one
// else may change; any other file leaves the switch off and says why.
#include "platform/win/MachinePolicy.h"
#include "platform/win/tests/WinTestHelpers.h"
#include "testsupport/TempFolder.h"

#include <QDir>
#include <gtest/gtest.h>
#include <unistd.h>

namespace vl::win {
namespace {

using test::SetMode;
using test::SetOwner;

TEST(MachinePolicy, AMissingFileLeavesTheHandOverOffWithoutComplaint) {
    vl::test::TempFolder dir;
    const MachinePolicy p = LoadMachinePolicy(dir.File("policy.ini"));
    EXPECT_FALSE(p.fileFound);
    EXPECT_TRUE(p.problem.isEmpty());
    EXPECT_FALSE(p.allowHandOver);
    EXPECT_EQ(QString::fromLatin1(kMachinePolicyPath), "/etc/vlagenda/policy.ini");
}

TEST(MachinePolicy, OnlyARootOwnedFileThatOthersCannotChangeTurnsTheHandOverOn) {
    vl::test::TempFolder dir;
    const QString path = dir.File("policy.ini");
    if (::geteuid() != 0) {
        // Whatever this user writes is theirs, so it must be refused.
        dir.Write("policy.ini", "[SignIn]\nAllowHandOver=1\n");
        SetMode(path, 0644);
        const MachinePolicy mine = LoadMachinePolicy(path);
        EXPECT_FALSE(mine.allowHandOver);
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
    const QString refusedBy65534 = "The machine policy file " + path +
                                   " belongs to user id 65534, not to root, so it is not used. It must belong to "
                                   "root and be writable by root only: chown root " + path + "; chmod 644 " + path;
    const QString writable = "The machine policy file " + path +
                             " can be changed by other users (permissions %1), so it is not used. It must be "
                             "writable by root only: chmod 644 " + path;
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
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QFile::remove(path);
        dir.Write("policy.ini", c.text);
        ASSERT_TRUE(SetOwner(path, c.owner));
        ASSERT_TRUE(SetMode(path, c.mode));
        const MachinePolicy p = LoadMachinePolicy(path);
        EXPECT_TRUE(p.fileFound);
        EXPECT_EQ(p.allowHandOver, c.on);
        EXPECT_EQ(p.problem, c.problem);
    }
    QFile::remove(path);
    ASSERT_TRUE(QDir(dir.Path()).mkdir("policy.ini"));
    const MachinePolicy folder = LoadMachinePolicy(path);
    EXPECT_FALSE(folder.allowHandOver);
    EXPECT_EQ(folder.problem, "The machine policy file " + path + " is not a regular file; it is not used.");
}

}  // namespace
}  // namespace vl::win

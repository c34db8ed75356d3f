// The shell tests' fixture: the configuration folder, its ini files and settings, and builders
// of users and scrambled passwords.
#include "shell/tests/ShellTest.h"

#include "core/scrambler.h"
#include "platform/controls/WindowHelpers.h"
#include "platform/win/DataFolderProvider.h"
#include "platform/win/Environment.h"
#include "platform/win/InstallSettings.h"
#include "platform/win/MachinePolicy.h"
#include "platform/win/Registry.h"

#include <QDialog>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>

#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace vl::shell::test {

// Gives each shell test a private temporary folder and points the program's folders, registry,
// policy, install settings, user and clock at test values. SetUp installs the overrides before it
// writes the ini files, and TearDown takes them back before the folder goes. The helpers add users
// whose passwords are scrambled with the installed settings, and drive the sign-in dialog by its
// object names. LockedFolder makes a folder unwritable for as long as the object lives.
QString ShellTest::SocketFolder() const {
    return vl::db::ConnectionParams::Parse(vl::test::ClusterConnectionString(QStringLiteral("postgres"))).host;
}

void ShellTest::SetUp() {
    SchedulerTest::SetUp();
    folder_ = std::make_unique<vl::test::TempFolder>();
    // Made here because the registry override below points at this subfolder.
    QDir(folder_->Path()).mkpath(QStringLiteral("registry"));

    // The tests sign in by hand-over; the sign-in tests set their own policy.
    vl::win::MachinePolicy policy;
    policy.allowHandOver = true;
    vl::win::SetMachinePolicyOverride(policy);
    vl::win::InstallSettings install = vl::win::InstallSettings::Defaults();
    const vl::db::ConnectionParams cluster =
        vl::db::ConnectionParams::Parse(vl::test::ClusterConnectionString(QStringLiteral("postgres")));
    // Both logins use the test cluster's own user, so the code under test can connect with its
    // install settings.
    install.databaseLogin = cluster.user;
    install.databasePassword = cluster.password;
    install.ledgoraLogin = cluster.user;
    install.ledgoraPassword = cluster.password;
    // Scrambled uses the same two constants, so passwords stored by AddUser fit the settings the
    // program reads.
    install.scrambleShift = kScrambleShift;
    install.scrambleMaskBase = kScrambleMaskBase;
    vl::win::SetInstallSettingsOverride(install);

    vl::win::DataFolders f;
    f.separateFolders = true;
    // All three folders are the temporary one, so files written to any of them go away with it.
    f.configFolder = f.dataFolder = f.scratchFolder = folder_->Path();
    vl::win::SetDataFoldersOverride(f);
    vl::win::SetRegistryFolderOverride(folder_->File(QStringLiteral("registry")));
    vl::win::SetProgramFolderOverride(folder_->Path());
    vl::win::SetUserNameOverride(QStringLiteral("tester"));
    vl::win::SetComputerNameOverride(QStringLiteral("WS01"));
    vl::win::SetDateOrderOverride(0);
    // Keeps the user key inside the temporary folder; TearDown unsets the variable.
    qputenv("VL_USER_KEY_FILE", folder_->File(QStringLiteral("user.key")).toUtf8());

    WriteProductIni();
    WriteSchedulerIni();
    // The clock stands at 9:30 on kToday, so results do not depend on the time of the run.
    ui().SetNow(QDateTime(kToday, QTime(9, 30)));
}

void ShellTest::TearDown() {
    // The connection is closed before the base fixture is torn down.
    vl::core::CloseMainConnection();
    vl::controls::SetWindowSettingsSource({});
    vl::win::SetDataFoldersOverride(std::nullopt);
    vl::win::SetRegistryFolderOverride(std::nullopt);
    vl::win::SetMachinePolicyOverride(std::nullopt);
    vl::win::ClearEnvironmentOverrides();
    qunsetenv("VL_USER_KEY_FILE");
    // The folder goes only after the overrides and the variable that point into it are reset.
    folder_.reset();
    SchedulerTest::TearDown();
}

// An empty catalog means the test's own database; another name lets a test aim the program
// elsewhere. The data source is the cluster's host as SocketFolder reads it.
void ShellTest::WriteProductIni(const QString& catalog) {
    folder_->Write(QStringLiteral("veltrane.ini"),
                   QStringLiteral("[SQLServer]\r\nDataSource=%1\r\nInitialCatalog=%2\r\n")
                       .arg(SocketFolder(), catalog.isEmpty() ? database().Name() : catalog)
                       .toUtf8());
}

void ShellTest::WriteSchedulerIni(const QByteArray& text) {
    folder_->Write(QStringLiteral("dezazida.ini"), text);
}

QByteArray ShellTest::Scrambled(const QString& text) const {
    // value() is taken without a check, so the text must be one that ScrambleText accepts.
    return vl::core::ScrambleText(kScrambleShift, kScrambleMaskBase, text).value();
}

void ShellTest::AddUser(const QString& id, int typeOfAccess, const QString& screenAccess, const QString& password,
                        const QString& lastName, int archive) {
    // An empty password is stored as a default Value, not as a scrambled empty text.
    SchedulerTest::AddUser(id, typeOfAccess, screenAccess,
                           password.isEmpty() ? vl::db::Value() : vl::db::Value(Scrambled(password)));
    // archive takes effect only together with a last name, since without one no provider row is
    // added.
    if (!lastName.isEmpty()) AddProvider(id, lastName, {}, archive);
}

// SetUp does not call this, so a test that reads through MainDb directly calls it first; TearDown
// closes the connection.
void ShellTest::Connect() {
    vl::core::OpenMainConnection(database().ConnectionString());
}

void ShellTest::TypeAndOk(QDialog* dialog, const QString& uid, const QString& password) {
    dialog->findChild<QLineEdit*>(QStringLiteral("txtuid"))->setText(uid);
    dialog->findChild<QLineEdit*>(QStringLiteral("txtpassword"))->setText(password);
    QPushButton* ok = dialog->findChild<QPushButton*>(QStringLiteral("cmdOk"));
    // The check follows the two entries, as they may decide whether OK is enabled. A failed ASSERT
    // leaves only this function: the click is skipped, but the calling test goes on.
    ASSERT_TRUE(ok->isEnabled());
    ok->click();
}

void ShellTest::Cancel(QDialog* dialog) {
    // A dialog that has already closed is left alone.
    if (dialog->isVisible()) dialog->findChild<QPushButton*>(QStringLiteral("cmdcancel"))->click();
}

namespace {

bool SetImmutable(const QString& path, bool on) {
    // O_DIRECTORY makes the open fail for anything but a folder.
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_DIRECTORY);
    if (fd < 0) return false;
    int flags = 0;
    bool ok = ::ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0;
    if (ok) {
        // Only the immutable bit changes; the other flags are written back as read.
        flags = on ? (flags | FS_IMMUTABLE_FL) : (flags & ~FS_IMMUTABLE_FL);
        ok = ::ioctl(fd, FS_IOC_SETFLAGS, &flags) == 0;
    }
    ::close(fd);
    return ok;
}

}  // namespace

LockedFolder::LockedFolder(const QString& path) : path_(path) {
    // Root is not held back by permission bits, so chmod would lock nothing; the immutable flag
    // stops root too. It needs support from the file system, and locked_ tells whether it took
    // hold.
    if (::geteuid() == 0) {
        immutable_ = SetImmutable(path_, true);
        locked_ = immutable_;
    } else {
        // Without write permission no entry can be created, renamed or removed in the folder,
        // though existing files keep their own permissions.
        locked_ = ::chmod(QFile::encodeName(path_).constData(), 0555) == 0;
    }
}

LockedFolder::~LockedFolder() {
    // Must run before the folder is deleted, as its entries cannot be removed while it is locked.
    // The mode goes back to 0755, whatever it was before.
    if (immutable_) SetImmutable(path_, false);
    else if (locked_) ::chmod(QFile::encodeName(path_).constData(), 0755);
}

}  // namespace vl::shell::test

#pragma once
// The fixture of the shell tests: the scheduler's shared fixture before start-up (an empty
// state, no connection yet, a fresh current-schema database, scripted messages and dialogs)
// with a configuration folder holding veltrane.ini and dezazida.ini that point at the
// database, a registry, a user key file, installation settings, a machine policy that allows the
// sign-in hand-over, and its own fixed clock.

#include "core/dezazida.h"
#include "platform/db/Connection.h"
#include "testsupport/TempFolder.h"
#include "testsupport/scheduler/SchedulerTest.h"

#include <QDate>
#include <QString>
#include <functional>
#include <memory>

class QDialog;

namespace vl::shell::test {

// While it lives, no file in the folder can be created, replaced or renamed, by root neither
// (the immutable flag); reading stays possible. Locked() is false where the flag cannot be set.
class LockedFolder {
public:
    explicit LockedFolder(const QString& path);
    ~LockedFolder();
    LockedFolder(const LockedFolder&) = delete;
    LockedFolder& operator=(const LockedFolder&) = delete;
    bool Locked() const { return locked_; }

private:
    QString path_;
    bool locked_ = false;
    bool immutable_ = false;
};

class ShellTest : public vl::test::SchedulerTest {
protected:
    ShellTest() : SchedulerTest(Start::Offline) {}
    void SetUp() override;
    void TearDown() override;

    vl::test::TempFolder& folder() { return *folder_; }
    QString ProductIni() const { return folder_->File(QStringLiteral("veltrane.ini")); }
    QString SchedulerIni() const { return folder_->File(QStringLiteral("dezazida.ini")); }
    // The socket folder of the cluster (veltrane.ini's DataSource).
    QString SocketFolder() const;
    // veltrane.ini for a catalog (the test's database by default).
    void WriteProductIni(const QString& catalog = QString());
    void WriteSchedulerIni(const QByteArray& text = "[PrintLayout]\r\nTitleFont=Arial\r\n");

    // A user row (password scrambled with the test constants; "" = Null) and, when
    // lastName is not empty, the provider row of the same id.
    void AddUser(const QString& id, int typeOfAccess, const QString& screenAccess, const QString& password,
                 const QString& lastName = QString(), int archive = 0);
    QByteArray Scrambled(const QString& text) const;
    // The state's connection to the test database (what start-up would open).
    void Connect();

    // Drives the sign-in dialog: types the two boxes and presses Ok.
    static void TypeAndOk(QDialog* dialog, const QString& uid, const QString& password);
    static void Cancel(QDialog* dialog);

    static inline const QDate kToday{2024, 3, 14};

private:
    std::unique_ptr<vl::test::TempFolder> folder_;
};

}  // namespace vl::shell::test

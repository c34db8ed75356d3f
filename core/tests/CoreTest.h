#pragma once
// The fixture of the core tests: a fresh product database, the scheduler state connected to
// it, fixed scrambler constants and scripted message boxes (an unexpected message fails).

#include "core/dezazida.h"
#include "platform/db/Connection.h"
#include "platform/win/InstallSettings.h"
#include "testsupport/ScriptedUi.h"
#include "testsupport/TestDatabase.h"

#include <memory>

namespace vl::core::test {

inline constexpr int kTestShift = 5;
inline constexpr int kTestMaskBase = 90;

inline vl::win::InstallSettings TestInstallSettings() {
    vl::win::InstallSettings s = vl::win::InstallSettings::Defaults();
    s.scrambleShift = kTestShift;
    s.scrambleMaskBase = kTestMaskBase;
    s.ledgoraLogin = QStringLiteral("lglogin");
    s.ledgoraPassword = QStringLiteral("lg-secret");
    return s;
}

class CoreDbTest : public vl::test::DbTest {
protected:
    // The template with the whole schema chain.
    QString TemplateName() const override;
    void SetUp() override;
    void TearDown() override;

    vl::test::ScriptedUi& ui() { return *ui_; }
    // A row of the passwords table (the password already in its stored bytes, or Null).
    void AddUser(const QString& id, int typeOfAccess, const QString& screenAccess,
                 const vl::db::Value& password = vl::db::Value(), int lgLedger = 0);
    void AddPatient(const QString& id, const QString& providerId);

private:
    std::unique_ptr<vl::test::ScriptedUi> ui_;
};

}  // namespace vl::core::test

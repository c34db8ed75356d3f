// The core fixture: its installation settings and the fresh database it opens.
#include "core/tests/CoreTest.h"

namespace vl::core::test {

vl::win::InstallSettings CoreDbTest::TestInstallSettings() {
    vl::win::InstallSettings s = TestSettings();
    s.ledgoraLogin = QStringLiteral("lglogin");
    s.ledgoraPassword = QStringLiteral("lg-secret");
    return s;
}

void CoreDbTest::SetUp() {
    SchedulerTest::SetUp();
    vl::win::SetInstallSettingsOverride(TestInstallSettings());
}

}  // namespace vl::core::test

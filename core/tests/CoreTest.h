#pragma once
// The fixture of the core tests: the scheduler's shared fixture before sign-in (an empty
// state with the main connection open on a fresh current-schema database), scripted
// messages and a fixed clock, with the Ledgora login of the installation settings set.

#include "core/dezazida.h"
#include "platform/db/Connection.h"
#include "platform/win/InstallSettings.h"
#include "testsupport/scheduler/SchedulerTest.h"

namespace vl::core::test {

inline constexpr int kTestShift = vl::test::SchedulerTest::kScrambleShift;
inline constexpr int kTestMaskBase = vl::test::SchedulerTest::kScrambleMaskBase;

class CoreDbTest : public vl::test::SchedulerTest {
protected:
    CoreDbTest() : SchedulerTest(Start::Connected) {}
    void SetUp() override;

public:
    // The fixture's installation settings.
    static vl::win::InstallSettings TestInstallSettings();
};

inline vl::win::InstallSettings TestInstallSettings() {
    return CoreDbTest::TestInstallSettings();
}

}  // namespace vl::core::test

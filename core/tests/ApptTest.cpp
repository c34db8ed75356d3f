// The appointment-service fixture: sign-in, providers and the stand-in calendar grid.
#include "core/tests/ApptTest.h"

namespace vl::core::test {

// Opens the base fixture's database first, then signs in P1, adds providers P1 and P2 and
// registers the grid as the current view; TearDown unregisters the grid before the base closes
// down.
void ApptTest::SetUp() {
    CoreDbTest::SetUp();
    SignIn(QStringLiteral("P1"), 3, 0);
    SchedulerState& s = State();
    s.CurrentView = 1;
    s.AuditLogOn = true;
    s.WindowsUser = QStringLiteral("tester");
    s.ComputerName = QStringLiteral("desk1");
    AddProvider(QStringLiteral("P1"), QStringLiteral("Jones"));
    AddProvider(QStringLiteral("P2"), QStringLiteral("Brown"));
    SetCurrentViewGrid(&grid);
}

void ApptTest::TearDown() {
    ClearCurrentViewGrid(&grid);
    CoreDbTest::TearDown();
}

}  // namespace vl::core::test

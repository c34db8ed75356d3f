// The day view with the windows of the reports and notes installed: its Reports menu and the
// slip command are enabled, the export submenu stays hidden, and the commands open the windows.

#include "views/day/tests/DayTest.h"

#include "core/dezazida.h"
#include "notes/DayViewWindows.h"
#include "views/common/ViewWindows.h"

#include <QAction>
#include <QDialog>
#include <QMenu>
#include <gtest/gtest.h>

namespace vl::views::day::test {

class InstalledWindowsTest : public DayTest {};

TEST_F(InstalledWindowsTest, ReportsAndSlipAreEnabledAndExportStaysHidden) {
    vl::notes::InstallOutputAndNotesForDayView();
    for (const char* name : {win::frmschrpt, win::frmpappt, win::frmmsdApt, win::frmSNoteType})
        EXPECT_TRUE(HasDayWindow(QString::fromLatin1(name))) << name;
    frmsched& view = View();
    for (QAction* a : {view.mnuRSchedule, view.mnuRCancel, view.mnuRCC, view.mnuFPrintA}) EXPECT_TRUE(a->isEnabled());
    EXPECT_FALSE(view.mnuFExport->menuAction()->isVisible());

    // Reports > Cancellation Report opens the report window on its kind.
    ui().ExpectDialog(QStringLiteral("frmschrpt"), [](QDialog* d) {
        EXPECT_EQ(d->windowTitle(), QStringLiteral("Cancellation Report"));
        return int(QDialog::Rejected);
    });
    view.mnuRCancel->trigger();
    EXPECT_EQ(vl::core::State().ReportKind, 2);
}

}  // namespace vl::views::day::test

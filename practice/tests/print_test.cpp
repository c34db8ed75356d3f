// The Ledgora calendar's printout, read back from PDF: the settings of dezazida.ini, the
// whole range of the loaded items, and no client name while names are hidden.

#include "core/dezazida.h"
#include "platform/controls/ctMDay.h"
#include "platform/print/VSPrinter.h"
#include "output/Reports.h"
#include "output/frmschrpt.h"
#include "platform/ui/Modal.h"
#include "views/common/ViewWindows.h"
#include "practice/lgreport.h"
#include "practice/tests/LGTest.h"
#include "testsupport/TempFolder.h"

#include <QComboBox>
#include <QDialog>
#include <QFile>
#include <QProcess>
#include <gtest/gtest.h>

namespace vl::practice::test {
namespace {

using vl::core::State;

// Turns a PDF into text with the external program pdftotext; "-layout" keeps the placing on the
// page and the final "-" sends the text to standard output. A missing program, more than 30
// seconds or an error code adds a failure, because with the empty string returned a check that a
// name is absent would pass.
QString PdfText(const QString& pdf) {
    QProcess p;
    p.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), pdf, QStringLiteral("-")});
    if (!p.waitForFinished(30000) || p.exitCode() != 0) {
        ADD_FAILURE() << "pdftotext failed";
        return QString();
    }
    return QString::fromUtf8(p.readAllStandardOutput());
}

class PrintTest : public LGTest {
protected:
    // Prints the grid and reads the page back. SetUpPrint has to come first, since it puts the
    // settings of the ini file on the grid that BuildPrintout then uses. Each call overwrites the
    // same PDF.
    QString Printed(vl::controls::ctMDay& grid) {
        View().SetUpPrint();
        vl::print::VSPrinter vp;
        grid.BuildPrintout(vp);
        const QString pdf = folder_.File("ledgora.pdf");
        EXPECT_TRUE(vp.SavePdf(pdf));
        return PdfText(pdf);
    }
    vl::test::TempFolder folder_;
};

TEST_F(PrintTest, DayPrintoutFromTheSettings) {
    State().SchedulerIni = folder_.File("dezazida.ini");
    QFile ini(State().SchedulerIni);
    ASSERT_TRUE(ini.open(QIODevice::WriteOnly));
    // Some keys are left out on purpose: the columns per page checked below are then the built-in
    // 5.
    ini.write("[PrintLayout]\r\nTitleAlign=2\r\nTimeUnits=2\r\nTitleFontSize=12\r\nTaskbar=y\r\n");
    ini.close();
    const int prov = AddProvider("Harper", "Alice");
    Appt a;
    a.client = AddClient("Smith", "John");
    a.provider = prov;
    a.code = AddCode("90834");
    // The usual day ends at minute 1079, so this appointment is printed only if the printout
    // follows the widened range.
    a.start = 1080;  // after the day's last hour
    AddAppt(a);
    const QString page = Printed(*View().ctMDay1);
    EXPECT_TRUE(page.contains("Schedule - Ledgora")) << page.toStdString();
    // The number of blanks that pdftotext puts between the weekday and the date can differ, so
    // both forms are accepted.
    EXPECT_TRUE(page.contains("Tuesday  March 12, 2024") || page.contains("Tuesday March 12, 2024"));
    EXPECT_TRUE(page.contains("Smith, John")) << "the late appointment is printed";
    EXPECT_TRUE(page.contains("6:45 PM"));
    EXPECT_FALSE(View().ctMDay1->PrintTaskbar()) << "only \"Y\" prints the taskbar";
    EXPECT_EQ(View().ctMDay1->PrintTitleAlign(), 2);
    EXPECT_EQ(View().ctMDay1->PrintTitleFont().pointSizeF(), 12.0);
    EXPECT_EQ(View().ctMDay1->PrintColumnsPerPage(), 5);

    State().HidePatientNames = true;
    // The names are put into the items when they are loaded, so the setting reaches the paper only
    // after a new load.
    View().LoadCalendar();
    EXPECT_FALSE(Printed(*View().ctMDay1).contains("Smith")) << "no client name on paper while names are hidden";
}

// Four appointments, of which the report's range takes three. The same variable is changed and
// saved again each time, so later rows keep the earlier changes: from the second on they are all
// charged and with Reyes.
TEST_F(PrintTest, LedgoraScheduleReport) {
    const int harper = AddProvider("Harper", "Alice");
    const int reyes = AddProvider("Reyes", "Carmen");
    const int code = AddCode("90834");
    Appt a;
    a.client = AddClient("Smith", "John");
    a.provider = harper;
    a.code = code;
    a.apptStatus = 4;
    AddAppt(a);
    a.provider = reyes;
    a.date = Day().addDays(1);
    a.status = QStringLiteral("C");
    AddAppt(a);
    a.date = Day().addDays(2);  // the range's last day counts whole
    // Minute 1410 is 23:30. A range that stopped at the start of its last day would lose this row,
    // while one that took in the following midnight would include the next one.
    a.start = 1410;
    AddAppt(a);
    a.date = Day().addDays(3);  // the day after the range
    a.start = 0;
    AddAppt(a);
    vl::output::ReportRequest r;
    r.from = Day();
    r.to = Day().addDays(2);
    vl::print::VSPrinter vp;
    ASSERT_TRUE(DoScheduleLG(vp, r));
    const QString pdf = folder_.File("report.pdf");
    ASSERT_TRUE(vp.SavePdf(pdf));
    const QString text = PdfText(pdf);
    EXPECT_TRUE(text.contains("Ledgora Schedule")) << text.toStdString();
    EXPECT_TRUE(text.contains("Harper, Alice") && text.contains("Reyes, Carmen"));
    EXPECT_TRUE(text.contains("Tuesday, March 12, 2024") && text.contains("Wednesday, March 13, 2024"));
    EXPECT_TRUE(text.contains("Thursday, March 14, 2024"));
    EXPECT_FALSE(text.contains("March 15"));
    EXPECT_TRUE(text.contains("Arrived") && text.contains("Charged"));
    EXPECT_EQ(text.count("Smith, John"), 3);

    // Without access to all providers the report is limited to LGProviderId, here Harper.
    State().AllProvidersAccess = 0;
    State().LGProviderId = harper;
    State().HidePatientNames = true;
    // The first printer already holds the full report, so the second run gets its own.
    vl::print::VSPrinter own;
    ASSERT_TRUE(DoScheduleLG(own, r));
    ASSERT_TRUE(own.SavePdf(pdf));
    const QString mine = PdfText(pdf);
    EXPECT_FALSE(mine.contains("Reyes")) << "only the user's own provider";
    EXPECT_FALSE(mine.contains("Smith")) << "no client names while they are hidden";
    // Harper's appointment is still listed by its status, so the missing names do not come from an
    // empty report.
    EXPECT_TRUE(mine.contains("Arrived"));
}

// Whether the report command is enabled depends on an installed report window and is settled when
// the calendar window is created. The test therefore drops the view between the two checks.
TEST_F(PrintTest, PrintReportOpensTheReportWindowOnTheLedgoraSchedule) {
    AddProvider("Harper", "Alice");
    RegisterLedgoraReport();
    EXPECT_FALSE(View().mnuFReport->isEnabled()) << "no report window installed";
    DropView();
    vl::views::SetDayWindow(QStringLiteral("frmschrpt"), [](const vl::views::HandOver&) {
        vl::output::ShowReportWindow();
        return QString();
    });
    ASSERT_TRUE(View().mnuFReport->isEnabled());
    int kind = 0;
    // The handler runs while the report window is open. It passes the kind out through the
    // captured variable, and its 0 is the window's result.
    ui().ExpectDialog("frmschrpt", [&kind](QDialog* d) {
        auto* w = static_cast<vl::output::frmschrpt*>(d);
        kind = w->Kind();
        EXPECT_TRUE(w->cboProvider->isHidden()) << "the report lists the user's Ledgora providers itself";
        return 0;
    });
    View().mnuFReport->trigger();
    EXPECT_EQ(kind, kReportLedgoraSchedule);
    // The window and the report are registered outside the fixture, so the test takes both out
    // again for those that follow.
    vl::views::SetDayWindow(QStringLiteral("frmschrpt"), {});
    vl::output::RegisterReport(kReportLedgoraSchedule, {});
}

}  // namespace
}  // namespace vl::practice::test

// The Ledgora calendar's printout, read back from PDF: the settings of dezazida.ini, the
// whole range of the loaded items, and no client name while names are hidden.

#include "core/dezazida.h"
#include "platform/controls/ctMDay.h"
#include "platform/print/VSPrinter.h"
#include "practice/tests/LGTest.h"
#include "testsupport/TempFolder.h"

#include <QFile>
#include <QProcess>
#include <gtest/gtest.h>

namespace vl::practice::test {
namespace {

using vl::core::State;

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
    ini.write("[PrintLayout]\r\nTitleAlign=2\r\nTimeUnits=2\r\nTitleFontSize=12\r\nTaskbar=y\r\n");
    ini.close();
    const int prov = AddProvider("Harper", "Alice");
    Appt a;
    a.client = AddClient("Smith", "John");
    a.provider = prov;
    a.code = AddCode("90834");
    a.start = 1080;  // after the day's last hour
    AddAppt(a);
    const QString page = Printed(*View().ctMDay1);
    EXPECT_TRUE(page.contains("Schedule - Ledgora")) << page.toStdString();
    EXPECT_TRUE(page.contains("Tuesday  March 12, 2024") || page.contains("Tuesday March 12, 2024"));
    EXPECT_TRUE(page.contains("Smith, John")) << "the late appointment is printed";
    EXPECT_TRUE(page.contains("6:45 PM"));
    EXPECT_FALSE(View().ctMDay1->PrintTaskbar()) << "only \"Y\" prints the taskbar";
    EXPECT_EQ(View().ctMDay1->PrintTitleAlign(), 2);
    EXPECT_EQ(View().ctMDay1->PrintTitleFont().pointSizeF(), 12.0);
    EXPECT_EQ(View().ctMDay1->PrintColumnsPerPage(), 5);

    State().HidePatientNames = true;
    View().LoadCalendar();
    EXPECT_FALSE(Printed(*View().ctMDay1).contains("Smith")) << "no client name on paper while names are hidden";
}

}  // namespace
}  // namespace vl::practice::test

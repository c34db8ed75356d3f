// The week and all-providers printouts read back from PDF: the print-layout keys, the
// printout starting at the grid's shown start so that early entries are on paper, the
// hidden names kept off it, and the screen's settings back afterwards.

#include "views/multi/tests/MultiTest.h"

#include "core/apptcodes.h"
#include "core/settings.h"
#include "platform/controls/ctMDay.h"
#include "platform/print/VSPrinter.h"
#include "testsupport/TempFolder.h"

#include <QProcess>
#include <gtest/gtest.h>

namespace vl::views::multi::test {
namespace {

using namespace vl::core;

// Drives a view's printing code into a printer object, saves the pages as a PDF in a temporary
// folder, and turns that file back into text with pdftotext, so the tests judge what is on paper
// and not what the grid holds. Print runs these steps in order and PdfText does the last one. If
// the tool does not finish in 30 seconds or ends with an error, a failure is recorded and the text
// is empty. The print settings come from an ini file in the same folder, which the tests write
// before the view reads them.
QString PdfText(const QString& pdf) {
    QProcess p;
    p.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), pdf, QStringLiteral("-")});
    if (!p.waitForFinished(30000) || p.exitCode() != 0) {
        ADD_FAILURE() << "pdftotext failed";
        return QString();
    }
    return QString::fromUtf8(p.readAllStandardOutput());
}

class PrintTest : public MultiTest {
protected:
    void SetUp() override {
        MultiTest::SetUp();
        // Points the settings at a file of this test alone, so each test starts without any print
        // keys.
        State().SchedulerIni = tmp.Path() + QStringLiteral("/dezazida.ini");
        AddProvider(QStringLiteral("P1"), QStringLiteral("Adams"));
        AddProvider(QStringLiteral("P2"), QStringLiteral("Baker"));
    }
    QString Print(const std::function<void(vl::print::VSPrinter&)>& build) {
        vl::print::VSPrinter vp;
        build(vp);
        const QString pdf = tmp.Path() + QStringLiteral("/out.pdf");
        // An EXPECT and not an ASSERT, because a function that returns a value cannot use gtest's
        // ASSERT macros.
        EXPECT_TRUE(vp.SavePdf(pdf));
        return PdfText(pdf);
    }
    vl::test::TempFolder tmp;
};

TEST_F(PrintTest, WeekPrintoutFromTheShownStartWithHiddenNamesOff) {
    Entry early;
    early.start = 420;  // 7:00, before the working day
    early.end = 450;
    early.text = QStringLiteral("Early, Earl");
    AddAppt(early);
    Entry meeting;
    meeting.ncolor = kColorActivity;
    // An activity has no patient, so its text is no patient's name and must stay readable while
    // names are hidden.
    meeting.patient = vl::db::Value();
    // 6:00, the earliest entry of the week, which is what moves the start of the grid and of the
    // printout to 6:00.
    meeting.start = 360;
    meeting.end = 390;
    meeting.text = QStringLiteral("Breakfast meeting");
    AddAppt(meeting);
    State().HidePatientNames = true;
    WriteIniString(State().SchedulerIni, QStringLiteral("PrintLayout"), QStringLiteral("PrintWeekends"), QStringLiteral("1"));
    frmweekv& w = Week();
    const QString text = Print([&](vl::print::VSPrinter& vp) { w.BuildPrintout(vp); });
    EXPECT_TRUE(text.contains(QStringLiteral("Breakfast"))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("6:00"))) << "the printout starts where the grid does";
    // The search also covers "Early", so neither part of the name may be on paper.
    EXPECT_FALSE(text.contains(QStringLiteral("Earl")));
    EXPECT_TRUE(text.contains(QStringLiteral("One, Pat")));
    EXPECT_TRUE(text.contains(QStringLiteral("Tuesday")) && text.contains(QStringLiteral("March 12, 2024")));
    // The week starts on Monday March 11, so its seventh day is Sunday March 17.
    EXPECT_TRUE(text.contains(QStringLiteral("Sun 3/17"))) << "weekends printed";
    vl::controls::ctMDay& g = *w.ctMDay1;
    EXPECT_EQ(g.PrintDays(), 7);
    EXPECT_EQ(g.DayHeaderFormat(), QStringLiteral("D M n"));
    EXPECT_TRUE(g.PrintTaskbar());
    // The item is found by its start, as only one row begins at 420; hiding the name for the print
    // must not change the grid's text for good.
    EXPECT_EQ(g.ItemText(ItemOf(g, static_cast<std::int32_t>(Count("SELECT nkeyid FROM appointments WHERE nStartTime = 420")))),
              QStringLiteral("Early, Earl"))
        << "the name is back on screen";
}

// The rows show how exactly the keys are read: weekends need "1" ("2" still gives 5 days), the
// taskbar needs a capital "Y", an empty title size gives 10 points and an unreadable one gives 1.
TEST_F(PrintTest, PrintLayoutKeys) {
    struct Case {
        QString weekends, taskbar, allCols, titleSize;
        int days, columnsPerPage;
        bool taskbarOn;
        double titlePoints;
    } cases[] = {
        {"", "", "", "", 5, 5, false, 10},
        {"2", "y", "3", "14", 5, 3, false, 14},
        {"1", "Y", "", "x", 7, 5, true, 1},
    };
    frmweekv& w = Week();
    frmall& a = All();
    for (const Case& c : cases) {
        const QString ini = State().SchedulerIni;
        WriteIniString(ini, QStringLiteral("PrintLayout"), QStringLiteral("PrintWeekends"), c.weekends);
        WriteIniString(ini, QStringLiteral("PrintLayout"), QStringLiteral("Taskbar"), c.taskbar);
        WriteIniString(ini, QStringLiteral("PrintLayout"), QStringLiteral("AllViewCols"), c.allCols);
        WriteIniString(ini, QStringLiteral("PrintLayout"), QStringLiteral("TitleFontSize"), c.titleSize);
        // Switched on before each case, so an off state afterwards can only come from the
        // settings.
        w.ctMDay1->SetPrintTaskbar(true);
        w.SetUpPrint();
        EXPECT_EQ(w.ctMDay1->PrintDays(), c.days) << c.weekends.toStdString();
        EXPECT_EQ(w.ctMDay1->PrintTaskbar(), c.taskbarOn) << c.taskbar.toStdString();
        EXPECT_EQ(w.ctMDay1->PrintTitleFont().pointSizeF(), c.titlePoints);
        EXPECT_EQ(w.ctMDay1->PrintTitleFont().family(), QStringLiteral("Arial"));
        // Undoes this view's print set-up before the next case changes the keys.
        w.RestoreAfterPrint();
        a.SetUpPrint();
        EXPECT_EQ(a.ctMDay1->PrintColumnsPerPage(), c.columnsPerPage) << c.allCols.toStdString();
        EXPECT_EQ(a.ctMDay1->PrintSubtitle(), QStringLiteral("Schedule - All Therapists"));
    }
}

// The only entry belongs to P2, so finding Adams shows that a provider's column is printed even
// when it is empty.
TEST_F(PrintTest, AllProvidersPrintoutHasEveryColumnFromTheShownStart) {
    Entry early;
    early.clinician = QStringLiteral("P2");
    early.ncolor = kColorAvailability;
    early.patient = vl::db::Value();
    // 6:30, earlier than any other entry, so it reaches the paper only if the printout starts
    // early enough.
    early.start = 390;
    early.end = 420;
    early.text = QStringLiteral("Early block");
    AddAppt(early);
    frmall& a = All();
    const QString text = Print([&](vl::print::VSPrinter& vp) { a.BuildPrintout(vp); });
    EXPECT_TRUE(text.contains(QStringLiteral("Early block"))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("Adams")));
    EXPECT_TRUE(text.contains(QStringLiteral("Baker")));
    EXPECT_TRUE(text.contains(QStringLiteral("Schedule - All Therapists")));
}

}  // namespace
}  // namespace vl::views::multi::test

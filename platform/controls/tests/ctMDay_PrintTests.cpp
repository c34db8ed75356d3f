// The grid's own printout, read back from PDF with pdftotext.

#include "platform/controls/ctMDay.h"
#include "platform/controls/tests/ctMDay_Fixture.h"
#include "platform/print/PreviewDialog.h"
#include "platform/print/VSPrinter.h"
#include "testsupport/ScriptedUi.h"
#include "testsupport/TempFolder.h"

#include <QDialog>
#include <QFileInfo>
#include <QPrintDialog>
#include <QPrintPreviewWidget>
#include <QPrinter>
#include <QPushButton>
#include <QProcess>
#include <gtest/gtest.h>

using namespace vl::controls;

namespace {

// The printout is checked by building it without a user, saving it as PDF and reading the text
// back page by page with the pdftotext program. A shared set-up gives a grid the title, hours and
// slot size, and each test then adds items or columns. Two tests build straight into a printer
// object, and the last goes through the preview and printer dialogs with scripted answers. If the
// program fails, the page reader records a failure and returns an empty list, so callers check the
// page count before they index into it.
QStringList PdfPages(const QString& pdf) {
    QProcess process;
    // The layout option keeps text that stands side by side on one line, and the last dash sends
    // the result to standard output.
    process.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), pdf, QStringLiteral("-")});
    if (!process.waitForFinished(30000) || process.exitCode() != 0) {
        ADD_FAILURE() << "pdftotext failed: " << process.readAllStandardError().toStdString();
        return {};
    }
    QStringList pages = QString::fromUtf8(process.readAllStandardOutput()).split(QLatin1Char('\f'));
    // pdftotext ends each page with a form feed, so splitting leaves an empty piece after the last
    // page. Without this step one page would count as two.
    if (!pages.isEmpty() && pages.last().trimmed().isEmpty()) pages.removeLast();
    return pages;
}

// The day view's set-up of a printout.
void SetUpDay(ctMDay& grid) {
    grid.SetShownDate(QDate(2026, 12, 14));
    grid.SetViewStart(480);
    grid.SetViewEnd(1079);
    // Working hours are narrower than the hours shown and printed, so a printout that wrongly
    // followed them would miss 8:00 AM and 5:45 PM.
    grid.SetWorkStart(540);
    grid.SetWorkEnd(1020);
    grid.PrintTitleFont().setFamily("Arial");
    grid.PrintTitleFont().setBold(true);
    grid.PrintTitleFont().setPointSizeF(8.25);
    grid.SetPrintTitleAlign(2);
    grid.SetPrintStart(480);
    grid.SetPrintEnd(1080);
    grid.SetPrintTitle("Monday  December 14, 2026");
    grid.SetPrintSubtitle("Adams, Jane");
    // Value 2 stands for 15-minute rows and 0, used further down, for five-minute rows.
    grid.SetPrintTimeUnits(2);
    grid.SetPrintFlag(false);
}

TEST(GridPrint, DayPrintoutShowsTitleHoursAndItems) {
    ctMDay grid;
    SetUpDay(grid);
    const int i = grid.AddItem(600, 660, grid.ShownDate(), "Smith, Anna", "11");
    grid.SetItemColor(i, 16711680);
    grid.AddItem(840, 870, grid.ShownDate(), "Brown", "12");
    grid.AddItem(1200, 1230, grid.ShownDate(), "LateEvening", "13");  // after the printed hours
    grid.ShadeRange(480, 539, grid.ShownDate(), 0, 8421504);

    vl::print::VSPrinter vp;
    grid.BuildPrintout(vp);
    vl::test::TempFolder dir;
    const QString pdf = dir.File("day.pdf");
    ASSERT_TRUE(vp.SavePdf(pdf));
    // The temporary folder is meant for the test alone, so a second copy goes to the artefact
    // folder.
    vp.SavePdf(vl::controls::test::ArtefactFolder() + "/ctMDay_print.pdf");  // for a person to look at
    const QStringList pages = PdfPages(pdf);
    ASSERT_EQ(pages.size(), 1);  // 8:00 to 6:00 in quarter hours: one US Letter page
    QProcess info;
    info.start(QStringLiteral("pdfinfo"), {pdf});
    ASSERT_TRUE(info.waitForFinished(30000));
    EXPECT_TRUE(QString::fromUtf8(info.readAllStandardOutput()).contains(QStringLiteral("612 x 792 pts (letter)")));
    const QString& page = pages.first();
    // pdftotext may shorten the double space in the title, so either spacing passes.
    EXPECT_TRUE(page.contains("Monday  December 14, 2026") || page.contains("Monday December 14, 2026")) << page.toStdString();
    EXPECT_TRUE(page.contains("Adams, Jane"));
    EXPECT_TRUE(page.contains("8:00 AM"));
    // The print end of 1080 is exclusive. The last row starts at 1065, which is 5:45 PM, and no
    // row is labelled 6:00 PM.
    EXPECT_TRUE(page.contains("5:45 PM"));
    EXPECT_FALSE(page.contains("6:00 PM"));
    EXPECT_TRUE(page.contains("Smith, Anna"));
    EXPECT_TRUE(page.contains("Brown"));
    EXPECT_FALSE(page.contains("LateEvening"));
    EXPECT_TRUE(page.contains("Page 1"));
}

TEST(GridPrint, LongDaysAndManyColumnsBreakOntoPagesThatRepeatTheTitle) {
    ctMDay grid;
    SetUpDay(grid);
    for (const char* name : {"Adams", "Baker", "Clark", "Dunn", "Evans", "Ford", "Gray"})
        grid.AddColumn(QString::fromLatin1(name));
    const int i = grid.AddItem(600, 630, QDate(), "InGray", "1");
    // The item sits in the seventh column, so its text can appear only on the third page.
    grid.SetItemColumn(i, 7);
    grid.SetPrintColumnsPerPage(3);

    vl::print::VSPrinter vp;
    grid.BuildPrintout(vp);
    EXPECT_EQ(vp.PageCount(), 3);  // 3 + 3 + 1 columns
    vl::test::TempFolder dir;
    ASSERT_TRUE(vp.SavePdf(dir.File("all.pdf")));
    const QStringList pages = PdfPages(dir.File("all.pdf"));
    ASSERT_EQ(pages.size(), 3);
    // The subtitle puts "Adams" on every page, so Clark and Dunn are the names that show the break
    // after the third column.
    EXPECT_TRUE(pages[0].contains("Adams") && pages[0].contains("Clark") && !pages[0].contains("Dunn"));
    EXPECT_TRUE(pages[2].contains("Gray") && pages[2].contains("InGray"));
    for (const QString& p : pages) EXPECT_TRUE(p.contains("Adams, Jane"));

    // Five-minute slots over ten hours need more than one page down.
    grid.SetPrintTimeUnits(0);
    // Nine columns per page is more than the seven present, so extra pages can come only from the
    // height: 600 minutes in steps of five make 120 rows.
    grid.SetPrintColumnsPerPage(9);
    vl::print::VSPrinter tall;
    grid.BuildPrintout(tall);
    EXPECT_GE(tall.PageCount(), 2);
}

// The printout opens in the preview first; its Print goes on to the printer choice and
// closes the preview once printed.
TEST(GridPrint, PrintScheduleShowsThePreviewThenThePrinterChoice) {
    vl::test::TempFolder dir;
    const QString pdf = dir.File("printed.pdf");
    ctMDay grid;
    SetUpDay(grid);
    grid.AddItem(600, 660, grid.ShownDate(), "Smith, Anna", "11");
    // This answers the printer choice by sending the output to a PDF file, so no real printer is
    // needed. Any other kind of dialog is rejected.
    const auto toPdf = [&](QDialog* d) {
        auto* dialog = qobject_cast<QPrintDialog*>(d);
        if (!dialog) return int(QDialog::Rejected);
        dialog->printer()->setOutputFormat(QPrinter::PdfFormat);
        dialog->printer()->setOutputFileName(pdf);
        return int(QDialog::Accepted);
    };
    {
        vl::test::ScriptedUi ui;
        bool closedByPrint = false;
        ui.ExpectDialog("PreviewDialog", [&](QDialog* d) {
            auto* preview = qobject_cast<vl::print::PreviewDialog*>(d);
            if (!preview) return int(QDialog::Rejected);
            // The preview lays out its pages when updated, so this comes before the page count is
            // read.
            preview->preview->updatePreview();
            EXPECT_EQ(preview->preview->pageCount(), 1);
            EXPECT_FALSE(QFileInfo::exists(pdf)) << "nothing printed before the user asks";
            // The click returns only after the printer choice has been answered, so the next line
            // already sees whether printing closed the preview.
            preview->cmdPrint->click();
            closedByPrint = !preview->isVisible() && preview->result() == QDialog::Accepted;
            // Passing on the preview's own result makes PrintSchedule's answer depend on what the
            // Print button did, not on the script.
            return preview->result();
        });
        ui.ExpectDialog("PrintDialog", toPdf);
        EXPECT_TRUE(grid.PrintSchedule());
        EXPECT_TRUE(closedByPrint);
    }
    ASSERT_TRUE(QFileInfo::exists(pdf));
    // value(0) gives an empty string when there are no pages, so a failed read fails the check and
    // doesn't index out of range.
    EXPECT_TRUE(PdfPages(pdf).value(0).contains("Smith, Anna"));

    // Closed unprinted, or the printer choice cancelled: nothing printed, and the preview
    // stays open after a cancelled choice.
    {
        vl::test::ScriptedUi ui;
        ui.ExpectDialog("PreviewDialog", [](QDialog*) { return int(QDialog::Rejected); });
        EXPECT_FALSE(grid.PrintSchedule());
    }
    vl::test::ScriptedUi ui;
    ui.ExpectDialog("PreviewDialog", [](QDialog* d) {
        qobject_cast<vl::print::PreviewDialog*>(d)->cmdPrint->click();
        // A cancelled printer choice leaves the preview open for another try. The script then
        // closes it, and PrintSchedule reports false.
        EXPECT_TRUE(d->isVisible());
        return int(QDialog::Rejected);
    });
    ui.ExpectDialog("PrintDialog", [](QDialog*) { return int(QDialog::Rejected); });
    EXPECT_FALSE(grid.PrintSchedule());
}

}  // namespace

// The HTML export of a day and of a week (opened through the launch seam on request) and the
// appointment slip with the practice's notice.

#include "output/tests/OutputTest.h"

#include "core/settings.h"
#include "output/HtmlExport.h"
#include "output/frmpappt.h"
#include "platform/print/VSPrinter.h"

#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPrintDialog>
#include <QPrinter>
#include <QPushButton>
#include <gtest/gtest.h>

namespace vl::output::test {

using vl::core::State;

class ExportTest : public OutputTest {};

TEST_F(ExportTest, DayExportIsWrittenToDocumentsAndOpenedOnRequest) {
    Entry jane = Jane();
    jane.text = QStringLiteral("Doe, Jane <new> & co");
    AddAppt(jane);
    Entry tomorrow;
    tomorrow.date = Day().addDays(1);
    tomorrow.text = QStringLiteral("Tomorrow, Tim");
    AddAppt(tomorrow);

    HtmlExportRequest request{QStringLiteral("P1"), Day(), 1, {}};
    const QString path = State().DataFolder + QStringLiteral("/Documents/Schedule_P1_20240312.htm");
    ui().ExpectMessage(QStringLiteral("The schedule was saved as %1.\n\nOpen it now?").arg(path), QStringLiteral("HTML Export"),
                       vl::ui::vbYes);
    EXPECT_EQ(ExportScheduleHtml(request), path);
    ASSERT_EQ(ui().Opened().size(), 1);
    EXPECT_EQ(ui().Opened().first(), path);
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QString html = QString::fromUtf8(file.readAll());
    EXPECT_TRUE(html.contains(QStringLiteral("Schedule of One, Pat")));
    EXPECT_TRUE(html.contains(QStringLiteral("Tuesday, March 12, 2024")));
    EXPECT_TRUE(html.contains(QStringLiteral("Doe, Jane &lt;new&gt; &amp; co")));  // escaped, not markup
    EXPECT_FALSE(html.contains(QStringLiteral("Tomorrow, Tim")));
    QFile::copy(path, Artefact(QStringLiteral("export_day.htm")));

    // No: written, not opened.
    ui().ExpectMessage(QStringLiteral("The schedule was saved as %1.\n\nOpen it now?").arg(path), QStringLiteral("HTML Export"),
                       vl::ui::vbNo);
    EXPECT_EQ(ExportScheduleHtml(request), path);
    EXPECT_EQ(ui().Opened().size(), 1);
}

TEST_F(ExportTest, WeekExportListsEachDayWithTheCallersServiceRow) {
    AddAppt(Jane());
    Entry friday;
    friday.date = Day().addDays(3);
    friday.text = QStringLiteral("Friday, Fay");
    AddAppt(friday);
    HtmlExportRequest request{QStringLiteral("P1"), QDate(2024, 3, 11), 5, [](const ScheduleRow& r) {
                                  return QStringList{QString(), QStringLiteral("Service row of ") + r.text};
                              }};
    const QString path = WriteScheduleHtml(request);
    ASSERT_FALSE(path.isEmpty());
    EXPECT_TRUE(path.endsWith(QStringLiteral("Schedule_P1_20240311_5.htm")));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QString html = QString::fromUtf8(file.readAll());
    const qsizetype monday = html.indexOf(QStringLiteral(">Monday, March 11, 2024<"));
    const qsizetype tuesday = html.indexOf(QStringLiteral(">Tuesday, March 12, 2024<"));
    const qsizetype friday1 = html.indexOf(QStringLiteral(">Friday, March 15, 2024<"));
    EXPECT_LT(monday, tuesday);
    EXPECT_LT(tuesday, html.indexOf(QStringLiteral("Service row of Doe, Jane")));
    EXPECT_LT(html.indexOf(QStringLiteral("Service row of Doe, Jane")), friday1);
    EXPECT_LT(friday1, html.indexOf(QStringLiteral("Service row of Friday, Fay")));
    EXPECT_FALSE(html.contains(QStringLiteral("Saturday")));
    QFile::copy(path, Artefact(QStringLiteral("export_week.htm")));
}

TEST_F(ExportTest, FolderThatCannotBeMadeIsReported) {
    // The data folder is a file: Documents cannot be made under it.
    State().DataFolder = folder.Write(QStringLiteral("plainfile"), QByteArray("x"));
    ui().ExpectMessage(QStringLiteral("Unable to create the folder %1/Documents.").arg(State().DataFolder),
                       QStringLiteral("HTML Export"), vl::ui::vbOK);
    EXPECT_TRUE(ExportScheduleHtml(HtmlExportRequest{QStringLiteral("P1"), Day(), 1, {}}).isEmpty());
}

TEST_F(ExportTest, SlipPrintsTheSelectedEntryWithTheNoticeAndKeepsTheNotice) {
    folder.Write(QStringLiteral("dezazida.ini"), QByteArray("[General]\r\nNotice=Please call 24 hours ahead.\r\n"));
    Entry jane = Jane();
    jane.location = QStringLiteral("Main Office");
    grid.key = AddAppt(jane);
    grid.selected = 1;

    frmpappt slip;
    ASSERT_TRUE(slip.Load());
    EXPECT_EQ(slip.txtNotice->text(), QStringLiteral("Please call 24 hours ahead."));
    EXPECT_TRUE(slip.lblAppt->text().contains(QStringLiteral("Doe, Jane")));
    slip.txtNotice->setText(QStringLiteral("Missed visits without 24 hours notice are charged."));
    const QString pdf = Artefact(QStringLiteral("slip.pdf"));
    QFile::remove(pdf);
    ui().ExpectDialog(QStringLiteral("PrintDialog"), [&pdf](QDialog* d) {
        QPrinter* printer = static_cast<QPrintDialog*>(d)->printer();
        printer->setOutputFormat(QPrinter::PdfFormat);
        printer->setOutputFileName(pdf);
        return int(QDialog::Accepted);
    });
    slip.cmdPrint->click();
    const QString text = PdfText(pdf);
    for (const char* part : {"Appointment Reminder", "Patient: Doe, Jane", "Provider: One, Pat", "Date: Tuesday, March 12, 2024",
                             "Time: 9:00 AM - 10:00 AM", "Location: Main Office",
                             "Missed visits without 24 hours notice are charged."})
        EXPECT_TRUE(text.contains(QString::fromUtf8(part))) << part << "\n" << text.toStdString();
    EXPECT_EQ(vl::core::ReadIniString(State().SchedulerIni, QStringLiteral("General"), QStringLiteral("Notice")),
              QStringLiteral("Missed visits without 24 hours notice are charged."));
    EXPECT_EQ(slip.result(), int(QDialog::Accepted));
}

TEST_F(ExportTest, SlipWithoutSelectionOrWithAVanishedEntryOpensNot) {
    grid.selected = 0;
    ui().ExpectMessage(QStringLiteral("No Appointment Time is Currently Selected"), QStringLiteral("Warning"), vl::ui::vbOK);
    EXPECT_FALSE(frmpappt().Load());
    grid.selected = 1;
    grid.key = 999999;
    ui().ExpectMessage(QStringLiteral("This appointment no longer exists. Another user may have deleted it."),
                       QStringLiteral("Warning"), vl::ui::vbOK);
    EXPECT_FALSE(frmpappt().Load());
}

}  // namespace vl::output::test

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

// The HTML tests store entries, call the export with a request and search the written file; the
// slip tests select an entry through the fake grid, run the dialog and read back the PDF and the
// ini file. Messages and print dialogs are scripted, so each expectation has to be queued before
// the call that raises it. ExportScheduleHtml asks whether to open the file, while
// WriteScheduleHtml is used where just the file and its path matter.
class ExportTest : public OutputTest {
protected:
    static HtmlExportRequest Request(const QDate& first, int days) {
        HtmlExportRequest r;
        r.providerId = QStringLiteral("P1");
        r.first = first;
        r.days = days;
        return r;
    }
};

TEST_F(ExportTest, DayExportIsWrittenToDocumentsAndOpenedOnRequest) {
    Entry jane = Jane();
    // The text mixes characters that mean something in HTML with the two separators of the
    // engine's table text. The part "co; a|b" has to arrive as "co, a/b", since a raw semicolon or
    // bar would break up the row.
    jane.text = QStringLiteral("Doe, Jane <new> & co; a|b");
    AddAppt(jane);
    Entry tomorrow;
    // An entry on the following day shows that a request for one day stops at that day.
    tomorrow.date = Day().addDays(1);
    tomorrow.text = QStringLiteral("Tomorrow, Tim");
    AddAppt(tomorrow);

    HtmlExportRequest request = Request(Day(), 1);
    // The file name is made of the provider and the first day: P1 and March 12, 2024 give
    // Schedule_P1_20240312. The week test below expects the number of days at the end as well, as
    // in 20240311_5.
    const QString path = State().DataFolder + QStringLiteral("/Documents/Schedule_P1_20240312.htm");
    ui().ExpectMessage(QStringLiteral("The schedule was saved as %1.\n\nOpen it now?").arg(path), QStringLiteral("HTML Export"),
                       vl::ui::vbYes);
    EXPECT_EQ(ExportScheduleHtml(request), path);
    // The assertion ends the test when nothing was opened, since first() must not be called on an
    // empty list.
    ASSERT_EQ(ui().Opened().size(), 1);
    EXPECT_EQ(ui().Opened().first(), path);
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QString html = QString::fromUtf8(file.readAll());
    EXPECT_TRUE(html.contains(QStringLiteral("<title>Schedule of One, Pat</title>"))) << html.toStdString();
    EXPECT_TRUE(html.contains(QStringLiteral("Tuesday, March 12, 2024")));
    // Escaped, not markup; the table's separators kept readable.
    EXPECT_TRUE(html.contains(QStringLiteral("Doe, Jane &lt;new&gt; &amp; co, a/b")));
    EXPECT_FALSE(html.contains(QStringLiteral("Tomorrow, Tim")));
    QFile::copy(path, Artefact(QStringLiteral("export_day.htm")));

    // No: written, not opened.
    ui().ExpectMessage(QStringLiteral("The schedule was saved as %1.\n\nOpen it now?").arg(path), QStringLiteral("HTML Export"),
                       vl::ui::vbNo);
    EXPECT_EQ(ExportScheduleHtml(request), path);
    // The list of opened files runs on through the test, so a count that is still 1 means the
    // second export opened nothing.
    EXPECT_EQ(ui().Opened().size(), 1);
}

TEST_F(ExportTest, WeekExportFillsTheCallersEngineAndLetsItAddRowsUnderEachEntry) {
    AddAppt(Jane());  // Tuesday 9:00, "90834|"
    Entry second = Jane();
    // Times are minutes since midnight: 600 to 660 is the row "10:00 AM - 11:00 AM" looked for
    // below.
    second.start = 600;
    second.end = 660;
    second.text = QStringLiteral("Roe, Rick");
    second.capptNote = QStringLiteral("90837|first visit");
    AddAppt(second);
    Entry friday;
    friday.date = Day().addDays(3);
    friday.text = QStringLiteral("Friday, Fay");
    // A NULL note, which has to reach the callback as an empty string.
    friday.capptNote = vl::db::Value();
    AddAppt(friday);

    vl::print::VSPrinter engine;
    struct Call {
        QString format, note;
        bool shade;
    };
    QList<Call> calls;
    // Monday, March 11 is the day before Day(), and five days run to Friday, March 15. Two entries
    // fall on Tuesday and one on Friday; the other days stay empty.
    HtmlExportRequest request = Request(QDate(2024, 3, 11), 5);
    request.printer = &engine;
    // The call is recorded before the row is added, so the rows are numbered 1, 2, 3 and their
    // place in the file shows which entry each belongs to.
    request.addRows = [&](const QString& format, const QString& note, bool shade) {
        calls.append({format, note, shade});
        engine.AddTable(format, QString(), QStringLiteral("||added %1;").arg(calls.size()), std::nullopt, std::nullopt, true);
    };
    const QString path = WriteScheduleHtml(request);
    ASSERT_FALSE(path.isEmpty());
    EXPECT_TRUE(path.endsWith(QStringLiteral("Schedule_P1_20240311_5.htm")));
    EXPECT_TRUE(engine.ExportFile().isEmpty());  // the engine writes no later document
    EXPECT_FALSE(engine.Doc().blocks.isEmpty());

    // Every second entry of a day is shaded; the caller gets each entry's note as stored.
    ASSERT_EQ(calls.size(), 3);
    const QString format = QStringLiteral("2000|4400|2960;");
    // Shading starts afresh each day: the second Tuesday entry is shaded, but Friday's is not,
    // being the first of its day although the third overall.
    const Call expected[] = {{format, QStringLiteral("90834|"), false},
                             {format, QStringLiteral("90837|first visit"), true},
                             {format, QString(), false}};
    for (int k = 0; k < 3; ++k) {
        EXPECT_EQ(calls[k].format, expected[k].format) << k;
        EXPECT_EQ(calls[k].note, expected[k].note) << k;
        EXPECT_EQ(calls[k].shade, expected[k].shade) << k;
    }

    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QString html = QString::fromUtf8(file.readAll());
    // In order: each day's heading, then each entry's row with the rows added after it.
    QList<qsizetype> at;
    // The parts are listed in the order they must have in the file. Monday's heading is among them
    // although the day has no entry, and the shaded row is matched by its color together with its
    // time.
    for (const char* part : {">Monday, March 11, 2024<", ">Tuesday, March 12, 2024<", "Doe, Jane", ">added 1<",
                             "background-color:#c0c0ff\"><td style=\"text-align:left\">10:00 AM - 11:00 AM<", "Roe, Rick",
                             ">added 2<", ">Friday, March 15, 2024<", "Friday, Fay", ">added 3<"}) {
        at << html.indexOf(QString::fromUtf8(part));
        // A part that is not found gives -1 and fails here.
        EXPECT_GT(at.last(), 0) << part;
        if (at.size() > 1) {
            EXPECT_LT(at[at.size() - 2], at.last()) << part;
        }
    }
    EXPECT_EQ(html.count(QStringLiteral("<table")), 2);  // one table a day with entries
    EXPECT_FALSE(html.contains(QStringLiteral("Saturday")));
    QFile::copy(path, Artefact(QStringLiteral("export_week.htm")));
}

TEST_F(ExportTest, FolderThatCannotBeMadeIsReported) {
    // The data folder is a file: Documents cannot be made under it.
    State().DataFolder = folder.Write(QStringLiteral("plainfile"), QByteArray("x"));
    ui().ExpectMessage(QStringLiteral("Unable to create the folder %1/Documents.").arg(State().DataFolder),
                       QStringLiteral("HTML Export"), vl::ui::vbOK);
    // An empty path is how the export tells its caller that no file was written.
    EXPECT_TRUE(ExportScheduleHtml(Request(Day(), 1)).isEmpty());
}

TEST_F(ExportTest, SlipPrintsTheSelectedEntryWithTheNoticeAndKeepsTheNotice) {
    folder.Write(QStringLiteral("dezazida.ini"), QByteArray("[General]\r\nNotice=Please call 24 hours ahead.\r\n"));
    Entry jane = Jane();
    jane.location = QStringLiteral("Main Office");
    // AddAppt returns the key of the stored entry, which Load reads back through ItemKey; without
    // selected = 1 Load would stop at the missing selection.
    grid.key = AddAppt(jane);
    grid.selected = 1;

    frmpappt slip;
    ASSERT_TRUE(slip.Load());
    EXPECT_EQ(slip.txtNotice->text(), QStringLiteral("Please call 24 hours ahead."));
    EXPECT_TRUE(slip.lblAppt->text().contains(QStringLiteral("Doe, Jane")));
    // The text differs from the one loaded, which is what makes cmdPrint_Click write it to the ini
    // file.
    slip.txtNotice->setText(QStringLiteral("Missed visits without 24 hours notice are charged."));
    const QString pdf = Artefact(QStringLiteral("slip.pdf"));
    // A PDF left by an earlier run is removed, so the text read below can come from this print
    // alone.
    QFile::remove(pdf);
    ExpectPrintToPdf(pdf);
    // The click runs cmdPrint_Click before it returns, so the notice is stored and the slip
    // printed when the checks begin.
    slip.cmdPrint->click();
    const QString text = PdfText(pdf);
    for (const char* part : {"Appointment Reminder", "Patient: Doe, Jane", "Provider: One, Pat", "Date: Tuesday, March 12, 2024",
                             "Time: 9:00 AM - 10:00 AM", "Location: Main Office",
                             "Missed visits without 24 hours notice are charged."})
        EXPECT_TRUE(text.contains(QString::fromUtf8(part))) << part << "\n" << text.toStdString();
    EXPECT_EQ(vl::core::ReadIniString(State().SchedulerIni, QStringLiteral("General"), QStringLiteral("Notice")),
              QStringLiteral("Missed visits without 24 hours notice are charged."));
    // The dialog accepts itself after PrintDocument has returned true.
    EXPECT_EQ(slip.result(), int(QDialog::Accepted));
}

// A notice in letters the code page lacks is remembered as typed, and the rest of the file
// (its Windows-1252 "é" too) stays readable.
TEST_F(ExportTest, SlipNoticeKeepsLettersTheCodePageLacks) {
    // The byte E9 is "é" in Windows-1252 but not valid UTF-8 in this place, so reading "Café"
    // shows that the old encoding is recognized.
    folder.Write(QStringLiteral("dezazida.ini"), QByteArray("[General]\r\nNotice=Caf\xE9\r\n[PrintLayout]\r\nTitleFont=Arial\r\n"));
    grid.key = AddAppt(Jane());
    grid.selected = 1;
    // Windows-1252 has "ë" but not "张", so the notice cannot be stored in the file's old encoding.
    const QString notice = QString::fromUtf8("Zoë 张, please call ahead");
    {
        // This dialog is gone before the next one loads, so the notice found there has come from
        // the file.
        frmpappt slip;
        ASSERT_TRUE(slip.Load());
        EXPECT_EQ(slip.txtNotice->text(), QString::fromUtf8("Café"));
        slip.txtNotice->setText(notice);
        ExpectPrintToPdf(Artefact(QStringLiteral("slip_notice.pdf")));
        slip.cmdPrint->click();
    }
    frmpappt next;
    ASSERT_TRUE(next.Load());
    EXPECT_EQ(next.txtNotice->text(), notice);
    // A value in another section has to survive the rewriting of the notice.
    EXPECT_EQ(vl::core::ReadIniString(State().SchedulerIni, QStringLiteral("PrintLayout"), QStringLiteral("TitleFont")), "Arial");
    // These three bytes are the UTF-8 byte order mark: the file has changed from Windows-1252 to
    // UTF-8.
    EXPECT_TRUE(folder.Read(QStringLiteral("dezazida.ini")).startsWith("\xEF\xBB\xBF"));
}

TEST_F(ExportTest, SlipWithoutSelectionOrWithAVanishedEntryOpensNot) {
    grid.selected = 0;
    ui().ExpectMessage(QStringLiteral("No Appointment Time is Currently Selected"), QStringLiteral("Warning"), vl::ui::vbOK);
    EXPECT_FALSE(frmpappt().Load());
    // With an item selected, Load gets past its first check. The test stores no entry with the key
    // set below, so the read succeeds but comes back empty.
    grid.selected = 1;
    grid.key = 999999;
    ui().ExpectMessage(QStringLiteral("This appointment no longer exists. Another user may have deleted it."),
                       QStringLiteral("Warning"), vl::ui::vbOK);
    EXPECT_FALSE(frmpappt().Load());
}

}  // namespace vl::output::test

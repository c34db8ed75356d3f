// Every file written with patient names (the HTML and iCalendar exports, the slip and a
// report printed to a file) is its owner's alone, and so is a folder made for it, whatever
// the umask.

#include "output/tests/OutputTest.h"

#include "core/dezazida.h"
#include "output/HtmlExport.h"
#include "output/Reports.h"
#include "output/frmiCalExport.h"
#include "output/frmpappt.h"
#include "output/frmschrpt.h"
#include "platform/controls/ctDEdit.h"
#include "platform/controls/ctDateSerial.h"

#include <QDir>
#include <QFile>
#include <QPushButton>
#include <QRadioButton>
#include <gtest/gtest.h>

#include <functional>
#include <sys/stat.h>

namespace vl::output::test {
namespace {

using vl::core::State;

// Gives the permission bits of a path, or -1 when it cannot be read, a value no mode can equal.
// The mask drops the file type: a regular file's 0100600 becomes 0600.
int ModeOf(const QString& path) {
    struct stat st {};
    if (::stat(QFile::encodeName(path).constData(), &st) != 0) return -1;
    return static_cast<int>(st.st_mode & 07777);
}

// Guards the umask, which belongs to the whole process: the test changes it, and TearDown puts the
// old one back even after a failed assertion.
class PrivateFilesTest : public OutputTest {
protected:
    void TearDown() override {
        ::umask(oldUmask_);
        OutputTest::TearDown();
    }
    // The umask can be read only by setting it. This runs while the fixture is constructed, so
    // SetUp already works under 022.
    mode_t oldUmask_ = ::umask(022);
};

// Runs four ways of writing a file under two umasks and checks the modes after each. The table's
// functions only drive the windows; the checks are shared by the loop.
TEST_F(PrivateFilesTest, EveryFileWithPatientNamesIsTheOwnersAlone) {
    grid.key = AddAppt(Jane());
    grid.selected = 1;
    const QString documents = State().DataFolder + QStringLiteral("/Documents");
    struct Case {
        const char* name;
        QString path;
        bool inNewFolder;  // the writer makes Documents
        std::function<void(const QString&)> write;
    };
    const Case cases[] = {
        {"HTML export", documents + QStringLiteral("/Schedule_P1_20240312.htm"), true,
         [&](const QString& path) {
             // This export takes no path, so the path in the table has to match the name it builds
             // from provider and first day.
             HtmlExportRequest r;
             r.providerId = QStringLiteral("P1");
             r.first = Day();
             // Answering No keeps the test from opening the page in another program.
             ui().ExpectMessage(QStringLiteral("The schedule was saved as %1.\n\nOpen it now?").arg(path),
                                QStringLiteral("HTML Export"), vl::ui::vbNo);
             EXPECT_EQ(ExportScheduleHtml(r), path);
         }},
        {"iCalendar export", documents + QStringLiteral("/Appointments.ics"), true,
         [&](const QString& path) {
             ICalRequest handOver;
             handOver.shownDate = Day();
             frmiCalExport dialog(handOver);
             dialog.optToday->setChecked(true);
             ui().ExpectSaveFile(path).ExpectMessage(QStringLiteral("1 appointment was exported to %1.").arg(path),
                                                     QStringLiteral("iCalendar Export"), vl::ui::vbOK);
             dialog.cmdExport->click();
         }},
        {"the slip printed to a file", folder.File(QStringLiteral("slip.pdf")), false,
         [&](const QString& path) {
             frmpappt slip;
             // A failed ASSERT leaves only this function; the loop then notices the missing file.
             ASSERT_TRUE(slip.Load());
             ExpectPrintToPdf(path);
             slip.cmdPrint->click();
         }},
        {"a report printed to a file", folder.File(QStringLiteral("report.pdf")), false,
         [&](const QString& path) {
             // Set before the window is made, since Load decides by it what to show.
             State().ReportKind = kReportSchedule;
             frmschrpt form;
             ASSERT_TRUE(form.Load());
             form.txtFrom->SetDateValue(vl::controls::DateToSerial(Day()));
             form.txtTo->SetDateValue(vl::controls::DateToSerial(Day()));
             ExpectPrintToPdf(path);
             form.cmdPrint->click();
         }},
    };
    // Plain creation would give 0644 under 022 and 0666 under 0, so 0600 has to be asked for by
    // the writer.
    for (const mode_t mask : {mode_t(022), mode_t(0)}) {
        ::umask(mask);
        for (const Case& c : cases) {
            SCOPED_TRACE(QStringLiteral("%1, umask %2").arg(QString::fromUtf8(c.name)).arg(mask, 3, 8, QChar('0')).toStdString());
            // Removed before each case, so the folder checked below was made under the current
            // umask and not by an earlier case.
            QDir(documents).removeRecursively();
            QFile::remove(c.path);
            ASSERT_EQ(::chmod(QFile::encodeName(State().DataFolder).constData(), 0755), 0);
            c.write(c.path);
            // Nothing pending means that each expected message and dialog did appear.
            EXPECT_EQ(ui().Pending(), 0);
            ASSERT_TRUE(QFile::exists(c.path));
            EXPECT_EQ(ModeOf(c.path), 0600);
            if (c.inNewFolder) EXPECT_EQ(ModeOf(documents), 0700);
            QFile file(c.path);
            ASSERT_TRUE(file.open(QIODevice::ReadOnly));
            const QByteArray bytes = file.readAll();
            // Text in a PDF is not readable as plain bytes, so it goes through PdfText. Finding
            // the name proves that the file checked is one with patient data.
            if (c.path.endsWith(QStringLiteral(".pdf")))
                EXPECT_TRUE(PdfText(c.path).contains(QStringLiteral("Jane")));
            else
                EXPECT_TRUE(bytes.contains("Jane"));  // the calendar escapes the comma
        }
    }
}

}  // namespace
}  // namespace vl::output::test

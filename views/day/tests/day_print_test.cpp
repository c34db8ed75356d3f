// The day's printout takes its layout from [PrintLayout] of dezazida.ini: the title's
// alignment and size, and the task bar only for "Y". Read back from the PDF's word boxes.

#include "views/day/tests/DayTest.h"

#include "platform/controls/ctMDay.h"
#include "platform/print/PreviewDialog.h"
#include "platform/print/VSPrinter.h"
#include "testsupport/TempFolder.h"

#include <QDialog>
#include <QFile>
#include <QPrintPreviewWidget>
#include <QPushButton>
#include <QApplication>
#include <QProcess>
#include <QRegularExpression>

namespace vl::views::day::test {
namespace {

using vl::core::State;

struct Box {
    double xMin = -1, yMin = -1, xMax = -1, yMax = -1;
    double Height() const { return yMax - yMin; }
    double Middle() const { return (xMin + xMax) / 2; }
};

class DayPrintTest : public DayTest {
protected:
    // Prints the day with the given [PrintLayout] lines and returns the box of the first
    // word equal to `word` on the first page.
    Box Print(const QByteArray& layout, const QString& word) {
        const QString ini = tmp_.File(QStringLiteral("dezazida.ini"));
        QFile f(ini);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write("[PrintLayout]\r\n" + layout);
        f.close();
        State().SchedulerIni = ini;
        vl::print::VSPrinter vp;
        View().BuildPrintout(vp);
        const QString pdf = tmp_.File(QStringLiteral("day.pdf"));
        EXPECT_TRUE(vp.SavePdf(pdf));
        QProcess p;
        p.start(QStringLiteral("pdftotext"), {QStringLiteral("-bbox"), QStringLiteral("-f"), QStringLiteral("1"),
                                              QStringLiteral("-l"), QStringLiteral("1"), pdf, QStringLiteral("-")});
        EXPECT_TRUE(p.waitForFinished(20000));
        const QString html = QString::fromUtf8(p.readAllStandardOutput());
        static const QRegularExpression re(QStringLiteral(
            "<word xMin=\"([0-9.]+)\" yMin=\"([0-9.]+)\" xMax=\"([0-9.]+)\" yMax=\"([0-9.]+)\">([^<]*)</word>"));
        for (auto m = re.globalMatch(html); m.hasNext();) {
            const auto w = m.next();
            if (w.captured(5) == word)
                return Box{w.captured(1).toDouble(), w.captured(2).toDouble(), w.captured(3).toDouble(),
                           w.captured(4).toDouble()};
        }
        ADD_FAILURE() << "no word " << word.toStdString() << " in the printout";
        return Box{};
    }
    vl::test::TempFolder tmp_;
};

TEST_F(DayPrintTest, TitleAlignmentAndSize) {
    AddAppt(Entry{});
    // The title is "Tuesday  March 12, 2024".
    const Box left = Print("TitleFontSize=10\r\n", QStringLiteral("Tuesday"));
    const Box right = Print("TitleAlign=1\r\nTitleFontSize=10\r\n", QStringLiteral("Tuesday"));
    const Box centre = Print("TitleAlign=2\r\nTitleFontSize=10\r\n", QStringLiteral("Tuesday"));
    EXPECT_LT(left.xMin, 60) << "at the left margin";
    EXPECT_GT(right.xMin, 300) << "against the right margin";
    EXPECT_GT(centre.xMin, left.xMin + 100);
    EXPECT_LT(centre.xMin, right.xMin - 100);
    const Box big = Print("TitleFontSize=20\r\n", QStringLiteral("Tuesday"));
    EXPECT_NEAR(big.Height() / left.Height(), 2.0, 0.3) << "20 points against 10";
    const Box none = Print("", QStringLiteral("Tuesday"));  // no size: 10 points
    EXPECT_NEAR(none.Height(), left.Height(), 0.5);
}

TEST_F(DayPrintTest, TaskBarOnlyForY) {
    Entry e;
    e.text = QStringLiteral("Smith, Ann");
    AddAppt(e);
    // The entry's text moves right by the width of the bar when the bar is printed.
    const Box with = Print("Taskbar=Y\r\n", QStringLiteral("Smith,"));
    const Box lower = Print("Taskbar=y\r\n", QStringLiteral("Smith,"));
    const Box empty = Print("Taskbar=\r\n", QStringLiteral("Smith,"));
    EXPECT_GT(with.xMin, empty.xMin + 1.5);
    EXPECT_NEAR(lower.xMin, empty.xMin, 0.2) << "a lower-case y is no task bar";
    EXPECT_TRUE(Grid().PrintTaskbar()) << "back on after every printout";
    const Box again = Print("Taskbar=Y\r\n", QStringLiteral("Smith,"));
    EXPECT_NEAR(again.xMin, with.xMin, 0.2) << "a printout without the bar leaves the next one as it was";
}

// Print Schedule shows the day in the preview first; closing it prints nothing. The preview
// is kept as a picture in the build folder's artefacts.
TEST_F(DayPrintTest, PrintScheduleOpensThePreview) {
    Entry e;
    e.text = QStringLiteral("Smith, Ann");
    AddAppt(e);
    State().SchedulerIni = tmp_.File(QStringLiteral("dezazida.ini"));
    int pages = 0;
    ui().ExpectDialog("PreviewDialog", [&](QDialog* d) {
        auto* preview = qobject_cast<vl::print::PreviewDialog*>(d);
        if (!preview) return int(QDialog::Rejected);
        preview->resize(900, 700);
        preview->preview->updatePreview();
        pages = preview->preview->pageCount();
        preview->cmdWholePage->click();
        QApplication::processEvents();
        EXPECT_TRUE(preview->grab().save(vl::test::ArtefactFolder() + "/day_print_preview.png"));
        return int(QDialog::Rejected);
    });
    View().printS();
    EXPECT_EQ(pages, 3) << "the day in five-minute rows";
    EXPECT_EQ(ui().Pending(), 0);
}

}  // namespace
}  // namespace vl::views::day::test

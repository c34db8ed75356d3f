// The document engine against its real outputs: PDF read back with pdftotext, the HTML
// file, and printing and preview through the scripted dialogs.

#include "platform/print/PreviewDialog.h"
#include "platform/print/VSPrinter.h"
#include "testsupport/ScriptedUi.h"
#include "testsupport/TempFolder.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPrintDialog>
#include <QPrintPreviewWidget>
#include <QPrinter>
#include <QPainter>
#include <QPicture>
#include <QProcess>
#include <QRegularExpression>
#include <QPushButton>
#include <QSaveFile>
#include <gtest/gtest.h>

#include <functional>
#include <sys/stat.h>

using vl::print::PageItem;
using vl::print::VSPrinter;

namespace {

// The PDF's text, one entry per page, laid out as printed.
QStringList PdfPages(const QString& pdf) {
    QProcess process;
    process.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), pdf, QStringLiteral("-")});
    if (!process.waitForFinished(30000) || process.exitCode() != 0) {
        ADD_FAILURE() << "pdftotext failed: " << process.readAllStandardError().toStdString();
        return {};
    }
    QStringList pages = QString::fromUtf8(process.readAllStandardOutput()).split(QLatin1Char('\f'));
    if (!pages.isEmpty() && pages.last().trimmed().isEmpty()) pages.removeLast();
    return pages;
}

struct PdfWord {
    QString text;
    double xMin = 0;
    double xMax = 0;
    double yMin = 0;
};

// The PDF's words with their boxes in points, one list per page.
QList<QList<PdfWord>> PdfWords(const QString& pdf) {
    QProcess process;
    process.start(QStringLiteral("pdftotext"), {QStringLiteral("-bbox"), pdf, QStringLiteral("-")});
    if (!process.waitForFinished(30000) || process.exitCode() != 0) {
        ADD_FAILURE() << "pdftotext failed: " << process.readAllStandardError().toStdString();
        return {};
    }
    QList<QList<PdfWord>> pages;
    static const QRegularExpression word(QStringLiteral(
        R"re(<page |<word xMin="([\d.]+)" yMin="([\d.]+)" xMax="([\d.]+)" yMax="[\d.]+">([^<]*)</word>)re"));
    const QString text = QString::fromUtf8(process.readAllStandardOutput());
    for (const QRegularExpressionMatch& m : word.globalMatch(text)) {
        if (m.captured(0) == QStringLiteral("<page ")) {
            pages.append(QList<PdfWord>());
            continue;
        }
        if (pages.isEmpty()) continue;
        pages.last().append(PdfWord{m.captured(4), m.captured(1).toDouble(), m.captured(3).toDouble(),
                                    m.captured(2).toDouble()});
    }
    return pages;
}

QStringList NonEmptyLines(const QString& page) {
    QStringList out;
    for (const QString& line : page.split(QLatin1Char('\n')))
        if (!line.trimmed().isEmpty()) out.append(line);
    return out;
}

QList<PageItem> TextsNamed(const VSPrinter& vp, const QString& text) {
    QList<PageItem> out;
    for (const vl::print::Page& page : vp.Doc().pages)
        for (const PageItem& item : page.TextItems())
            if (item.text == text) out.append(item);
    return out;
}

// The to-do list's printout: a header row alone, then each task as a tick box and a
// one-row table carrying on the header's table.
void WriteTaskList(VSPrinter& vp, int tasks) {
    vp.SetPageHeader(QStringLiteral("Task List for: Dr Ames||12/14/2026"));
    vp.SetPageFooter(QStringLiteral("||Page %d"));
    vp.StartDoc();
    vp.AppendParagraph(QString());
    vp.SetTableBorder(10);
    const QString format = QStringLiteral("^720|5800|1000|1800;");
    const QString header = QStringLiteral("Done|Task|Priority|Date Due;");
    vp.AddTable(format, header, QString());
    vp.AppendParagraph(QString());
    for (int i = 1; i <= tasks; ++i) {
        vp.SetPenX(1440);
        vp.DrawBox(vp.PenX() + 270, vp.PenY(), vp.PenX() + 450, vp.PenY() + 180);
        const QString body = QStringLiteral("%1|Task %2|High|12/%3/2026;")
                                 .arg(i % 2 ? QStringLiteral("x") : QString())
                                 .arg(i, 3, 10, QLatin1Char('0'))
                                 .arg(1 + i % 28);
        vp.SetPenX(1440);
        vp.AddTable(format, header, body, std::nullopt, std::nullopt, true);
        vp.SetPenX(1440);
        vp.AppendParagraph(QString());
    }
    vp.EndDoc();
}

}  // namespace

// Page breaks: every line lands exactly once, inside the body area, and every page carries
// the header and its own page number in the footer.
TEST(VSPrinter, ThreePagesRepeatHeaderAndFooterWithPageNumbers) {
    vl::test::TempFolder dir;
    VSPrinter vp;
    vp.SetPageHeader(QStringLiteral("Appointments|Dr Ames|12/14/2026"));
    vp.SetPageFooter(QStringLiteral("Veltrane||Page %d"));
    vp.StartDoc();
    int lines = 0;
    while (vp.PageCount() < 3 || lines % 10 != 0) {
        vp.AppendParagraph(QStringLiteral("Line %1 of the schedule").arg(++lines, 3, 10, QLatin1Char('0')));
        ASSERT_LT(lines, 1000);
    }
    ASSERT_TRUE(vp.EndDoc());
    ASSERT_EQ(vp.PageCount(), 3);

    for (const vl::print::Page& page : vp.Doc().pages) {
        for (const PageItem& item : page.TextItems()) {
            if (item.text.startsWith(QStringLiteral("Line "))) {
                EXPECT_LE(item.rect.bottom(), vp.PageHeight() - vp.MarginBottom()) << item.text.toStdString();
            }
        }
    }

    const QString pdf = dir.File(QStringLiteral("three.pdf"));
    ASSERT_TRUE(vp.SavePdf(pdf)) << vp.LastError().toStdString();
    const QStringList pages = PdfPages(pdf);
    ASSERT_EQ(pages.size(), 3);
    QStringList seen;
    for (int i = 0; i < 3; ++i) {
        const QStringList text = NonEmptyLines(pages[i]);
        ASSERT_GE(text.size(), 3);
        EXPECT_TRUE(text.first().contains(QStringLiteral("Appointments")) && text.first().contains(QStringLiteral("Dr Ames")) &&
                    text.first().contains(QStringLiteral("12/14/2026")))
            << text.first().toStdString();
        EXPECT_TRUE(text.last().startsWith(QStringLiteral("Veltrane")) &&
                    text.last().trimmed().endsWith(QStringLiteral("Page %1").arg(i + 1)))
            << text.last().toStdString();
        for (const QString& line : text.mid(1, text.size() - 2)) seen.append(line.trimmed());
    }
    QStringList expected;
    for (int n = 1; n <= lines; ++n)
        expected.append(QStringLiteral("Line %1 of the schedule").arg(n, 3, 10, QLatin1Char('0')));
    EXPECT_EQ(seen, expected);
}

// Column widths and centring survive layout and PDF, continuation rows line up under the
// header, and a header row is repeated where the rows go on to a new page.
TEST(VSPrinter, TableKeepsColumnWidthsAndCentring) {
    VSPrinter vp;
    WriteTaskList(vp, 60);
    ASSERT_GE(vp.PageCount(), 2);

    const QList<PageItem> done = TextsNamed(vp, QStringLiteral("Done"));
    ASSERT_FALSE(done.isEmpty());
    // Centred in the first column (1440 to 2160), left-aligned columns start after padding.
    for (const PageItem& x : TextsNamed(vp, QStringLiteral("x")))
        EXPECT_NEAR(x.rect.center().x(), 1440 + 720 / 2.0, 1.0);
    EXPECT_NEAR(done.first().rect.center().x(), 1440 + 720 / 2.0, 1.0);
    for (const PageItem& task : TextsNamed(vp, QStringLiteral("Task 001")))
        EXPECT_NEAR(task.rect.left(), 1440 + 720 + 60, 1.0);
    for (const PageItem& high : TextsNamed(vp, QStringLiteral("High")))
        EXPECT_NEAR(high.rect.left(), 1440 + 720 + 5800 + 60, 1.0);
    for (const PageItem& due : TextsNamed(vp, QStringLiteral("Date Due")))
        EXPECT_NEAR(due.rect.left(), 1440 + 720 + 5800 + 1000 + 60, 1.0);

    // Each tick box sits on its task's row, on the same page.
    for (const vl::print::Page& page : vp.Doc().pages) {
        QList<QRectF> boxes;
        for (const PageItem& item : page.items)
            if (item.kind == PageItem::Kind::Box && item.rect.width() == 180) boxes.append(item.rect);
        int rows = 0;
        for (const PageItem& item : page.TextItems()) {
            if (!item.text.startsWith(QStringLiteral("Task 0"))) continue;
            ++rows;
            bool boxed = false;
            for (const QRectF& box : boxes) boxed = boxed || qAbs(box.top() - (item.rect.top() - 30)) < 1;
            EXPECT_TRUE(boxed) << item.text.toStdString() << " on page " << page.number;
        }
        EXPECT_EQ(rows, boxes.size()) << "page " << page.number;
    }

    // In the PDF, in points: every row's cells start where the header's do.
    vl::test::TempFolder dir;
    const QString pdf = dir.File(QStringLiteral("tasks.pdf"));
    ASSERT_TRUE(vp.SavePdf(pdf));
    const QList<QList<PdfWord>> pages = PdfWords(pdf);
    ASSERT_EQ(pages.size(), vp.PageCount());
    for (const QList<PdfWord>& words : pages) {
        int headers = 0;
        int ticks = 0;
        int rows = 0;
        for (const PdfWord& word : words) {
            if (word.text == QStringLiteral("Done")) {
                ++headers;
                EXPECT_NEAR((word.xMin + word.xMax) / 2, (1440 + 360) / 20.0, 0.5);
            } else if (word.text == QStringLiteral("x")) {
                ++ticks;
                EXPECT_NEAR((word.xMin + word.xMax) / 2, (1440 + 360) / 20.0, 0.5);
            } else if (word.text == QStringLiteral("Task") && word.yMin > 60) {  // not the page header
                ++rows;
                EXPECT_NEAR(word.xMin, (1440 + 720 + 60) / 20.0, 0.5);
            } else if (word.text == QStringLiteral("Priority") || word.text == QStringLiteral("High")) {
                EXPECT_NEAR(word.xMin, (1440 + 720 + 5800 + 60) / 20.0, 0.5);
            }
        }
        EXPECT_EQ(headers, 1) << "the header row opens every page";
        EXPECT_GT(rows, 1);
        EXPECT_GT(ticks, 0);
    }
}

// Text flows from the pen: alignment codes, indent, a pen set by the caller, text that
// goes on without ending its paragraph, and a landscape page's width.
TEST(VSPrinter, TextFlowsFromThePen) {
    struct Case {
        const char* name;
        int orientation;
        int alignment;
        double indent;
        double penX;  // < 0: left as it is
        double expectedLeft;   // < 0: check the right edge instead
        double expectedRight;  // < 0: check the centre instead
    };
    const double portraitRight = 12240 - 1440;
    const double landscapeRight = 15840 - 1440;
    const Case cases[] = {
        {"left", 0, vl::print::taLeft, 0, -1, 1440, -1},
        {"indented detail line", 0, vl::print::taLeft, 300, -1, 1740, -1},
        {"pen set by the caller", 0, vl::print::taLeft, 0, 2200, 2200, -1},
        {"right", 0, vl::print::taRight, 0, -1, -1, portraitRight},
        {"right, landscape", 1, vl::print::taRight, 0, -1, -1, landscapeRight},
        {"centred", 0, vl::print::taCenter, 0, -1, -1, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        VSPrinter vp;
        vp.SetOrientation(c.orientation);
        vp.StartDoc();
        vp.SetTextAlignment(c.alignment);
        vp.SetLeftIndent(c.indent);
        if (c.penX >= 0) vp.SetPenX(c.penX);
        const double top = vp.PenY();
        vp.AppendParagraph(QStringLiteral("Courtesy calls"));
        EXPECT_GT(vp.PenY(), top);
        EXPECT_EQ(vp.PenX(), 1440);
        vp.EndDoc();
        const QList<PageItem> runs = TextsNamed(vp, QStringLiteral("Courtesy calls"));
        ASSERT_EQ(runs.size(), 1);
        const QRectF r = runs.first().rect;
        EXPECT_NEAR(r.top(), top, 0.5);
        if (c.expectedLeft >= 0)
            EXPECT_NEAR(r.left(), c.expectedLeft, 0.5);
        else if (c.expectedRight >= 0)
            EXPECT_NEAR(r.right(), c.expectedRight, 0.5);
        else
            EXPECT_NEAR(r.center().x(), 12240 / 2.0, 0.5);
    }

    // Signature lines: text goes on from the pen; CR LF starts a new line.
    VSPrinter vp;
    vp.StartDoc();
    vp.SetPenX(2200);
    vp.AppendText(QStringLiteral("Signature: "));
    const double afterLabel = vp.PenX();
    EXPECT_GT(afterLabel, 2200);
    vp.AppendText(QStringLiteral("________\r\nDate: "));
    vp.AppendParagraph(QStringLiteral("12/14/2026"));
    vp.EndDoc();
    const QList<PageItem> runs = vp.Doc().pages.first().TextItems();
    ASSERT_EQ(runs.size(), 4);
    EXPECT_NEAR(runs[1].rect.left(), afterLabel, 0.5);
    EXPECT_GT(runs[1].rect.left(), runs[0].rect.right() + 20);  // the blank after the label
    EXPECT_EQ(runs[1].baseline, runs[0].baseline);
    EXPECT_GT(runs[2].baseline, runs[1].baseline);
    EXPECT_NEAR(runs[2].rect.left(), 2200, 0.5);  // the new line keeps the paragraph's edge
    EXPECT_EQ(runs[3].baseline, runs[2].baseline);
    EXPECT_GT(runs[3].rect.left(), runs[2].rect.right() + 20);
    ASSERT_EQ(vp.Doc().blocks.size(), 1);
    EXPECT_EQ(vp.Doc().blocks.first().text, QStringLiteral("Signature: ________\nDate: 12/14/2026"));
}

// A grid's own drawing, scaled into its box on the page, prints like the rest.
TEST(VSPrinter, DrawingScaledIntoItsBox) {
    QPicture grid;
    {
        QPainter painter(&grid);
        painter.drawRect(0, 0, 400, 300);
        painter.setFont(QFont(QStringLiteral("Arial"), 12));
        painter.drawText(QPointF(20, 40), QStringLiteral("Grid9AM"));
    }
    VSPrinter vp;
    vp.StartDoc();
    vp.DrawPicture(grid, 1440, 2880, 1440 + 4000, 2880 + 3000);
    vp.EndDoc();
    vl::test::TempFolder dir;
    const QString pdf = dir.File(QStringLiteral("grid.pdf"));
    ASSERT_TRUE(vp.SavePdf(pdf));
    const QList<QList<PdfWord>> pages = PdfWords(pdf);
    ASSERT_EQ(pages.size(), 1);
    ASSERT_EQ(pages[0].size(), 1);
    const PdfWord& word = pages[0][0];
    EXPECT_EQ(word.text, QStringLiteral("Grid9AM"));
    // The box is 72..272 pt across and 144..294 pt down; one unit of the drawing is ten
    // twips (half a point), so the text starts 10 pt in and its 12 points shrink to 8.
    EXPECT_NEAR(word.xMin, 72 + 10, 1.5);
    EXPECT_GT(word.xMax - word.xMin, 20);
    EXPECT_LT(word.xMax - word.xMin, 60);
    EXPECT_GT(word.yMin, 144);
    EXPECT_LT(word.yMin, 144 + 20);
}

// The HTML file is written for documents started while a path is set, and only then; the
// callers' texts stay text.
TEST(VSPrinter, HtmlExportOnlyWhilePathSetAndEscaped) {
    vl::test::TempFolder dir;
    const QString path = dir.File(QStringLiteral("week.html"));
    VSPrinter vp;
    vp.SetExportFile(path);
    vp.SetPageHeader(QStringLiteral("|Week of 12/14/2026 <b>|"));
    vp.StartDoc();
    vp.SetFontBold(true);
    vp.SetTextAlignment(vl::print::taCenter);
    vp.AppendParagraph(QStringLiteral("Smith & Jones"));
    vp.SetFontBold(false);
    vp.SetTextAlignment(vl::print::taLeft);
    vp.AddTable(QStringLiteral("1440|^1440|5000;"), QStringLiteral("Time|Room|Patient;"),
                QStringLiteral("9:00 AM|2|<script>alert(1)</script>;"), std::nullopt, 0xFFC0C0u);
    vp.AddTable(QStringLiteral("1440|^1440|5000;"), QString(), QStringLiteral("||Psychotherapy \"45\";"),
                std::nullopt, 0xFFC0C0u, true);
    ASSERT_TRUE(vp.EndDoc());

    ASSERT_TRUE(QFileInfo::exists(path));
    const QString html = QString::fromUtf8(dir.Read(QStringLiteral("week.html")));
    EXPECT_FALSE(html.contains(QStringLiteral("<script>")));
    EXPECT_FALSE(html.contains(QStringLiteral("<b>")));
    EXPECT_TRUE(html.contains(QStringLiteral("&lt;script&gt;alert(1)&lt;/script&gt;")));
    EXPECT_TRUE(html.contains(QStringLiteral("Smith &amp; Jones")));
    EXPECT_TRUE(html.contains(QStringLiteral("Psychotherapy &quot;45&quot;")));
    EXPECT_TRUE(html.contains(QStringLiteral("Week of 12/14/2026 &lt;b&gt;")));
    // The carried-on row is part of the same table, shaded as asked (blue-green-red C0C0FF).
    EXPECT_EQ(html.count(QStringLiteral("<table class=\"t")), 1);
    EXPECT_EQ(html.count(QStringLiteral("background-color:#c0c0ff")), 2);
    EXPECT_TRUE(html.contains(QStringLiteral("<th style=\"text-align:center\">Room</th>")));

    // No path: no file, and the last export stays as it was.
    vp.SetExportFile(QString());
    vp.StartDoc();
    vp.AppendParagraph(QStringLiteral("printed only"));
    ASSERT_TRUE(vp.EndDoc());
    EXPECT_EQ(QString::fromUtf8(dir.Read(QStringLiteral("week.html"))), html);
    EXPECT_EQ(QDir(dir.Path()).entryList(QDir::Files), QStringList{QStringLiteral("week.html")});

    // A path set only after the document began does not take it.
    vp.StartDoc();
    vp.SetExportFile(dir.File(QStringLiteral("late.html")));
    vp.AppendParagraph(QStringLiteral("late"));
    ASSERT_TRUE(vp.EndDoc());
    EXPECT_FALSE(QFileInfo::exists(dir.File(QStringLiteral("late.html"))));

    // Nor one cleared before the document ended.
    vp.SetExportFile(dir.File(QStringLiteral("cleared.html")));
    vp.StartDoc();
    vp.AppendParagraph(QStringLiteral("cleared"));
    vp.SetExportFile(QString());
    ASSERT_TRUE(vp.EndDoc());
    EXPECT_FALSE(QFileInfo::exists(dir.File(QStringLiteral("cleared.html"))));

    // A file that cannot be written is reported, not passed over.
    const QString blocked = dir.File(QStringLiteral("missing/folder/day.html"));
    QSaveFile probe(blocked);
    ASSERT_FALSE(probe.open(QIODevice::WriteOnly));
    vl::test::ScriptedUi ui;
    ui.ExpectMessage(QStringLiteral("Unable to write the file %1. %2").arg(blocked, probe.errorString()),
                     QStringLiteral("Error"), vl::ui::vbOK);
    vp.SetExportFile(blocked);
    vp.StartDoc();
    vp.AppendParagraph(QStringLiteral("day"));
    EXPECT_FALSE(vp.EndDoc());
}

// What the engine writes as a file carries patient names: 0600 whatever the umask, an
// earlier file that others could read included, and the pages are all there.
TEST(VSPrinter, FilesItWritesAreTheOwnersAlone) {
    vl::test::TempFolder dir;
    ASSERT_EQ(::chmod(QFile::encodeName(dir.Path()).constData(), 0755), 0);
    struct Umask {
        mode_t old = ::umask(022);
        ~Umask() { ::umask(old); }
    } umask;
    VSPrinter vp;
    WriteTaskList(vp, 60);
    vl::test::ScriptedUi ui;
    auto toFile = [&ui](const QString& pdf) {
        ui.ExpectDialog(QStringLiteral("PrintDialog"), [pdf](QDialog* dialog) {
            QPrinter* printer = static_cast<QPrintDialog*>(dialog)->printer();
            printer->setOutputFormat(QPrinter::PdfFormat);
            printer->setOutputFileName(pdf);
            return int(QDialog::Accepted);
        });
    };
    const struct {
        const char* name;
        const char* file;
        std::function<bool(const QString&)> write;
    } cases[] = {
        {"saved as PDF", "saved.pdf", [&](const QString& path) { return vp.SavePdf(path); }},
        {"printed to a file", "printed.pdf",
         [&](const QString& path) {
             toFile(path);
             return vp.PrintDocument(true);
         }},
        {"printed to a file from the preview", "previewed.pdf",
         [&](const QString& path) {
             ui.ExpectDialog(QStringLiteral("PreviewDialog"), [&](QDialog* dialog) {
                 toFile(path);
                 static_cast<vl::print::PreviewDialog*>(dialog)->cmdPrint->click();
                 return dialog->result();
             });
             return vp.Preview();
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QString path = dir.File(QString::fromLatin1(c.file));
        ASSERT_TRUE(c.write(path)) << vp.LastError().toStdString();
        EXPECT_EQ(ui.Pending(), 0);
        EXPECT_EQ(QFileInfo(path).permissions(), QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                                     QFileDevice::ReadUser | QFileDevice::WriteUser);
        // Again over a copy that others could read.
        ASSERT_EQ(::chmod(QFile::encodeName(path).constData(), 0644), 0);
        ASSERT_TRUE(c.write(path)) << vp.LastError().toStdString();
        EXPECT_EQ(QFileInfo(path).permissions(), QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                                     QFileDevice::ReadUser | QFileDevice::WriteUser);
        const QStringList pages = PdfPages(path);
        ASSERT_EQ(pages.size(), vp.PageCount());
        EXPECT_TRUE(pages.first().contains(QStringLiteral("Task 001")));
    }

    const QString html = dir.File(QStringLiteral("export.html"));
    vp.SetExportFile(html);
    vp.StartDoc();
    vp.AppendParagraph(QStringLiteral("Doe, Jane"));
    ASSERT_TRUE(vp.EndDoc());
    EXPECT_EQ(QFileInfo(html).permissions(), QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                                 QFileDevice::ReadUser | QFileDevice::WriteUser);
}

// Printing waits for the user's printer choice; a cancel prints nothing. The preview offers
// the page and zoom choices over the same pages.
TEST(VSPrinter, PrintsAfterPrinterChoiceAndPreviews) {
    vl::test::TempFolder dir;
    const QString out = dir.File(QStringLiteral("printed.pdf"));
    VSPrinter vp;
    WriteTaskList(vp, 60);

    vl::test::ScriptedUi ui;
    ui.ExpectDialog(QStringLiteral("QPrintDialog"), [](QDialog*) { return int(QDialog::Rejected); })
        .ExpectDialog(QStringLiteral("QPrintDialog"), [&out](QDialog* dialog) {
            QPrinter* printer = static_cast<QPrintDialog*>(dialog)->printer();
            printer->setOutputFormat(QPrinter::PdfFormat);
            printer->setOutputFileName(out);
            return int(QDialog::Accepted);
        });
    EXPECT_FALSE(vp.PrintDocument(true));
    EXPECT_FALSE(QFileInfo::exists(out));
    ASSERT_TRUE(vp.PrintDocument(true)) << vp.LastError().toStdString();
    const QStringList pages = PdfPages(out);
    ASSERT_EQ(pages.size(), vp.PageCount());
    EXPECT_TRUE(pages.last().contains(QStringLiteral("Page %1").arg(vp.PageCount())));
    EXPECT_TRUE(pages.first().contains(QStringLiteral("Task 001")));

    int shownPages = 0;
    ui.ExpectDialog(QStringLiteral("PreviewDialog"), [&shownPages](QDialog* dialog) {
        auto* preview = static_cast<vl::print::PreviewDialog*>(dialog);
        EXPECT_EQ(preview->cmdWholePage->text(), QStringLiteral("Whole &Page"));
        EXPECT_EQ(preview->cmdPageWidth->text(), QStringLiteral("Page &Width"));
        EXPECT_EQ(preview->cmdTwoPages->text(), QStringLiteral("&Two Pages"));
        EXPECT_EQ(preview->cmdThumbnail->text(), QStringLiteral("Thumb&nail"));
        preview->preview->updatePreview();
        shownPages = preview->preview->pageCount();
        preview->cmdTwoPages->click();
        EXPECT_EQ(preview->preview->viewMode(), QPrintPreviewWidget::FacingPagesView);
        preview->cmdThumbnail->click();
        EXPECT_EQ(preview->preview->viewMode(), QPrintPreviewWidget::AllPagesView);
        preview->cmdWholePage->click();
        EXPECT_EQ(preview->preview->zoomMode(), QPrintPreviewWidget::FitInView);
        return int(QDialog::Accepted);
    });
    vp.Preview();
    EXPECT_EQ(shownPages, vp.PageCount());

    // Shown as a control, the engine displays its finished document.
    vp.resize(600, 800);
    vp.show();
    auto* view = vp.findChild<QPrintPreviewWidget*>(QStringLiteral("preview"));
    ASSERT_NE(view, nullptr);
    view->updatePreview();
    EXPECT_EQ(view->pageCount(), vp.PageCount());
}

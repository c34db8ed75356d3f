// The printed task list, read back from PDF with pdftotext: the page header with the
// provider and today's date, the footer with the page number, the table with its tick
// boxes and the notes under their task.

#include "views/day/tests/todo_fixture.h"
#include "testsupport/TextLines.h"

#include "platform/controls/ctList.h"
#include "platform/print/VSPrinter.h"
#include "testsupport/TempFolder.h"

#include <QPrintDialog>
#include <QPrinter>
#include <QProcess>
#include <QRegularExpression>
#include <gtest/gtest.h>

namespace vl::views::day::test {

using vl::core::State;
using vl::db::Value;
using vl::print::PageItem;

namespace {

QString PdfText(const QString& pdf) {
    QProcess process;
    process.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), pdf, QStringLiteral("-")});
    if (!process.waitForFinished(30000) || process.exitCode() != 0) {
        ADD_FAILURE() << "pdftotext failed: " << process.readAllStandardError().toStdString();
        return QString();
    }
    return QString::fromUtf8(process.readAllStandardOutput());
}

using vl::test::LineWith;

// The tick boxes of a page (the table's cell rules are boxes too, but none is this small).
QList<PageItem> TickBoxes(const vl::print::Page& page) {
    QList<PageItem> boxes;
    for (const PageItem& item : page.items)
        if (item.kind == PageItem::Kind::Box && qAbs(item.rect.width() - 180) < 1 && qAbs(item.rect.height() - 180) < 1)
            boxes.append(item);
    return boxes;
}

int LineIndexWith(const QStringList& lines, const QString& part) {
    for (int i = 0; i < lines.size(); ++i)
        if (lines[i].contains(part)) return i;
    return -1;
}

}  // namespace

class ToDoPrintTest : public ToDoTest {
protected:
    QString PrintToPdf() {
        vl::print::VSPrinter engine;
        List().BuildPrintout(engine);
        doc = engine.Doc();
        const QString pdf = folder.File(QStringLiteral("tasks.pdf"));
        EXPECT_TRUE(engine.SavePdf(pdf)) << engine.LastError().toStdString();
        return PdfText(pdf);
    }
    vl::test::TempFolder folder;
    vl::print::Document doc;
};

TEST_F(ToDoPrintTest, ThePrintoutShowsHeaderFooterTickBoxesAndNotes) {
    AddTask({.text = "Call insurer", .priority = 5, .completed = 0, .due = QDate(2024, 4, 5),
             .notes = "Ask for Ms. Ray"});
    AddTask({.text = "Sign notes", .priority = 4, .completed = 1});
    AddTask({.text = "File reports", .priority = 1, .completed = 0, .due = QDate(2024, 12, 1)});
    AddTask({.text = "Labs; then call|back", .priority = 1});
    const QString text = PrintToPdf();
    const QStringList lines = text.split(QLatin1Char('\n'));

    EXPECT_FALSE(LineWith(text, {"Task List for: One, Pat", "03/12/2024"}).isEmpty()) << text.toStdString();
    EXPECT_FALSE(LineWith(text, {"Page 1"}).isEmpty());
    EXPECT_FALSE(LineWith(text, {"Done", "Task", "Priority", "Date Due"}).isEmpty());
    EXPECT_FALSE(LineWith(text, {"Call insurer", "Urgent", "04/05/2024"}).isEmpty());
    const QString ticked = LineWith(text, {"x", "Sign notes", "Urgent"});
    EXPECT_FALSE(ticked.isEmpty());
    EXPECT_FALSE(LineWith(text, {"File reports", "Low", "12/01/2024"}).isEmpty());
    // Separators inside a stored task do not split its row and stay readable.
    EXPECT_FALSE(LineWith(text, {"Labs, then call/back", "Low"}).isEmpty());
    // Only the done task carries the x.
    EXPECT_FALSE(LineWith(text, {"Call insurer"}).trimmed().startsWith(QLatin1Char('x')));
    EXPECT_TRUE(ticked.trimmed().startsWith(QLatin1Char('x')));

    // The notes come as their own, indented line right under their task.
    const int task = LineIndexWith(lines, "Call insurer");
    const int note = LineIndexWith(lines, "Ask for Ms. Ray");
    ASSERT_GE(task, 0);
    ASSERT_GT(note, task);
    EXPECT_LE(note - task, 2);
    for (const PageItem& t : doc.pages.front().TextItems()) {
        if (t.text.startsWith("Ask for")) {
            EXPECT_GE(t.rect.left(), 2200);
        }
    }

    // One tick box per task, in the middle of the Done column.
    const QList<PageItem> boxes = TickBoxes(doc.pages.front());
    EXPECT_EQ(boxes.size(), 4);
    for (const PageItem& box : boxes) EXPECT_NEAR(box.rect.left(), 1440 + 270, 1);
    // Each box lies inside its task's Done cell, and the done task's mark inside its box.
    QList<QRectF> doneCells;
    for (const PageItem& item : doc.pages.front().items)
        if (item.kind == PageItem::Kind::Box && qAbs(item.rect.left() - 1440) < 1 && qAbs(item.rect.width() - 720) < 1)
            doneCells.append(item.rect);
    for (const PageItem& box : boxes) {
        bool inside = false;
        for (const QRectF& cell : doneCells) inside = inside || cell.contains(box.rect);
        EXPECT_TRUE(inside) << "box at " << box.rect.top();
    }
    int marks = 0;
    for (const PageItem& t : doc.pages.front().TextItems()) {
        if (t.text != QLatin1String("x")) continue;
        ++marks;
        bool inBox = false;
        for (const PageItem& box : boxes) inBox = inBox || box.rect.contains(t.rect.center());
        EXPECT_TRUE(inBox) << "mark at " << t.rect.top();
    }
    EXPECT_EQ(marks, 1);
}

TEST_F(ToDoPrintTest, ALongListRunsOverPagesWithHeaderFooterAndTheBoxBesideEachTask) {
    for (int i = 1; i <= 70; ++i)
        AddTask({.text = QStringLiteral("Task number %1").arg(i, 2, 10, QLatin1Char('0')), .priority = 2,
                 .notes = i % 10 == 0 ? Value(QStringLiteral("Note for %1").arg(i)) : Value()});
    const QString text = PrintToPdf();
    const QStringList pages = text.split(QLatin1Char('\f'), Qt::SkipEmptyParts);
    ASSERT_GE(doc.pages.size(), 2);
    ASSERT_GE(pages.size(), doc.pages.size());
    for (int p = 0; p < doc.pages.size(); ++p) {
        SCOPED_TRACE("page " + std::to_string(p + 1));
        EXPECT_FALSE(LineWith(pages[p], {"Task List for: One, Pat", "03/12/2024"}).isEmpty());
        EXPECT_FALSE(LineWith(pages[p], {QStringLiteral("Page %1").arg(p + 1)}).isEmpty());
        EXPECT_FALSE(LineWith(pages[p], {"Done", "Task", "Priority", "Date Due"}).isEmpty());
        // Every box lies on the row of a task printed on the same page.
        for (const PageItem& box : TickBoxes(doc.pages[p])) {
            bool beside = false;
            for (const PageItem& t : doc.pages[p].TextItems())
                if (t.text.startsWith("Task number") && t.rect.top() < box.rect.bottom() && t.rect.bottom() > box.rect.top())
                    beside = true;
            EXPECT_TRUE(beside) << "box at " << box.rect.top();
        }
    }
    int boxes = 0;
    for (const vl::print::Page& page : doc.pages) boxes += TickBoxes(page).size();
    EXPECT_EQ(boxes, 70);
    for (int i : {1, 35, 70}) EXPECT_TRUE(text.contains(QStringLiteral("Task number %1").arg(i, 2, 10, QLatin1Char('0'))));
    EXPECT_TRUE(text.contains("Note for 70"));
}

TEST_F(ToDoPrintTest, PrintSendsTheListToTheChosenPrinter) {
    AddTask({.text = "Print me", .priority = 3});
    List();
    const QString pdf = folder.File(QStringLiteral("printed.pdf"));
    ui().ExpectDialog("PrintDialog", [&](QDialog* d) {
        QPrinter* printer = static_cast<QPrintDialog*>(d)->printer();
        printer->setOutputFormat(QPrinter::PdfFormat);
        printer->setOutputFileName(pdf);
        return int(QDialog::Accepted);
    });
    List().mnuTPrint->trigger();
    const QString text = PdfText(pdf);
    EXPECT_FALSE(LineWith(text, {"Print me", "High"}).isEmpty()) << text.toStdString();
    EXPECT_FALSE(LineWith(text, {"Page 1"}).isEmpty());
}

TEST_F(ToDoPrintTest, AnEmptyListPrintsNothing) {
    List();
    // No print dialog may come (the script fails the test on one it did not expect).
    List().mnuTPrint->trigger();
    EXPECT_EQ(ui().Dialogs().size(), 0);
}

}  // namespace vl::views::day::test

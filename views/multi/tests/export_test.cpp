// The week view's File > Export: the HTML file of the shown week and the iCalendar options,
// through the windows the reports library installs.

#include "notes/DayViewWindows.h"
#include "output/HtmlExport.h"
#include "output/ScheduleData.h"
#include "platform/controls/ctMDay.h"
#include "platform/print/VSPrinter.h"
#include "testsupport/TempFolder.h"
#include "views/common/ViewWindows.h"
#include "views/multi/frmweekv.h"
#include "views/multi/tests/MultiTest.h"

#include <QAction>
#include <QDialog>
#include <QFile>
#include <QRegularExpression>
#include <gtest/gtest.h>

namespace vl::views::multi::test {
namespace {

using vl::core::State;

// Drives the week view's two export commands through their menu actions, and checks the service
// rows that the view's printer engine writes. The export tests add entries, point the data folder
// at a temporary one, install the real output and notes windows, and only then build the view,
// because its items depend on which windows are installed. Each expected message or dialog is
// queued before the action is triggered, since the command runs to its end inside trigger(). The
// HTML file is then read back from disk. Window registrations outlive a single test, so TearDown
// clears them.
class WeekExportTest : public MultiTest {
protected:
    void TearDown() override {
        namespace win = vl::views::win;
        // An empty function takes a window out again. Left installed, these would enable menu
        // items in later tests that expect them to be disabled.
        for (const char* w : {win::frmschrpt, win::frmpappt, win::frmmsdApt, win::frmSNoteType, win::frmExportHTML,
                              win::frmiCalExport})
            vl::views::SetDayWindow(QString::fromLatin1(w), {});
        MultiTest::TearDown();
    }
};

TEST_F(WeekExportTest, ExportsTheShownWeek) {
    Entry e;
    e.text = QStringLiteral("Doe, Jane");
    const std::int32_t key = AddAppt(e);
    vl::test::TempFolder data;
    State().DataFolder = data.Path();
    vl::notes::InstallOutputAndNotesForDayView();  // before the view, as the program does
    // Shows that the installation reached this view, before the rest of the test relies on the
    // commands.
    ASSERT_TRUE(Week().mnuFExportHTML->isEnabled());
    ASSERT_TRUE(Week().mnuFExportiCal->isEnabled());

    // Built from what the view shows, so that HtmlExportPath gives the same path the command must
    // name in its message and write to.
    vl::output::HtmlExportRequest r;
    r.providerId = State().ProviderId;
    r.first = Week().ctMDay1->ShownDate();
    r.days = Week().ctMDay1->Columns();
    const QString path = vl::output::HtmlExportPath(r);
    // Answering No ends the command after saving, so the test opens no other program.
    ui().ExpectMessage(QStringLiteral("The schedule was saved as %1.\n\nOpen it now?").arg(path), QStringLiteral("HTML Export"),
                       vl::ui::vbNo);
    Week().mnuFExportHTML->trigger();
    QFile html(path);
    ASSERT_TRUE(html.open(QIODevice::ReadOnly)) << path.toStdString();
    EXPECT_TRUE(QString::fromUtf8(html.readAll()).contains(QStringLiteral("Doe, Jane")));

    // The iCalendar options are asked for with the entry selected. The handler closes the dialog
    // with 0, so only its opening is checked, not a written file.
    Week().ctMDay1->SetSelectedItem(ItemOf(*Week().ctMDay1, key));
    ui().ExpectDialog("frmiCalExport", [](QDialog*) { return 0; });
    Week().mnuFExportiCal->trigger();
}

// A service row: the first "|"-field of the note in the third cell of a row added to the
// table just written, shaded like the entry's row; an empty note or service adds nothing.
TEST_F(WeekExportTest, AddCPTCodeAppendsTheServiceRowToThePrecedingTable) {
    // Three columns, the same layout for the table and for the row added to it.
    const QString format = QStringLiteral("2000|4400|2960;");
    // The last case runs through every step: " 90;837 |x" is cut at the first "|" to " 90;837 ",
    // trimmed, and its ";" becomes a comma, which gives "90,837".
    const struct {
        const char* note;
        bool shade;
        const char* service;  // nullptr: no row
    } cases[] = {
        {"", true, nullptr},
        {"|a note without service", true, nullptr},
        {"90834", false, "90834"},
        {"90834|45 minutes", false, "90834"},
        {"90837|first visit", true, "90837"},
        {" 90;837 |x", false, "90,837"},  // ";" would start another row
    };
    vl::print::VSPrinter& vp = *Week().vp;
    EXPECT_TRUE(vp.isHidden());
    for (const auto& c : cases) {
        SCOPED_TRACE(c.note);
        // Each case starts a new document, so the block counts below cover this case alone.
        vp.StartDoc();
        vp.AddTable(format, QStringLiteral("Time|Appointment|Status;"), QStringLiteral("9:00|Doe, Jane|Kept;"));
        Week().AddCPTCode(format, QString::fromUtf8(c.note), c.shade);
        vp.EndDoc();
        const QList<vl::print::Block>& blocks = vp.Doc().blocks;
        if (!c.service) {
            EXPECT_EQ(blocks.size(), 1);
            continue;
        }
        // The service row is a table block of its own, marked as continuing the one before, and
        // not a second row inside the first block.
        ASSERT_EQ(blocks.size(), 2);
        const vl::print::Block& row = blocks.last();
        EXPECT_EQ(row.kind, vl::print::Block::Kind::Table);
        EXPECT_TRUE(row.continued);
        EXPECT_TRUE(row.header.isEmpty());
        EXPECT_FALSE(row.headerShade.has_value());
        EXPECT_EQ(row.columns.size(), 3);
        ASSERT_EQ(row.rows.size(), 1);
        EXPECT_EQ(row.rows[0], (QStringList{QString(), QString(), QString::fromUtf8(c.service)}));
        // Without shading the colour is absent, not white.
        EXPECT_EQ(row.bodyShade, c.shade ? std::optional<QColor>(QColor(0xC0, 0xC0, 0xFF)) : std::nullopt);
    }
}

// The rows of the tables of an exported file: shading colour ("" none) and cell texts.
struct HtmlRow {
    QString shade;
    QStringList cells;
};
// Reads rows with one pattern and their cells with a second one, header cells included. The dot
// does not match a line break, so a row must stand on one line of the file to be found. A row
// without a style attribute leaves the first capture empty, which becomes the "no shade" value.
QList<HtmlRow> TableRows(const QString& html) {
    QList<HtmlRow> rows;
    static const QRegularExpression tr(QStringLiteral("<tr(?: style=\"background-color:([^\"]*)\")?>(.*?)</tr>"));
    static const QRegularExpression td(QStringLiteral("<t[dh][^>]*>(.*?)</t[dh]>"));
    for (auto m = tr.globalMatch(html); m.hasNext();) {
        const auto row = m.next();
        HtmlRow r{row.captured(1), {}};
        for (auto c = td.globalMatch(row.captured(2)); c.hasNext();) r.cells << c.next().captured(1);
        rows << r;
    }
    return rows;
}

TEST_F(WeekExportTest, HtmlFileShowsEachServiceUnderItsEntryShadedLikeIt) {
    // The notes cover a service with text, a service with nothing after the "|", a null note, text
    // without a service, an empty note and a service without any "|".
    const struct {
        int start;
        const char* text;
        vl::db::Value note;
    } entries[] = {
        {540, "Doe, Jane", QStringLiteral("90834|45 minutes")},
        {600, "Roe, Rick", QStringLiteral("90837|")},
        {660, "Poe, Edgar", vl::db::Value()},
        {720, "Loe, Lena", QStringLiteral("|only a note")},
        {780, "Moe, Max", QStringLiteral("")},
        {840, "Noe, Nina", QStringLiteral("90846")},
    };
    for (const auto& e : entries) {
        Entry row;
        // The entries start an hour apart and last 50, for example 540 to 590, so none overlap and
        // the file lists them in this order.
        row.start = e.start;
        row.end = e.start + 50;
        row.text = QString::fromUtf8(e.text);
        row.capptNote = e.note;
        AddAppt(row);
    }
    vl::test::TempFolder data;
    State().DataFolder = data.Path();
    vl::notes::InstallOutputAndNotesForDayView();
    vl::output::HtmlExportRequest r;
    r.providerId = State().ProviderId;
    r.first = Week().ctMDay1->ShownDate();
    r.days = Week().ctMDay1->Columns();
    const QString path = vl::output::HtmlExportPath(r);
    ui().ExpectMessage(QStringLiteral("The schedule was saved as %1.\n\nOpen it now?").arg(path), QStringLiteral("HTML Export"),
                       vl::ui::vbNo);
    Week().mnuFExportHTML->trigger();
    QFile html(path);
    ASSERT_TRUE(html.open(QIODevice::ReadOnly)) << path.toStdString();
    const QList<HtmlRow> rows = TableRows(QString::fromUtf8(html.readAll()));

    // Entries alternate unshaded and shaded; a service row follows only the entries with a service.
    const QString blue = QStringLiteral("#c0c0ff");
    const QString pending = vl::output::StatusText(16711681);
    // Shading alternates by entry, not by table row: Roe is the second entry and blue, Poe the
    // third and plain, although the service row of Roe stands between them. One header, six
    // entries and three services make ten rows.
    const struct {
        QString shade;
        QString second;  // the appointment cell
        QString third;
    } expected[] = {
        {QString(), QStringLiteral("Appointment"), QStringLiteral("Status / Location")},
        {QString(), QStringLiteral("Doe, Jane"), pending},
        {QString(), QString(), QStringLiteral("90834")},
        {blue, QStringLiteral("Roe, Rick"), pending},
        {blue, QString(), QStringLiteral("90837")},
        {QString(), QStringLiteral("Poe, Edgar"), pending},
        {blue, QStringLiteral("Loe, Lena"), pending},
        {QString(), QStringLiteral("Moe, Max"), pending},
        {blue, QStringLiteral("Noe, Nina"), pending},
        {blue, QString(), QStringLiteral("90846")},
    };
    // Stops here on a wrong count, because the loop indexes both lists with the same k.
    ASSERT_EQ(rows.size(), std::size(expected));
    for (std::size_t k = 0; k < std::size(expected); ++k) {
        SCOPED_TRACE(k);
        ASSERT_EQ(rows[k].cells.size(), 3);
        EXPECT_EQ(rows[k].shade, expected[k].shade);
        EXPECT_EQ(rows[k].cells[1], expected[k].second);
        EXPECT_EQ(rows[k].cells[2], expected[k].third);
        // A service row leaves the time empty; an entry row has one.
        EXPECT_EQ(rows[k].cells[0].isEmpty(), expected[k].second.isEmpty());
    }
    EXPECT_TRUE(Week().vp->ExportFile().isEmpty());  // a later document of the engine writes no file
}

}  // namespace
}  // namespace vl::views::multi::test

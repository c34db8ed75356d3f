// The week view's File > Export: the HTML file of the shown week and the iCalendar options,
// through the windows the reports library installs.

#include "notes/DayViewWindows.h"
#include "output/HtmlExport.h"
#include "platform/controls/ctMDay.h"
#include "testsupport/TempFolder.h"
#include "views/common/ViewWindows.h"
#include "views/multi/frmweekv.h"
#include "views/multi/tests/MultiTest.h"

#include <QAction>
#include <QDialog>
#include <QFile>
#include <gtest/gtest.h>

namespace vl::views::multi::test {
namespace {

using vl::core::State;

class WeekExportTest : public MultiTest {
protected:
    void TearDown() override {
        namespace win = vl::views::win;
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
    ASSERT_TRUE(Week().mnuFExportHTML->isEnabled());
    ASSERT_TRUE(Week().mnuFExportiCal->isEnabled());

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
    EXPECT_TRUE(QString::fromUtf8(html.readAll()).contains(QStringLiteral("Doe, Jane")));

    Week().ctMDay1->SetSelectedItem(ItemOf(*Week().ctMDay1, key));
    ui().ExpectDialog("frmiCalExport", [](QDialog*) { return 0; });
    Week().mnuFExportiCal->trigger();
}

}  // namespace
}  // namespace vl::views::multi::test

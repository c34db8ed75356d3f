// The standard file, font and colour dialogs behind the modal seam.

#include "platform/ui/CommonDialogs.h"
#include "testsupport/ScriptedUi.h"
#include "testsupport/TempFolder.h"

#include <QFileDialog>
#include <gtest/gtest.h>

using namespace vl::ui;
using vl::test::ScriptedUi;
using vl::test::TempFolder;

// Runs the save, font and colour dialogs against answers queued in advance, in the order in which
// the calls below use them up. An accepted dialog writes its choice through the caller's pointer
// and gives true; a cancelled one gives false and leaves the value alone. One save dialog is
// driven by hand to look at its caption, starting folder and default suffix.
TEST(UiCommonDialogs, ChosenValuesComeBackAndCancelKeepsTheOldOnes) {
    TempFolder tmp;
    ScriptedUi ui;
    QString caption;
    ui.ExpectSaveFile(tmp.File("week 12.htm"))
        .ExpectSaveFile(QString())
        .ExpectDialog("QFileDialog",
                      [&](QDialog* d) {
                          caption = d->windowTitle();
                          auto* f = static_cast<QFileDialog*>(d);
                          EXPECT_EQ(f->directory().absolutePath(), tmp.Path());
                          // Typed without a suffix; the "htm" passed to GetSaveFileName makes it
                          // "day.htm".
                          f->selectFile("day");
                          d->done(QDialog::Accepted);
                          return int(QDialog::Accepted);
                      })
        .ExpectFont(QFont("Courier New", 14))
        .ExpectColor(QColor(255, 128, 0))
        .ExpectColor(QColor());

    QString path = tmp.Path();
    ASSERT_TRUE(GetSaveFileName(&path, "Export", "HTML files (*.htm *.html)"));
    EXPECT_EQ(path, tmp.File("week 12.htm"));
    // Meets the empty file name queued second, which stands for cancel.
    EXPECT_FALSE(GetSaveFileName(&path, "Export", "HTML files (*.htm *.html)"));
    EXPECT_EQ(path, tmp.File("week 12.htm"));

    path = tmp.File("old.htm");
    ASSERT_TRUE(GetSaveFileName(&path, "Save As", "HTML files (*.htm *.html)", "htm"));
    EXPECT_EQ(caption, "Save As");
    EXPECT_EQ(path, tmp.File("day.htm"));

    QFont font("Arial", 10);
    ASSERT_TRUE(ChooseFont(&font));
    EXPECT_EQ(font.pointSize(), 14);

    QColor color(Qt::red);
    ASSERT_TRUE(ChooseColor(&color, "Select Color"));
    EXPECT_EQ(color, QColor(255, 128, 0));
    // The invalid QColor queued last is the cancel here.
    EXPECT_FALSE(ChooseColor(&color, "Select Color"));
    EXPECT_EQ(color, QColor(255, 128, 0));
}

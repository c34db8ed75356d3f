#pragma once
// Fixture of the report, slip, export and note tests: the scheduler fixture (a fresh
// current-schema database, the state signed in as provider P1, scripted messages, dialogs,
// launches and clock) with two providers, a patient with phones, the folders the exports and
// the notes write to, a stand-in for the shown view's grid, and helpers that read printed
// PDFs back.

#include "core/currentview.h"
#include "testsupport/TempFolder.h"
#include "testsupport/scheduler/SchedulerTest.h"

#include <QDate>
#include <QMap>
#include <QStringList>

namespace vl::output::test {

// The shown view's grid as the dialogs see it: one selected item with a key.
class FakeGrid : public vl::core::CurrentViewGrid {
public:
    int SelectedItem() const override { return selected; }
    QString ItemKey(int) const override { return QString::number(key); }
    std::int16_t ItemStart(int) const override { return 0; }
    QString ItemText(int) const override { return QString(); }
    QDate ItemDate(int) const override { return QDate(); }
    void RemoveItem(int) override {}
    void SetItemSessionIcon(int index, int image) override { icons[index] = image; }
    void Reload() override { ++reloads; }

    int selected = 0;
    std::int32_t key = 0;
    QMap<int, int> icons;
    int reloads = 0;
};

class OutputTest : public vl::test::SchedulerTest {
protected:
    void SetUp() override;
    void TearDown() override;

    // A patient with names and phones (digits as stored), episode 3, of provider P1.
    void AddContact(const QString& id, const QString& last, const QString& first, const QString& home = QString(),
                    const QString& work = QString());
    // An entry of patient PT1 ("Doe, Jane") at 9:00 to 10:00 on Day().
    static Entry Jane();

    // The text of a PDF as pdftotext lays it out.
    static QString PdfText(const QString& pdf);
    // Where files that a person may want to open are kept: the build folder's artefacts/.
    static QString Artefact(const QString& name);
    // The next print dialog is answered with OK and a PDF file as the printer.
    void ExpectPrintToPdf(const QString& pdf);

    FakeGrid grid;
    vl::test::TempFolder folder;
};

}  // namespace vl::output::test

#pragma once
// Fixture of the report, slip and export tests: a fresh current-schema database with two
// providers and a few patients, the scheduler state signed in as provider P1, scripted
// messages, dialogs and launches, a stand-in for the shown view's grid, and helpers that
// read printed PDFs back.

#include "core/currentview.h"
#include "core/dezazida.h"
#include "testsupport/ScriptedUi.h"
#include "testsupport/TempFolder.h"
#include "testsupport/TestDatabase.h"

#include <QDate>
#include <QMap>
#include <QStringList>
#include <memory>
#include <ostream>

inline void PrintTo(const QString& s, std::ostream* os) {
    *os << '"' << s.toStdString() << '"';
}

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

class OutputTest : public vl::test::DbTest {
protected:
    static QDate Day() { return QDate(2024, 3, 12); }  // a Tuesday

    QString TemplateName() const override { return QStringLiteral("vl_current"); }
    void SetUp() override;
    void TearDown() override;

    vl::test::ScriptedUi& ui() { return *ui_; }

    struct Entry {
        QString clinician = QStringLiteral("P1");
        QDate date = Day();
        int start = 540;
        int end = 600;
        QString text = QStringLiteral("Doe, Jane");
        int ncolor = 16711681;
        vl::db::Value patient = QStringLiteral("PT1");
        QString capptNote = QStringLiteral("90834|");
        vl::db::Value location;
        vl::db::Value call;
        int allDay = 0;
    };
    std::int32_t AddAppt(const Entry& e);
    void AddPatient(const QString& id, const QString& last, const QString& first, const QString& home = QString(),
                    const QString& work = QString());
    long long Count(const QString& sql, const vl::db::Params& params = {});

    // The text of a PDF as pdftotext lays it out.
    static QString PdfText(const QString& pdf);
    // Where files that a person may want to open are kept: the build folder's artefacts/.
    static QString Artefact(const QString& name);

    FakeGrid grid;
    vl::test::TempFolder folder;

private:
    std::unique_ptr<vl::test::ScriptedUi> ui_;
};

}  // namespace vl::output::test

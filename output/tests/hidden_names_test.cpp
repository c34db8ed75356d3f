// Hidden patient names in the schedule's printouts and exports: the schedule report, the
// HTML export and the iCalendar export leave a patient's name out while names are hidden,
// as the views do; the courtesy-call report (a call list) and the appointment slip (handed
// to the patient) keep it. Other entries' texts show either way. The files stay in the
// build folder's artefacts/ (hidden_names_on_* with the switch on).

#include "output/tests/OutputTest.h"

#include "core/apptcodes.h"
#include "output/HtmlExport.h"
#include "output/ICalExport.h"
#include "output/Reports.h"
#include "output/frmpappt.h"
#include "platform/print/VSPrinter.h"

#include <QFile>
#include <QPrintDialog>
#include <QPrinter>
#include <QPushButton>
#include <functional>
#include <gtest/gtest.h>

namespace vl::output::test {

using vl::core::State;

// SetUp stores a patient's entry and a staff meeting without a patient on the same day. Each
// helper produces one kind of output from them, keeps the file as an artefact and returns its
// text. The test runs a table of these helpers with names shown and then hidden, and compares the
// text with what the table expects. HidePatientNames has to be set before a helper is called,
// because the helper builds its output at once.
class HiddenNamesTest : public OutputTest {
protected:
    void SetUp() override {
        OutputTest::SetUp();
        grid.key = AddAppt(Jane());  // a patient's entry, 9:00 on Day()
        grid.selected = 1;
        Entry meeting;
        // 780 to 840 is 1 PM to 2 PM, clear of the patient's entry in the morning.
        meeting.start = 780;
        meeting.end = 840;
        meeting.text = QStringLiteral("Staff meeting");
        meeting.ncolor = vl::core::kColorActivity;
        // No patient is attached, so the meeting's text holds no patient name and has to stay
        // visible in both passes.
        meeting.patient = vl::db::Value();
        AddAppt(meeting);
    }

public:
    static QString FileText(const QString& path) {
        QFile file(path);
        // A file that cannot be opened gives an empty text, which the test's ASSERT_FALSE catches.
        return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
    }
    // This helper and those after it are public because the lambdas of the derived test class call
    // them through a HiddenNamesTest reference, which protected access would not allow.
    QString Report(bool (*build)(vl::print::VSPrinter&, const ReportRequest&), const QString& name) {
        vl::print::VSPrinter vp;
        EXPECT_TRUE(build(vp, ReportRequest{Day(), Day(), QStringLiteral("P1")}));
        const QString pdf = Artefact(name + QStringLiteral(".pdf"));
        EXPECT_TRUE(vp.SavePdf(pdf)) << vp.LastError().toStdString();
        return PdfText(pdf);
    }
    QString Html(const QString& name) {
        HtmlExportRequest r;
        r.providerId = QStringLiteral("P1");
        r.first = Day();
        const QString path = WriteScheduleHtml(r);
        // QFile::copy does not overwrite, so the artefact of an earlier run has to go first.
        QFile::remove(Artefact(name + QStringLiteral(".htm")));
        QFile::copy(path, Artefact(name + QStringLiteral(".htm")));
        return FileText(path);
    }
    QString ICal(const QString& name) {
        ICalRequest r;
        r.range = ICalRange::Today;
        r.providerId = QStringLiteral("P1");
        const QString path = Artefact(name + QStringLiteral(".ics"));
        // Both entries are counted even while names are hidden: the patient's entry stays in the
        // export and just loses its name.
        EXPECT_EQ(ExportICalendarFile(r, path), 2);
        // The writer escapes the comma of "Doe, Jane".
        return FileText(path).replace(QStringLiteral("\\,"), QStringLiteral(","));
    }
    QString Slip(const QString& name) {
        frmpappt slip;
        EXPECT_TRUE(slip.Load());
        const QString pdf = Artefact(name + QStringLiteral(".pdf"));
        QFile::remove(pdf);
        // Capturing the path by reference is enough here, since the click below runs the handler
        // while this function is still active.
        ui().ExpectDialog(QStringLiteral("PrintDialog"), [&pdf](QDialog* d) {
            QPrinter* printer = static_cast<QPrintDialog*>(d)->printer();
            printer->setOutputFormat(QPrinter::PdfFormat);
            printer->setOutputFileName(pdf);
            return int(QDialog::Accepted);
        });
        slip.cmdPrint->click();
        return PdfText(pdf);
    }
};

TEST_F(HiddenNamesTest, ScheduleOutputsLeaveThePatientOutWhileCallListAndSlipKeepHer) {
    const struct {
        const char* output;
        std::function<QString(HiddenNamesTest&, const QString&)> text;
        bool keepsNameWhenHidden;
        // False means that the meeting is not looked for, not that it must be missing.
        bool showsOtherEntries;
    } cases[] = {
        {"schedule_report", [](HiddenNamesTest& t, const QString& n) { return t.Report(BuildScheduleReport, n); }, false, true},
        {"html_export", [](HiddenNamesTest& t, const QString& n) { return t.Html(n); }, false, true},
        {"icalendar_export", [](HiddenNamesTest& t, const QString& n) { return t.ICal(n); }, false, true},
        {"courtesy_calls", [](HiddenNamesTest& t, const QString& n) { return t.Report(BuildCourtesyCallReport, n); }, true,
         false},
        {"appointment_slip", [](HiddenNamesTest& t, const QString& n) { return t.Slip(n); }, true, false},
    };
    for (const auto& c : cases) {
        // The pass with names shown proves that the output does carry the name, so its absence in
        // the second pass is due to the switch.
        for (const bool hidden : {false, true}) {
            SCOPED_TRACE(std::string(c.output) + (hidden ? ", names hidden" : ", names shown"));
            State().HidePatientNames = hidden;
            const QString name = QStringLiteral("hidden_names_%1_%2").arg(hidden ? "on" : "off", c.output);
            const QString text = c.text(*this, name);
            // An empty text would satisfy the check for a missing name, so the test stops here
            // instead.
            ASSERT_FALSE(text.isEmpty());
            // With names shown the name is expected in each output. With names hidden the table
            // decides: html_export gives false, so the name must be gone, and appointment_slip
            // gives true, so it must remain.
            EXPECT_EQ(text.contains(QStringLiteral("Doe, Jane")), !hidden || c.keepsNameWhenHidden) << text.toStdString();
            if (c.showsOtherEntries) {
                EXPECT_TRUE(text.contains(QStringLiteral("Staff meeting"))) << text.toStdString();
            }
        }
    }
}

}  // namespace vl::output::test

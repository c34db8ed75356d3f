// The three reports of the report window read back from PDF for a fixture week, and the
// window itself: its dates, its checks, its printing and a report kind added from outside.

#include "output/tests/OutputTest.h"
#include "testsupport/TextLines.h"

#include "core/apptcodes.h"
#include "output/HtmlExport.h"
#include "output/ICalExport.h"
#include "output/Reports.h"
#include "output/frmschrpt.h"
#include "platform/controls/ctDEdit.h"
#include "platform/controls/ctDateSerial.h"
#include "platform/print/VSPrinter.h"

#include <QComboBox>
#include <QFile>
#include <QPrintDialog>
#include <QPrinter>
#include <QPushButton>
#include <QSet>
#include <gtest/gtest.h>

namespace vl::output::test {

using vl::core::State;

namespace {

using vl::test::LineWith;

}  // namespace

// Each test builds a report from one set of appointments, saves it as PDF and searches the text
// read back from it. SetUp gives P1 four entries in the week of March 11 (one pending, one missed,
// one cancelled and a group), one entry to P2 and one after the week, so each filter has something
// to keep and something to leave out. Printed joins the steps from builder to text; the last tests
// drive the window instead.
class ReportTest : public OutputTest {
protected:
    void SetUp() override {
        OutputTest::SetUp();
        AddContact(QStringLiteral("PT2"), QStringLiteral("Roe"), QStringLiteral("Rick"), QStringLiteral("5550001111"));
        AddContact(QStringLiteral("PT3"), QStringLiteral("Poe"), QStringLiteral("Edna"));
        // The entry stores only the code LM; the courtesy call report has to print the description
        // from this table.
        db().Execute(QStringLiteral("INSERT INTO CourtesyCallCodes (CallService, CallCode, CallDescription, CallCategory) "
                                    "VALUES ('CC', 'LM', 'Left Message', 1)"));
        Entry jane = Jane();
        jane.call = QStringLiteral("LM");
        jane.location = QStringLiteral("Main Office");
        AddAppt(jane);
        Entry rick;
        rick.date = Day().addDays(1);
        rick.start = 600;
        rick.end = 660;
        rick.text = QStringLiteral("Roe, Rick");
        rick.patient = QStringLiteral("PT2");
        rick.ncolor = 192;  // missed
        // Semicolon and bar are expected to print as "Annex, room/2", so that they cannot be taken
        // for separators of the table's cells.
        rick.location = QStringLiteral("Annex; room|2");
        AddAppt(rick);
        // A copy of the entry above, so date and location carry over; only name, patient, times
        // and colour differ.
        Entry edna = rick;
        edna.text = QStringLiteral("Poe, Edna");
        edna.patient = QStringLiteral("PT3");
        edna.start = 720;
        edna.end = 780;
        edna.ncolor = 193;
        AddAppt(edna);
        Entry other;
        other.clinician = QStringLiteral("P2");
        other.text = QStringLiteral("Other, Olga");
        other.patient = vl::db::Value();
        // The three colours 192, 193 and 194 come out as Missed, Patient Cancelled and Therapist
        // Cancelled, one entry each, which gives the totals checked below.
        other.ncolor = 194;
        AddAppt(other);
        Entry outside = jane;
        // March 26 lies past the end of the week, so this copy of Jane's entry must not be listed.
        outside.date = Day().addDays(14);
        outside.text = QStringLiteral("Later, Lou");
        AddAppt(outside);
        Entry group;
        group.start = 840;
        group.end = 900;
        group.text = QStringLiteral("Tuesday Group");
        group.ncolor = 12632064;
        group.patient = vl::db::Value();
        // Nothing stands before the first bar, so the group has a note but no service.
        group.capptNote = QStringLiteral("|weekly|||");
        // The key ties the member row below to this session. The session itself has no patient, so
        // name and phone for the call come from that row.
        const std::int32_t session = AddAppt(group);
        db().Execute(QStringLiteral("INSERT INTO AppointmentsGroup (nKeyId, PatientId, PatientName, HPhone, CourtesyCallStatus) "
                                    "VALUES (?, 'PT2', 'Roe, Rick', '5550001111', NULL)"),
                     {session});
    }

    // Monday to Sunday around the fixture's Tuesday. An empty provider stands for all providers.
    ReportRequest Week(const QString& provider = QStringLiteral("P1")) {
        return ReportRequest{QDate(2024, 3, 11), QDate(2024, 3, 17), provider};
    }

    // Takes the builder as a function so that the three reports share one way to the PDF and back.
    // The checks do not stop the test: after a failure the text is still handed on to the caller's
    // assertions.
    QString Printed(bool (*build)(vl::print::VSPrinter&, const ReportRequest&), const ReportRequest& request,
                    const QString& name) {
        vl::print::VSPrinter vp;
        EXPECT_TRUE(build(vp, request));
        const QString pdf = Artefact(name);
        EXPECT_TRUE(vp.SavePdf(pdf)) << vp.LastError().toStdString();
        return PdfText(pdf);
    }
};

TEST_F(ReportTest, ScheduleListsTheProvidersEntriesOfTheRangeByDay) {
    const QString text = Printed(BuildScheduleReport, Week(), QStringLiteral("report_schedule.pdf"));
    // LineWith wants all the parts in one line, which is stronger than finding each somewhere in
    // the document.
    EXPECT_FALSE(LineWith(text, {QStringLiteral("Schedule"), QStringLiteral("One, Pat"), QStringLiteral("03/12/2024")}).isEmpty())
        << text.toStdString();  // the page header
    EXPECT_FALSE(LineWith(text, {QStringLiteral("From 03/11/2024 to 03/17/2024")}).isEmpty());
    const QStringList lines = text.split(QLatin1Char('\n'));
    // Gives the first line with the text, or -1. As -1 would be less than any line found, the
    // first position is checked on its own before the order is compared.
    const auto index = [&lines](const QString& part) {
        for (int i = 0; i < lines.size(); ++i)
            if (lines[i].contains(part)) return i;
        return -1;
    };
    const int tuesday = index(QStringLiteral("Tuesday, March 12, 2024"));
    const int wednesday = index(QStringLiteral("Wednesday, March 13, 2024"));
    const int jane = index(QStringLiteral("Doe, Jane"));
    const int rick = index(QStringLiteral("Roe, Rick"));
    ASSERT_GE(tuesday, 0);
    EXPECT_LT(tuesday, jane);
    EXPECT_LT(jane, wednesday);
    EXPECT_LT(wednesday, rick);
    EXPECT_FALSE(LineWith(text, {QStringLiteral("9:00 AM - 10:00 AM"), QStringLiteral("Doe, Jane"), QStringLiteral("90834"),
                                 QStringLiteral("Pending"), QStringLiteral("Main Office")})
                     .isEmpty());
    EXPECT_FALSE(LineWith(text, {QStringLiteral("Roe, Rick"), QStringLiteral("Missed"), QStringLiteral("Annex, room/2")})
                     .isEmpty());
    EXPECT_FALSE(text.contains(QStringLiteral("Other, Olga")));  // another provider
    EXPECT_FALSE(text.contains(QStringLiteral("Later, Lou")));   // after the range
    // Jane, the group, Rick and Edna: missed and cancelled entries stay in the schedule and count.
    EXPECT_TRUE(text.contains(QStringLiteral("Total entries: 4")));
    EXPECT_TRUE(text.contains(QStringLiteral("Page 1")));

    const QString all = Printed(BuildScheduleReport, Week(QString()), QStringLiteral("report_schedule_all.pdf"));
    EXPECT_TRUE(all.contains(QStringLiteral("All Providers")));
    // The heading "Two, Sam" has to come after the first provider's entries and before that
    // provider's own, which shows the grouping by provider.
    EXPECT_GT(all.indexOf(QStringLiteral("Other, Olga")), all.indexOf(QStringLiteral("Two, Sam")));
    EXPECT_GT(all.indexOf(QStringLiteral("Two, Sam")), all.indexOf(QStringLiteral("Doe, Jane")));
}

// An activity is stored once, under a clinician that stands for no provider, and reaches the
// providers through its attendee rows. The report, the HTML page and the calendar have to agree on
// who sees it.
TEST_F(ReportTest, AnActivityWithAttendeesIsInEachAttendeesReportAndExports) {
    // A provider who does not attend, as the counterpart to the two who do.
    AddProvider(QStringLiteral("P3"), QStringLiteral("Three, Lee"));
    Entry conference;
    conference.clinician = QString::fromLatin1(vl::core::kActivityClinician);
    conference.start = 960;
    conference.end = 1020;
    conference.text = QStringLiteral("Case conference");
    conference.ncolor = vl::core::kColorActivity;
    conference.patient = vl::db::Value();
    const std::int32_t key = AddAppt(conference);
    AddAttendee(key, QStringLiteral("P1"));
    AddAttendee(key, QStringLiteral("P2"));
    for (const auto& [provider, attends] : {std::pair{"P1", true}, {"P2", true}, {"P3", false}}) {
        SCOPED_TRACE(provider);
        const QString id = QString::fromLatin1(provider);
        const QString report = Printed(BuildScheduleReport, Week(id), QStringLiteral("report_attendee_%1.pdf").arg(id));
        // Both sides are negated: the line is missing exactly when the provider does not attend.
        EXPECT_EQ(LineWith(report, {QStringLiteral("4:00 PM - 5:00 PM"), QStringLiteral("Case conference")}).isEmpty(), !attends)
            << report.toStdString();
        HtmlExportRequest html;
        html.providerId = id;
        html.first = Day();
        QFile page(WriteScheduleHtml(html));
        ASSERT_TRUE(page.open(QIODevice::ReadOnly));
        EXPECT_EQ(QString::fromUtf8(page.readAll()).contains(QStringLiteral("Case conference")), attends);
        ICalRequest ical;
        ical.range = ICalRange::Today;
        ical.providerId = id;
        const QString ics = Artefact(QStringLiteral("ical_attendee_%1.ics").arg(id));
        // A file from an earlier run would hide that nothing was written this time.
        QFile::remove(ics);
        ExportICalendarFile(ical, ics);
        QFile calendar(ics);
        // P3 has no entries, and an export without entries writes no file. A file that cannot be
        // opened therefore counts as "not listed" and is no failure.
        EXPECT_EQ(calendar.open(QIODevice::ReadOnly) && calendar.readAll().contains("SUMMARY:Case conference"), attends);
    }
    // Among all providers it is listed under each attendee.
    const QString all = Printed(BuildScheduleReport, Week(QString()), QStringLiteral("report_attendee_all.pdf"));
    // Two attendees, so two listings of the one stored row; once would mean that an attendee was
    // lost, three times that the non-attending provider got it too.
    EXPECT_EQ(all.count(QStringLiteral("Case conference")), 2) << all.toStdString();
}

TEST_F(ReportTest, CancellationReportListsOnlyMissedAndCancelledEntriesWithTotals) {
    const QString text = Printed(BuildCancellationReport, Week(QString()), QStringLiteral("report_cancellations.pdf"));
    EXPECT_FALSE(LineWith(text, {QStringLiteral("03/13/2024"), QStringLiteral("10:00 AM"), QStringLiteral("Roe, Rick"),
                                 QStringLiteral("Missed"), QStringLiteral("One, Pat")})
                     .isEmpty())
        << text.toStdString();
    EXPECT_FALSE(LineWith(text, {QStringLiteral("Poe, Edna"), QStringLiteral("Patient Cancelled")}).isEmpty());
    EXPECT_FALSE(LineWith(text, {QStringLiteral("Other, Olga"), QStringLiteral("Therapist Cancelled"), QStringLiteral("Two, Sam")})
                     .isEmpty());
    EXPECT_FALSE(text.contains(QStringLiteral("Doe, Jane")));
    EXPECT_FALSE(text.contains(QStringLiteral("Tuesday Group")));
    // One entry for each of the three statuses, over both providers, so a total of 3.
    EXPECT_FALSE(LineWith(text, {QStringLiteral("Missed: 1"), QStringLiteral("Patient Cancelled: 1"),
                                 QStringLiteral("Therapist Cancelled: 1"), QStringLiteral("Total: 3")})
                     .isEmpty());

    // April 11 and 12 have no entries. The report still succeeds and prints a sentence in place of
    // the table.
    const QString none = Printed(BuildCancellationReport, ReportRequest{Day().addDays(30), Day().addDays(31), QString()},
                                 QStringLiteral("report_cancellations_none.pdf"));
    EXPECT_TRUE(none.contains(QStringLiteral("No missed or cancelled appointments in this date range.")));
}

TEST_F(ReportTest, CourtesyCallsListPatientsWithPhonesAndGroupMembers) {
    const QString text = Printed(BuildCourtesyCallReport, Week(), QStringLiteral("report_courtesy_calls.pdf"));
    EXPECT_FALSE(LineWith(text, {QStringLiteral("03/12/2024"), QStringLiteral("9:00 AM"), QStringLiteral("Doe, Jane"),
                                 QStringLiteral("(555) 123-4567"), QStringLiteral("(555) 987-6543"), QStringLiteral("Left Message")})
                     .isEmpty())
        << text.toStdString();
    // A group is called member by member, with the group's name in brackets after the member's.
    EXPECT_FALSE(LineWith(text, {QStringLiteral("2:00 PM"), QStringLiteral("Roe, Rick (Tuesday Group)"),
                                 QStringLiteral("(555) 000-1111")})
                     .isEmpty());
    // Missed and cancelled entries are not called.
    EXPECT_FALSE(text.contains(QStringLiteral("Poe, Edna")));
    // Rick may appear for the group on March 12, so his name alone proves nothing. Only his missed
    // 10:00 entry on March 13 has to be absent; with no such line LineWith gives an empty text and
    // the check holds.
    EXPECT_FALSE(LineWith(text, {QStringLiteral("03/13/2024"), QStringLiteral("Roe, Rick")}).contains(QStringLiteral("10:00")));
}

// The tables keep inside the printable width of the page (an inch of margin each side),
// and a service's words are never broken across lines.
TEST_F(ReportTest, TablesKeepInsideTheMarginsAndServicesKeepTheirWords) {
    // Long descriptions, which press on the column widths.
    const QStringList services = {QStringLiteral("90837  Psychotherapy, 60 minutes"),
                                  QStringLiteral("90791  Psychiatric diagnostic evaluation"),
                                  QStringLiteral("90847  Family psychotherapy with patient")};
    for (int i = 0; i < services.size(); ++i) {
        Entry e = Jane();
        // One hour each from 15:00: 900 to 960, 960 to 1020 and 1020 to 1080.
        e.start = 900 + 60 * i;
        e.end = e.start + 60;
        e.capptNote = services[i] + QStringLiteral("|");
        e.location = QStringLiteral("North Clinic");
        AddAppt(e);
    }
    // Twelve digits instead of ten make the phone column wider than usual.
    db().Execute(QStringLiteral("UPDATE patient_info SET telephone_b = '555987654312' WHERE id = 'PT1'"));
    struct Case {
        const char* name;
        bool (*build)(vl::print::VSPrinter&, const ReportRequest&);
    };
    for (const Case& c : {Case{"schedule", BuildScheduleReport}, Case{"courtesy calls", BuildCourtesyCallReport},
                          Case{"cancellations", BuildCancellationReport}}) {
        SCOPED_TRACE(c.name);
        vl::print::VSPrinter vp;
        ASSERT_TRUE(c.build(vp, Week()));
        // Both edges come from the printer object, so the check follows a change of paper or
        // margins.
        const double left = vp.MarginLeft(), right = vp.PageWidth() - vp.MarginRight();
        QSet<QString> words;
        for (const vl::print::Page& page : vp.Doc().pages) {
            for (const vl::print::PageItem& item : page.items) {
                // Fills are left out of the check; text and lines decide whether a table keeps
                // inside.
                if (item.kind == vl::print::PageItem::Kind::Fill) continue;
                // A line has no rectangle of its own, so one is spanned between its ends;
                // normalized puts left before right when the line was drawn backwards.
                const QRectF r = item.kind == vl::print::PageItem::Kind::Line ? QRectF(item.line.p1(), item.line.p2()).normalized()
                                                                              : item.rect;
                const bool band = r.top() < vp.MarginTop() || r.bottom() > vp.PageHeight() - vp.MarginBottom();
                if (band) continue;  // page header and footer
                // One unit of tolerance for rounding and for rules that sit on the edge.
                EXPECT_GE(r.left(), left - 1) << item.text.toStdString();
                EXPECT_LE(r.right(), right + 1) << item.text.toStdString();
                // Collects the words as they were laid out. A word broken over two items, such as
                // "Psychother" and "apy", never enters the set whole, and the search below misses
                // it.
                for (const QString& w : item.text.split(QLatin1Char(' '), Qt::SkipEmptyParts)) words.insert(w);
            }
        }
        // The words of the services are looked for only in the schedule; the other two reports are
        // checked for their margins alone.
        if (c.build != BuildScheduleReport) continue;
        for (const QString& service : services)
            for (const QString& w : service.split(QLatin1Char(' '), Qt::SkipEmptyParts))
                EXPECT_TRUE(words.contains(w)) << "broken: " << w.toStdString();
    }
}

TEST_F(ReportTest, FailedReadIsReportedAndGivesNoDocument) {
    // The failure is aimed at this piece of SQL, so the text has to keep up with the query of the
    // report.
    vl::db::FailNextStatement(QStringLiteral("FROM appointments a"));
    ui().ExpectMessage(QStringLiteral("Error reading appointments. injected failure"), QStringLiteral("Error"), vl::ui::vbOK);
    vl::print::VSPrinter vp;
    // The builder tells the user itself and returns false; the caller has no document to show or
    // save.
    EXPECT_FALSE(BuildScheduleReport(vp, Week()));
}

TEST_F(ReportTest, WindowOpensOnTheKindsDatesChecksThemAndPrints) {
    State().ReportKind = kReportCourtesyCalls;
    frmschrpt form;
    ASSERT_TRUE(form.Load());
    EXPECT_EQ(form.windowTitle(), QStringLiteral("Courtesy Calls"));
    // Courtesy calls are made the day before: the window opens on tomorrow.
    EXPECT_EQ(form.Request().from, Day().addDays(1));
    EXPECT_EQ(form.Request().to, Day().addDays(1));
    EXPECT_EQ(form.cboProvider->currentText(), QStringLiteral("One, Pat"));
    EXPECT_EQ(form.cboProvider->itemText(0), QStringLiteral("All Providers"));

    // From March 12 to March 11: the order is checked when the report is run, not while the dates
    // are typed.
    form.txtFrom->SetDateValue(vl::controls::DateToSerial(Day()));
    form.txtTo->SetDateValue(vl::controls::DateToSerial(Day().addDays(-1)));
    ui().ExpectMessage(QStringLiteral("The end date is before the start date."), QStringLiteral("Reports"), vl::ui::vbOK);
    form.cmdRun->click();
    EXPECT_EQ(ui().Pending(), 0);

    // Only the end is mended; the start is still March 12, so Jane's entry is in the printed
    // range.
    form.txtTo->SetDateValue(vl::controls::DateToSerial(Day().addDays(6)));
    const QString pdf = Artefact(QStringLiteral("report_window_print.pdf"));
    QFile::remove(pdf);
    // The function runs inside the click below, while pdf is still alive. It turns the printer to
    // a PDF file, so the test needs no real printer.
    ui().ExpectDialog(QStringLiteral("PrintDialog"), [&pdf](QDialog* d) {
        QPrinter* printer = static_cast<QPrintDialog*>(d)->printer();
        printer->setOutputFormat(QPrinter::PdfFormat);
        printer->setOutputFileName(pdf);
        return int(QDialog::Accepted);
    });
    form.cmdPrint->click();
    EXPECT_TRUE(PdfText(pdf).contains(QStringLiteral("Doe, Jane")));
}

TEST_F(ReportTest, AKindAddedFromOutsideOpensInTheWindowAndAnUnknownKindIsRefused) {
    State().ReportKind = 99;
    {
        // This window lives only in the inner block; the kind is registered after it is gone, and
        // a new window then finds it.
        frmschrpt form;
        ui().ExpectMessage(QStringLiteral("This report is not available."), QStringLiteral("Reports"), vl::ui::vbOK);
        EXPECT_FALSE(form.Load());
    }
    // Declared before the window because the registered function writes to it by reference
    // whenever the report is run.
    ReportRequest seen;
    // The false goes with the hidden provider box checked below: this kind does not ask for a
    // provider.
    RegisterReport(99, ReportSpec{QStringLiteral("Outside Schedule"), false,
                                  [&seen](vl::print::VSPrinter& vp, const ReportRequest& r) {
                                      seen = r;
                                      vp.StartDoc();
                                      vp.AppendParagraph(QStringLiteral("outside"));
                                      return vp.EndDoc();
                                  }});
    frmschrpt form;
    ASSERT_TRUE(form.Load());
    EXPECT_EQ(form.windowTitle(), QStringLiteral("Outside Schedule"));
    EXPECT_TRUE(form.cboProvider->isHidden());
    form.cmdRun->click();
    // The registered function got the window's own dates; this kind opens on the day itself, not
    // on the next as the courtesy calls do.
    EXPECT_EQ(seen.from, Day());
    EXPECT_EQ(form.vp->PageCount(), 1);
    // The registry outlives the test, while the function in it refers to the local seen. An empty
    // entry takes its place so that no later test can call it.
    RegisterReport(99, ReportSpec{});
}

}  // namespace vl::output::test

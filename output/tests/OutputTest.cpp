// The output tests' fixture: its providers, patient and folders, and the helpers that read
// printed PDFs back.
#include "output/tests/OutputTest.h"

#include <QDialog>
#include <QDir>
#include <QPrintDialog>
#include <QPrinter>
#include <QProcess>
#include <gtest/gtest.h>

namespace vl::output::test {

using vl::core::State;

// The base fixture is set up first, since the lines after it change the state and database it
// prepares; the folders and the ini file then point into a temporary folder. Tests choose an entry
// through the fake grid registered here as the current view's. To check a printout they queue
// ExpectPrintToPdf before printing and read the file back with PdfText.
void OutputTest::SetUp() {
    SchedulerTest::SetUp();
    auto& s = State();
    s.CurrentView = 1;
    s.PhoneMask = QStringLiteral("(###) ###-####");
    s.DataFolder = folder.File(QStringLiteral("data"));
    s.ScratchFolder = folder.File(QStringLiteral("scratch"));
    s.ProgramFolder = folder.File(QStringLiteral("program"));
    s.SchedulerIni = folder.File(QStringLiteral("dezazida.ini"));
    QDir().mkpath(s.DataFolder);
    QDir().mkpath(s.ScratchFolder);
    AddProvider(QStringLiteral("P1"), QStringLiteral("One, Pat"));
    AddProvider(QStringLiteral("P2"), QStringLiteral("Two, Sam"));
    AddContact(QStringLiteral("PT1"), QStringLiteral("Doe"), QStringLiteral("Jane"), QStringLiteral("5551234567"),
               QStringLiteral("5559876543"));
    vl::core::SetCurrentViewGrid(&grid);
}

void OutputTest::TearDown() {
    // The grid is a member of the fixture and dies with it, so its registration is withdrawn
    // first, or a dangling pointer would remain.
    vl::core::ClearCurrentViewGrid(&grid);
    SchedulerTest::TearDown();
}

OutputTest::Entry OutputTest::Jane() {
    Entry e;
    e.text = QStringLiteral("Doe, Jane");
    return e;
}

void OutputTest::AddContact(const QString& id, const QString& last, const QString& first, const QString& home,
                            const QString& work) {
    db().Execute(QStringLiteral("INSERT INTO patient_info (id, last_name, first_name, telephone_h, telephone_b, "
                                "provider_id, incident_nbr) VALUES (?, ?, ?, ?, ?, 'P1', 3)"),
                 {id, last, first, home, work});
}

QString OutputTest::PdfText(const QString& pdf) {
    QProcess process;
    // The final "-" sends the text to standard output, where it is read below; -layout keeps text
    // of one printed line together.
    process.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), pdf, QStringLiteral("-")});
    // A missing program, a timeout and an error exit all end here. ADD_FAILURE marks the test as
    // failed without leaving it, which a function that returns a value needs.
    if (!process.waitForFinished(30000) || process.exitCode() != 0) {
        ADD_FAILURE() << "pdftotext failed: " << process.readAllStandardError().toStdString();
        return QString();
    }
    return QString::fromUtf8(process.readAllStandardOutput());
}

QString OutputTest::Artefact(const QString& name) {
    QDir().mkpath(QStringLiteral(VL_ARTEFACT_DIR));
    return QDir(QStringLiteral(VL_ARTEFACT_DIR)).filePath(name);
}

void OutputTest::ExpectPrintToPdf(const QString& pdf) {
    // The path is captured by value because the handler runs later, when the print dialog opens,
    // after this function has returned.
    ui().ExpectDialog(QStringLiteral("PrintDialog"), [pdf](QDialog* d) {
        QPrinter* printer = static_cast<QPrintDialog*>(d)->printer();
        printer->setOutputFormat(QPrinter::PdfFormat);
        printer->setOutputFileName(pdf);
        return int(QDialog::Accepted);
    });
}

}  // namespace vl::output::test

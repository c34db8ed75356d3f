#include "output/tests/OutputTest.h"

#include "platform/db/Connection.h"
#include "platform/win/InstallSettings.h"

#include <QDir>
#include <QProcess>
#include <gtest/gtest.h>

namespace vl::output::test {

using vl::core::State;

void OutputTest::SetUp() {
    DbTest::SetUp();
    vl::core::ResetState();
    vl::win::InstallSettings settings = vl::win::InstallSettings::Defaults();
    settings.scrambleShift = 5;
    settings.scrambleMaskBase = 90;
    vl::win::SetInstallSettingsOverride(settings);
    ui_ = std::make_unique<vl::test::ScriptedUi>();
    ui_->SetNow(QDateTime(Day(), QTime(8, 30)));
    vl::core::OpenMainConnection(database().ConnectionString());
    auto& s = State();
    s.UserId = QStringLiteral("P1");
    s.UserName = QStringLiteral("Pat One");
    s.ProviderId = QStringLiteral("P1");
    s.ProviderName = QStringLiteral("One, Pat");
    s.SchedulerAccess = 3;
    s.AllProvidersAccess = 1;
    s.CurrentView = 1;
    s.AuditLogOn = true;
    s.DateOrder = 0;
    s.PhoneMask = QStringLiteral("(###) ###-####");
    s.DataFolder = folder.File(QStringLiteral("data"));
    s.ScratchFolder = folder.File(QStringLiteral("scratch"));
    s.ProgramFolder = folder.File(QStringLiteral("program"));
    s.SchedulerIni = folder.File(QStringLiteral("dezazida.ini"));
    QDir().mkpath(s.DataFolder);
    QDir().mkpath(s.ScratchFolder);
    db().Execute(QStringLiteral("INSERT INTO provider_info (id, prov_lastname, pfirst_name, plast_name) VALUES "
                                "('P1', 'One, Pat', 'Pat', 'One'), ('P2', 'Two, Sam', 'Sam', 'Two')"));
    AddPatient(QStringLiteral("PT1"), QStringLiteral("Doe"), QStringLiteral("Jane"), QStringLiteral("5551234567"),
               QStringLiteral("5559876543"));
    vl::core::SetCurrentViewGrid(&grid);
}

void OutputTest::TearDown() {
    vl::core::ClearCurrentViewGrid(&grid);
    ui_.reset();
    vl::core::CloseMainConnection();
    vl::core::ResetState();
    vl::db::ClearStatementFaults();
    vl::win::SetInstallSettingsOverride(std::nullopt);
    DbTest::TearDown();
}

std::int32_t OutputTest::AddAppt(const Entry& e) {
    vl::db::Recordset rs = db().Query(
        QStringLiteral("INSERT INTO appointments (clinicianid, dapptdate, nStartTime, nEndTime, cappttext, ncolor, "
                       "patientid, CapptNote, CLOCATION, CourtesyCallStatus, allday, BTentIco) "
                       "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, 0) RETURNING nkeyid"),
        {e.clinician, e.date, e.start, e.end, e.text, e.ncolor, e.patient, e.capptNote, e.location, e.call, e.allDay});
    return static_cast<std::int32_t>(rs.Int(QStringLiteral("nkeyid")));
}

void OutputTest::AddPatient(const QString& id, const QString& last, const QString& first, const QString& home,
                            const QString& work) {
    db().Execute(QStringLiteral("INSERT INTO patient_info (id, last_name, first_name, telephone_h, telephone_b, "
                                "provider_id, incident_nbr) VALUES (?, ?, ?, ?, ?, 'P1', 3)"),
                 {id, last, first, home, work});
}

long long OutputTest::Count(const QString& sql, const vl::db::Params& params) {
    return db().Query(sql, params).Field(0).toInt();
}

QString OutputTest::PdfText(const QString& pdf) {
    QProcess process;
    process.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), pdf, QStringLiteral("-")});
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

}  // namespace vl::output::test

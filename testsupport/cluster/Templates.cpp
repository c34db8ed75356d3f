// The current-schema template: the base template taken through the whole update chain with
// test content and settings.
#include "testsupport/cluster/Templates.h"

#include "dbupdate/content/Cipher.h"
#include "dbupdate/content/Icd10Content.h"
#include "dbupdate/content/Icd9Content.h"
#include "dbupdate/content/PlannerContent.h"
#include "dbupdate/content/PlannerSource.h"
#include "dbupdate/runner/Runner.h"
#include "dbupdate/steps/Steps.h"
#include "platform/win/Environment.h"
#include "platform/win/InstallSettings.h"

#include <QDir>
#include <QFile>
#include <QHash>
#include <QTemporaryDir>

namespace vl::test {

namespace {

// Settings of the update program as a test installation has them: service hosts of the
// reserved test domain.
QString TestSetting(const QString& key) {
    static const QHash<QString, QString> settings = {
        {"Dr1StCertHost1", "cert1.erx.example.test"},
        {"Dr1StCertHost2", "cert2.erx.example.test"},
        {"NewCropPreProdHost", "preprod.rx.example.test"},
        {"NewCropProdHost", "rx.example.test"},
        {"NewCropPreProdAccount", "demo"},
        {"RxInfoHost", "rxinfo.example.test"},
        {"LabInfoHost", "labinfo.example.test"},
    };
    return settings.value(key);
}

const QString kContentPassphrase = QStringLiteral("vl test content");

void WriteFile(const QString& path, const QByteArray& bytes) {
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate) || f.write(bytes) != bytes.size())
        throw vl::db::DbError("cannot write " + path);
}

// A few codes of each list beside the "program", as an installation ships them whole.
void WriteTestContent(const QString& folder) {
    WriteFile(QDir(folder).filePath(QString::fromLatin1(vl::dbupdate::kIcd9FileName)),
              "0\t296.20\tMajor depressive affective disorder, single episode, unspecified\r\n"
              "0\t300.02\tGeneralized anxiety disorder\r\n"
              "0\t309.81\tPosttraumatic stress disorder\r\n");
    const QByteArray icd10 =
        "F32.9\t296.20\tMajor depressive disorder, single episode, unsp\t"
        "Major depressive disorder, single episode, unspecified\r\n"
        "F41.1\t300.02\tGeneralized anxiety disorder\tGeneralized anxiety disorder\r\n"
        "F43.10\t309.81\tPost-traumatic stress disorder, unspecified\tPost-traumatic stress disorder, unspecified\r\n";
    WriteFile(QDir(folder).filePath(QString::fromLatin1(vl::dbupdate::kIcd10EncipheredFileName)),
              vl::dbupdate::EncipherSalted(icd10, kContentPassphrase));
}

// A small treatment-planner library in place of the publisher's file.
std::unique_ptr<vl::dbupdate::PlannerSource> TestPlannerLibrary() {
    using T = vl::dbupdate::PlannerMemorySource::Table;
    auto s = std::make_unique<vl::dbupdate::PlannerMemorySource>();
    s->SetTable("BehavioralDefinition", T{{"GroupId", "ProblemNumber", "DefinitionNumber", "Description"},
                                          {{1, 1, 1, "Feels sad or down most of the time."}}});
    s->SetTable("Goal", T{{"GroupId", "ProblemNumber", "GoalNumber", "Description"}, {{1, 1, 1, "Mood lifts."}}});
    s->SetTable("Intervention", T{{"GroupId", "ProblemNumber", "InterventionNumber", "Description", "IsEvidenceBased"},
                                  {{1, 1, 1, "Assign a daily mood log.", 1}}});
    s->SetTable("Objective", T{{"GroupId", "ProblemNumber", "ObjectiveNumber", "Description", "IsEvidenceBased"},
                               {{1, 1, 1, "Names the triggers of low mood.", 1}}});
    s->SetTable("Problem", T{{"GroupId", "ProblemNumber", "Description"}, {{1, 1, "Depression"}}});
    s->SetTable("ProblemGroup", T{{"GroupId", "Description"}, {{1, "Adult"}}});
    s->SetTable("ObjectiveIntervention", T{{"GroupId", "ProblemNumber", "ObjectiveNumber", "InterventionNumber"},
                                           {{1, 1, 1, 1}}});
    return s;
}

}  // namespace

// "vl_current": the base schema taken through the whole update chain and stamped, as the
// update program takes a 9.0 database. A chain that does not complete fails the cluster
// start: every test that clones this template would otherwise run on a half-updated schema.
void BuildExtraTemplates(vl::db::Connection& admin, const std::function<QString(const QString&)>& connectionString) {
    admin.Execute("CREATE DATABASE vl_current TEMPLATE vl_base STRATEGY FILE_COPY");
    admin.Execute("ALTER DATABASE vl_current SET search_path = dbo, public");

    vl::db::Connection product;
    product.Open(connectionString("vl_current"));
    // The master part of the chain works on a scratch clone of the master schema, so the
    // cluster's own CVIMaster stays as db/master makes it; the clone is dropped afterwards.
    admin.Execute("DROP DATABASE IF EXISTS vl_current_master");
    admin.Execute("CREATE DATABASE vl_current_master TEMPLATE vl_master STRATEGY FILE_COPY");
    vl::db::Connection master;
    master.Open(connectionString("vl_current_master"));

    // The content files and their settings, as an installation has them.
    QTemporaryDir programFolder;
    if (!programFolder.isValid()) throw vl::db::DbError("cannot make a folder for the test content");
    WriteTestContent(programFolder.path());
    vl::win::SetProgramFolderOverride(programFolder.path());
    vl::win::InstallSettings settings = vl::win::InstallSettings::Defaults();
    settings.SetValue("Content", "ICD10Passphrase", kContentPassphrase);
    vl::win::SetInstallSettingsOverride(settings);
    vl::dbupdate::SetPlannerSourceFactory(TestPlannerLibrary);
    vl::dbupdate::LoadICDs(QDir(programFolder.path()).filePath(QString::fromLatin1(vl::dbupdate::kIcd9FileName)));

    vl::dbupdate::StepContext ctx;
    ctx.product = &product;
    ctx.master = &master;
    ctx.silentMode = true;
    ctx.setting = TestSetting;
    const vl::dbupdate::RunResult result =
        vl::dbupdate::UpdateDatabase(ctx, vl::dbupdate::BuiltSteps(), vl::dbupdate::getdbversion(&product));
    using Outcome = vl::dbupdate::RunResult::Outcome;
    if (result.outcome != Outcome::Completed)
        throw vl::db::DbError("template vl_current: " + result.Message());
    product.Close();
    master.Close();
    admin.Execute("DROP DATABASE vl_current_master");
    vl::dbupdate::SetPlannerSourceFactory({});
    vl::win::SetInstallSettingsOverride(std::nullopt);
    vl::win::SetProgramFolderOverride(std::nullopt);
}

}  // namespace vl::test

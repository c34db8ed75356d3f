#include "testsupport/cluster/Templates.h"

#include "dbupdate/runner/Runner.h"
#include "dbupdate/steps/Steps.h"

#include <QHash>
#include <cstdio>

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

}  // namespace

// "vl_current": the base schema taken through the update chain, as the update program
// would take a 9.0 database (every step that is built so far). A step that stops the
// chain (a content file or setting this cluster lacks, say) leaves the template as far as
// the chain got, like a partly updated database, and is reported on standard error; a
// chain that cannot even start fails the cluster start.
void BuildExtraTemplates(vl::db::Connection& admin, const std::function<QString(const QString&)>& connectionString) {
    admin.Execute("CREATE DATABASE vl_current TEMPLATE vl_base STRATEGY FILE_COPY");
    admin.Execute("ALTER DATABASE vl_current SET search_path = dbo, public");

    vl::db::Connection product;
    product.Open(connectionString("vl_current"));
    vl::db::Connection master;
    master.Open(connectionString("CVIMaster"));

    vl::dbupdate::StepContext ctx;
    ctx.product = &product;
    ctx.master = &master;
    ctx.silentMode = true;
    ctx.setting = TestSetting;
    const vl::dbupdate::RunResult result =
        vl::dbupdate::UpdateDatabase(ctx, vl::dbupdate::BuiltSteps(), vl::dbupdate::getdbversion(&product));
    using Outcome = vl::dbupdate::RunResult::Outcome;
    if (result.outcome == Outcome::Refused || (result.outcome == Outcome::Stopped && result.ran.isEmpty()))
        throw vl::db::DbError("template vl_current: " + result.Message());
    if (result.outcome == Outcome::Stopped)
        std::fprintf(stderr, "vl_testcluster: template vl_current holds the chain up to %s only: %s\n",
                     qPrintable(result.ran.last()), qPrintable(result.Message()));
    product.Close();
    master.Close();
}

}  // namespace vl::test

#include "core/tests/CoreTest.h"

namespace vl::core::test {

QString CoreDbTest::TemplateName() const {
    // The whole schema chain: the scheduler works on a current database.
    return QStringLiteral("vl_current");
}

void CoreDbTest::SetUp() {
    DbTest::SetUp();
    ResetState();
    vl::win::SetInstallSettingsOverride(TestInstallSettings());
    ui_ = std::make_unique<vl::test::ScriptedUi>();
    OpenMainConnection(database().ConnectionString());
}

void CoreDbTest::TearDown() {
    ui_.reset();
    CloseMainConnection();
    ResetState();
    vl::db::ClearStatementFaults();
    vl::win::SetInstallSettingsOverride(std::nullopt);
    DbTest::TearDown();
}

void CoreDbTest::AddUser(const QString& id, int typeOfAccess, const QString& screenAccess,
                         const vl::db::Value& password, int lgLedger) {
    db().Execute(QStringLiteral("INSERT INTO passwords (pswd_user_id, pswd_password, pswd_type_of_access, "
                                "pswd_screen_access, pswd_lg_ledger) VALUES (?, ?, ?, ?, ?)"),
                 {id, password, typeOfAccess, screenAccess, lgLedger});
}

void CoreDbTest::AddPatient(const QString& id, const QString& providerId) {
    db().Execute(QStringLiteral("INSERT INTO patient_info (id, last_name, first_name, provider_id) VALUES (?, 'Doe', 'Jane', ?)"),
                 {id, providerId});
}

}  // namespace vl::core::test

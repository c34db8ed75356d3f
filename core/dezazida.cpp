// The scheduler's state record, the main connection (built, opened, closed) and the reporting
// of database errors.
#include "core/dezazida.h"

#include "platform/ui/MsgBox.h"
#include "platform/win/InstallSettings.h"
#include "platform/win/SessionSettings.h"

namespace vl::core {

SchedulerState& State() {
    static SchedulerState state;
    return state;
}

void ResetState() {
    State() = SchedulerState{};
}

namespace {

// A ";" inside a value would cut it and could add another key to the string.
void RefuseSeparator(const QString& value, const QString& what) {
    if (value.contains(QLatin1Char(';')))
        throw vl::db::DbError(what + QStringLiteral(" contains \";\", which a connection cannot use."));
}

}  // namespace

QString BuildProductConnectionString(const QString& dataSource, const QString& initialCatalog) {
    RefuseSeparator(dataSource, QStringLiteral("The DataSource of veltrane.ini"));
    RefuseSeparator(initialCatalog, QStringLiteral("The InitialCatalog of veltrane.ini"));
    const vl::win::InstallSettings install = vl::win::LoadInstallSettings();
    RefuseSeparator(install.databaseLogin, QStringLiteral("The database login of the installation settings"));
    return QStringLiteral("Provider=SQLOLEDB;Data Source=") + dataSource + QStringLiteral(";Initial Catalog=") +
           initialCatalog + QStringLiteral(";User Id=") + install.databaseLogin + QStringLiteral(";");
}

std::unique_ptr<vl::db::Connection> OpenProductConnection(const QString& connectionString) {
    const vl::win::InstallSettings install = vl::win::LoadInstallSettings();
    if (!install.Ok()) throw vl::db::DbError(install.problem);
    const vl::db::ConnectionParams p = vl::db::ConnectionParams::Parse(connectionString);
    RefuseSeparator(install.databasePassword, QStringLiteral("The database password of the installation settings"));
    // Only the installation's password is used; a string handed in never carries one. It
    // reaches the database layer as a field of its own, never inside a text.
    vl::db::ConnectionParams fields = p;
    fields.password = install.databasePassword;
    ApplySessionSettings(fields, install);
    auto conn = std::make_unique<vl::db::Connection>();
    conn->Open(fields);
    return conn;
}

void ApplySessionSettings(vl::db::ConnectionParams& params, const vl::win::InstallSettings& install) {
    vl::win::ApplySessionSettings(params, install, vl::win::SessionUse::Scheduler);
}

void OpenMainConnection(const QString& connectionString) {
    SchedulerState& s = State();
    s.MainConnection.reset();
    s.MainConnectionString = connectionString;
    s.MainConnection = OpenProductConnection(connectionString);
}

void CloseMainConnection() {
    SchedulerState& s = State();
    if (s.MainConnection && s.MainConnection->IsOpen()) s.MainConnection->Close();
    s.MainConnection.reset();
}

vl::db::Connection& MainDb() {
    SchedulerState& s = State();
    if (!s.MainConnection || !s.MainConnection->IsOpen())
        throw vl::db::DbError(QStringLiteral("The connection to the database is not open."), QStringLiteral("08003"));
    return *s.MainConnection;
}

namespace {

// The outage of the main connection whose loss the user was told of last.
int toldOutage = 0;

int MainOutage() {
    const SchedulerState& s = State();
    return s.MainConnection ? s.MainConnection->Outage() : 0;
}

}  // namespace

void ReportDbError(const QString& context, const vl::db::DbError& error) {
    if (error.IsConnectionLost() && MainOutage() != 0) toldOutage = MainOutage();
    vl::ui::MsgBox(context + error.Description(), vl::ui::vbExclamation, QStringLiteral("Error"));
}

void ReportLoadError(const QString& context, const vl::db::DbError& error) {
    if (error.IsConnectionLost() && MainOutage() != 0 && MainOutage() == toldOutage) return;
    ReportDbError(context, error);
}

}  // namespace vl::core

// The practice-management (Ledgora) link: its connection string and connection, its settings,
// and the pairing of provider and patient ids both ways.
#include "core/lglink.h"

#include "platform/ui/MsgBox.h"
#include "platform/win/InstallSettings.h"

namespace vl::core {

using vl::db::DbError;

namespace {

// Builds the Ledgora connection string, opens connections from such a string and looks up paired
// ids. OpenLGConnection takes server, database and user from the string held in State() and adds
// the password from the installation settings. The id look-ups do not use that connection: they
// read the pair table in the main database under State().LGDatabaseId, and share PairLookup for
// the unset, unpaired and failed cases.
const QString kProvider = QStringLiteral("Provider=SQLOLEDB;");

// The connection-string form cannot carry a ";" inside a value: it would cut the value and
// could smuggle in another key.
bool HoldsSeparator(const QString& value) {
    return value.contains(QLatin1Char(';'));
}

struct LGFields {
    QString server;
    QString database;
};

// Parses the whole string for one field; a key other than "server" or "database" gives the user. A
// port is joined to the host again, so host "dbhost" with port "5000" gives "dbhost:5000".
QString FieldOf(const QString& connectionString, const QString& key) {
    const vl::db::ConnectionParams p = vl::db::ConnectionParams::Parse(connectionString);
    if (key == QLatin1String("server")) return p.port.isEmpty() ? p.host : p.host + QLatin1Char(':') + p.port;
    if (key == QLatin1String("database")) return p.database;
    return p.user;
}

}  // namespace

QString BuildLGConnectionString() {
    LGFields f;
    try {
        vl::db::Recordset rs = MainDb().Query(QStringLiteral("SELECT LGServer, LGDatabaseName FROM Settings LIMIT 1"));
        if (rs.RecordCount() == 0) return QString();
        f.server = rs.Text("LGServer").trimmed();
        f.database = rs.Text("LGDatabaseName").trimmed();
    } catch (const DbError& e) {
        vl::ui::MsgBox(QStringLiteral("Error retrieving Ledgora Server and Database Name. ") + e.Description());
        return QString();
    }
    // A blank name means that the link is switched off, which is a normal state and gets no
    // message, unlike a name that cannot be used.
    if (f.server.isEmpty() || f.database.isEmpty()) return QString();
    if (HoldsSeparator(f.server) || HoldsSeparator(f.database)) {
        vl::ui::MsgBox(QStringLiteral("The Ledgora server or database name in the site settings contains \";\", "
                                      "which a connection cannot use. The Ledgora link is off."),
                       vl::ui::vbExclamation);
        return QString();
    }
    const vl::win::InstallSettings install = vl::win::LoadInstallSettings();
    // The login is joined into the string below as well. A login "a;b" would end the user at "a"
    // and leave "b" standing as a key of its own.
    if (HoldsSeparator(install.ledgoraLogin)) {
        vl::ui::MsgBox(QStringLiteral("The Ledgora login of the installation settings contains \";\", "
                                      "which a connection cannot use. The Ledgora link is off."),
                       vl::ui::vbExclamation);
        return QString();
    }
    return kProvider + QStringLiteral("Data Source=") + f.server + QStringLiteral(";Initial Catalog=") +
           f.database + QStringLiteral(";User Id=") + install.ledgoraLogin + QStringLiteral(";");
}

std::unique_ptr<vl::db::Connection> OpenLGConnection() {
    const QString cs = State().LGConnectionString;
    // Thrown as DbError so that a caller's one catch covers a missing link as well as a server
    // that refuses.
    if (cs.isEmpty()) throw DbError(QStringLiteral("There is no Ledgora link."));
    const vl::win::InstallSettings install = vl::win::LoadInstallSettings();
    if (!install.Ok()) throw DbError(install.problem);
    if (HoldsSeparator(install.ledgoraPassword))
        throw DbError(QStringLiteral("The Ledgora password of the installation settings contains \";\", "
                                     "which a connection cannot use."));
    // Server, database, login and password go to the database layer as separate fields.
    const vl::db::ConnectionParams parsed = vl::db::ConnectionParams::Parse(
        kProvider + QStringLiteral("Data Source=") + FieldOf(cs, QStringLiteral("server")) + QStringLiteral(";"));
    // parsed only splits the joined server text into host and port again; the other fields are
    // filled one by one.
    vl::db::ConnectionParams fields;
    fields.host = parsed.host;
    fields.port = parsed.port;
    fields.database = FieldOf(cs, QStringLiteral("database"));
    fields.user = FieldOf(cs, QStringLiteral("user"));
    fields.password = install.ledgoraPassword;
    // Has to come before Open, which is given the finished fields.
    ApplySessionSettings(fields, install);
    auto conn = std::make_unique<vl::db::Connection>();
    conn->Open(fields);
    return conn;
}

void LoadLGSettings() {
    try {
        vl::db::Recordset rs = MainDb().Query(QStringLiteral("SELECT LGAutoExport FROM Settings LIMIT 1"));
        // Only 1 turns the export on. Without a Settings row the flag keeps its value, as it does
        // after an error.
        if (rs.RecordCount() > 0) State().AutoExportToLG = rs.Int("LGAutoExport") == 1;
    } catch (const DbError&) {
        // The flag keeps its value.
    }
}

namespace {

template <class T, class Read>
Lookup<T> PairLookup(const QString& sql, const vl::db::Params& params, Read read) {
    // Pairs are kept per Ledgora database, so without its id nothing can be paired, and the answer
    // is a miss without a query.
    const QString dbId = State().LGDatabaseId;
    if (dbId.isEmpty()) return Lookup<T>::Miss();
    try {
        vl::db::Recordset rs = MainDb().Query(sql, params);
        if (rs.RecordCount() == 0) return Lookup<T>::Miss();
        // read picks the column and converts it, so the four look-ups differ only in their SQL,
        // parameters and this function.
        return Lookup<T>::Hit(read(rs));
    } catch (const DbError& e) {
        return Lookup<T>::Fail(e.Description());
    }
}

}  // namespace

// Provider ids are text and match in either case. The SQL leaves out pairs with a null Ledgora id,
// so they come back as a miss, not as a hit with 0.
Lookup<std::int32_t> GetLGProviderId(const QString& providerId) {
    return PairLookup<std::int32_t>(
        QStringLiteral("SELECT LGDataValue FROM ZAZudiRazez WHERE LGDataList = 1 AND LGDatabase = ? "
                       "AND lower(VLDataValue) = lower(?) AND LGDataValue IS NOT NULL"),
        {State().LGDatabaseId, providerId},
        [](const vl::db::Recordset& rs) { return static_cast<std::int32_t>(rs.Int("LGDataValue")); });
}

// The reverse direction compares a number, so no case folding is needed; a pair without a product
// id counts as not paired.
Lookup<QString> GetVLProviderId(std::int32_t lgProviderId) {
    return PairLookup<QString>(
        QStringLiteral("SELECT VLDataValue FROM ZAZudiRazez WHERE LGDataList = 1 AND LGDatabase = ? "
                       "AND LGDataValue = ? AND VLDataValue IS NOT NULL"),
        {State().LGDatabaseId, lgProviderId},
        [](const vl::db::Recordset& rs) { return rs.Text("VLDataValue"); });
}

// Provider and client pairs share one table. The list number keeps them apart: client 12 must not
// find the row of provider 12.
Lookup<QString> GetVLPatientId(std::int32_t lgClientId) {
    return PairLookup<QString>(
        QStringLiteral("SELECT VLDataValue FROM ZAZudiRazez WHERE LGDataList = 4 AND LGDatabase = ? "
                       "AND LGDataValue = ? AND VLDataValue IS NOT NULL"),
        {State().LGDatabaseId, lgClientId},
        [](const vl::db::Recordset& rs) { return rs.Text("VLDataValue"); });
}

// Matches as GetLGProviderId does, but among the patient pairs of list 4.
Lookup<std::int32_t> GetLGPatientId(const QString& patientId) {
    return PairLookup<std::int32_t>(
        QStringLiteral("SELECT LGDataValue FROM ZAZudiRazez WHERE LGDataList = 4 AND LGDatabase = ? "
                       "AND lower(VLDataValue) = lower(?) AND LGDataValue IS NOT NULL"),
        {State().LGDatabaseId, patientId},
        [](const vl::db::Recordset& rs) { return static_cast<std::int32_t>(rs.Int("LGDataValue")); });
}

}  // namespace vl::core

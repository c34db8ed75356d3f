// ConnectionParams read from and written back to the product's connection-string shape.
#include "platform/db/Connection.h"

#include <QRegularExpression>

namespace vl::db {

// Parse cuts the string at semicolons and then at the first equals sign, so Password=a=b yields
// a=b, and hands the server's value to SplitSource. Parts without an equals sign and unknown keys
// are skipped, and a repeated key overwrites the earlier value. ToStringWithoutPassword writes the
// main fields back with the password left empty.
ConnectionParams ConnectionParams::Parse(const QString& cs) {
    ConnectionParams p;
    const QStringList parts = cs.split(';', Qt::SkipEmptyParts);
    for (const QString& part : parts) {
        const int eq = part.indexOf('=');
        if (eq < 0) continue;
        const QString key = part.left(eq).trimmed().toLower();
        const QString value = part.mid(eq + 1).trimmed();
        if (key == "data source" || key == "server" || key == "address") {
            SplitSource(value, &p.host, &p.port);
        } else if (key == "initial catalog" || key == "database") {
            p.database = value;
        } else if (key == "user id" || key == "uid" || key == "user") {
            p.user = value;
        } else if (key == "password" || key == "pwd") {
            p.password = part.mid(eq + 1);  // blanks can belong to a password
        } else if (key == "port") {
            p.port = value;
        }
    }
    return p;
}

void ConnectionParams::SplitSource(const QString& source, QString* host, QString* port) {
    // "host:port" or "host,port"; a socket folder keeps its slashes.
    const QString text = source.trimmed();
    static const QRegularExpression separator(QStringLiteral("[:,]"));
    // The last separator counts: "db:5433" has it at 2, giving host "db" and port "5433". Without
    // one, or with nothing before it, the whole text is the host and *port keeps its value, so a
    // port read earlier from its own key survives.
    const int sep = text.startsWith('/') ? -1 : static_cast<int>(text.lastIndexOf(separator));
    if (sep > 0) {
        *port = text.mid(sep + 1).trimmed();
        *host = text.left(sep).trimmed();
    } else {
        *host = text;
    }
}

QString ConnectionParams::ToStringWithoutPassword() const {
    QString source = host;
    // Joined with a colon, which SplitSource can take apart again; "db,5433" therefore comes back
    // as "db:5433".
    if (!port.isEmpty()) source += ':' + port;
    return QStringLiteral("Provider=SQLOLEDB;Data Source=%1;Initial Catalog=%2;User Id=%3;Password=;")
        .arg(source, database, user);
}

}  // namespace vl::db

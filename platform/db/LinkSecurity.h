#pragma once
// What a connection may send over the network. A password goes to a server that is not a
// unix socket or loopback address only inside TLS, by default with sslmode=require and
// channel_binding=require: libpq then refuses a server that will not speak TLS, or that asks
// for the password in a form a relay could take, and SCRAM is bound to the TLS channel, so a
// relay in the middle fails. Each connection sends only the password given to it: libpq never
// takes one from PGPASSWORD, PGPASSFILE or ~/.pgpass, nor a host address from PGHOSTADDR.

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <utility>
#include <vector>

namespace vl::db {

struct ConnectionParams;

enum class HostKind {
    Socket,    // a socket folder, or no host at all (libpq's default socket)
    Loopback,  // localhost, 127.0.0.0/8, ::1
    Network,   // anything else, names included: where a name leads is not known here
};

HostKind KindOfHost(const QString& host);

struct LinkKeywords {
    // The first keyword of the connection, "dbname", holding keywords of its own that libpq
    // expands (expand_dbname): they are set, even where empty, so that no environment
    // variable, service file or password file fills them. Later keywords override them.
    QByteArray fence;
    // sslmode, channel_binding and sslrootcert as they apply.
    std::vector<std::pair<QByteArray, QByteArray>> tls;
    // The first host for which the TLS rule holds; "" when it holds for none.
    QString networkHost;
};

// `hosts` are the host and the standbys as libpq gets them.
LinkKeywords BuildLinkKeywords(const ConnectionParams& params, const QStringList& hosts);

// The message for a connection that failed: a sentence saying why the password was kept back
// or the server refused, before the client library's own text.
QString ExplainConnectFailure(const QString& libpqMessage, const LinkKeywords& link);

}  // namespace vl::db

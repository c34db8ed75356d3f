// The libpq keywords a connection's hosts call for (TLS or not), and a refused connect's
// message put in the user's words.
#include "platform/db/LinkSecurity.h"

#include "platform/db/Connection.h"

#include <arpa/inet.h>
#include <algorithm>

namespace vl::db {

namespace {

// The modes in which libpq never falls back to an unencrypted link. The comparison is
// case-sensitive, so the caller passes the mode in lower case.
bool StrongMode(const QString& mode) {
    return mode == QLatin1String("require") || mode == QLatin1String("verify-ca") ||
           mode == QLatin1String("verify-full");
}

}  // namespace

// Judges the text alone and looks nothing up: a name other than localhost counts as Network even
// if it leads to this machine, so doubt falls on the stricter side.
HostKind KindOfHost(const QString& host) {
    const QString h = host.trimmed();
    // libpq takes a leading "/" (and "@", the abstract namespace) as a socket.
    if (h.isEmpty() || h.startsWith('/') || h.startsWith('@')) return HostKind::Socket;
    if (h.compare(QLatin1String("localhost"), Qt::CaseInsensitive) == 0) return HostKind::Loopback;
    const QByteArray text = h.toLatin1();
    in_addr v4{};
    if (inet_pton(AF_INET, text.constData(), &v4) == 1)
        return (ntohl(v4.s_addr) >> 24) == 127 ? HostKind::Loopback : HostKind::Network;
    in6_addr v6{};
    if (inet_pton(AF_INET6, text.constData(), &v6) == 1) {
        if (IN6_IS_ADDR_LOOPBACK(&v6)) return HostKind::Loopback;
        if (IN6_IS_ADDR_V4MAPPED(&v6) && v6.s6_addr[12] == 127) return HostKind::Loopback;
    }
    return HostKind::Network;
}

// One network host among the hosts puts the whole connection under the TLS rule, since the
// keywords are not set per host. With a socket folder and db1 and no settings given, networkHost
// is db1 and tls holds sslmode=require and channel_binding=require.
LinkKeywords BuildLinkKeywords(const ConnectionParams& p, const QStringList& hosts) {
    LinkKeywords link;
    // A path that cannot exist (/dev/null is no folder): libpq then reads no password file,
    // not even ~/.pgpass, and says nothing about it.
    link.fence = "host='' hostaddr='' port='' password='' passfile='/dev/null/none' sslrootcert=''";
    for (const QString& h : hosts)
        if (KindOfHost(h) == HostKind::Network) {
            link.networkHost = h.trimmed();
            break;
        }
    // True for loopback as well; with sockets alone tls stays empty, whatever the settings say.
    const bool tcp = std::any_of(hosts.begin(), hosts.end(), [](const QString& h) { return KindOfHost(h) != HostKind::Socket; });
    const QString mode = p.sslMode.trimmed().toLower();
    const QString binding = p.channelBinding.trimmed().toLower();
    if (!link.networkHost.isEmpty()) {
        // An explicit weaker mode is the installation's choice; unset means require.
        const QString useMode = mode.isEmpty() ? QStringLiteral("require") : mode;
        // Channel binding needs TLS, so it is required by default only where the mode guarantees
        // TLS. With sslmode=prefer and no binding set, the keyword is left out; a binding that was
        // set is passed on as it is.
        const QString useBinding = !binding.isEmpty() ? binding
                                   : StrongMode(useMode) ? QStringLiteral("require")
                                                         : QString();
        link.tls.emplace_back("sslmode", useMode.toUtf8());
        if (!useBinding.isEmpty()) link.tls.emplace_back("channel_binding", useBinding.toUtf8());
    } else if (tcp) {
        // On loopback nothing is imposed: each keyword is passed on only if the settings give it.
        if (!mode.isEmpty()) link.tls.emplace_back("sslmode", mode.toUtf8());
        if (!binding.isEmpty()) link.tls.emplace_back("channel_binding", binding.toUtf8());
    }
    // The fence has already set sslrootcert to empty, so this entry takes effect only because it
    // comes later.
    if (tcp && !p.sslRootCert.isEmpty()) link.tls.emplace_back("sslrootcert", p.sslRootCert.toUtf8());
    return link;
}

// Recognizes a failure by fragments of libpq's English text, compared in lower case, and the first
// match wins. Text in another language matches none of them and comes back unchanged.
QString ExplainConnectFailure(const QString& libpqMessage, const LinkKeywords& link) {
    const QString m = libpqMessage.toLower();
    const QString server = link.networkHost.isEmpty() ? QStringLiteral("The database server")
                                                      : QStringLiteral("The database server %1").arg(link.networkHost);
    QString why;
    // The one case tested for every kind of host; the others speak of TLS and apply only when
    // networkHost is set.
    if (m.contains(QLatin1String("no password supplied"))) {
        why = QStringLiteral("The database server asks for a password, and the installation settings give none "
                             "for this connection (a password from the environment or a password file is never "
                             "used).");
    } else if (!link.networkHost.isEmpty() && m.contains(QLatin1String("does not support ssl"))) {
        why = server + QStringLiteral(" does not offer an encrypted connection (TLS), so the password was not sent. "
                                      "A password goes over the network only encrypted.");
    } else if (!link.networkHost.isEmpty() && m.contains(QLatin1String("channel binding"))) {
        why = server + QStringLiteral(" did not offer a login bound to the encrypted connection (channel binding), so "
                                      "the password was not sent: the server may ask for it in another form, or "
                                      "something between this computer and the server may be reading the link.");
    } else if (!link.networkHost.isEmpty() && m.contains(QLatin1String("certificate"))) {
        why = server + QStringLiteral(" could not show a certificate that the installation's certificate authority "
                                      "([Database] SslRootCert) vouches for under that name, so the password was "
                                      "not sent.");
    }
    if (why.isEmpty()) return libpqMessage;
    // The explanation goes first and libpq's text is kept after it, so the technical detail is not
    // lost.
    return libpqMessage.isEmpty() ? why : why + QLatin1Char(' ') + libpqMessage;
}

}  // namespace vl::db

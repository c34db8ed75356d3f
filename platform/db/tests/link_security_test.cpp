// What a connection sends over the network: no password without TLS to a server off this
// machine, and never a password that the environment or a password file holds.
#include "platform/db/Connection.h"
#include "platform/db/LinkSecurity.h"
#include "testsupport/FakeServer.h"
#include "testsupport/PrivateNetwork.h"
#include "testsupport/PrivateServer.h"
#include "testsupport/ScopedEnvironment.h"
#include "testsupport/TempFolder.h"

#include <QFile>
#include <gtest/gtest.h>

using namespace vl::db;
using vl::test::FakeServer;
using vl::test::PrivateNetwork;

namespace {

const QString kNoTls = "does not offer an encrypted connection (TLS), so the password was not sent.";
const QString kNoPassword = "The database server asks for a password, and the installation settings give none for "
                            "this connection (a password from the environment or a password file is never used).";

// The error of an open that must fail; "" (and a test failure) when it opened.
QString OpenFails(const ConnectionParams& p) {
    try {
        Connection c;
        c.Open(p);
    } catch (const DbError& e) {
        return e.Description();
    }
    ADD_FAILURE() << "the connection opened";
    return QString();
}

ConnectionParams To(const QString& host, int port, const QString& password) {
    ConnectionParams p;
    p.host = host;
    p.port = QString::number(port);
    p.database = "VeltraneStd";
    p.user = "vlclerk";
    p.password = password;
    return p;
}

TEST(LinkSecurity, TheRuleCoversEveryHostButSocketsAndLoopback) {
    const struct {
        const char* host;
        HostKind kind;
    } cases[] = {
        {"", HostKind::Socket},
        {"/var/run/postgresql", HostKind::Socket},
        {"@abstract", HostKind::Socket},
        {"localhost", HostKind::Loopback},
        {"LocalHost", HostKind::Loopback},
        {"127.0.0.1", HostKind::Loopback},
        {"127.9.8.7", HostKind::Loopback},
        {"::1", HostKind::Loopback},
        {"::ffff:127.0.0.1", HostKind::Loopback},
        {"128.0.0.1", HostKind::Network},
        {"192.0.2.1", HostKind::Network},
        {"::ffff:192.0.2.1", HostKind::Network},
        {"2001:db8::1", HostKind::Network},
        {"db.example.org", HostKind::Network},
        {"localhost.example.org", HostKind::Network},
        {"127.0.0.1.example.org", HostKind::Network},
        {"127.1", HostKind::Network},  // a name to the resolver: not taken on trust
    };
    for (const auto& c : cases) EXPECT_EQ(KindOfHost(c.host), c.kind) << c.host;
}

TEST(LinkSecurity, KeywordsForEachSetting) {
    auto tls = [](const QStringList& hosts, const QString& mode, const QString& binding, const QString& ca) {
        ConnectionParams p;
        p.sslMode = mode;
        p.channelBinding = binding;
        p.sslRootCert = ca;
        QStringList out;
        for (const auto& [k, v] : BuildLinkKeywords(p, hosts).tls) out << QString::fromUtf8(k + "=" + v);
        return out.join(' ');
    };
    const struct {
        QStringList hosts;
        const char* mode;
        const char* binding;
        const char* ca;
        const char* keywords;
    } cases[] = {
        {{"db.example.org"}, "", "", "", "sslmode=require channel_binding=require"},
        {{"db.example.org"}, "verify-full", "", "/etc/vl/ca.pem",
         "sslmode=verify-full channel_binding=require sslrootcert=/etc/vl/ca.pem"},
        {{"db.example.org"}, "verify-ca", "", "", "sslmode=verify-ca channel_binding=require"},
        // Lowered on purpose by the installation.
        {{"db.example.org"}, "require", "prefer", "", "sslmode=require channel_binding=prefer"},
        {{"db.example.org"}, "prefer", "", "", "sslmode=prefer"},
        {{"db.example.org"}, "disable", "disable", "", "sslmode=disable channel_binding=disable"},
        // One standby off the machine is enough for the rule.
        {{"/var/run/postgresql", "10.1.2.3"}, "", "", "", "sslmode=require channel_binding=require"},
        {{"127.0.0.1", "db2.example.org"}, "", "", "", "sslmode=require channel_binding=require"},
        // This machine: the settings as they are, libpq's defaults where none.
        {{"127.0.0.1"}, "", "", "", ""},
        {{"localhost"}, "verify-full", "", "/etc/vl/ca.pem", "sslmode=verify-full sslrootcert=/etc/vl/ca.pem"},
        {{"/var/run/postgresql"}, "require", "require", "/etc/vl/ca.pem", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(tls(c.hosts, c.mode, c.binding, c.ca), c.keywords) << c.hosts.join(',').toStdString() << " " << c.mode;
}

// A server at an address of this machine that is not loopback refuses TLS and asks for the
// password in clear text: nothing arrives, whatever the environment asks for, unless the
// installation lowered the rule itself.
TEST(LinkSecurity, NoPasswordGoesToAServerThatRefusesTls) {
    PrivateNetwork net;
    if (!net.Ok()) GTEST_SKIP() << net.Problem().toStdString();
    FakeServer server(PrivateNetwork::kAddress);
    const struct {
        const char* name;
        const char* mode;
        const char* binding;
        std::vector<std::pair<const char*, const char*>> env;
    } refused[] = {
        {"defaults", "", "", {}},
        {"the environment asks for less", "", "", {{"PGSSLMODE", "disable"}, {"PGCHANNELBINDING", "disable"}}},
        {"require", "require", "", {}},
        {"verify-full", "verify-full", "", {}},
        {"channel binding lowered, TLS kept", "require", "disable", {}},
    };
    for (const auto& c : refused) {
        SCOPED_TRACE(c.name);
        vl::test::ScopedEnvironment env;
        for (const auto& [k, v] : c.env) env.Set(k, v);
        ConnectionParams p = To(server.Address(), server.Port(), "db-secret");
        p.sslMode = c.mode;
        p.channelBinding = c.binding;
        const QString error = OpenFails(p);
        EXPECT_TRUE(error.startsWith("The database server 192.0.2.1 " + kNoTls)) << error.toStdString();
        EXPECT_EQ(server.PasswordsSeen(), "");
    }
    EXPECT_EQ(server.TlsRequests(), 5) << "every client asked for TLS first";
    EXPECT_EQ(server.Logins().join('|').toStdString(), "") << "none went on without it";

    // The installation's own choice to go without TLS is taken, and the fake server sees it.
    ConnectionParams lowered = To(server.Address(), server.Port(), "db-secret");
    lowered.sslMode = "prefer";
    OpenFails(lowered);
    EXPECT_EQ(server.PasswordsSeen(), "db-secret");
}

// On loopback the TLS rule does not hold, so the fake server's request is answered: only with
// the password the connection was given, never one from the environment or a password file.
TEST(LinkSecurity, OnlyTheGivenPasswordIsSent) {
    vl::test::TempFolder home;
    home.Write(".pgpass", "*:*:*:*:home-file-secret\n");
    QFile::setPermissions(home.File(".pgpass"), QFile::ReadOwner | QFile::WriteOwner);
    const QString passfile = home.Write("passfile", "*:*:*:*:passfile-secret\n");
    QFile::setPermissions(passfile, QFile::ReadOwner | QFile::WriteOwner);
    const QString services = home.Write("services.conf", "[vl]\npassword=service-secret\nhostaddr=127.0.0.1\n");
    const struct {
        const char* name;
        std::vector<std::pair<const char*, QByteArray>> env;
    } cases[] = {
        {"PGPASSWORD", {{"PGPASSWORD", "env-secret"}}},
        {"PGPASSFILE", {{"PGPASSFILE", passfile.toUtf8()}}},
        {"~/.pgpass", {{"HOME", home.Path().toUtf8()}}},
        {"a service", {{"PGSERVICEFILE", services.toUtf8()}, {"PGSERVICE", "vl"}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        vl::test::ScopedEnvironment env;
        for (const auto& [k, v] : c.env) env.Set(k, v);
        FakeServer server("127.0.0.1");
        const QString error = OpenFails(To("127.0.0.1", server.Port(), ""));
        EXPECT_TRUE(error.startsWith(kNoPassword)) << error.toStdString();
        EXPECT_EQ(server.PasswordsSeen(), "");
        OpenFails(To("127.0.0.1", server.Port(), "given"));
        EXPECT_EQ(server.PasswordsSeen(), "given");
    }
}

// PGHOSTADDR would send a connection for loopback, which needs no TLS, to another address.
TEST(LinkSecurity, TheEnvironmentCannotMoveALoopbackConnectionOffTheMachine) {
    PrivateNetwork net;
    if (!net.Ok()) GTEST_SKIP() << net.Problem().toStdString();
    FakeServer server(PrivateNetwork::kAddress);
    vl::test::ScopedEnvironment env;
    env.Set("PGHOSTADDR", PrivateNetwork::kAddress);
    OpenFails(To("127.0.0.1", server.Port(), "db-secret"));  // nothing listens on loopback there
    EXPECT_EQ(server.Connections(), 0);
    EXPECT_EQ(server.PasswordsSeen(), "");
}

// A real server with TLS and SCRAM at an address that is not loopback: the defaults connect
// (TLS and a login bound to it), and so does verify-full with the server's authority.
TEST(LinkSecurity, ATlsServerIsReachedWithTheDefaultsAndWithVerifyFull) {
    PrivateNetwork net;
    if (!net.Ok()) GTEST_SKIP() << net.Problem().toStdString();
    vl::test::PrivateServer server({.tcpAddress = PrivateNetwork::kAddress}, {.password = "tls-secret", .tls = true});
    ConnectionParams p = To(PrivateNetwork::kAddress, 5432, "tls-secret");
    p.database = "postgres";
    p.user = "postgres";
    for (const auto& c : server.TlsSettings()) {
        SCOPED_TRACE(c.name);
        p.sslMode = c.sslMode;
        p.sslRootCert = c.sslRootCert;
        Connection conn;
        conn.Open(p);
        EXPECT_TRUE(vl::test::PrivateServer::IsEncrypted(conn));
    }
    // An authority that did not sign the server's certificate.
    p.sslMode = "verify-full";
    vl::test::TempFolder other;
    QFile::copy(server.SocketDir() + "/server.crt", other.File("leaf.crt"));
    p.sslRootCert = other.File("leaf.crt");
    const QString error = OpenFails(p);
    EXPECT_TRUE(error.startsWith("The database server 192.0.2.1 could not show a certificate")) << error.toStdString();
}

}  // namespace

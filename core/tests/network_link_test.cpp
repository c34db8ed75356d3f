// The scheduler's product connection and its Ledgora link over the network: no password
// without TLS, the Ledgora link only with its own password, and a TLS server reached with
// the installation's defaults and with verify-full.
#include "core/dezazida.h"
#include "core/lglink.h"
#include "core/tests/CoreTest.h"
#include "testsupport/FakeServer.h"
#include "testsupport/PrivateNetwork.h"
#include "testsupport/PrivateServer.h"
#include "testsupport/ScopedEnvironment.h"
#include "testsupport/TempFolder.h"

#include <QFile>
#include <gtest/gtest.h>

namespace vl::core {
namespace {

using vl::test::FakeServer;
using vl::test::PrivateNetwork;

// Both texts are compared as the beginning of the error, so more may follow them. The address here
// has to agree with PrivateNetwork::kAddress.
const QString kNoTls = "The database server 192.0.2.1 does not offer an encrypted connection (TLS), so the "
                       "password was not sent.";
const QString kNoPassword = "The database server asks for a password, and the installation settings give none for "
                            "this connection (a password from the environment or a password file is never used).";

// Each test sets the installation's passwords with UseInstallation, points the Ledgora link at a
// server with LinkTo, and opens one or both connections. FakeServer records what the client sent,
// so the tests can check the passwords that left the program and not just the error shown. The TLS
// test uses a real server and asks each connection whether it is encrypted.
class NetworkLink : public test::CoreDbTest {
protected:
    // PGPASSWORD, PGPASSFILE and ~/.pgpass all hold a password that fits any server.
    void PlantPasswords() {
        // The four stars stand for host, port, database and user, so the PostgreSQL client library
        // would take this password for any connection.
        const QString file = files.Write("pgpass", "*:*:*:*:file-secret\n");
        // The library ignores a password file that group or others can access; without this the
        // planted file would prove nothing.
        QFile::setPermissions(file, QFile::ReadOwner | QFile::WriteOwner);
        QFile::copy(file, files.File(".pgpass"));
        // Each source has its own secret, so a password seen by the server tells where it came
        // from.
        env.Set("PGPASSWORD", "env-secret");
        env.Set("PGPASSFILE", file.toUtf8());
        env.Set("HOME", files.Path().toUtf8());
    }
    // Every call starts again from the test settings, so changes made by an earlier call do not
    // carry over.
    void UseInstallation(const std::function<void(vl::win::InstallSettings&)>& change) {
        vl::win::InstallSettings install = test::TestInstallSettings();
        change(install);
        vl::win::SetInstallSettingsOverride(install);
    }
    // The Ledgora link of the site settings to `server`.
    void LinkTo(const QString& server, const QString& database) {
        db().Execute("UPDATE Settings SET LGServer = ?, LGDatabaseName = ?", {server, database});
        // OpenLGConnection works from the string in State(), so it must be rebuilt after the
        // settings change.
        State().LGConnectionString = BuildLGConnectionString();
        // The assertion leaves only this function; the calling test goes on.
        ASSERT_FALSE(State().LGConnectionString.isEmpty());
    }
    // Returns the description of the DbError that `open` throws. If nothing is thrown the test is
    // marked as failed and the empty text returned; other exceptions pass through.
    static QString FailureOf(const std::function<void()>& open) {
        try {
            open();
        } catch (const vl::db::DbError& e) {
            return e.Description();
        }
        ADD_FAILURE() << "the connection opened";
        return QString();
    }
    vl::test::TempFolder files;
    // Declared after `files` and so destroyed before it: the folder still exists while the
    // variables point into it.
    vl::test::ScopedEnvironment env;
};

TEST_F(NetworkLink, NoPasswordGoesToAServerOffTheMachineThatRefusesTls) {
    PrivateNetwork net;
    // Skipped, not failed, where the machine cannot set up the private network.
    if (!net.Ok()) GTEST_SKIP() << net.Problem().toStdString();
    FakeServer server(PrivateNetwork::kAddress);
    PlantPasswords();
    const struct {
        const char* name;
        const char* ledgoraPassword;
    } cases[] = {{"the Ledgora password set", "lg-secret"}, {"no Ledgora password", ""}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        UseInstallation([&](vl::win::InstallSettings& s) {
            s.databasePassword = "db-secret";
            s.ledgoraPassword = c.ledgoraPassword;
        });
        QString error = FailureOf([&] {
            OpenProductConnection("Provider=SQLOLEDB;Data Source=" + server.Source() +
                                  ";Initial Catalog=Veltrane;User Id=vluser;");
        });
        EXPECT_TRUE(error.startsWith(kNoTls)) << error.toStdString();
        LinkTo(server.Source(), "Ledger");
        error = FailureOf([] { OpenLGConnection(); });
        EXPECT_TRUE(error.startsWith(kNoTls)) << error.toStdString();
    }
    EXPECT_EQ(server.PasswordsSeen(), "");
    // Two cases with two connections each make four requests for TLS; every attempt asked for
    // encryption before giving up.
    EXPECT_EQ(server.TlsRequests(), 4);
}

// On this machine (loopback) no TLS is needed, and the Ledgora link still sends nothing it was
// not given: with no [Ledgora] Password, no password at all, and the user is told.
TEST_F(NetworkLink, TheLedgoraLinkSendsOnlyItsOwnPassword) {
    FakeServer server("127.0.0.1");
    PlantPasswords();
    UseInstallation([](vl::win::InstallSettings& s) {
        s.databasePassword = "db-secret";
        s.ledgoraPassword = "";
    });
    LinkTo(server.Source(), "Ledger");
    const QString error = FailureOf([] { OpenLGConnection(); });
    EXPECT_TRUE(error.startsWith(kNoPassword)) << error.toStdString();
    EXPECT_EQ(server.PasswordsSeen(), "");
    // The login did reach the server, so the missing password is not simply due to a connection
    // that was never made.
    EXPECT_EQ(server.Logins().join('|').toStdString(), "lglogin@Ledger");

    UseInstallation([](vl::win::InstallSettings& s) { s.ledgoraPassword = "lg-own"; });
    // The opening is expected to fail even with a password, and the text is not looked at; what
    // counts is the password the server saw.
    FailureOf([] { OpenLGConnection(); });
    EXPECT_EQ(server.PasswordsSeen(), "lg-own");
}

TEST_F(NetworkLink, ATlsServerIsReachedWithTheDefaultsAndWithVerifyFull) {
    PrivateNetwork net;
    if (!net.Ok()) GTEST_SKIP() << net.Problem().toStdString();
    vl::test::PrivateServer server({.tcpAddress = PrivateNetwork::kAddress}, {.password = "tls-secret", .tls = true});
    const QString cs = "Provider=SQLOLEDB;Data Source=192.0.2.1;Initial Catalog=postgres;User Id=postgres;";
    // The same server is reached once for each of its TLS settings, with the mode and root
    // certificate taken from the case.
    for (const auto& c : server.TlsSettings()) {
        SCOPED_TRACE(c.name);
        UseInstallation([&](vl::win::InstallSettings& s) {
            // One server plays both the product database and Ledgora, so both links get the same
            // login and password.
            s.databaseLogin = s.ledgoraLogin = "postgres";
            s.databasePassword = s.ledgoraPassword = "tls-secret";
            s.sslMode = c.sslMode;
            s.sslRootCert = c.sslRootCert;
        });
        auto product = OpenProductConnection(cs);
        EXPECT_TRUE(vl::test::PrivateServer::IsEncrypted(*product));
        LinkTo("192.0.2.1", "postgres");
        auto ledgora = OpenLGConnection();
        EXPECT_TRUE(vl::test::PrivateServer::IsEncrypted(*ledgora));
    }
}

}  // namespace
}  // namespace vl::core

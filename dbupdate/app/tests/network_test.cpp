// The update program's connections to a server off this machine: no password without TLS,
// and a TLS server reached with the installation's defaults and with verify-full.
#include "dbupdate/app/frmVLSchemaLift.h"
#include "platform/ui/MsgBox.h"
#include "platform/win/DataFolderProvider.h"
#include "platform/win/InstallSettings.h"
#include "testsupport/FakeServer.h"
#include "testsupport/PrivateNetwork.h"
#include "testsupport/PrivateServer.h"
#include "testsupport/ScopedEnvironment.h"
#include "testsupport/ScriptedUi.h"
#include "testsupport/TempFolder.h"

#include <QFile>
#include <gtest/gtest.h>

using namespace vl::dbupdate;
using vl::test::FakeServer;
using vl::test::PrivateNetwork;
namespace ui = vl::ui;

namespace {

// Starts with the SQLSTATE, then ", " and the description, the order in which Refusal joins the
// two parts of an error. It is compared as a prefix, so more text may follow the reason.
const QString kNoTls = "08001, The database server 192.0.2.1 does not offer an encrypted connection (TLS), so the "
                       "password was not sent.";

// A test calls Install for the settings and then Start, which connects. No veltrane.ini is written
// to the temporary folder, so the server comes from the command line.
class UpdateOverTheNetwork : public ::testing::Test {
protected:
    void SetUp() override {
        vl::win::DataFolders folders;
        folders.separateFolders = true;
        folders.configFolder = folders.dataFolder = folders.scratchFolder = config.Path();
        vl::win::SetDataFoldersOverride(folders);
    }
    void TearDown() override {
        // The window goes first, while the folders and settings it was started with are still in
        // force. The overrides outlive the fixture, so a later test would inherit them.
        window.reset();
        vl::win::SetDataFoldersOverride(std::nullopt);
        vl::win::SetInstallSettingsOverride(std::nullopt);
    }
    // An empty mode or ca leaves that setting at its default, so a call with login and password
    // alone tries the installation's defaults.
    void Install(const QString& login, const QString& password, const QString& mode = {}, const QString& ca = {}) {
        vl::win::InstallSettings s = vl::win::InstallSettings::Defaults();
        s.SetValue("Database", "Login", login);
        s.SetValue("Database", "Password", password);
        if (!mode.isEmpty()) s.SetValue("Database", "SslMode", mode);
        if (!ca.isEmpty()) s.SetValue("Database", "SslRootCert", ca);
        vl::win::SetInstallSettingsOverride(s);
    }
    // What the window says when a connection to `server` fails: the client's own refusal,
    // which must give the reason first.
    QString Refusal(const QString& context, const QString& server, const QString& database) {
        vl::db::ConnectionParams p = vl::db::ConnectionParams::Parse("Data Source=" + server);
        p.database = database;
        p.user = "vlupdate";
        p.password = "db-secret";
        try {
            vl::db::Connection c;
            c.Open(p);
        } catch (const vl::db::DbError& e) {
            const QString text = context + e.SqlState() + ", " + e.Description();
            // The window's expected text comes from the same client code, so without this check a
            // failure for another reason would match as well.
            EXPECT_TRUE(text.startsWith(context + kNoTls)) << text.toStdString();
            return text;
        }
        ADD_FAILURE() << "the connection opened";
        return QString();
    }
    // Form_Load makes its connection attempts before it returns, so the result can be checked at
    // once. The reference is good until the next Start or window.reset().
    frmVLSchemaLift& Start(const QStringList& args) {
        window = std::make_unique<frmVLSchemaLift>(args);
        window->Form_Load();
        return *window;
    }

    vl::test::TempFolder config;
    vl::test::ScriptedUi ui;
    std::unique_ptr<frmVLSchemaLift> window;
};

TEST_F(UpdateOverTheNetwork, NoPasswordGoesToAServerThatRefusesTls) {
    PrivateNetwork net;
    if (!net.Ok()) GTEST_SKIP() << net.Problem().toStdString();
    FakeServer server(PrivateNetwork::kAddress);
    vl::test::ScopedEnvironment env;
    // libpq reads both variables: this one would turn TLS off, and PGPASSWORD supplies a password
    // where none is given. Neither may change the outcome.
    env.Set("PGSSLMODE", "disable");
    env.Set("PGPASSWORD", "env-secret");
    Install("vlupdate", "db-secret");
    // Each Refusal makes a real attempt of its own, before the window starts.
    ui.ExpectMessage(Refusal("Error connecting to database! ", server.Source(), "VeltraneStd"), "VLSchemaLift",
                     ui::vbOK, ui::vbOKOnly)
        .ExpectMessage(Refusal("Error connecting to CVI Master database! ", server.Source(), "CVIMaster"),
                       "VLSchemaLift", ui::vbOK, ui::vbOKOnly);
    frmVLSchemaLift& w = Start({server.Source()});
    EXPECT_FALSE(w.ProductConnection);
    EXPECT_FALSE(w.MasterConnection);
    EXPECT_EQ(server.PasswordsSeen(), "");
    EXPECT_EQ(server.TlsRequests(), 4) << "the window's two and the two of the expected texts";
}

TEST_F(UpdateOverTheNetwork, ATlsServerIsReachedWithTheDefaultsAndWithVerifyFull) {
    PrivateNetwork net;
    if (!net.Ok()) GTEST_SKIP() << net.Problem().toStdString();
    vl::test::PrivateServer server({.tcpAddress = PrivateNetwork::kAddress}, {.password = "tls-secret", .tls = true});
    {
        // The block closes this session before the window starts. Empty databases are enough, as
        // the test looks at the connections alone.
        vl::db::Connection admin;
        admin.Open(server.ConnectionString("postgres"));
        admin.Execute("CREATE DATABASE \"VeltraneStd\"");
        admin.Execute("CREATE DATABASE \"CVIMaster\"");
    }
    for (const auto& c : server.TlsSettings()) {
        SCOPED_TRACE(c.name);
        Install("postgres", "tls-secret", c.sslMode, c.sslRootCert);
        frmVLSchemaLift& w = Start({PrivateNetwork::kAddress});
        // These stop the test on a null pointer, which the loop below would dereference.
        ASSERT_TRUE(w.ProductConnection);
        ASSERT_TRUE(w.MasterConnection);
        for (vl::db::Connection* conn : {w.ProductConnection.get(), w.MasterConnection.get()})
            EXPECT_TRUE(vl::test::PrivateServer::IsEncrypted(*conn));
        // Ends the sessions of this case before Install changes the settings for the next.
        window.reset();
    }
}

}  // namespace

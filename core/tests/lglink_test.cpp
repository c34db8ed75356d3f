// Tests of the Ledgora link: id pairing both ways, failures told apart from no pair, the
// connection and the auto-export switch.
#include "core/lglink.h"
#include "core/tests/CoreTest.h"

#include <gtest/gtest.h>

namespace vl::core {
namespace {

// Pairs are put straight into the pairing table with Pair, and the site settings are changed by
// plain UPDATE statements; the functions under test then read both through the main connection.
// State() carries what they share: the id of the linked Ledgora database, the connection string
// that OpenLGConnection uses, and the auto-export flag. A test therefore has to set the state
// before the call that depends on it.
class LedgoraLink : public test::CoreDbTest {
protected:
    // List 1 holds the provider pairs and list 4 the patient pairs; `lg` is the Ledgora number and
    // `vl` the id on this side.
    void Pair(int list, const QString& dbId, int lg, const QString& vl) {
        db().Execute("INSERT INTO ZAZudiRazez (LGDataList, LGDatabase, LGDataValue, VLDataValue) VALUES (?, ?, ?, ?)",
                     {list, dbId, lg, vl});
    }
};

TEST_F(LedgoraLink, PairsBothWaysPerListAndLedgoraDatabase) {
    Pair(1, "DB-A", 11, "drown");
    Pair(4, "DB-A", 4001, "JS1");
    Pair(1, "DB-B", 22, "drown");
    Pair(4, "DB-B", 11, "JS9");  // the same Ledgora number in the other list and database

    EXPECT_TRUE(GetLGProviderId("drown").NotFound()) << "no linked database: nothing is paired";

    State().LGDatabaseId = "DB-A";
    EXPECT_EQ(GetLGProviderId("drown").value, 11);
    // The id is matched without regard to case: "DROWN" finds the pair stored as "drown".
    EXPECT_EQ(GetLGProviderId("DROWN").value, 11);
    EXPECT_EQ(GetVLProviderId(11).value, "drown");
    EXPECT_EQ(GetVLPatientId(4001).value, "JS1");
    EXPECT_EQ(GetLGPatientId("JS1").value, 4001);
    EXPECT_TRUE(GetVLPatientId(11).NotFound()) << "list 4 does not read list-1 pairs";
    EXPECT_TRUE(GetVLProviderId(4001).NotFound());

    // Changing the id in State() is enough to switch all lookups. Number 11 is provider "drown"
    // under DB-A, but under DB-B it is patient "JS9" and no provider.
    State().LGDatabaseId = "DB-B";
    EXPECT_EQ(GetLGProviderId("drown").value, 22);
    EXPECT_TRUE(GetVLProviderId(11).NotFound()) << "a pair of another Ledgora database";
    EXPECT_EQ(GetVLPatientId(11).value, "JS9");
    EXPECT_TRUE(GetVLPatientId(4001).NotFound());
    EXPECT_TRUE(GetLGPatientId("JS1").NotFound());
}

TEST_F(LedgoraLink, AFailureIsNotNoPair) {
    Pair(4, "DB-A", 4001, "JS1");
    State().LGDatabaseId = "DB-A";
    vl::db::FailNextStatement("FROM ZAZudiRazez");
    const Lookup<QString> r = GetVLPatientId(4001);
    EXPECT_TRUE(r.Failed());
    EXPECT_EQ(r.value, "");
    // The injected failure is used up by one statement, so it is set again for the second lookup.
    vl::db::FailNextStatement("FROM ZAZudiRazez");
    EXPECT_TRUE(GetLGPatientId("JS1").Failed());
    // Closed last, since db() is of no more use to this test afterwards.
    CloseMainConnection();
    EXPECT_TRUE(GetLGProviderId("drown").Failed()) << "no connection at all";
}

TEST_F(LedgoraLink, ConnectionStringFromTheSiteSettings) {
    EXPECT_EQ(BuildLGConnectionString(), "") << "no server or database: no link";
    // A server without a database name is not enough for a link.
    db().Execute("UPDATE Settings SET LGServer = 'lghost', LGDatabaseName = NULL");
    EXPECT_EQ(BuildLGConnectionString(), "");
    // Blanks around the server name are dropped: ' lghost ' becomes Data Source=lghost.
    db().Execute("UPDATE Settings SET LGServer = ' lghost ', LGDatabaseName = 'Ledger'");
    const QString cs = BuildLGConnectionString();
    EXPECT_EQ(cs, "Provider=SQLOLEDB;Data Source=lghost;Initial Catalog=Ledger;User Id=lglogin;");
    EXPECT_FALSE(cs.contains("lg-secret")) << "the password never sits in the string";

    // A semicolon separates the parts of a connection string, so this server name would smuggle in
    // a Password part of its own. The name is refused with a message, and the next case does the
    // same for the database name.
    db().Execute("UPDATE Settings SET LGServer = 'lghost;Password=x', LGDatabaseName = 'Ledger'");
    ui().ExpectMessage("The Ledgora server or database name in the site settings contains \";\", which a "
                       "connection cannot use. The Ledgora link is off.",
                       "ZEVaduvarur", vl::ui::vbOK, vl::ui::vbExclamation);
    // The expected message carries this title, so it has to be set before the string is built.
    vl::ui::SetProgramTitle("ZEVaduvarur");
    EXPECT_EQ(BuildLGConnectionString(), "");
    db().Execute("UPDATE Settings SET LGServer = 'lghost', LGDatabaseName = 'a;b'");
    ui().ExpectMessage("The Ledgora server or database name in the site settings contains \";\", which a "
                       "connection cannot use. The Ledgora link is off.",
                       "ZEVaduvarur", vl::ui::vbOK, vl::ui::vbExclamation);
    EXPECT_EQ(BuildLGConnectionString(), "");

    // A failed read is told to the user with the database's own text, and the empty result means
    // no link, as with missing settings.
    vl::db::FailNextStatement("FROM Settings", "XX000", "no table");
    ui().ExpectMessage("Error retrieving Ledgora Server and Database Name. no table", "ZEVaduvarur",
                       vl::ui::vbOK, vl::ui::vbOKOnly);
    EXPECT_EQ(BuildLGConnectionString(), "");
}

TEST_F(LedgoraLink, OpensItsOwnConnectionWithTheInstallationPassword) {
    EXPECT_THROW(OpenLGConnection(), vl::db::DbError) << "no link";
    // The test cluster plays the Ledgora server: point the link at this test's database.
    const vl::db::ConnectionParams p = vl::db::ConnectionParams::Parse(database().ConnectionString());
    db().Execute("UPDATE Settings SET LGServer = ?, LGDatabaseName = ?", {p.host, p.database});
    vl::win::InstallSettings install = test::TestInstallSettings();
    // The login comes from the installation settings and not from the Settings table, so the
    // override must be in place before the connection string is built.
    install.ledgoraLogin = p.user;
    install.ledgoraPassword = "";
    vl::win::SetInstallSettingsOverride(install);
    State().LGConnectionString = BuildLGConnectionString();
    auto conn = OpenLGConnection();
    ASSERT_TRUE(conn->IsOpen());
    EXPECT_EQ(conn->Query("SELECT count(*) AS n FROM Settings").Int("n"), 1);

    // Only the password changes here; the server and the connection string are the ones that just
    // worked. The semicolon in it is thus what makes the opening fail.
    install.ledgoraPassword = "pa;ss";
    vl::win::SetInstallSettingsOverride(install);
    EXPECT_THROW(OpenLGConnection(), vl::db::DbError);
}

TEST_F(LedgoraLink, AutoExportSwitch) {
    LoadLGSettings();
    EXPECT_FALSE(State().AutoExportToLG);
    db().Execute("UPDATE Settings SET LGAutoExport = 1");
    LoadLGSettings();
    EXPECT_TRUE(State().AutoExportToLG);
    // The flag is on at this point, so a failed read that reset it to off would be noticed.
    vl::db::FailNextStatement("FROM Settings");
    LoadLGSettings();
    EXPECT_TRUE(State().AutoExportToLG) << "an error leaves the flag";
    // NULL counts as off, and the successful read clears the flag that was still on.
    db().Execute("UPDATE Settings SET LGAutoExport = NULL");
    LoadLGSettings();
    EXPECT_FALSE(State().AutoExportToLG);
}

}  // namespace
}  // namespace vl::core

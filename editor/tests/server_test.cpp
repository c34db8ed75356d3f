// The editor against a server of its own that stops, or that fails over to its standby.
#include "editor/tests/EditorTest.h"

#include "editor/EditorBoxes.h"
#include "editor/frmnore.h"
#include "platform/win/InstallSettings.h"
#include "testsupport/LinkProxy.h"
#include "testsupport/PrivateServer.h"
#include "testsupport/ServerPrograms.h"

#include <QElapsedTimer>
#include <QLineEdit>
#include <QPushButton>
#include <QThread>
#include <gtest/gtest.h>

namespace vl::editor::test {
namespace {

const QString kLost = QStringLiteral(
    "The connection to the database was lost and could not be opened again. Check that the database server is "
    "running and can be reached, then try again.");
const QString kNotSaved = QStringLiteral("Error saving appointment. The appointment was not saved. ") + kLost;

// A new entry for Ann, opened and filled in; OK is left to the test.
void FillInAnn(frmnore& e) {
    ASSERT_FALSE(e.LoadFailed());
    e.txtpatients->setText(QStringLiteral("Smith, Ann"));
    e.txtpatients->SetTag(QStringLiteral("AS10001"));
}

class ServerTest : public EditorTest {
protected:
    void SetUp() override {
        EditorTest::SetUp();
        if (vl::test::ServerBinDir().isEmpty()) GTEST_SKIP() << "PostgreSQL's server programs are not installed";
        AddPatient({.id = QStringLiteral("AS10001"), .last = QStringLiteral("Smith"), .first = QStringLiteral("Ann")});
        primary = std::make_unique<vl::test::PrivateServer>();
        primary->CopyFromCluster(database().Name());
    }
    void TearDown() override {
        vl::core::CloseMainConnection();
        standby.reset();
        primary.reset();
        EditorTest::TearDown();
    }
    // The scheduler's main connection to the copy on the private primary (or on `first`),
    // with the installation's standby servers.
    void UsePrimary(const QStringList& standbys = {}, vl::test::PrivateServer* first = nullptr) {
        vl::win::InstallSettings settings = TestSettings();
        if (!standbys.isEmpty()) settings.SetValue(QStringLiteral("Database"), QStringLiteral("StandbyHosts"), standbys.join(','));
        vl::win::SetInstallSettingsOverride(settings);
        vl::core::OpenMainConnection((first ? first : primary.get())->ConnectionString(database().Name()));
    }
    // A new entry for Ann at that hour, booked through the editor's OK.
    std::int32_t Book(int start) {
        auto e = OpenNew(1, start, start + 50);
        EXPECT_FALSE(e->LoadFailed());
        e->txtpatients->setText(QStringLiteral("Smith, Ann"));
        e->txtpatients->SetTag(QStringLiteral("AS10001"));
        e->cmdOk->click();
        EXPECT_TRUE(e->Saved());
        return e->SavedKey();
    }
    static long long Entries(vl::test::PrivateServer& server, const QString& db) {
        vl::db::Connection c;
        c.Open(server.ConnectionString(db));
        return c.Query(QStringLiteral("SELECT count(*) FROM appointments WHERE patientid = 'AS10001'")).Field(0).toInt();
    }

    std::unique_ptr<vl::test::PrivateServer> primary;
    std::unique_ptr<vl::test::PrivateServer> standby;
};

// The server gone before the editor opens: one message for the opening, in the program's
// words, and a window that cannot save what it could not load.
TEST_F(ServerTest, AnEditorOpenedWhileTheServerIsDownShowsOneMessage) {
    UsePrimary();
    primary->Stop();
    ui().ExpectMessage(QStringLiteral("Error loading session types. The connection to the database was lost and could "
                                      "not be opened again. Check that the database server is running and can be "
                                      "reached, then try again."),
                       QStringLiteral("Error"), vl::ui::vbOK);
    auto e = OpenNew(1);
    EXPECT_TRUE(e->LoadFailed());
    EXPECT_FALSE(e->cmdOk->isEnabled());
    EXPECT_EQ(ui().Messages().size(), 1);
}

// Streaming replication: the primary stops, the standby is promoted, and the same session
// books on it at its next action; what was booked before the switch is there.
TEST_F(ServerTest, BookingGoesOnOnThePromotedStandby) {
    standby = vl::test::PrivateServer::StandbyOf(*primary);
    UsePrimary({standby->SocketDir()});
    const std::int32_t before = Book(540);
    ASSERT_GT(before, 0);
    // Asynchronous replication: wait until the standby has the booking.
    for (int i = 0; i < 200 && Entries(*standby, database().Name()) < 1; ++i) QThread::msleep(25);
    ASSERT_EQ(Entries(*standby, database().Name()), 1);

    primary->Stop();
    standby->Promote();
    const std::int32_t after = Book(660);
    EXPECT_GT(after, before);
    EXPECT_EQ(vl::core::MainDb().Reopens(), 1);
    EXPECT_EQ(Entries(*standby, database().Name()), 2);
    EXPECT_TRUE(ui().Messages().isEmpty());
}

// Both servers up, the one configured first a standby still in recovery: the connection
// passes it by for the primary listed after it, and the booking lands there.
TEST_F(ServerTest, WithBothUpTheBookingLandsOnThePrimaryListedAfterAStandby) {
    standby = vl::test::PrivateServer::StandbyOf(*primary);
    UsePrimary({primary->SocketDir()}, standby.get());
    EXPECT_GT(Book(540), 0);
    EXPECT_EQ(Entries(*primary, database().Name()), 1);
    EXPECT_TRUE(ui().Messages().isEmpty());
}

// OK while the server is down: the user hears that the appointment was not saved, and once
// the server is back the same OK saves it, once.
TEST_F(ServerTest, AnOkWhileTheServerIsDownSaysTheAppointmentWasNotSaved) {
    UsePrimary();
    auto e = OpenNew(1, 600, 650);
    FillInAnn(*e);
    primary->Stop();
    vl::db::NewUserAction();
    ui().ExpectMessage(kNotSaved, QStringLiteral("Error"), vl::ui::vbOK, vl::ui::vbExclamation);
    e->cmdOk->click();
    EXPECT_EQ(ui().Pending(), 0);
    EXPECT_FALSE(e->Saved());

    primary->Start();
    vl::db::NewUserAction();
    e->cmdOk->click();
    EXPECT_TRUE(e->Saved());
    EXPECT_EQ(Entries(*primary, database().Name()), 1);
}

// The scheduler's connection through a link that stops answering while it still
// acknowledges, with a short bound.
class StalledLinkTest : public EditorTest {
protected:
    static constexpr int kBoundMs = 2000;
    void SetUp() override {
        EditorTest::SetUp();
        AddPatient({.id = QStringLiteral("AS10001"), .last = QStringLiteral("Smith"), .first = QStringLiteral("Ann")});
        proxy = vl::test::LinkProxy::For(database().ConnectionString());
        vl::win::InstallSettings settings = TestSettings();
        settings.answerTimeoutSeconds = kBoundMs / 1000;
        settings.statementTimeoutSeconds = 1;
        vl::win::SetInstallSettingsOverride(settings);
        vl::core::OpenMainConnection(proxy->Through(database().ConnectionString()));
    }
    void TearDown() override {
        if (proxy) proxy->Resume();
        vl::core::CloseMainConnection();
        proxy.reset();
        EditorTest::TearDown();
    }
    long long Entries() {
        return db().Query(QStringLiteral("SELECT count(*) FROM appointments WHERE patientid = 'AS10001'")).Field(0).toInt();
    }
    std::unique_ptr<vl::test::LinkProxy> proxy;
};

TEST_F(StalledLinkTest, AnOkDuringAStallReturnsWithinTheBoundAndTheRepeatSavesOnce) {
    auto e = OpenNew(1, 600, 650);
    FillInAnn(*e);
    proxy->Stall();
    vl::db::NewUserAction();
    ui().ExpectMessage(kNotSaved, QStringLiteral("Error"), vl::ui::vbOK, vl::ui::vbExclamation);
    QElapsedTimer clock;
    clock.start();
    e->cmdOk->click();
    const qint64 took = clock.elapsed();
    EXPECT_LE(took, kBoundMs + 2000);
    std::printf("OK during a stalled link: told after %lld ms (bound %d ms)\n", static_cast<long long>(took), kBoundMs);
    EXPECT_EQ(ui().Pending(), 0);
    EXPECT_FALSE(e->Saved());

    proxy->Resume();
    vl::db::NewUserAction();
    e->cmdOk->click();
    EXPECT_TRUE(e->Saved());
    EXPECT_EQ(Entries(), 1);
}

}  // namespace
}  // namespace vl::editor::test

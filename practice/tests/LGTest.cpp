// The Ledgora calendar tests' fixture: the Ledgora database and link set up, the calendar
// window, and builders of its providers, clients, codes and appointments.
#include "practice/tests/LGTest.h"

#include "core/dezazida.h"
#include "core/lglink.h"
#include "platform/controls/ctMDay.h"
#include "platform/db/Connection.h"
#include "platform/ui/MsgBox.h"
#include "platform/win/InstallSettings.h"
#include "practice/lgdata.h"

#include <QLocale>

namespace vl::practice::test {

using vl::core::State;

// The order matters: the base fixture provides the product database, then the Ledgora database is
// made, then settings and login point to it, and only after that is the connection string built
// from them. The window is not built here, so a test can still change rows and rights before its
// first View().
void LGTest::SetUp() {
    SchedulerTest::SetUp();
    vl::ui::SetProgramTitle(QStringLiteral("ZEVaduvarur"));
    ledgora_ = std::make_unique<vl::test::TestDatabase>(QStringLiteral("vl_ledgora"));

    // The cluster plays the Ledgora server: the site settings name this test's database.
    const vl::db::ConnectionParams p = vl::db::ConnectionParams::Parse(ledgora_->ConnectionString());
    // Server and database name go into the product's Settings row, while the login goes into the
    // install settings below. Both halves must be in place before BuildLGConnectionString.
    db().Execute("UPDATE Settings SET LGServer = ?, LGDatabaseName = ?", {p.host, p.database});
    vl::win::InstallSettings install = TestSettings();
    install.ledgoraLogin = p.user;
    install.ledgoraPassword = QString();
    vl::win::SetInstallSettingsOverride(install);
    // The same id is stored in Ledgora, kept in State and used as the default of Pair(), so the
    // pairings a test adds belong to this database.
    lg().Execute("INSERT INTO DefaultFieldValues (dfltfieldname, DfltValue) VALUES ('DBID', ?)", {QString::fromLatin1(kDbId)});

    auto& s = State();
    s.LGConnectionString = vl::core::BuildLGConnectionString();
    s.LGDatabaseId = QString::fromLatin1(kDbId);
    s.UserAccessType = 1;
    s.NoteAccess = 2;
}

// The window goes first, because leaving it saves the provider choice and that needs the product
// database still open. The Ledgora database goes before the base fixture takes down its own.
void LGTest::TearDown() {
    view_.reset();
    vl::core::CloseMainConnection();
    ledgora_.reset();
    SchedulerTest::TearDown();
}

// Builds and loads the window once and then returns the same one. After DropView() the next call
// builds a new window, which loads with the state and rows of that moment.
frmLGAppts& LGTest::View() {
    if (!view_) {
        view_ = std::make_unique<frmLGAppts>(host());
        view_->resize(1000, 700);
        view_->Load();
    }
    return *view_;
}

int LGTest::AddProvider(const QString& last, const QString& first) {
    return static_cast<int>(lg().Query("INSERT INTO Providers (ProvLastName, ProvFirstName) VALUES (?, ?) RETURNING ProvId",
                                       {last, first})
                                .Int("ProvId"));
}

// An empty quick charge is stored as NULL, not as an empty text.
int LGTest::AddClient(const QString& last, const QString& first, const QString& quickCharge) {
    return static_cast<int>(
        lg().Query("INSERT INTO Clients (ClntLastName, ClntFirstName, TranIDQuickCharge) VALUES (?, ?, ?) RETURNING ClntId",
                   {last, first, quickCharge.isEmpty() ? vl::db::Value() : vl::db::Value(quickCharge)})
            .Int("ClntId"));
}

// The arguments are name, type, description, but the columns are filled as name, description,
// type.
int LGTest::AddCode(const QString& name, const QString& type, const QString& description) {
    return static_cast<int>(
        lg().Query("INSERT INTO TransactionCodes (TranName, TranDescription, TranType) VALUES (?, ?, ?) RETURNING TranId",
                   {name, description, type})
            .Int("TranId"));
}

// The start is in minutes after midnight and is split into hours and minutes: 630 becomes 10:30.
// It must stay below 1440, or QTime is invalid. A 0 for the additional provider or the recurring
// transaction is stored as NULL.
int LGTest::AddAppt(const Appt& a) {
    return static_cast<int>(
        lg().Query("INSERT INTO ClientTransactions (ClntID, TranID, ProvId, ProvIdAdditional, CtrnDate, CtrnTime, "
                   "CtrnDuration, CtrnStatus, recurTranID, VLSessionID, ctrnNotes, CtrnCallStatus, appt_status) "
                   "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?) RETURNING CtrnId",
                   {a.client, a.code, a.provider, a.additional ? vl::db::Value(a.additional) : vl::db::Value(), a.date,
                    QDateTime(a.date, QTime(a.start / 60, a.start % 60)), a.length, a.status,
                    a.recurTran ? vl::db::Value(a.recurTran) : vl::db::Value(), a.session, a.notes, a.callStatus,
                    a.apptStatus})
            .Int("CtrnId"));
}

// The event row comes first, since the attendee rows need the id it returns. With no attendees
// listed, no attendee row is written, whatever allProviders says.
int LGTest::AddEvent(const Event& e) {
    const int id = static_cast<int>(
        lg().Query("INSERT INTO CalendarEvents (CEveName, CEveDate, CEveEndDate, CEveTime, CEveDuration, CEveAllDayInd, "
                   "CEveAllProvidersInd, RecrId, CEveReminderInd, CEveReminderLeadMinutes) "
                   "VALUES (?, ?, ?, ?, ?, ?, ?, ?, 1, 15) RETURNING CEveId",
                   {e.name, e.date, e.endDate, QDateTime(e.date, QTime(e.start / 60, e.start % 60)), e.length, e.allDay,
                    e.allProviders, e.recrId ? vl::db::Value(e.recrId) : vl::db::Value()})
            .Int("CEveId"));
    for (int p : e.attendees) lg().Execute("INSERT INTO CalendarProviderEvents (CEveId, ProvId) VALUES (?, ?)", {id, p});
    return id;
}

void LGTest::Pair(int list, int lgId, const QString& vlId, const QString& database) {
    db().Execute("INSERT INTO ZAZudiRazez (LGDataList, LGDatabase, LGDataValue, VLDataValue) VALUES (?, ?, ?, ?)",
                 {list, database, lgId, vlId});
}

// Needs a built window, as the grid is compared with the day grid of view_. Numbers without an
// item are skipped. The result is sorted as text, so comparisons do not depend on item numbers;
// "1|1020-1080|..." therefore comes before "1|600-660|...".
QStringList LGTest::Items(vl::controls::ctMDay& g) const {
    QStringList out;
    for (int i = 1; i <= g.ItemCount(); ++i) {
        if (!g.ItemExists(i)) continue;
        const QString where = &g == view_->ctMDay1 ? QString::number(g.ItemColumn(i))
                                                   : QLocale(QLocale::English).toString(g.ItemDate(i), QStringLiteral("ddd"));
        out << QStringLiteral("%1|%2-%3|%4").arg(where).arg(g.ItemStart(i)).arg(g.ItemEnd(i)).arg(g.ItemText(i));
    }
    out.sort();
    return out;
}

// The colour is part of the search because an appointment and an event may have the same id, and
// because it tells a scheduled entry from a charged one. An appointment shown in two columns gives
// its lowest item number. Items count from 1, so 0 means not found.
int LGTest::ItemOfKey(vl::controls::ctMDay& g, int id, qint64 color) const {
    for (int i = 1; i <= g.ItemCount(); ++i)
        if (g.ItemExists(i) && g.ItemColor(i) == color && ParseLGKey(g.ItemData(i)) == id) return i;
    return 0;
}

}  // namespace vl::practice::test

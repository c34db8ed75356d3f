// Tests of the audit trail: the switch, the row's date text and server time, and a deleted
// entry's row with a failure that is ignored.
#include "core/auditlog.h"
#include "core/tests/CoreTest.h"

#include <gtest/gtest.h>

namespace vl::core {
namespace {

class AuditLog : public test::CoreDbTest {
protected:
    void SetUp() override {
        CoreDbTest::SetUp();
        State().UserId = "bob";
        State().WindowsUser = "bwin";
        State().ComputerName = "DESK1";
        ui().SetNow(QDateTime(QDate(2024, 1, 5), QTime(13, 5, 0)));
    }
    long long Rows() { return db().Query("SELECT count(*) AS n FROM AuditLog").Int("n"); }
};

// The server writes LogDate in the form the rows have always had.
TEST_F(AuditLog, DateTextIsTheTwelveHourForm) {
    struct Case { const char* time; const char* text; };
    const Case cases[] = {{"13:05:00", "2024/01/05 01:05:00 PM"},
                          {"00:00:07", "2024/01/05 12:00:07 AM"},
                          {"12:30:00", "2024/01/05 12:30:00 PM"},
                          {"09:15:59.900", "2024/01/05 09:15:59 AM"}};
    for (const Case& c : cases)
        EXPECT_EQ(db().Query("SELECT to_char(CAST(? AS timestamp), ?) AS t",
                             {QStringLiteral("2024-01-05 ") + QLatin1String(c.time), QString::fromLatin1(kAuditLogDatePattern)})
                      .Text("t"),
                  c.text)
            << c.time;
}

// Desks' clocks disagree; the row takes the server's time. The workstation's clock is pinned
// to 2024, far from the server's.
TEST_F(AuditLog, TheRowTakesTheServersTimeNotTheWorkstations) {
    State().AuditLogOn = true;
    const auto serverNow = [this] { return db().Query("SELECT date_trunc('second', LOCALTIMESTAMP) AS t").Field("t").toDateTime(); };
    const QDateTime before = serverNow();
    ASSERT_TRUE(WriteAuditLog("bob", "Scheduler", "Add Appointment", "", "Added"));
    {
        vl::db::Transaction tx(db());  // inside a change's transaction, behind its savepoint
        ASSERT_TRUE(WriteAuditLogOn(db(), "bob", "Scheduler", "Modify Appointment", "", "Modified"));
        tx.Commit();
    }
    const QDateTime after = serverNow();
    vl::db::Recordset r = db().Query("SELECT LogDate FROM AuditLog ORDER BY LogID");
    ASSERT_EQ(r.RecordCount(), 2);
    for (; !r.Eof(); r.MoveNext()) {
        const QString text = r.Text("LogDate");
        EXPECT_FALSE(text.startsWith("2024/01/05")) << text.toStdString();
        const QDateTime when = QDateTime::fromString(text, "yyyy/MM/dd hh:mm:ss AP");
        ASSERT_TRUE(when.isValid()) << text.toStdString();
        EXPECT_GE(when, before) << text.toStdString();
        EXPECT_LE(when, after) << text.toStdString();
    }
}

TEST_F(AuditLog, WritesOnlyWhileTheSwitchIsOn) {
    EXPECT_FALSE(WriteAuditLog("bob", "Scheduler", "Add Appointment", "", "Added"));
    EXPECT_FALSE(LogDeletedAppointment(QDate(2024, 1, 5), "9:00 AM", "Doe, Jane"));
    EXPECT_EQ(Rows(), 0);

    State().AuditLogOn = true;
    ASSERT_TRUE(WriteAuditLog("bob", "Patient", "New Patient", "", "Added new patient - O'Hara, Kim"));
    vl::db::Recordset r = db().Query("SELECT * FROM AuditLog");
    ASSERT_EQ(r.RecordCount(), 1);
    EXPECT_EQ(r.Text("LogUser"), "bob");
    EXPECT_EQ(r.Text("LogLocation"), "Patient");
    EXPECT_EQ(r.Text("LogDescription"), "New Patient");
    EXPECT_EQ(r.Text("LogListID"), "-");
    EXPECT_EQ(r.Text("LogNotes"), "Added new patient - O'Hara, Kim");
    EXPECT_EQ(r.Text("CompUser"), "bwin");
    EXPECT_EQ(r.Text("CompName"), "DESK1");
}

TEST_F(AuditLog, DeletedAppointmentRowAndIgnoredFailure) {
    State().AuditLogOn = true;
    State().DateOrder = 0;
    ASSERT_TRUE(LogDeletedAppointment(QDate(2024, 1, 5), "9:00 AM", "Doe, Jane"));
    vl::db::Recordset r = db().Query("SELECT * FROM AuditLog");
    EXPECT_EQ(r.Text("LogDescription"), "Delete Appointment");
    EXPECT_EQ(r.Text("LogLocation"), "Scheduler");
    EXPECT_EQ(r.Text("LogNotes"), "Deleted appointment - Doe, Jane at 9:00 AM on 01/05/2024");

    // The user's action stands without its audit row, and nothing is shown.
    vl::db::FailNextStatement("INSERT INTO AuditLog");
    EXPECT_FALSE(WriteAuditLog("bob", "Scheduler", "Modify Appointment", "-", "x"));
    EXPECT_EQ(Rows(), 1);
}

}  // namespace
}  // namespace vl::core

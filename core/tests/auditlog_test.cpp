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

TEST(AuditLogDate, TwelveHourClockText) {
    struct Case { QTime time; const char* text; };
    const Case cases[] = {{QTime(13, 5, 0), "2024/01/05 01:05:00 PM"},
                          {QTime(0, 0, 7), "2024/01/05 12:00:07 AM"},
                          {QTime(12, 30, 0), "2024/01/05 12:30:00 PM"},
                          {QTime(9, 15, 59), "2024/01/05 09:15:59 AM"}};
    for (const Case& c : cases)
        EXPECT_EQ(AuditLogDateText(QDateTime(QDate(2024, 1, 5), c.time)), c.text);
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
    EXPECT_EQ(r.Text("LogDate"), "2024/01/05 01:05:00 PM");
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

// Saving entries of every kind from the editor: the row, its room booking, the audit row,
// and what happens when the edited row has gone or a write fails.

#include "editor/tests/EditorTest.h"

#include "core/apptcodes.h"
#include "editor/EditorBoxes.h"
#include "editor/frmnore.h"
#include "platform/controls/ctDEdit.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <gtest/gtest.h>

namespace vl::editor::test {
namespace {

using vl::db::Value;

class SaveTest : public EditorTest {
protected:
    void SetUp() override {
        EditorTest::SetUp();
        AddPatient({.id = QStringLiteral("AS10001"), .last = QStringLiteral("Smith"), .first = QStringLiteral("Ann"),
                    .acct = QStringLiteral("A-1"), .phoneH = QStringLiteral("5551234567"),
                    .email = QStringLiteral("ann@example.org")});
        room = AddRoom(QStringLiteral("Room A"));
        AddCategory(QStringLiteral("Intake"), 255);
        AddService(QStringLiteral("90801"), QStringLiteral("Assessment"), 60);
    }
    void ChooseAnn(frmnore& e) {
        e.txtpatients->setText(QStringLiteral("Smith, Ann"));
        e.txtpatients->SetTag(QStringLiteral("AS10001"));
        e.txtaccount->setText(QStringLiteral("A-1"));
        e.lblHPhone->setText(QStringLiteral("(555) 123-4567"));
    }
    std::int32_t room = 0;
};

TEST_F(SaveTest, NewPatientAppointmentWritesRowBookingAndAudit) {
    auto e = OpenNew(1, 540, 600);
    ChooseAnn(*e);
    Pick(e->cborooms, QStringLiteral("Room A"));
    Pick(e->cboapttype, QStringLiteral("Intake"));
    Pick(e->cbocpt, QStringLiteral("90801  Assessment"));
    e->txtnotes->setPlainText(QStringLiteral("first visit"));
    e->cmdOk->click();
    ASSERT_TRUE(e->Saved());
    auto rs = Row(QStringLiteral("SELECT * FROM appointments WHERE nkeyid = ?"), {e->SavedKey()});
    ASSERT_FALSE(rs.Eof());
    EXPECT_EQ(rs.Text("cappttext"), "Smith, Ann");
    EXPECT_EQ(rs.Text("patientid"), "AS10001");
    EXPECT_EQ(rs.Text("PatientAcct"), "A-1");
    EXPECT_EQ(rs.Text("hphone"), "(555) 123-4567");
    EXPECT_EQ(rs.Int("ncolor"), vl::core::kColorPending);
    EXPECT_EQ(rs.Int("appointment_type"), 255);
    EXPECT_EQ(rs.Text("CapptNote"), "90801  Assessment|first visit");
    EXPECT_EQ(rs.Text("clinicianid"), "P1");
    EXPECT_EQ(rs.Text("createduid"), "P1");
    EXPECT_EQ(rs.Text("lastmodifieduid"), "P1");
    EXPECT_EQ(rs.Field("createddate").toDateTime(), Now());
    EXPECT_EQ(rs.Field("dapptdate").toDate(), Day());
    EXPECT_EQ(rs.Int("BTentIco"), 0);
    EXPECT_TRUE(rs.Field("ReminderTime").isNull());
    auto b = Row(QStringLiteral("SELECT * FROM roomschedule WHERE apptid = ?"), {e->SavedKey()});
    ASSERT_EQ(b.RecordCount(), 1);
    EXPECT_EQ(b.Int("croomid"), room);
    EXPECT_EQ(b.Text("croomtext"), "Jones");
    EXPECT_EQ(b.Field("nApptDate").toDate(), Day());
    auto a = Row(QStringLiteral("SELECT * FROM AuditLog"));
    ASSERT_EQ(a.RecordCount(), 1);
    EXPECT_EQ(a.Text("LogDescription"), "Add Appointment");
    EXPECT_EQ(a.Text("LogLocation"), "Scheduler");
    EXPECT_EQ(a.Text("LogNotes"), "Added Appointment on 03/12/2024 at 09:00 AM for Smith, Ann");
}

}  // namespace
}  // namespace vl::editor::test

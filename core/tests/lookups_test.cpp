// Tests of the small reads: patient alerts in force, the alert window, phones with the site
// mask, patient fields and provider names.
#include "core/frmAlert.h"
#include "core/lookups.h"
#include "core/tests/CoreTest.h"

#include <QDialog>
#include <QLabel>
#include <gtest/gtest.h>

namespace vl::core {
namespace {

// Rows are added for a patient, the clock is moved to a chosen day, and ShowPatientAlert is run
// against an expected dialog or against none. The later fixture, PatientLookups, does the same for
// single reads: two patients with known fields, then calls whose results must keep a found value,
// a missing row and a failed statement apart. Both fixtures put expected windows and messages in
// place before the call that raises them.
class PatientAlerts : public test::CoreDbTest {
protected:
    void SetUp() override {
        CoreDbTest::SetUp();
        ui().SetNow(QDateTime(QDate(2024, 3, 3), QTime(10, 30)));
    }
    // The dates are database values and not QDateTime, so a test can pass an empty Value to store
    // NULL for an open begin or end.
    void AddAlert(const QString& text, const vl::db::Value& begin, const vl::db::Value& end, int status = 1,
                  const QString& type = "Check-In", const QString& patient = "JS1") {
        db().Execute("INSERT INTO Patient_Alerts (patient_id, alert_type, Alert, BeginDate, EndDate, Status) "
                     "VALUES (?, ?, ?, ?, ?, ?)",
                     {patient, type, text, begin, end, status});
    }
    // Expects frmAlert with this text (empty: expects nothing) and runs the alert for `day`.
    void Check(const QDate& day, const QString& shown, const QString& type = "Check-In") {
        // Three in the afternoon, so that a comparison with the time of day gives another answer
        // than one with the day alone; the "later" alert depends on this.
        ui().SetNow(QDateTime(day, QTime(15, 0)));
        if (!shown.isEmpty())
            ui().ExpectDialog("frmAlert", [shown](QDialog* d) {
                EXPECT_EQ(d->windowTitle(), "Alert");
                auto* label = d->findChild<QLabel*>("lblalert");
                // An ASSERT cannot be used in a lambda that returns a value, so the check only
                // records the failure and the `if` below guards the pointer.
                EXPECT_NE(label, nullptr);
                if (label) {
                    EXPECT_EQ(label->text(), shown);
                }
                return QDialog::Accepted;
            });
        EXPECT_EQ(ShowPatientAlert(type, "JS1"), !shown.isEmpty()) << day.toString().toStdString();
        // Nothing may be left waiting: an expected dialog that never opened would otherwise slip
        // into the next Check.
        EXPECT_EQ(ui().Pending(), 0);
    }
};

TEST_F(PatientAlerts, ShownFromBeginDateUpToTheDayBeforeEndDate) {
    // The end date is exclusive: with an end of 5 March the alert is last shown on 4 March. The
    // last Check asks for another alert type on a day in force and gets nothing.
    AddAlert("Bring insurance card", QDateTime(QDate(2024, 3, 1), QTime()), QDateTime(QDate(2024, 3, 5), QTime()));
    Check(QDate(2024, 2, 29), "");
    Check(QDate(2024, 3, 1), "Bring insurance card");
    Check(QDate(2024, 3, 4), "Bring insurance card");
    Check(QDate(2024, 3, 5), "");
    Check(QDate(2024, 3, 1), "", "Appointment");
}

TEST_F(PatientAlerts, BeginLaterTodayOnlyBeginAndInactiveRows) {
    // An alert that begins at 9:00 is not shown at 15:00 the same day, because its begin is
    // compared with the start of the day: 3 March 9:00 is after 3 March 0:00. On 4 March it is
    // shown.
    AddAlert("later", QDateTime(QDate(2024, 3, 3), QTime(9, 0)), QDateTime(QDate(2024, 3, 9), QTime()));
    Check(QDate(2024, 3, 3), "");
    Check(QDate(2024, 3, 4), "later");
    db().Execute("DELETE FROM Patient_Alerts");
    // The begin date counts only together with an end date: this alert begins in 2030, has no end,
    // and is shown in 2024.
    AddAlert("any day", QDateTime(QDate(2030, 1, 1), QTime()), vl::db::Value());
    Check(QDate(2024, 3, 3), "any day");
    db().Execute("DELETE FROM Patient_Alerts");
    // Two reasons for showing nothing in one step: a row with status 0, and an active row with an
    // empty text.
    AddAlert("inactive", vl::db::Value(), vl::db::Value(), 0);
    AddAlert("", vl::db::Value(), vl::db::Value());
    Check(QDate(2024, 3, 3), "");
}

TEST_F(PatientAlerts, AnExpiredFirstRowDoesNotHideOneInForce) {
    // Two of the three rows are in force on 3 March. Only the first of them is shown, and the
    // expired row before it is passed over.
    AddAlert("expired", QDateTime(QDate(2024, 1, 1), QTime()), QDateTime(QDate(2024, 2, 1), QTime()));
    AddAlert("current", QDateTime(QDate(2024, 3, 1), QTime()), QDateTime(QDate(2024, 4, 1), QTime()));
    AddAlert("also current", vl::db::Value(), vl::db::Value());
    Check(QDate(2024, 3, 3), "current");
    vl::db::FailNextStatement("FROM Patient_Alerts", "XX000", "connection lost");
    ui().ExpectMessage("Error opening patient alerts table. connection lost", "Error", vl::ui::vbOK,
                       vl::ui::vbExclamation);
    EXPECT_FALSE(ShowPatientAlert("Check-In", "JS1")) << "a failure shows no alert";
}

TEST(FrmAlert, IsARealWindow) {
    frmAlert w;
    // Text with tags shows why the label must be plain text: an alert is typed by users and has to
    // appear as written.
    w.lblalert->setText("<b>not markup</b>");
    w.show();
    EXPECT_EQ(w.objectName(), "frmAlert");
    EXPECT_EQ(w.lblalert->font().family(), "Arial");
    EXPECT_EQ(w.lblalert->font().pointSize(), 9);
    EXPECT_EQ(w.lblalert->textFormat(), Qt::PlainText);
}

// JS1 has all fields filled and JS2 nearly none, so each read can be tried on a value, on NULL
// and, with the unknown JS9, on no row at all. The phone numbers differ in length on purpose: ten
// digits, twelve digits, ten with blanks around them, and five.
class PatientLookups : public test::CoreDbTest {
protected:
    void SetUp() override {
        CoreDbTest::SetUp();
        db().Execute("INSERT INTO patient_info (id, last_name, first_name, telephone_h, telephone_b, Other_Phone, "
                     "Other_Phone_Type, EmailAddress, incident_nbr, defaultcpt, PreferredContactMode) VALUES "
                     "('JS1', 'O''Hara', 'Kim', '5551234567', '555123456789', ' 5559876543 ', 'Cell', "
                     "'kim@example.org', 70000, '90834', 'Phone'), "
                     "('JS2', 'Roe', 'Ann', '55512', NULL, '5550000000', NULL, NULL, NULL, NULL, NULL)");
        State().PhoneMask = "(###) ###-####";
    }
};

TEST_F(PatientLookups, PhonesLaidOutWithTheSiteMask) {
    struct Case { const char* patient; const char* column; const char* text; };
    // The mask has ten places. The twelve digits 555123456789 fill them and leave 89, which
    // follows after a blank, padded to five characters. The five digits 55512 leave the remaining
    // places blank, but the mask's brackets and dash stay. A column name outside the accepted ones
    // gives an empty text, even for a real column such as incident_nbr, and case in the name does
    // not matter.
    const Case cases[] = {
        {"JS1", "telephone_h", "(555) 123-4567"},
        {"JS1", "telephone_b", "(555) 123-4567 89   "},
        {"JS1", "Other_Phone", "(555) 987-6543"},
        {"JS1", "EmailAddress", "kim@example.org"},
        {"JS1", "emailaddress", "kim@example.org"},
        {"JS2", "telephone_h", "(555) 12 -    "},  // shorter than the places
        {"JS2", "telephone_b", ""},
        {"JS2", "Other_Phone", ""},                 // no type: no other phone
        {"JS9", "telephone_h", ""},
        {"JS1", "last_name); DROP TABLE patient_info; --", ""},
        {"JS1", "incident_nbr", ""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(FormatPatientPhone(c.patient, c.column), c.text) << c.patient << " " << c.column;
        // The same from a row read once.
        EXPECT_EQ(FormatPatientPhone(ReadPatientContact(c.patient).value, c.column), c.text)
            << c.patient << " " << c.column;
    }
    const Lookup<PatientContact> js1 = ReadPatientContact("JS1");
    ASSERT_TRUE(js1.Found());
    EXPECT_EQ(js1.value.Other_Phone_Type, "Cell");
    EXPECT_EQ(js1.value.PreferredContactMode, "Phone");
    EXPECT_TRUE(ReadPatientContact("JS9").NotFound());
    vl::db::FailNextStatement("FROM patient_info", "XX000", "gone");
    EXPECT_EQ(ReadPatientContact("JS1").error, "gone");
    State().PhoneMask = "";
    EXPECT_EQ(FormatPatientPhone("JS1", "telephone_h"), "5551234567") << "no mask: the value as stored";
    // The table still has both rows, so the column name with the DROP TABLE in it never reached
    // the database as SQL.
    EXPECT_EQ(db().Query("SELECT count(*) AS n FROM patient_info").Int("n"), 2);
}

TEST_F(PatientLookups, FieldsFromAFixedList) {
    EXPECT_EQ(GetPatientInfoField("JS1", kPatientIncident).value, "70000");
    EXPECT_EQ(GetPatientInfoField("JS1", kPatientDefaultCpt).value, "90834");
    EXPECT_EQ(GetPatientInfoField("JS1", kPatientNameLastFirst).value, "O'Hara, Kim");
    EXPECT_TRUE(GetPatientInfoField("JS9", kPatientIncident).NotFound());
    // A field that is not one of the fixed expressions is a failure, not an empty value, and
    // nothing is read for it.
    const Lookup<QString> free = GetPatientInfoField("JS1", "(SELECT pswd_password FROM passwords)");
    EXPECT_TRUE(free.Failed());
    EXPECT_EQ(free.value, "");

    const Lookup<std::int32_t> incident = GetPatientIncident("JS1");
    ASSERT_TRUE(incident.Found());
    // 70000 would not fit in 16 bits, whose signed limit is 32767.
    EXPECT_EQ(incident.value, 70000) << "episode numbers are 32-bit";
    // A patient without an episode number is found with the value 0; only a patient who does not
    // exist is NotFound.
    EXPECT_EQ(GetPatientIncident("JS2").value, 0);
    EXPECT_TRUE(GetPatientIncident("JS9").NotFound());

    EXPECT_EQ(GetOtherPhoneType("JS1").value, "Cell");
    EXPECT_EQ(GetPreferredContactMode("JS1").value, "Phone");
    EXPECT_EQ(GetPreferredContactMode("JS2").value, "");
    vl::db::FailNextStatement("PreferredContactMode", "XX000", "broken");
    // A failed read of the contact mode is told to the user, while the phone type below fails
    // without a message. Callers of the latter have to look at the result.
    ui().ExpectMessage("Error opening patient table. broken", "Error", vl::ui::vbOK, vl::ui::vbExclamation);
    EXPECT_TRUE(GetPreferredContactMode("JS1").Failed());
    vl::db::FailNextStatement("Other_Phone_Type");
    EXPECT_TRUE(GetOtherPhoneType("JS1").Failed()) << "silent, but still a failure";
}

TEST_F(PatientLookups, TreatmentProgramFacesheetAndServerTime) {
    // The rows are out of order so that the highest number, 3, must be looked for. PostgreSQL puts
    // NULL first in a descending sort, and the row without a number checks that it is not taken
    // for the latest.
    db().Execute("INSERT INTO incident_hx (patient_id, incident_nbr, treatment_program) VALUES "
                 "('JS1', 1, 'Intake'), ('JS1', 3, 'Outpatient'), ('JS1', 2, 'Day'), ('JS1', NULL, 'Odd')");
    EXPECT_EQ(GetLatestTreatmentProgram("JS1").value, "Outpatient");
    EXPECT_TRUE(GetLatestTreatmentProgram("JS2").NotFound());

    db().Execute("INSERT INTO facesheet (FacesheetId, facesheetitem, facesheetmask) VALUES "
                 "(2, 'Chart #', NULL), (3, 'Phone', '(###) ###-####')");
    EXPECT_EQ(GetFacesheetItemLabel(2).value, "Chart #");
    EXPECT_TRUE(GetFacesheetItemLabel(7).NotFound());
    EXPECT_EQ(GetPhoneMask().value, "(###) ###-####");

    const QDateTime server = GetServerDateTime();
    // Two minutes of leeway, in either direction, between the server's clock and this computer's.
    EXPECT_LT(std::llabs(server.secsTo(QDateTime::currentDateTime())), 120);
    // A date far in the past makes the fallback recognisable: it can only have come from the clock
    // set here.
    ui().SetNow(QDateTime(QDate(2001, 2, 3), QTime(4, 5)));
    vl::db::FailNextStatement("LOCALTIMESTAMP");
    EXPECT_EQ(GetServerDateTime(), QDateTime(QDate(2001, 2, 3), QTime(4, 5))) << "the computer's clock";
}

TEST_F(PatientLookups, ProviderNames) {
    // The two last-name columns differ, which shows the source of each result: the last name is
    // prov_lastname, "Dr. Brown", and the full name joins pfirst_name and plast_name. Without a
    // first name the full name is empty, not "Only".
    db().Execute("INSERT INTO provider_info (id, prov_lastname, pfirst_name, plast_name) VALUES "
                 "('drown', 'Dr. Brown', 'Ed', 'Brown'), ('half', 'Half', NULL, 'Only')");
    EXPECT_EQ(GetProviderFullName("drown").value, "Ed Brown");
    EXPECT_EQ(GetProviderLastName("DROWN").value, "Dr. Brown");
    EXPECT_EQ(GetProviderFullName("half").value, "");
    EXPECT_TRUE(GetProviderLastName("nobody").NotFound());
    vl::db::FailNextStatement("FROM provider_info", "XX000", "gone");
    ui().ExpectMessage("Error opening provider table. gone", "Error", vl::ui::vbOK, vl::ui::vbExclamation);
    EXPECT_TRUE(GetProviderLastName("drown").Failed());
}

}  // namespace
}  // namespace vl::core

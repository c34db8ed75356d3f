// The editor fixture: its signed-in state, the rows the tests add, and opening and driving
// the appointment editor.
#include "editor/tests/EditorTest.h"

#include "core/AppointmentConflict.h"
#include "editor/frmnore.h"
#include "platform/win/InstallSettings.h"

#include <QComboBox>
#include <QDialog>
#include <gtest/gtest.h>

namespace vl::editor::test {

// Drives the appointment editor against a real database: each test starts from a signed-in state
// and two providers, adds the rows it needs, then opens an editor on them. The Add methods insert
// straight through SQL, bypassing the editor, so what they store is exactly what it finds. Mode,
// entry kind and key reach the editor through the shared scheduler state, so the Open methods
// write them before constructing it.
void EditorTest::SetUp() {
    // Must come first: it provides the database that AddProvider writes to, and the assignments
    // below replace its sign-in values.
    SchedulerTest::SetUp();
    ui().SetNow(Now());
    vl::core::SchedulerState& s = vl::core::State();
    s.UserName = QStringLiteral("Ann Jones");
    s.ProviderName = QStringLiteral("Jones");
    // Patient look-ups narrow to the shown provider only below 1, so at 2 they cover every patient
    // not archived.
    s.UserAccessType = 2;
    s.CurrentView = 1;
    s.PhoneMask = QStringLiteral("(###) ###-####");
    s.DayEnd = 17;
    s.WindowsUser = QStringLiteral("tester");
    s.ComputerName = QStringLiteral("desk1");
    AddProvider(QStringLiteral("P1"), QStringLiteral("Jones"), QStringLiteral("Ann"), QStringLiteral("Jones"));
    AddProvider(QStringLiteral("P2"), QStringLiteral("Brown"), QStringLiteral("Bob"), QStringLiteral("Brown"));
}

void EditorTest::TearDown() {
    // Roads are set on the class, not on one editor, so without this reset they would carry over
    // into the next test.
    vl::editor::frmnore::SetRoads({});
    SchedulerTest::TearDown();
}

void EditorTest::AddProvider(const QString& id, const QString& displayName, const QString& first, const QString& last,
                             int archive) {
    db().Execute(QStringLiteral("INSERT INTO provider_info (id, prov_lastname, pfirst_name, plast_name, archive) "
                                "VALUES (?, ?, ?, ?, ?)"),
                 {id, displayName, first, last, archive});
}

// An empty middle initial or e-mail is stored as NULL.
void EditorTest::AddPatient(const Patient& p) {
    db().Execute(QStringLiteral(
        "INSERT INTO patient_info (id, last_name, first_name, middle_init, acctnbr, telephone_h, telephone_b, "
        "EmailAddress, defaultcpt, provider_id, archive, incident_nbr) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, 1)"),
        {p.id, p.last, p.first, p.mi.isEmpty() ? vl::db::Value() : vl::db::Value(p.mi), p.acct, p.phoneH, p.phoneB,
         p.email.isEmpty() ? vl::db::Value() : vl::db::Value(p.email), p.cpt, p.provider, p.archive});
    // Uses the same incident number 1 as the patient row; with episode false that number points at
    // no incident_hx row.
    if (p.episode)
        db().Execute(QStringLiteral("INSERT INTO incident_hx (patient_id, incident_nbr, provider_id) VALUES (?, 1, ?)"),
                     {p.id, p.provider});
}

void EditorTest::AddCategory(const QString& name, int color) {
    db().Execute(QStringLiteral("INSERT INTO AptCategories (aptcategory, aptcategorycolor) VALUES (?, ?)"), {name, color});
}

void EditorTest::AddService(const QString& code, const QString& name, const vl::db::Value& minutes) {
    db().Execute(QStringLiteral("INSERT INTO Session_Types (sess_cpt_code, sess_cpt_name, sess_cpt_time) VALUES (?, ?, ?)"),
                 {code, name, minutes});
}

void EditorTest::AddLocation(const QString& name) {
    db().Execute(QStringLiteral("INSERT INTO Locations (Location) VALUES (?)"), {name});
}

// A deleted preference stays in the table, marked by a filled UP_DateDeleted; a live one has NULL
// there.
void EditorTest::AddPreference(const QString& user, const QString& category, const QString& detail,
                               const QString& value, bool deleted) {
    db().Execute(QStringLiteral("INSERT INTO User_Preferences (UP_UserID, UP_Pref_Category, UP_Pref_Detail, UP_PD_Value, "
                                "UP_DateDeleted) VALUES (?, ?, ?, ?, ?)"),
                 {user, category, detail, value, deleted ? vl::db::Value(Now()) : vl::db::Value()});
}

// Returns the generated key, ready for OpenEdit. The creation stamp (2 January 2024, 'OLD')
// differs from the fixture's clock of 14 March 2024, so a rewritten stamp shows.
std::int32_t EditorTest::AddAppt(const Entry& e) {
    return static_cast<std::int32_t>(
        db().Query(QStringLiteral(
                       "INSERT INTO appointments (clinicianid, dapptdate, nStartTime, nEndTime, cappttext, patientid, "
                       "ncolor, appttype, appointment_type, CapptNote, CLOCATION, BremindIco, createddate, createduid) "
                       "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, 'OLD') RETURNING nkeyid"),
                   {e.clinician, e.date, e.start, e.end, e.text, e.patient, e.ncolor, e.appttype, e.category,
                    e.capptNote, e.location, e.remind, QDateTime(QDate(2024, 1, 2), QTime(9, 30))})
            .Int("nkeyid"));
}

vl::db::Recordset EditorTest::Row(const QString& sql, const vl::db::Params& params) { return db().Query(sql, params); }

// Preset needs the constructed editor, so it follows the state. EditApptKey keeps whatever an
// earlier OpenEdit left.
std::unique_ptr<vl::editor::frmnore> EditorTest::OpenNew(int kind, int start, int end, const QDate& date) {
    vl::core::SchedulerState& s = vl::core::State();
    s.EditorEntryKind = static_cast<std::int16_t>(kind);
    s.NewApptMode = true;
    auto e = std::make_unique<vl::editor::frmnore>();
    e->Preset(date, start, end);
    return e;
}

std::unique_ptr<vl::editor::frmnore> EditorTest::OpenEdit(int kind, std::int32_t key) {
    vl::core::SchedulerState& s = vl::core::State();
    s.EditorEntryKind = static_cast<std::int16_t>(kind);
    s.NewApptMode = false;
    s.EditApptKey = key;
    auto e = std::make_unique<vl::editor::frmnore>();
    // Taken after loading, so later changes are measured against the stored entry.
    Shown(*e);
    return e;
}

void EditorTest::Shown(vl::editor::frmnore& editor) {
    editor.show();
    editor.hide();
}

// The match is exact and case-sensitive. A failed assertion leaves only this function, so the
// calling test runs on with the selection unchanged. Picking the item already current emits no
// change signal.
void EditorTest::Pick(QComboBox* box, const QString& text) {
    const int i = box->findText(text);
    ASSERT_GE(i, 0) << text.toStdString();
    box->setCurrentIndex(i);
}

// Call it before the step that raises the conflict. The lambda runs later, hence accept is
// captured by value.
void EditorTest::ExpectConflict(bool accept, const QString&) {
    ui().ExpectDialog(QStringLiteral("AppointmentConflict"), [accept](QDialog* d) {
        // An unchecked cast that relies on the dialog name expected above.
        auto* c = static_cast<vl::core::AppointmentConflict*>(d);
        if (accept)
            c->cmdaccept_Click();
        else
            c->cmdreschedule_Click();
        return accept ? int(QDialog::Accepted) : int(QDialog::Rejected);
    });
}

}  // namespace vl::editor::test

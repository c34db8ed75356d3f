// The scheduler's test fixture: the stand-in main window, the test's installation settings, and
// the set-up and tear-down of the signed-in state on a fresh database.
#include "testsupport/scheduler/SchedulerTest.h"

#include "platform/controls/ctDateSerial.h"
#include "platform/db/Connection.h"
#include "platform/win/InstallSettings.h"
#include "platform/ui/MsgBox.h"

namespace vl::test {

using vl::core::State;

// Brings the process-wide scheduler state to a known point for each test and inserts starting rows
// with plain SQL. SetUp resets that state, installs the settings, the scripted messages and the
// host, then stops early or goes on to open the main connection and sign in, as start_ says.
// TearDown takes the same pieces down again. The host keeps its date only in the date box, as a
// serial, so a view that reads the box and a test that asks the host see the same day. The row
// builders write through db(), not through the scheduler's own writers.
FakeViewHost::FakeViewHost()
    : box(std::make_unique<vl::controls::ctDEdit>(vl::controls::ctDEdit::Kind::Date)),
      add(std::make_unique<QToolButton>()) {
    box->setObjectName(QStringLiteral("txtdate"));
    add->setObjectName(QStringLiteral("cmdadd"));
}

FakeViewHost::~FakeViewHost() = default;

// Counts the call whatever the direction, and a value other than 0 or 1 leaves the date alone.
// From 12 March, 0 gives 11 March and 1 gives 13 March. The reload runs last so that the view
// reads the new date.
void FakeViewHost::cycledate(int direction) {
    ++cycles;
    if (direction == 0) SetCurrentDate(CurrentDate().addDays(-1));
    if (direction == 1) SetCurrentDate(CurrentDate().addDays(1));
    if (reload) reload();
}

QDate FakeViewHost::CurrentDate() const {
    return vl::controls::SerialToDate(box->DateValue());
}

void FakeViewHost::SetCurrentDate(const QDate& date) {
    box->SetDateValue(vl::controls::DateToSerial(date));
}

// The pick is counted even when no picker is set. The check is needed because calling an empty
// std::function throws.
void FakeViewHost::ChangeScheduleProvider() {
    ++providerPicks;
    if (providerPicker) providerPicker();
}

// Starts from the defaults so that only the two scrambler values differ from them.
vl::win::InstallSettings SchedulerTest::TestSettings() {
    vl::win::InstallSettings settings = vl::win::InstallSettings::Defaults();
    settings.scrambleShift = kScrambleShift;
    settings.scrambleMaskBase = kScrambleMaskBase;
    return settings;
}

// The base class goes first because the main connection below needs its database. The steps run
// from what each start needs to what only a signed-in test needs, so the early returns just cut
// off the rest.
void SchedulerTest::SetUp() {
    DbTest::SetUp();
    // The state is shared by the whole process, so values from an earlier test would otherwise
    // show up here.
    vl::core::ResetState();
    vl::win::SetInstallSettingsOverride(TestSettings());
    ui_ = std::make_unique<ScriptedUi>();
    ui_->SetNow(QDateTime(Day(), QTime(8, 30)));
    vl::ui::SetProgramTitle(QStringLiteral("Veltrane"));  // the messages' title when none is given
    host_ = std::make_unique<FakeViewHost>();
    host_->SetCurrentDate(Day());
    // By this point an Offline test already has its settings, fixed clock and host with a date;
    // only the connection and the state are left out.
    if (start_ == Start::Offline) return;
    vl::core::OpenMainConnection(database().ConnectionString());
    if (start_ == Start::Connected) return;
    vl::core::SchedulerState& s = State();
    s.UserName = QStringLiteral("Pat One");
    s.ProviderName = QStringLiteral("One, Pat");
    s.DayStart = 8;
    s.DayEnd = 18;
    s.TimeUnit = 15;
    s.AuditLogOn = true;
    s.DateOrder = 0;
    s.WordUsage = QStringLiteral("Patient");
    // Leaves the third argument at its default of 1, which gives the user all-providers access.
    SignIn(QStringLiteral("P1"), 3);
}

// Runs the same steps for each kind of start. The main connection is closed before the base class
// finishes, so that it no longer holds a session on the test database.
void SchedulerTest::TearDown() {
    host_.reset();
    ui_.reset();
    vl::core::CloseMainConnection();
    vl::core::ResetState();
    // Faults and the settings override outlive a single test, so both are cleared here or the next
    // test would run with them.
    vl::db::ClearStatementFaults();
    vl::win::SetInstallSettingsOverride(std::nullopt);
    DbTest::TearDown();
}

// Sets the two ids and the two access levels and nothing else. A test that signs in as another
// user keeps the UserName and ProviderName of SetUp until it changes them itself.
void SchedulerTest::SignIn(const QString& userId, int schedulerAccess, int allProvidersAccess) {
    vl::core::SchedulerState& s = State();
    s.UserId = userId;
    s.ProviderId = userId;
    s.SchedulerAccess = static_cast<std::int16_t>(schedulerAccess);
    s.AllProvidersAccess = static_cast<std::int16_t>(allProvidersAccess);
}

// The 20 values are matched to the 20 columns by position, so a new column needs its place in the
// column list, the question marks and the values alike. An Entry left at its defaults is P1's
// appointment on 12 March 2024 from minute 540 to 600, that is 9:00 to 10:00. RETURNING hands back
// the new key without a second query.
std::int32_t SchedulerTest::AddAppt(const Entry& e) {
    vl::db::Recordset rs = db().Query(
        QStringLiteral("INSERT INTO appointments (clinicianid, dapptdate, nStartTime, nEndTime, cappttext, ncolor, appttype, "
                       "patientid, PatientAcct, CapptNote, BTentIco, BLOCATEICO, BremindIco, CLOCATION, NoteID, "
                       "appointment_type, CourtesyCallStatus, allday, repeating, repeating_ref) "
                       "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?) RETURNING nkeyid"),
        {e.clinician, e.date, e.start, e.end, e.text, e.ncolor, e.appttype, e.patient, e.account, e.capptNote, e.tent,
         e.locate, e.remind, e.location, e.noteId, e.category, e.call, e.allday, e.repeating, e.repeatingRef});
    return static_cast<std::int32_t>(rs.Int(QStringLiteral("nkeyid")));
}

// Adds only the attendee's row; the appointment's own row stays as AddAppt wrote it.
void SchedulerTest::AddAttendee(std::int32_t appt, const QString& clinician) {
    db().Execute(QStringLiteral("INSERT INTO AppointmentsEvents (nkeyid, clinicianid) VALUES (?, ?)"), {appt, clinician});
}

void SchedulerTest::AddProvider(const QString& id, const QString& displayName, const vl::db::Value& discipline, int archive,
                                const vl::db::Value& exclude) {
    db().Execute(QStringLiteral("INSERT INTO provider_info (id, prov_lastname, discipline, archive, ExcludeFromScheduler) "
                                "VALUES (?, ?, ?, ?, ?)"),
                 {id, displayName, discipline, archive, exclude});
}

// The password comes before the access type in the column list but after the screen access in the
// parameters, so the value list does not follow the order of the signature.
void SchedulerTest::AddUser(const QString& id, int typeOfAccess, const QString& screenAccess, const vl::db::Value& password,
                            int lgLedger) {
    db().Execute(QStringLiteral("INSERT INTO passwords (pswd_user_id, pswd_password, pswd_type_of_access, pswd_screen_access, "
                                "pswd_lg_ledger) VALUES (?, ?, ?, ?, ?)"),
                 {id, password, typeOfAccess, screenAccess, lgLedger});
}

// Patients made here share the name Jane Doe, so tests tell them apart by id.
void SchedulerTest::AddPatient(const QString& id, const QString& providerId) {
    db().Execute(QStringLiteral("INSERT INTO patient_info (id, last_name, first_name, provider_id) VALUES (?, 'Doe', 'Jane', ?)"),
                 {id, providerId});
}

std::int32_t SchedulerTest::AddRoom(const QString& name) {
    return static_cast<std::int32_t>(
        db().Query(QStringLiteral("INSERT INTO rooms (room) VALUES (?) RETURNING roomid"), {name}).Int(QStringLiteral("roomid")));
}

// The appointment is the second parameter but the last column, and the date moves up to second
// place in the value list.
std::int32_t SchedulerTest::AddBooking(std::int32_t room, const vl::db::Value& appt, int start, int end, const QDate& date,
                                       const QString& text) {
    return static_cast<std::int32_t>(
        db().Query(QStringLiteral("INSERT INTO roomschedule (croomid, nApptDate, nStartTime, nEndTime, croomtext, apptid) "
                                  "VALUES (?, ?, ?, ?, ?, ?) RETURNING nKeyId"),
                   {room, date, start, end, text, appt})
            .Int(QStringLiteral("nKeyId")));
}

void SchedulerTest::AddHoliday(const QString& name, const QDate& date, int repeat) {
    db().Execute(QStringLiteral("INSERT INTO Holidays (Holiday, HolidayDate, HolidayRepeat) VALUES (?, ?, ?)"),
                 {name, date, repeat});
}

void SchedulerTest::AddWorkHours(const QString& provider, int weekday, const vl::db::Value& start, const vl::db::Value& end) {
    db().Execute(QStringLiteral("INSERT INTO ProvSched (providerid, workdayvalue, starttime, endtime) VALUES (?, ?, ?, ?)"),
                 {provider, weekday, start, end});
}

// The creation time comes from the database server's clock, not from the fixed clock of the test.
void SchedulerTest::AddPreference(const QString& user, const QString& category, const QString& detail, const QString& value) {
    db().Execute(QStringLiteral("INSERT INTO User_Preferences (UP_UserID, UP_Pref_Category, UP_Pref_Detail, UP_PD_Value, "
                                "UP_DateCreated) VALUES (?, ?, ?, ?, LOCALTIMESTAMP)"),
                 {user, category, detail, value});
}

// Reads the first column of the first row, so the statement should give one number, such as a
// COUNT(*).
long long SchedulerTest::Count(const QString& sql, const vl::db::Params& params) {
    return db().Query(sql, params).Field(0).toInt();
}

// A key that is no longer in the table gives a recordset without rows, which is how a test can see
// that an entry was deleted.
vl::db::Recordset SchedulerTest::Row(std::int32_t key) {
    return db().Query(QStringLiteral("SELECT * FROM appointments WHERE nkeyid = ?"), {key});
}

// Sorting by LogID fixes the order, so a test can compare the whole list. An empty log gives an
// empty list.
QStringList SchedulerTest::AuditNotes() {
    QStringList notes;
    for (vl::db::Recordset rs = db().Query(QStringLiteral("SELECT LogNotes FROM AuditLog ORDER BY LogID")); !rs.Eof(); rs.MoveNext())
        notes << rs.Text(QStringLiteral("LogNotes"));
    return notes;
}

}  // namespace vl::test

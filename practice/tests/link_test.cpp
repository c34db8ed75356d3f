// The two roads between the databases: the clinical note of a Ledgora appointment (created
// by its rendering provider, opened by those who may see its patient) and the copy of a new
// patient into Ledgora with its pairing, each with a fault injected between the databases.

#include "core/dezazida.h"
#include "core/patientexport.h"
#include "platform/controls/ctMDay.h"
#include "platform/db/Connection.h"
#include "practice/lgdata.h"
#include "practice/lgexport.h"
#include "practice/lgnote.h"
#include "practice/tests/LGTest.h"
#include "platform/ui/Launch.h"
#include "testsupport/TempFolder.h"
#include "views/common/ViewWindows.h"

#include <QDeadlineTimer>
#include <QFile>
#include <QLabel>
#include <QThread>
#include <gtest/gtest.h>

namespace vl::practice::test {
namespace {

using vl::core::State;
using vl::ui::vbOK;

// A fixture that pairs the two databases before each test: Ledgora provider Brown with the user P1
// in list 1, Ledgora client Garcia with the patient PT1 in list 4. The note commands find the
// provider and the patient of an appointment through these pairs, so a test that books with Book
// needs no set-up of its own.
class LinkTest : public LGTest {
protected:
    void SetUp() override {
        LGTest::SetUp();
        brown = AddProvider("Brown", "Ann");
        garcia = AddClient("Garcia", "Ana");
        code = AddCode("90834", "C", "Psychotherapy 45");
        // The access type decides whose patients a user may see. P1 has 1, as P7 does further
        // down, and is not held to own patients; P8 gets 0 and is.
        db().Execute("INSERT INTO passwords (pswd_user_id, pswd_type_of_access, pswd_screen_access) "
                     "VALUES ('P1', 1, '1111111122')");
        // The default service 90791 differs from the booked 90834 on purpose, so a note that took
        // the patient's default in place of the appointment's service would show.
        db().Execute("INSERT INTO patient_info (id, last_name, first_name, provider_id, incident_nbr, defaultCPT) "
                     "VALUES ('PT1', 'Garcia', 'Ana', 'P1', 3, '90791')");
        Pair(1, brown, "P1");
        Pair(4, garcia, "PT1");
        State().ProgramFolder = QStringLiteral("/opt/vl");
        // The note-type chooser answers type 1.
        vl::views::SetDayWindow(QStringLiteral("frmSNoteType"), [](const vl::views::HandOver&) {
            // The chooser hands its answer over through the shared State and not through the
            // returned string. The new note's stype of 1 comes from here.
            State().ChosenNoteType = 1;
            return QString();
        });
    }
    // The chooser window and the patient exporter are registered outside the fixture object, so
    // they would outlive the test. Both are taken out before the base class clears up.
    void TearDown() override {
        vl::views::SetDayWindow(QStringLiteral("frmSNoteType"), {});
        vl::core::SetPatientExporter({});
        LGTest::TearDown();
    }
    // Books Garcia with Brown for 50 minutes from minute 540 of the day, that is 9:00 to 9:50, and
    // returns the CtrnId under which the tests look up the link.
    int Book() {
        Appt a;
        a.client = garcia;
        a.provider = brown;
        a.code = code;
        a.start = 540;
        a.length = 50;
        return AddAppt(a);
    }
    // Selects the appointment the way a user does before the menu command. The grid finds what it
    // has loaded, so book before the first call.
    void SelectInDayGrid(int ctrnId) {
        vl::controls::ctMDay& g = *View().ctMDay1;
        g.SetSelectedItem(ItemOfKey(g, ctrnId, kLGScheduled));
    }
    int brown = 0, garcia = 0, code = 0;
};

// Follows the whole successful path: the click writes the note, links it to the appointment,
// starts the documentation program and marks the item in the grid.
TEST_F(LinkTest, RenderingProviderCreatesTheNoteAndItIsLinked) {
    // The documentation program's stand-in in the program folder, really started.
    vl::test::TempFolder folder;
    const QString program = folder.File(QStringLiteral("rarezavav"));
    ASSERT_TRUE(QFile::copy(QStringLiteral(VL_DOC_STANDIN), program));
    // The click really starts this copy, so its owner needs the right to execute it.
    QFile::setPermissions(program, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    State().ProgramFolder = folder.Path();
    // Null takes out the substitute launcher, so a real process is started. The other tests look
    // at ui().Launches() instead and start nothing.
    vl::ui::SetLauncher(nullptr);
    const int id = Book();
    SelectInDayGrid(id);
    View().mnuSessionNote_Click();
    vl::db::Recordset s = db().Query("SELECT * FROM sessions");
    ASSERT_EQ(s.RecordCount(), 1);
    const int note = static_cast<int>(s.Int("id"));
    EXPECT_EQ(s.Int("stype"), 1);
    EXPECT_EQ(s.Text("Patient"), "PT1");
    EXPECT_EQ(s.Text("providerid"), "P1");
    // The incident number is taken from the patient's row, where the fixture stored 3.
    EXPECT_EQ(s.Int("incident"), 3);
    EXPECT_EQ(s.Field("DateMarker").toDate(), Day());
    EXPECT_EQ(s.Text("CPTCode"), "90834") << "the transaction's own service";
    // The times are made from minutes: 540 gives 9:00 AM, and 540 + 50 = 590 gives 9:50 AM.
    EXPECT_EQ(s.Text("StartTime"), "9:00 AM");
    EXPECT_EQ(s.Text("EndTime"), "9:50 AM");
    EXPECT_EQ(s.Int("sessionlength"), 50);
    EXPECT_EQ(lg().Query("SELECT VLSessionID FROM ClientTransactions WHERE CtrnId = ?", {id}).Int("VLSessionID"), note);
    const QString recorded = folder.File(QStringLiteral("rarezavav.args"));
    // The program runs on its own after the click, so its recording may come late. The loop looks
    // every 20 ms for up to 10 seconds; after that the open below fails with its own message.
    QDeadlineTimer deadline(10000);
    while (!QFile::exists(recorded) && !deadline.hasExpired()) QThread::msleep(20);
    QFile f(recorded);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly)) << "the program was not started";
    // The program gets a single argument with its parts divided by bars: note id, signed-in user,
    // 1 for a note just created, and patient id. An existing note is opened with 2 in the third
    // place. The closing zero byte is appended after the conversion as a byte of its own.
    EXPECT_EQ(f.readAll(), QString("1\n%1|P1|1|PT1").arg(note).toUtf8() + QByteArray(1, '\0'));
    EXPECT_EQ(View().ctMDay1->ItemNoteIcon(View().ctMDay1->SelectedItem()), 1);
}

// Twelve o'clock is written with a small "am" or "pm", all other times with capitals. The cases
// put noon and midnight at both the start and the end of a note.
TEST_F(LinkTest, TheNoteTimesSayNoonAndMidnightInTheNotesOwnWords) {
    // Start and end are minutes since midnight. 1440 is the midnight that ends the day and has to
    // read "12:00 am" just as 0 does, not as a 24th hour.
    const struct {
        int start, end;
        const char* times;
    } cases[] = {
        {720, 780, "12:00 pm-1:00 PM"},
        {660, 720, "11:00 AM-12:00 pm"},
        {1380, 1440, "11:00 PM-12:00 am"},
        {0, 30, "12:00 am-12:30 AM"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.times);
        // Each case needs an appointment of its own, because one that already has a note refuses a
        // second.
        const int id = Book();
        // The start and end are passed in and differ from the booked 540 to 590, so the stored
        // times can only come from these arguments.
        ASSERT_TRUE(GenerateNewVLNote(id, 1, "PT1", Day(), "P1", c.start, c.end, QStringLiteral("90834")));
        const int note = static_cast<int>(lg().Query("SELECT VLSessionID FROM ClientTransactions WHERE CtrnId = ?", {id})
                                              .Int("VLSessionID"));
        vl::db::Recordset s = db().Query("SELECT StartTime, EndTime FROM sessions WHERE id = ?", {note});
        EXPECT_EQ(s.Text("StartTime") + "-" + s.Text("EndTime"), QString::fromLatin1(c.times));
    }
}

// The link is written after the note, and into the other database. When it fails, the note just
// written has to go again, or it would stay behind with no appointment pointing to it. The test
// makes the link fail once by a server error and once by another user's change.
TEST_F(LinkTest, AFailedLinkRemovesTheNoteAndStartsNothing) {
    const int id = Book();
    SelectInDayGrid(id);
    // The text picks out the statement to fail, here the update that stores the link, so the
    // insert of the note before it still succeeds. It is armed after the grid is loaded and just
    // before the click.
    vl::db::FailNextStatement("UPDATE ClientTransactions SET VLSessionID", "08006", "server closed the connection");
    // The server's own text is added at the end of the message. An expected message has to be
    // announced before the call that shows it.
    ui().ExpectMessage("Error linking appointment/charge in Ledgora to this note. server closed the connection",
                       "ZEVaduvarur", vbOK);
    View().mnuSessionNote_Click();
    EXPECT_EQ(db().Query("SELECT count(*) AS n FROM sessions").Int("n"), 0);
    // The program is started only once the link is stored, otherwise it would open a note that has
    // been removed.
    EXPECT_TRUE(ui().Launches().isEmpty());

    // Another user linked a note meanwhile: that note stays the appointment's.
    ledgoraDb().OpenSecond()->Execute("UPDATE ClientTransactions SET VLSessionID = 900 WHERE CtrnId = ?", {id});
    // No statement is made to fail this time. The appointment simply no longer qualifies for a
    // link, so the message names the possible causes where a server text would stand.
    ui().ExpectMessage("Error linking appointment/charge in Ledgora to this note. The appointment was deleted, or "
                       "already has a note, in Ledgora.",
                       "ZEVaduvarur", vbOK);
    EXPECT_FALSE(GenerateNewVLNote(id, 1, "PT1", Day(), "P1", 540, 590, QString()));
    EXPECT_EQ(db().Query("SELECT count(*) AS n FROM sessions").Int("n"), 0);
    // The other user's 900 must survive: the link is written only where there is none yet, and the
    // clean-up removes the new note without touching the appointment.
    EXPECT_EQ(lg().Query("SELECT VLSessionID FROM ClientTransactions").Int("VLSessionID"), 900);
}

// Whatever reaches the command below note level 2 (the menu offers it only from 2): it reads,
// writes and starts nothing.
TEST_F(LinkTest, BelowNoteLevelTwoTheSessionNoteWritesNothing) {
    const int id = Book();
    SelectInDayGrid(id);
    for (const int level : {0, 1}) {
        SCOPED_TRACE(level);
        State().NoteAccess = static_cast<std::int16_t>(level);
        ui().ExpectMessage("You do not have permissions for this function.", "ZEVaduvarur", vbOK);
        // Called directly, since the menu does not offer the command at these levels.
        RunSessionNote(View());
        // The note's own write refuses too, whoever calls it.
        ui().ExpectMessage("You do not have permissions for this function.", "ZEVaduvarur", vbOK);
        EXPECT_FALSE(GenerateNewVLNote(id, 1, "PT1", Day(), "P1", 540, 590, QString()));
        EXPECT_EQ(db().Query("SELECT count(*) AS n FROM sessions").Int("n"), 0);
        // An appointment without a note may hold Null in this column, and COALESCE makes that 0,
        // so one comparison covers both.
        EXPECT_EQ(lg().Query("SELECT COALESCE(VLSessionID, 0) AS n FROM ClientTransactions WHERE CtrnId = ?", {id}).Int("n"), 0);
        EXPECT_TRUE(ui().Launches().isEmpty());
    }
}

// Brown is paired with P1, so P2 is not the rendering provider. The command stops at the message,
// before a note is written.
TEST_F(LinkTest, OnlyTheRenderingProviderCreates) {
    const int id = Book();
    State().UserId = QStringLiteral("P2");
    SelectInDayGrid(id);
    ui().ExpectMessage("In order to create a note, you must be logged on as the rendering provider for this appointment.",
                       "Veltrane", vbOK);
    View().mnuSessionNote_Click();
    EXPECT_EQ(db().Query("SELECT count(*) AS n FROM sessions").Int("n"), 0);
}

// Two checks stand before an existing note opens: the note must belong to the patient paired with
// the appointment's client, and the user must have access to that patient. Each is made to fail
// alone, then both are passed.
TEST_F(LinkTest, OpeningAnExistingNoteChecksItsOwnPatientAndTheUsersAccess) {
    const int id = Book();
    db().Execute("INSERT INTO patient_info (id, last_name, first_name, provider_id) VALUES ('PT9', 'Other', 'Olga', 'P9')");
    // RETURNING hands back the id of the inserted row, so the test need not guess what number the
    // database gave it.
    const int mine = static_cast<int>(db().Query("INSERT INTO sessions (stype, Patient, providerid) VALUES (1, 'PT1', 'P1') "
                                                 "RETURNING id").Int("id"));
    const int foreign = static_cast<int>(db().Query("INSERT INTO sessions (stype, Patient, providerid) VALUES (1, 'PT9', 'P9') "
                                                    "RETURNING id").Int("id"));
    // P1 is signed in here and may see every patient, so the refusal below can come only from the
    // wrong patient and not from missing rights.
    lg().Execute("UPDATE ClientTransactions SET VLSessionID = ? WHERE CtrnId = ?", {foreign, id});
    SelectInDayGrid(id);
    ui().ExpectMessage("The note linked to this appointment belongs to another patient than the one paired with the "
                       "appointment's client. It is not opened.",
                       "Access Denied", vbOK);
    View().mnuSessionNote_Click();
    EXPECT_TRUE(ui().Launches().isEmpty());

    // The link changes in the database while the item stays selected, and the test reloads
    // nothing. The next clicks must follow the link as it is stored now.
    lg().Execute("UPDATE ClientTransactions SET VLSessionID = ? WHERE CtrnId = ?", {mine, id});
    // A user limited to own patients, PT1 not among them and no grant: refused; with a
    // grant the note opens.
    State().UserId = QStringLiteral("P8");
    db().Execute("INSERT INTO passwords (pswd_user_id, pswd_type_of_access, pswd_screen_access) "
                 "VALUES ('P8', 0, '1111111122')");
    ui().ExpectMessage("You do not have access rights to open the selected note associated with this appointment.",
                       "Access Denied", vbOK);
    View().mnuSessionNote_Click();
    EXPECT_TRUE(ui().Launches().isEmpty());
    // This row is the grant. Nothing else changes between the refused click and the one that opens
    // the note.
    db().Execute("INSERT INTO PatientAccess (patientid, providerid) VALUES ('PT1', 'P8')");
    View().mnuSessionNote_Click();
    ASSERT_EQ(ui().Launches().size(), 1);
    // The 2 stands where a newly created note has 1. The user is the one signed in, P8, and not
    // the note's provider P1.
    EXPECT_EQ(ui().Launches().front().args, QStringList{QString("%1|P8|2|PT1").arg(mine)});

    State().UserId = QStringLiteral("P7");  // not the provider, but may see every patient
    db().Execute("INSERT INTO passwords (pswd_user_id, pswd_type_of_access, pswd_screen_access) "
                 "VALUES ('P7', 1, '1111111122')");
    View().mnuSessionNote_Click();
    // The launches add up over the test: the first was P8's, so the second and last one is P7's.
    ASSERT_EQ(ui().Launches().size(), 2);
    EXPECT_EQ(ui().Launches().back().args, QStringList{QString("%1|P7|2|PT1").arg(mine)})
        << "the program gets the signed-in user";
}

// An event has no client and so no patient to write a note for. The command has to recognise the
// kind of the selected item before it looks for a pairing.
TEST_F(LinkTest, EventsAreNoNoteAppointments) {
    Event e;
    e.attendees = {brown};
    const int ev = AddEvent(e);
    vl::controls::ctMDay& g = *View().ctMDay1;
    g.SetSelectedItem(ItemOfKey(g, ev, kLGEvent));
    ui().ExpectMessage("Select a patient appointment.", "Veltrane", vbOK);
    View().mnuSessionNote_Click();
}

// Builds on LinkTest because the export needs the pairing of P1 with Brown to give the new client
// its provider.
class ExportTest : public LinkTest {
protected:
    // A new patient whose values do not fit the Ledgora columns as they are.
    // NewClientWithItsPairing states what each of them has to become.
    vl::core::NewPatientFields Patient() {
        vl::core::NewPatientFields f;
        f.patientId = QStringLiteral("NP1");
        f.lastName = QStringLiteral("Nguyen");
        f.firstName = QStringLiteral("Lan");
        f.birthDate = QDate(1990, 5, 4);
        f.firstContact = Day();
        // Three lines have to go into two columns: the first line fills one, the remaining lines
        // go together into the second, and the carriage returns are dropped.
        f.address = QStringLiteral("12 Elm St\r\nApt 4\r\nRear");
        f.city = QStringLiteral("A city with a name far too long");
        // The state is cut to two characters and not translated, so "Illinois" is stored as "Il".
        f.state = QStringLiteral("Illinois");
        f.zip = QStringLiteral(" 62701 ");
        f.homePhone = QStringLiteral("217555010");   // nine: no phone
        // Fourteen digits: the first ten become (217) 555-0199, the remaining 1234 the extension.
        f.workPhone = QStringLiteral("21755501991234");
        // Written small while the pairing holds "P1": the provider must be found regardless of
        // letter case.
        f.providerId = QStringLiteral("p1");
        return f;
    }
    vl::db::Recordset Client() { return lg().Query("SELECT * FROM Clients WHERE ClntLastName = 'Nguyen'"); }
    // Returns every pairing row of the patient and not just the first, so that the callers' row
    // counts notice a doubled one.
    vl::db::Recordset Pairing() {
        return db().Query("SELECT * FROM ZAZudiRazez WHERE LGDataList = 4 AND VLDataValue = 'NP1'");
    }
};

TEST_F(ExportTest, NewClientWithItsPairing) {
    // The clock is fixed so that DateCreated can be compared to the minute.
    ui().SetNow(QDateTime(Day(), QTime(9, 5)));
    ExportPatientToLG(Patient());
    vl::db::Recordset c = Client();
    ASSERT_EQ(c.RecordCount(), 1);
    EXPECT_EQ(c.Text("clntaddressone"), "12 Elm St");
    EXPECT_EQ(c.Text("clntaddresstwo"), "Apt 4\nRear");
    EXPECT_EQ(c.Text("clntcity"), "A city with a name f") << "cut to the column";
    EXPECT_EQ(c.Text("clntstate"), "Il");
    EXPECT_EQ(c.Text("clntzipcode"), "62701");
    // A number with too few digits is stored as Null, not as part of a phone number.
    EXPECT_TRUE(c.Field("clntHomePhone").isNull());
    EXPECT_EQ(c.Text("clntworkphone"), "(217) 555-0199");
    EXPECT_EQ(c.Text("clntworkext"), "1234");
    EXPECT_TRUE(c.Field("clntSex").isNull()) << "no sex chosen, none stored";
    EXPECT_EQ(c.Int("ProvId"), brown);
    EXPECT_EQ(c.Int("ClntPrintBill"), 2);
    EXPECT_EQ(c.Field("ClntIllnessDate").toDate(), Day());
    EXPECT_EQ(c.Field("DateCreated").toDateTime(), QDateTime(Day(), QTime(9, 5)));
    vl::db::Recordset p = Pairing();
    ASSERT_EQ(p.RecordCount(), 1);
    // The pairing has to name the client that was just inserted, and below it the Ledgora database
    // in which that client lives.
    EXPECT_EQ(p.Int("LGDataValue"), c.Int("ClntId"));
    EXPECT_EQ(p.Text("LGDatabase"), kDbId);
}

// The client is inserted first because the pairing needs its ClntId. If the pairing then fails,
// the client is deleted, or the next export would find no pairing and add the same person again.
TEST_F(ExportTest, AFailedPairingRemovesTheNewClient) {
    vl::db::FailNextStatement("INSERT INTO ZAZudiRazez", "23505", "duplicate key value");
    ui().ExpectMessage("Unable to export patient to Ledgora. The pairing with the patient could not be saved: duplicate key "
                       "value The new Ledgora client was removed again.",
                       "Veltrane", vbOK);
    ExportPatientToLG(Patient());
    EXPECT_EQ(Client().RecordCount(), 0);
    EXPECT_EQ(Pairing().RecordCount(), 0);
}

// Exports the same patient three times: first as a new client, then onto the paired client, and
// last with a pairing whose client is gone.
TEST_F(ExportTest, ExistingClientGetsDemographicsOnlyAndAStalePairingIsReplaced) {
    ExportPatientToLG(Patient());
    const int first = static_cast<int>(Client().Int("ClntId"));
    // Both values differ from what an export writes for a new client, 2 and the current time, so
    // overwriting them would show.
    lg().Execute("UPDATE Clients SET ClntPrintBill = 5, DateCreated = '2020-01-01' WHERE ClntId = ?", {first});
    vl::core::NewPatientFields again = Patient();
    again.city = QStringLiteral("Peoria");
    // Index 1 is stored as "F". The first export left the index alone and stored no sex.
    again.sexIndex = 1;
    ExportPatientToLG(again);
    vl::db::Recordset c = Client();
    ASSERT_EQ(c.RecordCount(), 1);
    EXPECT_EQ(c.Text("clntcity"), "Peoria");
    EXPECT_EQ(c.Text("clntSex"), "F");
    EXPECT_EQ(c.Int("ClntPrintBill"), 5) << "the billing set-up stays";
    EXPECT_EQ(c.Field("DateCreated").toDateTime().date(), QDate(2020, 1, 1));

    // Only the clients are deleted. The pairing stays behind in the other database and points to a
    // ClntId that no longer exists.
    lg().Execute("DELETE FROM Clients");
    ExportPatientToLG(Patient());
    vl::db::Recordset p = Pairing();
    ASSERT_EQ(p.RecordCount(), 1) << "replaced, not doubled";
    EXPECT_EQ(p.Int("LGDataValue"), Client().Int("ClntId"));
}

TEST_F(ExportTest, APairingToAnotherPersonLeavesThatClientAndMakesANewOne) {
    // The patient id NP1 was paired once with a client; the new patient of that id is
    // that client only with the same last name (letter case and blanks aside) and birth date.
    const struct {
        // The first case differs only in capitals and blanks and is the same person. The others
        // differ in last name or in birth date, and a missing birth date counts as different.
        const char* lastName;
        const char* birthDate;  // nullptr: Null
        bool samePerson;
    } cases[] = {
        {" NGUYEN ", "1990-05-04", true},
        {"Tran", "1990-05-04", false},
        {"Nguyen", "1971-02-03", false},
        {"Nguyen", nullptr, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.lastName);
        lg().Execute("DELETE FROM Clients");
        // Only list 4 is emptied. List 1 has to stay, because the export still looks up the
        // provider there.
        db().Execute("DELETE FROM ZAZudiRazez WHERE LGDataList = 4");
        // "Minh" and "Springfield" are marks: if they are still there after the export, the client
        // was not touched.
        const int old = static_cast<int>(
            lg().Query("INSERT INTO Clients (ClntLastName, ClntFirstName, clntbirthdate, clntcity, ClntActiveInd) "
                       "VALUES (?, 'Minh', ?, 'Springfield', 1) RETURNING ClntId",
                       {c.lastName, c.birthDate ? vl::db::Value(c.birthDate) : vl::db::Value()})
                .Int("ClntId"));
        Pair(4, old, "NP1");
        // The user is told only when the pairing moves to another client. The new client has the
        // number old + 1, since no other client is inserted in between.
        if (!c.samePerson)
            ui().ExpectMessage(QString("The Ledgora client %1 paired with this patient has another last name or birth date "
                                       "and was left as it is. The patient was exported as the new Ledgora client %2.")
                                   .arg(old)
                                   .arg(old + 1),
                               "Veltrane", vbOK);
        ExportPatientToLG(Patient());
        // The same person takes over the exported first name and city; another person's row keeps
        // its own.
        vl::db::Recordset before = lg().Query("SELECT ClntFirstName, clntcity FROM Clients WHERE ClntId = ?", {old});
        EXPECT_EQ(before.Text("ClntFirstName") + "/" + before.Text("clntcity"),
                  c.samePerson ? "Lan/A city with a name f" : "Minh/Springfield");
        EXPECT_EQ(lg().Query("SELECT count(*) AS n FROM Clients").Int("n"), c.samePerson ? 1 : 2);
        vl::db::Recordset p = Pairing();
        ASSERT_EQ(p.RecordCount(), 1);
        // There is one pairing per patient, so with a new client the row points to that one and
        // the old client is left unpaired.
        EXPECT_EQ(p.Int("LGDataValue"), c.samePerson ? old : old + 1);
    }
}

// P5 has no pairing in list 1, so there is no Ledgora provider to give the client. The export ends
// before it inserts anything.
TEST_F(ExportTest, ProviderWithoutLedgoraPairing) {
    vl::core::NewPatientFields f = Patient();
    f.providerId = QStringLiteral("P5");
    ui().ExpectMessage("Unable to export patient to Ledgora. The selected provider for this patient does not exist in "
                       "Ledgora. Add provider to Ledgora and try again.",
                       "Veltrane", vbOK);
    ExportPatientToLG(f);
    EXPECT_EQ(Client().RecordCount(), 0);
}

// The dialog exports through the hook that InstallPatientExport sets. The site's setting is read
// at each export and not when the hook is installed, so the second call exports without a new
// installation. TearDown takes the hook out again.
TEST_F(ExportTest, TheNewPatientDialogExportsOnlyWhenTheSiteDoes) {
    InstallPatientExport();
    vl::core::ExportNewPatient(Patient());
    EXPECT_EQ(Client().RecordCount(), 0) << "the site does not export";
    State().AutoExportToLG = true;
    vl::core::ExportNewPatient(Patient());
    EXPECT_EQ(Client().RecordCount(), 1);
}

}  // namespace
}  // namespace vl::practice::test

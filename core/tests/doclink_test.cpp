// The note link: the note row written from the appointment, and the real start of the
// documentation program (a stand-in that records its argument).

#include "core/doclink.h"
#include "core/tests/ApptTest.h"
#include "core/utilities.h"
#include "platform/ui/Launch.h"
#include "testsupport/TempFolder.h"

#include <QDeadlineTimer>
#include <QFile>
#include <QThread>

namespace vl::core::test {
namespace {

// Prepares a patient, the right to create notes and a temporary program folder. Unless a test
// calls SetLauncher(nullptr), launches are just recorded and can be read from ui().Launches().
class DocLinkTest : public ApptTest {
protected:
    void SetUp() override {
        ApptTest::SetUp();
        State().NoteAccess = 2;
        // The documentation program is looked for in this folder, so each test decides whether it
        // is there and whether it can run.
        State().ProgramFolder = folder.Path();
        AddPatient(QStringLiteral("PAT1"), QStringLiteral("P1"));
        // The patient's current episode is 3, and there is a row for episode 2 as well. A note
        // that took its program from the wrong row would say "Old program" instead of
        // "Outpatient". The default code is for appointments without a service.
        db().Execute(QStringLiteral("UPDATE patient_info SET incident_nbr = 3, defaultcpt = 'H0004-HN-LONG' WHERE id = 'PAT1'"));
        db().Execute(QStringLiteral("INSERT INTO incident_hx (patient_id, incident_nbr, treatment_program) "
                                    "VALUES ('PAT1', 2, 'Old program'), ('PAT1', 3, 'Outpatient')"));
    }

    // A Kept appointment of PAT1 selected in the grid.
    std::int32_t AddKept(int start, int end, const QString& capptNote) {
        Entry e;
        e.start = start;
        e.end = end;
        e.patient = QStringLiteral("PAT1");
        e.ncolor = 49152;
        e.capptNote = capptNote;
        e.location = QStringLiteral("Main office");
        const std::int32_t key = AddAppt(e);
        grid.selected = grid.Add(key, static_cast<std::int16_t>(start), e.text, Day());
        return key;
    }

    // Puts the stand-in into the program folder and lets launches really happen.
    void InstallStandIn() {
        // The copy has to carry the name that the launch code looks for in the program folder.
        const QString target = folder.File(QStringLiteral("rarezavav"));
        ASSERT_TRUE(QFile::copy(QStringLiteral(VL_DOC_STANDIN), target));
        QFile::setPermissions(target, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        // Takes away the recording launcher, so from here on a launch starts a process.
        vl::ui::SetLauncher(nullptr);
    }
    // The arguments the stand-in was started with, once it has written them.
    QStringList RecordedArguments() {
        const QString path = folder.File(QStringLiteral("rarezavav.args"));
        // The program runs on its own after the launch returns, so its file may appear later. The
        // wait polls every 20 ms and gives up after 10 seconds.
        QDeadlineTimer deadline(10000);
        while (!QFile::exists(path) && !deadline.hasExpired()) QThread::msleep(20);
        QFile f(path);
        // A readable marker instead of an empty list, so that the failed comparison says what went
        // wrong.
        if (!f.open(QIODevice::ReadOnly)) return {QStringLiteral("<not started>")};
        const QByteArray all = f.readAll();
        // The file holds the number of arguments, a line break and then each argument with a NUL
        // after it. For one argument that is "1", the line break, the text and one NUL.
        const int newline = all.indexOf('\n');
        QStringList args;
        for (const QByteArray& a : all.mid(newline + 1).split('\0')) args << QString::fromUtf8(a);
        // Splitting at the NULs leaves an empty piece behind the last one, which is no argument.
        args.removeLast();  // after the last NUL
        // The count written by the program must match the pieces found, so a half-written file or
        // an argument torn in two does not pass unnoticed.
        EXPECT_EQ(all.left(newline).toInt(), args.size());
        return args;
    }

    vl::test::TempFolder folder;
};

TEST_F(DocLinkTest, TheProgramGetsExactlyOneArgumentOfFourFields) {
    InstallStandIn();
    // Ids with blanks and quotes travel unchanged: nothing goes through a shell.
    const QString user = QStringLiteral("dr o'neil \"x\"");
    // Blanks, both kinds of quotes and a variable name: a shell would split, strip or expand them.
    const QString patient = QStringLiteral("P 1 'q' \"z\" $HOME");
    State().UserId = user;
    AddPatient(patient, QStringLiteral("P1"));
    Entry e;
    e.patient = patient;
    const std::int32_t key = AddAppt(e);
    grid.selected = grid.Add(key, 540, e.text, Day());

    ASSERT_TRUE(CreateNoteFromAppt(key, 1));
    const std::int32_t note = GetApptNoteId(key);
    ASSERT_GT(note, 0);
    // The four fields are the note id, the user, the mode and the patient. Mode 1 goes with a note
    // just created, mode 2 with one that already exists. The list has a single element, so the
    // blanks must not have split the argument.
    EXPECT_EQ(RecordedArguments(), QStringList{QString::number(note) + "|" + user + "|1|" + patient});
}

TEST_F(DocLinkTest, OpeningAnExistingNoteStartsModeTwo) {
    InstallStandIn();
    const std::int32_t key = AddKept(540, 600, QString());
    // The note is written straight to the table, so OpenApptNote meets one that it did not create.
    const std::int32_t note = static_cast<std::int32_t>(
        db().Query(QStringLiteral("INSERT INTO sessions (stype, Patient) VALUES (1, 'PAT1') RETURNING id")).Int("id"));
    ASSERT_TRUE(OpenApptNote(note, key));
    EXPECT_EQ(RecordedArguments(), QStringList{QString::number(note) + "|P1|2|PAT1"});
}

TEST_F(DocLinkTest, AProgramThatCannotStartSaysWhy) {
    const std::int32_t key = AddKept(540, 600, QString());
    const std::int32_t note = static_cast<std::int32_t>(
        db().Query(QStringLiteral("INSERT INTO sessions (stype, Patient) VALUES (1, 'PAT1') RETURNING id")).Int("id"));
    // The folder is still empty, so the start fails for want of the file, and the system's reason
    // has to appear in the message.
    vl::ui::SetLauncher(nullptr);
    const QString program = folder.File(QStringLiteral("rarezavav"));

    ui().ExpectMessage("Error starting " + program + ": No such file or directory", vl::ui::ProgramTitle(),
                       vl::ui::vbOK, vl::ui::vbOKOnly);
    EXPECT_FALSE(OpenApptNote(note, key));

    folder.Write(QStringLiteral("rarezavav"), "#!/bin/sh\n");
    // Now the file exists but may not be executed, which must give a different reason. In both
    // steps the note is fine, and the result is false just because the program did not start.
    QFile::setPermissions(program, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    ui().ExpectMessage("Error starting " + program + ": Permission denied", vl::ui::ProgramTitle(), vl::ui::vbOK,
                       vl::ui::vbOKOnly);
    EXPECT_FALSE(OpenApptNote(note, key));
}

TEST_F(DocLinkTest, ANoteRowFromTheAppointment) {
    // One row for each kind of note. The flag fields tells whether location and program are filled
    // in, missedRow whether a row in MissedAppt goes with the note.
    struct Case {
        const char* name;
        std::int16_t type;
        int start, end;
        QString service;
        bool fields;
        bool missedRow;
        QString cpt, startText, endText;
        long long length;  // -1: no length
    };
    // The service is cut at the first blank or bar, so "90834  Psychotherapy|note" gives 90834; an
    // empty one falls back to the patient's default code. Noon, 720, reads "12:00 pm" and
    // midnight, 0, "12:00 am", both in small letters, while 540 reads "9:00 AM". The length is end
    // minus start, 590 - 540 = 50, but stays Null when both are 0. Types 8 and 6 add a missed row
    // and no details, type 4 neither.
    const Case cases[] = {
        {"clinical note at noon", 1, 720, 780, "90834  Psychotherapy|note", true, false, "90834", "12:00 pm",
         MinutesToTimeText(780), 60},
        {"clinical note at midnight, no service", 2, 0, 0, "", true, false, "H0004-HN-LONG", "12:00 am", "12:00 am", -1},
        {"type 10 carries the fields", 10, 540, 590, "9", true, false, "9", "9:00 AM", "9:50 AM", 50},
        {"missed", 8, 540, 600, "90834|x", false, true, "", "", "", -1},
        {"patient cancel", 6, 540, 600, "90834|x", false, true, "", "", "", -1},
        {"type 4", 4, 540, 600, "90834|x", false, false, "", "", "", -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::int32_t key = AddKept(c.start, c.end, c.service);
        ui().FailLaunches(QString());
        // The recorded launches pile up over the cases, so each case checks for one more than
        // before.
        const int launchesBefore = static_cast<int>(ui().Launches().size());
        ASSERT_TRUE(CreateNoteFromAppt(key, c.type));

        // The note is reached through the appointment's NoteID, so the query finds nothing if the
        // link was not written. The inner count takes just missed rows with this note's id and an
        // empty reason.
        vl::db::Recordset rs = db().Query(QStringLiteral(
            "SELECT s.*, (SELECT count(*) FROM MissedAppt m WHERE m.id = s.id AND m.reason = '') AS missed "
            "FROM sessions s JOIN appointments a ON a.NoteID = s.id WHERE a.nkeyid = ?"),
            {key});
        ASSERT_EQ(rs.RecordCount(), 1);
        EXPECT_EQ(rs.Int("stype"), c.type);
        EXPECT_EQ(rs.Text("Patient"), QStringLiteral("PAT1"));
        EXPECT_EQ(rs.Field("DateMarker").toDate(), Day());
        EXPECT_EQ(rs.Text("providerid"), QStringLiteral("P1"));
        EXPECT_EQ(rs.Int("incident"), 3);
        EXPECT_EQ(rs.Int("missed"), c.missedRow ? 1 : 0);
        EXPECT_EQ(rs.Text("CPTCode"), c.cpt);
        EXPECT_EQ(rs.Text("StartTime"), c.startText);
        EXPECT_EQ(rs.Text("EndTime"), c.endText);
        // A Null length is turned into -1, which keeps it apart from a stored length of 0.
        EXPECT_EQ(rs.Field("sessionlength").isNull() ? -1 : rs.Int("sessionlength"), c.length);
        EXPECT_EQ(rs.Text("location"), c.fields ? QStringLiteral("Main office") : QString());
        EXPECT_EQ(rs.Text("program"), c.fields ? QStringLiteral("Outpatient") : QString());

        EXPECT_EQ(grid.At(grid.selected).sessionIcon, 2);
        ASSERT_EQ(ui().Launches().size(), launchesBefore + 1);
        EXPECT_EQ(ui().Launches().back().program, folder.File(QStringLiteral("rarezavav")));
        // The id comes from the row just read, so the program is proved to open the very note that
        // the appointment links to.
        EXPECT_EQ(ui().Launches().back().args, QStringList{rs.Text("id") + "|P1|1|PAT1"});
    }
}

TEST_F(DocLinkTest, OtherViewsKeepTheirItems) {
    // In this view the note is still written, linked and opened, but the grid item must keep its
    // icon at 0.
    State().CurrentView = 4;
    const std::int32_t key = AddKept(540, 600, QString());
    ASSERT_TRUE(CreateNoteFromAppt(key, 1));
    EXPECT_GT(GetApptNoteId(key), 0);
    EXPECT_EQ(grid.At(1).sessionIcon, 0);
    EXPECT_EQ(ui().Launches().size(), 1);
}

TEST_F(DocLinkTest, AFailureWritesNothingAndStartsNothing) {
    const std::int32_t key = AddKept(540, 600, QString());
    // The link is the step that fails, after the note row has been inserted. Type 8 is used below
    // because it also writes to MissedAppt, so the rollback has to clear two tables and leave the
    // appointment unlinked.
    vl::db::FailNextStatement(QStringLiteral("UPDATE appointments SET NoteID"), "XX000", "lost the link");
    ui().ExpectMessage(QStringLiteral("Error generating note. lost the link"), vl::ui::ProgramTitle(), vl::ui::vbOK,
                       vl::ui::vbExclamation);
    EXPECT_FALSE(CreateNoteFromAppt(key, 8));
    EXPECT_EQ(Count(QStringLiteral("SELECT count(*) FROM sessions")), 0);
    EXPECT_EQ(Count(QStringLiteral("SELECT count(*) FROM MissedAppt")), 0);
    EXPECT_EQ(GetApptNoteId(key), 0);
    // The icon may change only once the note is really stored.
    EXPECT_EQ(grid.At(1).sessionIcon, 0);
    EXPECT_TRUE(ui().Launches().isEmpty());
}

TEST_F(DocLinkTest, ANoteAnotherUserCreatedMeanwhileIsNotDoubled) {
    // The grid item is made before the other user's link, so the view knows nothing of that note
    // and the check has to read the database.
    const std::int32_t key = AddKept(540, 600, QString());
    // The other user's note, linked after this user's calendar was loaded.
    const std::int32_t theirs = static_cast<std::int32_t>(
        other().Query(QStringLiteral("INSERT INTO sessions (stype, Patient) VALUES (1, 'PAT1') RETURNING id")).Int("id"));
    other().Execute(QStringLiteral("UPDATE appointments SET NoteID = ? WHERE nkeyid = ?"), {theirs, key});

    ui().ExpectMessage(QStringLiteral("A note has already been created for this appointment."), vl::ui::ProgramTitle(),
                       vl::ui::vbOK, vl::ui::vbExclamation);
    EXPECT_FALSE(CreateNoteFromAppt(key, 1));
    // Still the other user's single note, and the appointment keeps pointing to it.
    EXPECT_EQ(Count(QStringLiteral("SELECT count(*) FROM sessions")), 1);
    EXPECT_EQ(GetApptNoteId(key), theirs);
    EXPECT_TRUE(ui().Launches().isEmpty());

    // A link to a note that no longer exists does not block a new note.
    other().Execute(QStringLiteral("DELETE FROM sessions"));
    EXPECT_TRUE(CreateNoteFromAppt(key, 1));
    // The dead link has been replaced by the new note's id.
    EXPECT_NE(GetApptNoteId(key), theirs);
}

// Two users create the note of one appointment at once: the second starts while the first
// holds the appointment's lock and ends after the first committed. One note, linked, and the
// second user's item shows it (the view then opens it).
TEST_F(DocLinkTest, TwoUsersCreatingTheNoteOfOneAppointmentMakeOneNote) {
    const std::int32_t key = AddKept(540, 600, QString());
    vl::db::Connection& them = other();
    // The transaction stays open on the second connection; its row lock and its unseen note last
    // until the commit.
    them.Execute(QStringLiteral("BEGIN"));
    them.Query(QStringLiteral("SELECT NoteID FROM appointments WHERE nkeyid = ? FOR UPDATE"), {key});
    const auto theirs = static_cast<std::int32_t>(
        them.Query(QStringLiteral("INSERT INTO sessions (stype, Patient) VALUES (1, 'PAT1') RETURNING id")).Int("id"));
    them.Execute(QStringLiteral("UPDATE appointments SET NoteID = ? WHERE nkeyid = ?"), {theirs, key});
    {
        // Commits the other user's transaction once this user's call is waiting for the lock. Both
        // run in one test thread otherwise, so without this helper the call below would wait for a
        // commit that never comes. The block keeps the helper alive for just that call.
        vl::test::CommitWhenBlocked first(them);
        ui().ExpectMessage(QStringLiteral("A note has already been created for this appointment."), vl::ui::ProgramTitle(),
                           vl::ui::vbOK, vl::ui::vbExclamation);
        EXPECT_FALSE(CreateNoteFromAppt(key, 1));
        // Without this check the test would also pass if the commit had come first and the two
        // calls had never met.
        EXPECT_TRUE(first.Waited()) << "the second user waits for the first one's lock";
    }
    EXPECT_EQ(Count(QStringLiteral("SELECT count(*) FROM sessions")), 1);
    EXPECT_EQ(GetApptNoteId(key), theirs);
    // The creation was refused, yet the item now shows that a note exists.
    EXPECT_EQ(grid.At(1).sessionIcon, 2);
    EXPECT_TRUE(ui().Launches().isEmpty());
}

// Below note level 2, or with an id that the program's argument cannot carry, nothing is
// written and nothing started.
TEST_F(DocLinkTest, ARefusedNoteWritesNothingAndStartsNothing) {
    const QString noRight = QStringLiteral("You do not have permissions for this function.");
    // The first two cases fail on the access level, the last two on a "|" in an id. The bar
    // separates the fields of the program's argument: "P1|9" as user would turn four fields into
    // five and shift the mode and the patient.
    const struct {
        const char* name;
        int level;
        QString user, patient;
        QString message;
    } cases[] = {
        {"level 1", 1, QStringLiteral("P1"), QStringLiteral("PAT1"), noRight},
        {"level 0", 0, QStringLiteral("P1"), QStringLiteral("PAT1"), noRight},
        {"user id with |", 2, QStringLiteral("P1|9"), QStringLiteral("PAT1"),
         QStringLiteral("The documentation program cannot be started for this note: the user ID \"P1|9\" contains \"|\".")},
        {"patient id with |", 2, QStringLiteral("P1"), QStringLiteral("PAT|2"),
         QStringLiteral("The documentation program cannot be started for this note: the patient ID \"PAT|2\" contains \"|\".")},
    };
    // The patient has to exist, so that the refusal comes from the bar in the id and not from a
    // missing patient.
    AddPatient(QStringLiteral("PAT|2"), QStringLiteral("P1"));
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        State().NoteAccess = static_cast<std::int16_t>(c.level);
        State().UserId = c.user;
        Entry e;
        e.patient = c.patient;
        const std::int32_t key = AddAppt(e);
        grid.selected = grid.Add(key, 540, e.text, Day());
        ui().ExpectMessage(c.message, vl::ui::ProgramTitle(), vl::ui::vbOK, vl::ui::vbExclamation);
        EXPECT_FALSE(CreateNoteFromAppt(key, 1));
        EXPECT_EQ(GetApptNoteId(key), 0);
    }
    // Checked once after the loop, as no case may have left a note behind.
    EXPECT_EQ(Count(QStringLiteral("SELECT count(*) FROM sessions")), 0);

    // An existing note of such a patient is not opened either.
    State().UserId = QStringLiteral("P1");
    // The level is still 2 from the last case and the user id is usable again, so the patient id
    // is the one thing left to refuse.
    Entry e;
    e.patient = QStringLiteral("PAT|2");
    const std::int32_t key = AddAppt(e);
    const auto note = static_cast<std::int32_t>(
        db().Query(QStringLiteral("INSERT INTO sessions (stype, Patient) VALUES (1, 'PAT|2') RETURNING id")).Int("id"));
    // The same text as in the fourth case: creating and opening refuse such an id in the same
    // words.
    ui().ExpectMessage(cases[3].message, vl::ui::ProgramTitle(), vl::ui::vbOK, vl::ui::vbExclamation);
    EXPECT_FALSE(OpenApptNote(note, key));
    EXPECT_TRUE(ui().Launches().isEmpty());
}

TEST_F(DocLinkTest, MissingAppointmentOrNote) {
    ui().ExpectMessage(QStringLiteral("Appointment not found in database. It may have been deleted by another user."),
                       vl::ui::ProgramTitle(), vl::ui::vbOK, vl::ui::vbExclamation);
    // No appointment has this key.
    EXPECT_FALSE(CreateNoteFromAppt(987654, 1));

    const std::int32_t key = AddKept(540, 600, QString());
    ui().ExpectMessage(QStringLiteral("Note for this appointment not found. It may have been deleted."),
                       vl::ui::ProgramTitle(), vl::ui::vbOK, vl::ui::vbExclamation);
    // Here the appointment exists and the note does not, which must give its own message and not
    // the one about the appointment.
    EXPECT_FALSE(OpenApptNote(424242, key));
    EXPECT_TRUE(ui().Launches().isEmpty());
}

TEST_F(DocLinkTest, AFailedNoteLookUpIsNoDeletedNote) {
    const std::int32_t key = AddKept(540, 600, QString());
    const std::int32_t note = static_cast<std::int32_t>(
        db().Query(QStringLiteral("INSERT INTO sessions (stype, Patient) VALUES (1, 'PAT1') RETURNING id")).Int("id"));
    // A look-up can end in three ways: found, not found or failed. The failed one carries the
    // error text, so a broken connection is not taken for a deleted note.
    vl::db::FailNextStatement(QStringLiteral("FROM sessions WHERE id"), "XX000", "connection lost");
    const Lookup<bool> failed = SessionExists(note);
    EXPECT_TRUE(failed.Failed());
    EXPECT_EQ(failed.error, QStringLiteral("connection lost"));

    // The failure applies to one statement and was used up by the call above, so it is set again.
    vl::db::FailNextStatement(QStringLiteral("FROM sessions WHERE id"), "XX000", "connection lost");
    ui().ExpectMessage(QStringLiteral("Error opening session table. connection lost"), QStringLiteral("Error"),
                       vl::ui::vbOK, vl::ui::vbExclamation);
    EXPECT_FALSE(OpenApptNote(note, key));
    EXPECT_TRUE(ui().Launches().isEmpty());
}

TEST_F(DocLinkTest, NoteLookUpsAndTheTimeStamp) {
    const std::int32_t key = AddKept(540, 600, QString());
    EXPECT_EQ(GetApptNoteId(key), 0);
    ASSERT_TRUE(CreateNoteFromAppt(key, 7));
    const std::int32_t note = GetApptNoteId(key);
    EXPECT_TRUE(SessionExists(note).Found());
    // This is the sole note in the table, so the next id is free and serves as the missing note
    // here and below.
    EXPECT_TRUE(SessionExists(note + 1).NotFound());
    EXPECT_EQ(GetSessionType(note), 7);
    // For a missing note the type is 0 and the provider empty, with no message; the time stamp
    // further down does report it.
    EXPECT_EQ(GetSessionType(note + 1), 0);
    EXPECT_EQ(GetSessionProviderId(note), QStringLiteral("P1"));
    EXPECT_EQ(GetSessionProviderId(note + 1), QString());

    // An empty stamp is set once; the next call reads the same.
    const QString first = GetSessionTS(note);
    EXPECT_TRUE(QDateTime::fromString(first, QStringLiteral("yyyy/MM/dd hh:mm ap")).isValid()) << first.toStdString();
    EXPECT_EQ(GetSessionTS(note), first);
    db().Execute(QStringLiteral("UPDATE sessions SET ModifiedDate = '2024-03-12 13:05:00' WHERE id = ?"), {note});
    // The stamp uses the twelve-hour clock with a leading zero, so 13:05 becomes "01:05 pm".
    EXPECT_EQ(GetSessionTS(note), QStringLiteral("2024/03/12 01:05 pm"));

    ui().ExpectMessage(QStringLiteral("GetSessionTS failed!"), vl::ui::ProgramTitle(), vl::ui::vbOK, vl::ui::vbOKOnly);
    EXPECT_EQ(GetSessionTS(note + 1), QString());

    // A stamp that could not be stored is reported, and no stamp is handed out.
    db().Execute(QStringLiteral("UPDATE sessions SET ModifiedDate = NULL WHERE id = ?"), {note});
    vl::db::FailNextStatement(QStringLiteral("UPDATE sessions SET ModifiedDate"), "XX000", "disk full");
    ui().ExpectMessage(QStringLiteral("Error saving note time stamp. disk full"), QStringLiteral("Error"), vl::ui::vbOK,
                       vl::ui::vbExclamation);
    EXPECT_EQ(GetSessionTS(note), QString());
    // The column is still Null, so the next call can try again to set the stamp.
    EXPECT_EQ(Count(QStringLiteral("SELECT count(*) FROM sessions WHERE id = ? AND ModifiedDate IS NULL"), {note}), 1);
}

TEST_F(DocLinkTest, TheNoteKeepsAnEpisodeNumberBeyondSixteenBits) {
    // 32768 is one more than a signed 16-bit number holds, 70000 is beyond an unsigned one as
    // well, and 2000000000 still fits into 32 bits, whose signed limit is 2147483647. Cut to 16
    // bits, 70000 would come back as 70000 - 65536 = 4464.
    for (const int episode : {32768, 70000, 2000000000}) {
        SCOPED_TRACE(episode);
        // The episode number is copied into the note when it is created, so it has to be changed
        // before that call. Each round adds an appointment of its own, as one that already has a
        // note would be refused.
        db().Execute(QStringLiteral("UPDATE patient_info SET incident_nbr = ? WHERE id = 'PAT1'"), {episode});
        const std::int32_t key = AddKept(540, 600, QString());
        ui().FailLaunches(QString());
        ASSERT_TRUE(CreateNoteFromAppt(key, 1));
        EXPECT_EQ(Count(QStringLiteral("SELECT s.incident FROM sessions s JOIN appointments a ON a.NoteID = s.id "
                                       "WHERE a.nkeyid = ?"),
                        {key}),
                  episode);
    }
}

}  // namespace
}  // namespace vl::core::test

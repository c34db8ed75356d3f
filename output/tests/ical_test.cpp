// The iCalendar export: the file of each range parsed back by a second, independent parser
// (python3-icalendar) for the entries' times, texts and UIDs, and the rules of RFC 5545 that
// parsers let pass (CRLF, folding at 75 octets, the required properties, one UID per entry).
// The files stay in the build folder's artefacts/ for a calendar program.

#include "output/tests/OutputTest.h"

#include "core/apptcodes.h"
#include "output/ICalExport.h"
#include "output/frmiCalExport.h"
#include "platform/controls/ctDEdit.h"
#include "platform/controls/ctDateSerial.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QPushButton>
#include <QRadioButton>
#include <QSet>
#include <gtest/gtest.h>

#include <ctime>

namespace vl::output::test {

using vl::core::State;

namespace {

// Every VEVENT as the second parser reads it.
const char* const kParser = R"PY(
import json, sys
from icalendar import Calendar
cal = Calendar.from_ical(open(sys.argv[1], 'rb').read())
out = []
for ev in cal.walk('VEVENT'):
    def iso(name):
        v = ev.get(name)
        return None if v is None else v.dt.isoformat()
    out.append({'uid': str(ev.get('UID')), 'start': iso('DTSTART'), 'end': iso('DTEND'),
                'stamp': iso('DTSTAMP'), 'summary': str(ev.get('SUMMARY', '')),
                'description': str(ev.get('DESCRIPTION', '')), 'location': str(ev.get('LOCATION', '')),
                'status': str(ev.get('STATUS', ''))})
print(json.dumps({'version': str(cal.get('VERSION')), 'prodid': str(cal.get('PRODID')), 'events': out}))
)PY";

}  // namespace

// Each test exports fixture appointments to an .ics file and looks at it twice: CheckRaw reads the
// bytes for the rules of the format, then a Python script turns the calendar into JSON, from which
// Event and Uids pick what the assertions compare. SetUp stores six entries and keeps the keys of
// the five that belong to P1. Expected UIDs are made from those keys with ICalUid, so the tests
// bind an event to its row without fixing how a UID looks. The time zone is process-wide state,
// set before the base fixture and put back after it.
class ICalTest : public OutputTest {
protected:
    void SetUp() override {
        // The practice's zone, with daylight saving time in force on the fixture days.
        oldTz_ = qgetenv("TZ");
        // The UTC times expected below hold only in this zone: 9:00 on March 12, 2024 is 13:00 UTC
        // there. It is set before the base SetUp so that everything the fixture does already runs
        // in it.
        qputenv("TZ", "America/New_York");
        // The C library keeps the zone it has read; tzset makes it take up the changed variable
        // now.
        tzset();
        OutputTest::SetUp();
        Entry jane = Jane();
        // Comma, semicolon and, in the note below, backslash are the characters iCalendar text has
        // to escape. The tests expect them back unchanged after parsing.
        jane.text = QStringLiteral("Doe, Jane; intake, part 1");
        // What stands before the bar comes back as the line "Service: 90791", what follows it as
        // the text of the note.
        jane.capptNote = QStringLiteral("90791|Bring the forms\\papers");
        jane.location = QStringLiteral("Room 2, Main Office");
        jane_ = AddAppt(jane);
        Entry rick;
        rick.date = Day().addDays(1);
        rick.start = 600;
        rick.end = 660;
        // This colour makes the event CANCELLED; such an entry is still exported and not dropped.
        rick.ncolor = 193;
        // Long and not ASCII: folded, and never split inside a character.
        rick.text = QStringLiteral("Ünïcode Rick — ") + QString(60, QChar(0x00E9));
        // Sixty é are 120 octets in UTF-8, so the summary cannot fit a line of 75 and has to be
        // folded among two-octet characters.
        rick_ = AddAppt(rick);
        Entry next;
        // March 20 lies outside the shown week but is the last day of the range in Request, so it
        // also proves that the end date is included.
        next.date = Day().addDays(8);
        next.text = QStringLiteral("Next Week");
        next_ = AddAppt(next);
        Entry old;
        // Far from the other dates, so that only the range All finds it.
        old.date = QDate(2023, 1, 5);
        old.text = QStringLiteral("Last Year");
        old_ = AddAppt(old);
        Entry allDay;
        allDay.date = Day();
        allDay.allday = 1;
        allDay.start = 0;
        // Minute 1440 is the midnight that ends the day. It is a valid end, unlike the 1500 in the
        // spring-forward test.
        allDay.end = 1440;
        allDay.text = QStringLiteral("Conference");
        allDay.patient = vl::db::Value();
        allDay.ncolor = 16777088;
        allDay_ = AddAppt(allDay);
        Entry other;
        other.clinician = QStringLiteral("P2");
        other.text = QStringLiteral("Not Mine");
        // The key is not kept because no test expects this entry: it belongs to P2 and has to stay
        // out of what is exported for P1.
        AddAppt(other);
    }
    // The base fixture is taken down while its zone is still in force; only then is the old value
    // restored.
    void TearDown() override {
        OutputTest::TearDown();
        // A null array means the variable was not set. It is removed again rather than left empty,
        // since the C library reads an empty TZ as UTC.
        if (oldTz_.isNull())
            qunsetenv("TZ");
        else
            qputenv("TZ", oldTz_);
        tzset();
    }

    // Fills the fields for all ranges at once, so a test changes only what it is about. The dates
    // run from March 13 to March 20, which takes in rick_ and next_ and leaves out jane_ on March
    // 12.
    ICalRequest Request(ICalRange range) {
        ICalRequest r;
        r.range = range;
        r.selectedKey = jane_;
        r.shownDate = Day();
        r.from = Day().addDays(1);
        r.to = Day().addDays(8);
        r.providerId = QStringLiteral("P1");
        return r;
    }

    // Writes the file, checks what parsers let pass, and returns the second parser's view.
    QJsonObject ExportAndParse(const ICalRequest& request, const QString& name, int expected) {
        const QString path = Artefact(name);
        // Artefacts outlive a run, so a file left by an earlier one could otherwise pass for this
        // export.
        QFile::remove(path);
        EXPECT_EQ(ExportICalendarFile(request, path), expected);
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::ReadOnly));
        const QByteArray bytes = file.readAll();
        // An ASSERT that fails in CheckRaw leaves only CheckRaw; the parser below still runs and
        // adds its own findings.
        CheckRaw(bytes);
        const QString script = folder.Write(QStringLiteral("parse.py"), QByteArray(kParser));
        QProcess python;
        // The system's interpreter, where the Debian package puts the parser.
        python.start(QStringLiteral("/usr/bin/python3"), {script, path});
        // False also when the interpreter could not be started, not only after 30 seconds.
        EXPECT_TRUE(python.waitForFinished(30000));
        EXPECT_EQ(python.exitCode(), 0) << python.readAllStandardError().toStdString();
        // Output that is not JSON gives an empty object, so the caller's comparisons fail instead
        // of the test crashing.
        return QJsonDocument::fromJson(python.readAllStandardOutput()).object();
    }

    // Walks the physical lines and joins folded ones again. Length and characters are judged on
    // each physical line, while UIDs, events and stamps are counted on the joined ones.
    static void CheckRaw(const QByteArray& bytes) {
        ASSERT_TRUE(bytes.endsWith("\r\n"));
        EXPECT_FALSE(bytes.contains("\r\r"));
        // The last newline is cut off so that split gives no empty last piece: "A\r\nB\r\n"
        // becomes "A\r" and "B\r", and each piece can be asked for its carriage return.
        const QList<QByteArray> lines = bytes.left(bytes.size() - 1).split('\n');
        QSet<QByteArray> uids;
        int events = 0, stamps = 0;
        QByteArray unfolded;
        for (const QByteArray& raw : lines) {
            EXPECT_TRUE(raw.endsWith('\r')) << raw.constData();
            const QByteArray line = raw.left(raw.size() - 1);
            // The limit counts octets without the line end, but with the space that opens a
            // continuation line.
            EXPECT_LE(line.size(), 75) << line.constData();
            // A fold never splits a UTF-8 sequence: a line never starts or ends inside one.
            EXPECT_FALSE(QString::fromUtf8(line).contains(QChar::ReplacementCharacter)) << line.constData();
            if (line.startsWith(' ')) {
                // Only the one space added by the fold is dropped; a second one would belong to
                // the text.
                unfolded += line.mid(1);
                continue;
            }
            // A line is complete only when the next one does not continue it, so the checks here
            // look at the previous line, held in unfolded. The last line of the file is therefore
            // not looked at, which does no harm while a calendar closes with its END line.
            if (unfolded.startsWith("UID:")) {
                EXPECT_FALSE(uids.contains(unfolded)) << unfolded.constData();
                uids.insert(unfolded);
            }
            if (unfolded == "BEGIN:VEVENT") ++events;
            if (unfolded.startsWith("DTSTAMP:")) ++stamps;
            unfolded = line;
        }
        // No control character but the line ends (RFC 5545), and no method that would need
        // an organiser.
        for (const char b : bytes)
            EXPECT_FALSE((static_cast<unsigned char>(b) < 0x20 && b != '\r' && b != '\n') || b == 0x7F) << int(b);
        EXPECT_FALSE(bytes.contains("\r\nMETHOD:") && !bytes.contains("\r\nORGANIZER")) << bytes.constData();
        // The line end in front ties the match to the start of a line, so the same words inside a
        // text do not count.
        EXPECT_EQ(bytes.count("\r\nVERSION:2.0\r\n"), 1);
        EXPECT_EQ(bytes.count("\r\nPRODID:"), 1);
        // The set holds distinct UIDs, so an event without one shows up here: three events with
        // two UIDs fail.
        EXPECT_EQ(uids.size(), events);
        EXPECT_EQ(stamps, events);
    }

    // An unknown UID gives an empty object whose values read as empty strings, so a missing event
    // fails at the comparison.
    static QJsonObject Event(const QJsonObject& cal, const QString& uid) {
        for (const QJsonValue& v : cal.value(QStringLiteral("events")).toArray())
            if (v.toObject().value(QStringLiteral("uid")).toString() == uid) return v.toObject();
        return QJsonObject();
    }
    static QStringList Uids(const QJsonObject& cal) {
        QStringList uids;
        for (const QJsonValue& v : cal.value(QStringLiteral("events")).toArray())
            uids << v.toObject().value(QStringLiteral("uid")).toString();
        // Sorted here and in UidsOf, because the order of events in the file is not part of what
        // is tested.
        uids.sort();
        return uids;
    }
    static QStringList UidsOf(std::initializer_list<std::int32_t> keys) {
        QStringList uids;
        for (std::int32_t k : keys) uids << ICalUid(k);
        uids.sort();
        return uids;
    }

    // Keys of the rows stored by SetUp. They are known only at run time, so the tables of expected
    // UIDs are built inside the tests.
    std::int32_t jane_ = 0, rick_ = 0, next_ = 0, old_ = 0, allDay_ = 0;

private:
    QByteArray oldTz_;
};

TEST_F(ICalTest, EachRangeGivesItsEntriesWithTimesTextsAndUids) {
    // Day() is March 12, so the week takes in March 13 but not March 20. The size of each list
    // doubles as the count the export has to return.
    const struct {
        ICalRange range;
        const char* file;
        QStringList uids;
    } cases[] = {
        {ICalRange::Selected, "ical_selected.ics", UidsOf({jane_})},
        {ICalRange::Today, "ical_today.ics", UidsOf({jane_, allDay_})},
        {ICalRange::ThisWeek, "ical_week.ics", UidsOf({jane_, rick_, allDay_})},
        {ICalRange::DateRange, "ical_range.ics", UidsOf({rick_, next_})},
        {ICalRange::All, "ical_all.ics", UidsOf({jane_, rick_, next_, old_, allDay_})},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        const QJsonObject cal = ExportAndParse(Request(c.range), QString::fromLatin1(c.file), int(c.uids.size()));
        EXPECT_EQ(cal.value(QStringLiteral("version")).toString(), QStringLiteral("2.0"));
        EXPECT_EQ(Uids(cal), c.uids);
    }

    const QJsonObject week = ExportAndParse(Request(ICalRange::ThisWeek), QStringLiteral("ical_week.ics"), 3);
    const QJsonObject jane = Event(week, ICalUid(jane_));
    // 9:00 to 10:00 in New York under daylight saving time is 13:00 to 14:00 UTC.
    EXPECT_EQ(jane.value(QStringLiteral("start")).toString(), QStringLiteral("2024-03-12T13:00:00+00:00"));
    EXPECT_EQ(jane.value(QStringLiteral("end")).toString(), QStringLiteral("2024-03-12T14:00:00+00:00"));
    // This is 8:30 in New York on the fixture day. An exact stamp can be expected only because it
    // does not follow the machine's clock.
    EXPECT_EQ(jane.value(QStringLiteral("stamp")).toString(), QStringLiteral("2024-03-12T12:30:00+00:00"));
    EXPECT_EQ(jane.value(QStringLiteral("summary")).toString(), QStringLiteral("Doe, Jane; intake, part 1"));
    // The description is put together from the service, the note and the status, one to a line;
    // the backslash is back to a single one after parsing.
    EXPECT_EQ(jane.value(QStringLiteral("description")).toString(),
              QStringLiteral("Service: 90791\nBring the forms\\papers\nStatus: Pending"));
    EXPECT_EQ(jane.value(QStringLiteral("location")).toString(), QStringLiteral("Room 2, Main Office"));
    const QJsonObject rick = Event(week, ICalUid(rick_));
    EXPECT_EQ(rick.value(QStringLiteral("summary")).toString(), QStringLiteral("Ünïcode Rick — ") + QString(60, QChar(0x00E9)));
    EXPECT_EQ(rick.value(QStringLiteral("status")).toString(), QStringLiteral("CANCELLED"));
    const QJsonObject conference = Event(week, ICalUid(allDay_));
    // An all-day entry has dates without times, and its end is exclusive: a conference on March 12
    // ends on March 13.
    EXPECT_EQ(conference.value(QStringLiteral("start")).toString(), QStringLiteral("2024-03-12"));
    EXPECT_EQ(conference.value(QStringLiteral("end")).toString(), QStringLiteral("2024-03-13"));
}

TEST_F(ICalTest, SpringForwardHourControlCharactersAndTimesOutsideTheDay) {
    // New York puts its clocks from 2:00 to 3:00 on March 10, 2024: 2:30 is read as the
    // database layer reads it, on the clock before the change (7:30 UTC), not as UTC.
    Entry early;
    early.date = QDate(2024, 3, 10);
    // Minute 150 is 2:30, inside the hour that this day does not have; the end at 180 is 3:00, the
    // first minute after the gap.
    early.start = 150;
    early.end = 180;
    // Bell, escape and the character 1 are put into text, note and location; they have to vanish
    // without a space or mark in their place, while the line break in the note stays.
    early.text = QStringLiteral("Early") + QChar(7) + QStringLiteral(" Bird");
    early.capptNote = QStringLiteral("90834|call") + QChar(27) + QStringLiteral(" back\r\nthen file");
    early.location = QStringLiteral("Room") + QChar(1) + QStringLiteral(" 3");
    const std::int32_t key = AddAppt(early);
    Entry later = early;
    // 3:00 to 4:00 after the change is 7:00 to 8:00 UTC, so in UTC this entry starts before the
    // one booked for 2:30.
    later.start = 180;
    later.end = 240;
    later.text = QStringLiteral("After the change");
    const std::int32_t after = AddAppt(later);
    // Stored times that are no times of the day are left out and counted.
    for (const auto& [start, end] : {std::pair{-30, 30}, std::pair{600, 1500}}) {
        // One bad end is enough: -30 lies before midnight though 30 is valid, and 1500 lies past
        // 1440 though 600 is valid.
        Entry broken = later;
        broken.start = start;
        broken.end = end;
        broken.text = QStringLiteral("Broken");
        AddAppt(broken);
    }
    ICalRequest r = Request(ICalRange::DateRange);
    r.from = r.to = QDate(2024, 3, 10);
    const QJsonObject cal = ExportAndParse(r, QStringLiteral("ical_spring_forward.ics"), 2);
    EXPECT_EQ(Uids(cal), UidsOf({key, after}));
    const QJsonObject e = Event(cal, ICalUid(key));
    EXPECT_EQ(e.value(QStringLiteral("start")).toString(), QStringLiteral("2024-03-10T07:30:00+00:00"));
    // Read on the new clock, 3:00 would be 7:00 UTC, before the start at 7:30. The expected 8:00
    // is the start plus the 30 minutes booked.
    EXPECT_EQ(e.value(QStringLiteral("end")).toString(), QStringLiteral("2024-03-10T08:00:00+00:00"))
        << "the half hour it was booked for, not an end before the start";
    EXPECT_EQ(e.value(QStringLiteral("summary")).toString(), QStringLiteral("Early Bird"));
    EXPECT_EQ(e.value(QStringLiteral("description")).toString(),
              QStringLiteral("Service: 90834\ncall back\nthen file\nStatus: Pending"));
    EXPECT_EQ(e.value(QStringLiteral("location")).toString(), QStringLiteral("Room 3"));
    const QJsonObject a = Event(cal, ICalUid(after));
    EXPECT_EQ(a.value(QStringLiteral("start")).toString(), QStringLiteral("2024-03-10T07:00:00+00:00"));  // 3:00 EDT
    EXPECT_EQ(a.value(QStringLiteral("end")).toString(), QStringLiteral("2024-03-10T08:00:00+00:00"));

    // Starts at a value that no count can have, so an export that never sets it is noticed.
    int leftOut = -1;
    EXPECT_EQ(ExportICalendarFile(r, folder.File(QStringLiteral("again.ics")), &leftOut), 2);
    EXPECT_EQ(leftOut, 2);
    // The dialog tells both figures.
    ICalRequest handOver;
    handOver.shownDate = Day();
    handOver.providerId = QStringLiteral("P1");
    frmiCalExport dialog(handOver);
    dialog.optRange->setChecked(true);
    dialog.txtFrom->SetDateValue(vl::controls::DateToSerial(QDate(2024, 3, 10)));
    dialog.txtTo->SetDateValue(vl::controls::DateToSerial(QDate(2024, 3, 10)));
    const QString path = folder.File(QStringLiteral("dialog.ics"));
    // Both answers are lined up before the click, because the dialogs open while click() is still
    // running.
    ui().ExpectSaveFile(path).ExpectMessage(
        QStringLiteral("2 appointments were exported to %1.\n\n2 appointments were left out: their start or end times are "
                       "not times of day.")
            .arg(path),
        QStringLiteral("iCalendar Export"), vl::ui::vbOK);
    dialog.cmdExport->click();
    EXPECT_EQ(dialog.Exported(), 2);
    EXPECT_EQ(dialog.LeftOut(), 2);
}

TEST_F(ICalTest, EachStatusGivesItsCalendarStatus) {
    const struct {
        const char* what;
        std::int32_t ncolor;
        int tent;
        const char* status;
    } cases[] = {
        {"pending", vl::core::kColorPending, 0, "CONFIRMED"},
        {"kept", vl::core::kColorKept, 0, "CONFIRMED"},
        {"tentative", vl::core::kColorTentative, 0, "TENTATIVE"},
        {"pending with the tentative mark", vl::core::kColorPending, 1, "TENTATIVE"},
        {"patient cancelled", vl::core::kColorPatientCancelled, 0, "CANCELLED"},
        {"therapist cancelled", vl::core::kColorTherapistCancelled, 0, "CANCELLED"},
    };
    // Filled in the order of the table, so keys[i] belongs to cases[i] in the last loop.
    QList<std::int32_t> keys;
    int minute = 480;
    for (const auto& c : cases) {
        Entry e;
        e.date = QDate(2024, 4, 2);
        e.start = minute;
        // Advances minute first and then stores it, so each entry ends where the next begins: 480
        // to 510, 510 to 540 and so on, without overlap.
        e.end = minute += 30;
        e.ncolor = c.ncolor;
        e.tent = c.tent;
        e.text = QString::fromLatin1(c.what);
        keys << AddAppt(e);
    }
    ICalRequest r = Request(ICalRange::DateRange);
    r.from = r.to = QDate(2024, 4, 2);
    const QJsonObject cal = ExportAndParse(r, QStringLiteral("ical_statuses.ics"), int(std::size(cases)));
    for (size_t i = 0; i < std::size(cases); ++i)
        EXPECT_EQ(Event(cal, ICalUid(keys[int(i)])).value(QStringLiteral("status")).toString(), QString::fromLatin1(cases[i].status))
            << cases[i].what;
}

TEST_F(ICalTest, AnEntryKeepsItsUidWhenExportedAgain) {
    const QJsonObject first = ExportAndParse(Request(ICalRange::Selected), QStringLiteral("ical_again_1.ics"), 1);
    // Moves the same row to 10:00, which is 14:00 UTC. The key stays, and so must the UID,
    // although the second export also uses another range.
    db().Execute(QStringLiteral("UPDATE appointments SET nStartTime = 600, nEndTime = 630 WHERE nkeyid = ?"), {jane_});
    const QJsonObject second = ExportAndParse(Request(ICalRange::All), QStringLiteral("ical_again_2.ics"), 5);
    // value(0) gives an empty string for an empty list, so a failed export fails here without an
    // index out of range.
    EXPECT_EQ(Uids(first).value(0), ICalUid(jane_));
    EXPECT_EQ(Event(second, ICalUid(jane_)).value(QStringLiteral("start")).toString(),
              QStringLiteral("2024-03-12T14:00:00+00:00"));
}

TEST_F(ICalTest, OptionsDialogAsksForTheFileAndTellsWhatItWrote) {
    ICalRequest handOver;
    handOver.selectedKey = 0;  // nothing selected in the view
    handOver.shownDate = Day();
    frmiCalExport dialog(handOver);
    // Without a selected entry that choice is closed and the dialog falls back to today; the date
    // fields open only with the choice of a date range.
    EXPECT_FALSE(dialog.optSelected->isEnabled());
    EXPECT_TRUE(dialog.optToday->isChecked());
    EXPECT_FALSE(dialog.txtFrom->isEnabled());
    dialog.optWeek->setChecked(true);
    const QString path = Artefact(QStringLiteral("ical_dialog.ics"));
    ui().ExpectSaveFile(path).ExpectMessage(QStringLiteral("3 appointments were exported to %1.").arg(path),
                                            QStringLiteral("iCalendar Export"), vl::ui::vbOK);
    dialog.cmdExport->click();
    // The request names no provider here, and the count still leaves out the entry of P2.
    EXPECT_EQ(dialog.Exported(), 3);
    EXPECT_EQ(dialog.result(), int(QDialog::Accepted));

    // A range without entries writes nothing and says so; the dialog stays open.
    frmiCalExport empty(handOver);
    empty.optRange->setChecked(true);
    EXPECT_TRUE(empty.txtFrom->isEnabled());
    empty.txtFrom->SetDateValue(vl::controls::DateToSerial(QDate(2030, 1, 1)));
    empty.txtTo->SetDateValue(vl::controls::DateToSerial(QDate(2030, 1, 2)));
    const QString none = folder.File(QStringLiteral("none.ics"));
    ui().ExpectSaveFile(none).ExpectMessage(QStringLiteral("There are no appointments to export."),
                                            QStringLiteral("iCalendar Export"), vl::ui::vbOK);
    empty.cmdExport->click();
    EXPECT_FALSE(QFile::exists(none));
    // Stays at -1, which tells "nothing was written" from a finished export.
    EXPECT_EQ(empty.Exported(), -1);
}

}  // namespace vl::output::test

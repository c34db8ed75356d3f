// Loading a day: each kind of entry and status to its grid item, holidays, hidden names,
// entries outside the working hours, Null marks, activities with several attendees, and
// the work-hour shading.

#include "views/day/tests/DayTest.h"

#include "core/apptcodes.h"
#include "platform/controls/ctList.h"
#include "platform/controls/ctMDay.h"
#include "views/day/DayEntries.h"

#include <QPlainTextEdit>

namespace vl::views::day::test {
namespace {

using namespace vl::core;

// One row of the table: the columns as stored, then what the grid item made from them must report.
// On the input side -1 means the column is stored as Null; in itemCategory it means the item has
// no category. An empty call is stored as an empty string, not as Null.
struct LoadCase {
    const char* name;
    qint64 ncolor;
    int appttype;            // -1: Null
    int category;            // appointment_type, -1: Null
    const char* call;        // CourtesyCallStatus
    qint64 color;            // expected ItemColor
    qint64 itemCategory;     // expected ItemCategory (-1 none)
    // True expects a real text colour, either the item's background or the grid's foreground.
    // False expects -1, so the item has no text colour of its own.
    bool hiddenRule;         // text colour follows the hidden rule
    // Expected picture number, 0 for none. It is not the number stored with the call code: code
    // 106 is stored with 3 below and comes out as picture 5.
    int statusIcon;
};

// The rows that set cases apart: code 106 gives a picture on a pending entry but none on a missed
// one, and the unknown code 999 gives none. With appttype 4 the paint is kPaintTypeBlock and the
// entry's colour moves to the category: 33023 from appointment_type, or ncolor itself when that is
// Null. A colour that is no known status, such as 255, is kept as both colour and category.
const LoadCase kCases[] = {
    {"no status", kColorNoStatus, -1, -1, "", kColorNoStatus, -1, true, 0},
    {"pending with call", kColorPending, 0, -1, "106", kColorPending, -1, true, 5},
    {"tentative unknown call", kColorTentative, -1, -1, "999", kColorTentative, -1, true, 0},
    {"kept with category", kColorKept, -1, 4227327, "", kColorKept, 4227327, true, 0},
    {"missed", kColorMissed, -1, -1, "106", kColorMissed, -1, true, 0},
    {"patient cancelled", kColorPatientCancelled, -1, -1, "", kColorPatientCancelled, -1, true, 0},
    {"therapist cancelled", kColorTherapistCancelled, -1, -1, "", kColorTherapistCancelled, -1, true, 0},
    {"checked in", kColorCheckedIn, -1, -1, "", kColorCheckedIn, -1, true, 3},
    {"activity", kColorActivity, -1, -1, "", kColorActivity, -1, false, 0},
    {"availability", kColorAvailability, -1, -1, "", kColorAvailability, -1, false, 0},
    {"group session", kColorGroupSession, -1, -1, "", kColorGroupSession, -1, false, 0},
    {"type block", 33023, 4, 33023, "", kPaintTypeBlock, 33023, false, 0},
    {"type block on a code", kColorKept, 4, -1, "", kPaintTypeBlock, kColorKept, false, 0},
    {"other colour", 255, 0, -1, "", 255, 255, false, 0},
};

// Fixture for tests that mostly put rows in the database, load the view and read the grid or the
// pane back. The first use of View() or Grid() already loads the day, so rows that must show have
// to be added before it, or LoadDayView called again.
class LoadTest : public DayTest {
protected:
    // The call codes of the test instead of those the schema ships with.
    void CallCodesOnly(const QString& values) {
        // The shipped codes go first. Otherwise one of them could answer for a code the test means
        // to be unknown, or stand beside the test's own row for the same code.
        db().Execute(QStringLiteral("DELETE FROM CourtesyCallCodes"));
        // The text is put into the statement as it stands, so callers pass complete parenthesised
        // rows in the table's column order, several of them separated by commas.
        db().Execute(QStringLiteral("INSERT INTO CourtesyCallCodes VALUES ") + values);
    }
};

// Stores all of kCases as one day and compares each resulting item with its row, once with patient
// names shown and once with them hidden.
TEST_F(LoadTest, EachKindAndStatusBecomesItsItem) {
    CallCodesOnly(QStringLiteral("('CP', '106', 'Confirmed', 3)"));
    for (bool hide : {false, true}) {
        SCOPED_TRACE(hide ? "names hidden" : "names shown");
        // The second pass adds the same entries again; without this the item count below would be
        // doubled.
        db().Execute(QStringLiteral("DELETE FROM appointments"));
        State().HidePatientNames = hide;
        std::vector<std::int32_t> keys;
        int start = 480;
        for (const LoadCase& c : kCases) {
            Entry e;
            e.start = start;
            e.end = start + 30;
            // Half-hour steps keep the entries from overlapping. The 14 rows run from 480 to 900,
            // which stays inside the normal day of 480 to 1079.
            start += 30;
            e.text = QString::fromLatin1(c.name);
            e.ncolor = static_cast<long long>(c.ncolor);
            e.appttype = c.appttype < 0 ? vl::db::Value() : vl::db::Value(c.appttype);
            e.category = c.category < 0 ? vl::db::Value() : vl::db::Value(c.category);
            e.call = QString::fromLatin1(c.call);
            // Keys are kept in table order, so keys[n] belongs to kCases[n] in the checks below,
            // whatever order the grid holds its items in.
            keys.push_back(AddAppt(e));
        }
        View().LoadDayView();
        vl::controls::ctMDay& g = Grid();
        ASSERT_EQ(ItemCountShown(), static_cast<int>(std::size(kCases)));
        for (std::size_t n = 0; n < std::size(kCases); ++n) {
            const LoadCase& c = kCases[n];
            SCOPED_TRACE(c.name);
            const int i = ItemOf(keys[n]);
            // Grid items count from 1, so a result of 0 or less means the entry was not found. The
            // assertion stops here because the getters below would otherwise be asked about no
            // item.
            ASSERT_GT(i, 0);
            // The text stays complete even when names are hidden. Hiding works by colour: the text
            // is painted in the item's background colour, as the rule below checks.
            EXPECT_EQ(g.ItemText(i), QString::fromLatin1(c.name));
            EXPECT_EQ(g.ItemColor(i), c.color);
            EXPECT_EQ(g.ItemCategory(i), c.itemCategory);
            EXPECT_EQ(g.ItemStatusIcon(i), c.statusIcon);
            if (c.hiddenRule)
                EXPECT_EQ(g.ItemTextColor(i), hide ? g.ItemBackColor() : g.ForeColor());
            else
                EXPECT_EQ(g.ItemTextColor(i), -1);
            EXPECT_FALSE(g.ItemLocked(i));
        }
    }
}

// Three entries: one with every mark set, one with Nulls, and one whose note field holds a service
// code and nothing after the bar.
TEST_F(LoadTest, MarksTagAndNullSwitches) {
    Entry marked;
    marked.tent = 1;
    marked.locate = 1;
    marked.location = QStringLiteral("Main Office");
    marked.capptNote = QStringLiteral("90834|Bring forms");
    marked.account = QStringLiteral("A-7");
    marked.noteId = 12;
    const std::int32_t k1 = AddAppt(marked);
    // Null marks, Null note, Null location: off and empty, and the rows after it still load.
    Entry nulls;
    nulls.start = 600;
    nulls.end = 630;
    nulls.tent = vl::db::Value();
    nulls.locate = vl::db::Value();
    nulls.capptNote = vl::db::Value();
    nulls.patient = vl::db::Value();
    nulls.ncolor = vl::db::Value();
    const std::int32_t k2 = AddAppt(nulls);
    Entry after;
    after.start = 660;
    after.end = 690;
    after.capptNote = QStringLiteral("90837|");
    const std::int32_t k3 = AddAppt(after);

    // First use of the grid in this test, so this is where the day is loaded, after all three rows
    // are in place.
    vl::controls::ctMDay& g = Grid();
    const int i1 = ItemOf(k1), i2 = ItemOf(k2), i3 = ItemOf(k3);
    ASSERT_GT(i1, 0);
    ASSERT_GT(i2, 0);
    ASSERT_GT(i3, 0);
    EXPECT_TRUE(g.ItemTentativeIcon(i1));
    EXPECT_TRUE(g.ItemLocationIcon(i1));
    EXPECT_EQ(g.ItemLocation(i1), QStringLiteral("Main Office"));
    // The tag is the note field, the patient and the account joined by bars. The note field
    // already holds a bar between service and note text, so a full tag has four parts; PT1 is the
    // patient an Entry has by default.
    EXPECT_EQ(g.ItemData(i1), QStringLiteral("90834|Bring forms|PT1|A-7"));
    EXPECT_EQ(g.ItemNoteIcon(i1), 1);
    // Picture 2 comes from the NoteID set above; the second entry has none and shows 0.
    EXPECT_EQ(g.ItemSessionIcon(i1), 2);
    EXPECT_EQ(g.ItemKey(i1), QString::number(k1));

    EXPECT_FALSE(g.ItemTentativeIcon(i2));
    EXPECT_FALSE(g.ItemLocationIcon(i2));
    // With note, patient and account all empty, the two joining bars remain. Code that splits the
    // tag gets three empty parts here, not four.
    EXPECT_EQ(g.ItemData(i2), QStringLiteral("||"));
    EXPECT_EQ(g.ItemNoteIcon(i2), 0);
    EXPECT_EQ(g.ItemSessionIcon(i2), 0);

    EXPECT_EQ(g.ItemNoteIcon(i3), 0);  // service without a note
}

// The row's columns are found once per result: a database without the later columns still
// loads its entries, one whose result lacks a needed column fails with that column's name.
TEST_F(LoadTest, ColumnsOfTheResultFoundOnce) {
    CallCodesOnly(QStringLiteral("('CP', '106', 'Confirmed', 3)"));
    Entry first;
    first.ncolor = static_cast<long long>(kColorPending);
    first.call = QStringLiteral("106");
    // Call status and category are both filled in the table, so the empty results expected from
    // the older query come from the missing columns and not from missing values.
    first.category = 4227327;
    first.noteId = 3;
    AddAppt(first);
    Entry second;
    second.start = 600;
    second.end = 660;
    second.text = QStringLiteral("Second");
    second.capptNote = QStringLiteral("90834|note");
    AddAppt(second);
    // Leaves out CourtesyCallStatus and appointment_type, the two columns whose absence is
    // tolerated. The order by start time matters, since the checks below take items[0] to be the
    // entry at 540.
    const QString older = QStringLiteral(
        "SELECT nkeyid, dapptdate, nStartTime, nEndTime, cappttext, ncolor, appttype, patientid, PatientAcct, "
        "CapptNote, BTentIco, BLOCATEICO, CLOCATION, NoteID, NULL AS vl_callcategory FROM appointments ORDER BY nStartTime");
    vl::db::Recordset rs = db().Query(older);
    // Positions are looked up once, before the loop, and reused for each row. They belong to this
    // result; another query needs its own DayItemColumns, as the later ones here have.
    const DayItemColumns columns(rs);
    EXPECT_EQ(columns.call, -1);
    EXPECT_EQ(columns.category, -1);
    std::vector<DayItem> items;
    for (; !rs.Eof(); rs.MoveNext()) items.push_back(DayItemOfRow(rs, columns));
    ASSERT_EQ(items.size(), 2u);
    EXPECT_EQ(items[0].start, 540);
    EXPECT_EQ(items[0].statusIcon, 0) << "no call status column, no call picture";
    EXPECT_EQ(items[0].category, -1) << "no category column";
    EXPECT_EQ(items[0].sessionIcon, 2);
    EXPECT_EQ(items[1].text, QStringLiteral("Second"));
    EXPECT_EQ(items[1].end, 660);
    EXPECT_EQ(items[1].noteIcon, 1);
    // The full query's row gives the same item by its found columns as by names.
    vl::db::Recordset full = db().Query(EntryQuerySql(), EntryQueryParams(QStringLiteral("P1"), Day()));
    ASSERT_FALSE(full.Eof());
    // Both calls read the same current row, as nothing moves the recordset between them. One gets
    // positions found beforehand, the other finds the columns by name.
    const DayItem byColumns = DayItemOfRow(full, DayItemColumns(full)), byNames = DayItemOfRow(full);
    EXPECT_EQ(byColumns.statusIcon, 5);
    EXPECT_EQ(byColumns.category, 4227327);
    EXPECT_EQ(byNames.statusIcon, byColumns.statusIcon);
    EXPECT_EQ(byNames.category, byColumns.category);
    EXPECT_EQ(byNames.data, byColumns.data);

    vl::db::Recordset lacking = db().Query(QStringLiteral("SELECT nkeyid, nStartTime FROM appointments"));
    try {
        // Column search and row read both stand inside the try, so the error may come from either.
        // Other columns are missing too, which makes the check below also fix nEndTime as the one
        // reported.
        DayItemOfRow(lacking, DayItemColumns(lacking));
        ADD_FAILURE() << "a result without nEndTime was read";
    } catch (const vl::db::DbError& e) {
        EXPECT_TRUE(e.Description().contains(QStringLiteral("nEndTime"))) << e.Description().toStdString();
    }
}

// The provider P1 can reach an activity in two ways, as its owner or as a listed attendee, and one
// that matches in both must still give a single item.
TEST_F(LoadTest, ActivityOfTheProviderWithAttendeesShowsOnce) {
    Entry own;
    own.ncolor = static_cast<long long>(kColorActivity);
    own.text = QStringLiteral("Staff meeting");
    // Three attendee rows follow for this key, with P1 also listed as p1. A plain join would
    // return the activity several times.
    const std::int32_t k = AddAppt(own);
    // The provider's own activity that also lists attendees, the provider among them.
    for (const char* who : {"P1", "P2", "p1"})
        db().Execute(QStringLiteral("INSERT INTO AppointmentsEvents (nkeyid, clinicianid) VALUES (?, ?)"), {k, who});
    Entry other;
    // Not owned by P1, so this activity can show only through its attendee row for P1.
    other.clinician = QStringLiteral("~EVT");
    other.start = 700;
    other.end = 760;
    other.ncolor = static_cast<long long>(kColorActivity);
    const std::int32_t k2 = AddAppt(other);
    db().Execute(QStringLiteral("INSERT INTO AppointmentsEvents (nkeyid, clinicianid) VALUES (?, 'P1'), (?, 'P3')"), {k2, k2});
    Entry foreign;
    // Owned by P2 with no attendee row, so it must stay out. The entry after it is P1's own but
    // lies one day later.
    foreign.clinician = QStringLiteral("P2");
    AddAppt(foreign);
    Entry otherDay;
    otherDay.date = Day().addDays(1);
    AddAppt(otherDay);

    View();
    // Two of the four entries: the provider's own activity and the one P1 attends.
    EXPECT_EQ(ItemCountShown(), 2);
    EXPECT_GT(ItemOf(k), 0);
    EXPECT_GT(ItemOf(k2), 0);
}

// A repeating holiday matches by month and day, so the one stored for 2019 also shows in 2031. One
// that does not repeat needs the exact date: 13 March 2024 is closed, 13 March 2025 is not, and
// the 2020 one does not show in 2024.
TEST_F(LoadTest, HolidaysRepeatingAndNot) {
    db().Execute(QStringLiteral("INSERT INTO Holidays (Holiday, HolidayDate, HolidayRepeat) VALUES "
                                "('Founders Day', '2019-03-12', 1), ('Closed', '2024-03-13', 0), ('Old', '2020-03-14', 0)"));
    struct {
        QDate date;
        const char* holiday;
    } cases[] = {{Day(), "Founders Day"}, {QDate(2031, 3, 12), "Founders Day"}, {QDate(2024, 3, 13), "Closed"},
                 {QDate(2025, 3, 13), nullptr}, {QDate(2024, 3, 14), nullptr}};
    // The same view goes through all dates, holidays first. The two plain days at the end
    // therefore also prove that the flag and the day colour are reset.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.date.toString(Qt::ISODate).toStdString());
        host().SetCurrentDate(c.date);
        View().LoadDayView();
        vl::controls::ctMDay& g = Grid();
        int holiday = 0;
        // A holiday has no appointment row behind it and is recognised by its key "0". Indexes
        // start at 1, and ItemExists skips numbers that hold no item.
        for (int i = 1; i <= g.ItemCount(); ++i)
            if (g.ItemExists(i) && g.ItemKey(i) == QStringLiteral("0")) holiday = i;
        EXPECT_EQ(g.HolidayFlag(), c.holiday != nullptr);
        if (!c.holiday) {
            EXPECT_EQ(holiday, 0);
            EXPECT_EQ(g.DayColor(), 0x80000018);
            continue;
        }
        ASSERT_GT(holiday, 0);
        EXPECT_EQ(g.ItemText(holiday), QString::fromLatin1(c.holiday));
        EXPECT_EQ(g.ItemStart(holiday), 0);
        // Minutes of the day from 0 to 1439, the last one being 24 * 60 - 1.
        EXPECT_EQ(g.ItemEnd(holiday), 1439);
        EXPECT_EQ(g.ItemColor(holiday), kPaintHoliday);
        // Unlike the entries loaded from appointments, the holiday item is locked.
        EXPECT_TRUE(g.ItemLocked(holiday));
        EXPECT_EQ(g.DayColor(), kPaintHoliday);
        EXPECT_EQ(g.DayHeaderColor(), kPaintHoliday);
        // The whole-day item does not widen the shown day.
        EXPECT_EQ(g.ViewStart(), 480);
        EXPECT_EQ(g.ViewEnd(), 1079);
    }
}

// The shown day is normally 480 to 1079. An entry from 390 pulls the start back to it, and one
// ending at 1230 pushes the end to 1229, because ViewEnd is the last minute shown and not the
// first one after it.
TEST_F(LoadTest, EntriesOutsideTheHoursWidenTheShownDay) {
    Entry early;
    early.start = 390;
    early.end = 420;
    const std::int32_t k1 = AddAppt(early);
    Entry late;
    late.start = 1140;
    late.end = 1230;
    const std::int32_t k2 = AddAppt(late);
    vl::controls::ctMDay& g = Grid();
    EXPECT_EQ(g.ViewStart(), 390);
    EXPECT_EQ(g.TopTime(), 390);
    EXPECT_EQ(g.ViewEnd(), 1229);
    EXPECT_FALSE(g.ItemRect(ItemOf(k1)).isEmpty());
    // The late entry begins at 1140, so the grid is scrolled near it before its rectangle is asked
    // for.
    g.SetTopTime(1100);
    EXPECT_FALSE(g.ItemRect(ItemOf(k2)).isEmpty());

    // The next day without them is back to the working day.
    host().SetCurrentDate(Day().addDays(1));
    View().LoadDayView();
    EXPECT_EQ(g.ViewStart(), 480);
    EXPECT_EQ(g.ViewEnd(), 1079);
}

TEST_F(LoadTest, AFailedQueryIsReportedAndTheDateStays) {
    AddAppt(Entry{});
    // A good load comes first. The fault armed next then strikes a view that already shows an
    // entry, and the count of 0 below proves that the old entry was taken away rather than never
    // loaded.
    View();
    vl::db::FailNextStatement(QStringLiteral("FROM appointments a"), QStringLiteral("XX000"), QStringLiteral("disk gone"));
    ui().ExpectMessage(QStringLiteral("Error loading appointments. disk gone"), QStringLiteral("Error"), vl::ui::vbOK);
    View().LoadDayView();
    EXPECT_EQ(ItemCountShown(), 0);
    EXPECT_EQ(View().ShownDate(), Day());
}

// Work hours: Tuesday is weekday 3.
struct ShadeCase {
    const char* name;
    // False means the provider has no schedule row for the day. That shades nothing, whereas a row
    // with start 0 or Null counts as a day off and shades all of it.
    bool row;
    int start;  // -1: Null
    int end;    // -1: Null
    int earlyEntry;  // -1: none
    // Ranges in minutes with both ends included, in the order the grid holds them.
    std::vector<std::pair<int, int>> shaded;
};

TEST_F(LoadTest, WorkHourShading) {
    // Worked through for hours 540 to 1020: shading covers 480 to 539 and 1021 to 1079, so the
    // minutes 540 and 1020 themselves stay clear. Hours that reach past the shown day leave
    // nothing to shade on that side, and a Null end leaves out the evening range. With an entry at
    // 420 the shown day starts there, and so does the morning shade.
    const ShadeCase cases[] = {
        {"no schedule", false, 0, 0, -1, {}},
        {"day off", true, 0, 1020, -1, {{480, 1079}}},
        {"day off by Null", true, -1, -1, -1, {{480, 1079}}},
        {"inside the day", true, 540, 1020, -1, {{480, 539}, {1021, 1079}}},
        {"from the first minute", true, 480, 1020, -1, {{1021, 1079}}},
        {"before the first minute, past the end", true, 420, 1100, -1, {}},
        {"no end", true, 600, -1, -1, {{480, 599}}},
        {"early entry", true, 540, 1020, 420, {{420, 539}, {1021, 1079}}},
    };
    for (const ShadeCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Schedule and entries are both cleared, since a row left from the case before would
        // change the hours or the width of the shown day.
        db().Execute(QStringLiteral("DELETE FROM ProvSched"));
        db().Execute(QStringLiteral("DELETE FROM appointments"));
        if (c.row) {
            db().Execute(QStringLiteral("INSERT INTO ProvSched VALUES ('P1', 3, ?, ?)"),
                         {c.start < 0 ? vl::db::Value() : vl::db::Value(c.start), c.end < 0 ? vl::db::Value() : vl::db::Value(c.end)});
            // Another weekday and another provider do not count.
            db().Execute(QStringLiteral("INSERT INTO ProvSched VALUES ('P1', 4, 0, 0), ('P2', 3, 0, 0)"));
        }
        // The entry is there just to widen the shown day.
        if (c.earlyEntry >= 0) {
            Entry e;
            e.start = c.earlyEntry;
            e.end = c.earlyEntry + 30;
            AddAppt(e);
        }
        View().LoadDayView();
        // What the grid was given: the literal ranges, on the shown day, in grey &H808080.
        std::vector<std::pair<int, int>> shaded;
        for (int k = 0; k < Grid().ShadeCount(); ++k) {
            const vl::controls::GridShade sh = Grid().Shade(k);
            shaded.emplace_back(sh.from, sh.to);
            EXPECT_EQ(sh.color, 0x808080);
            EXPECT_EQ(sh.date, Day());
            EXPECT_EQ(sh.column, 0);
        }
        // Compares number, limits and order of the ranges, so the morning range has to come before
        // the evening one.
        EXPECT_EQ(shaded, c.shaded);
    }
}

// What the window's Load takes from the preferences and the date box: the slot size, the
// 24-hour form, the scroll position the find dialog left (used once), the site's word.
TEST_F(LoadTest, LoadSettingsFromPreferencesAndTheDateBox) {
    struct Case {
        const char* name;
        int timeUnit;
        bool military;
        QString tag, word;
        // Expected.
        int interval, topTime;
        QString caption;
    };
    // The interval is a position in the list 5, 10, 15, 30, 60, counted from 0; 20 minutes is not
    // in it and leaves the grid at 2. Without a tag the grid starts at 480. An empty word gives
    // the same caption as "Patient".
    const Case cases[] = {
        {"5 minutes, 24-hour, found entry", 5, true, QStringLiteral("690"), QStringLiteral("Client"), 0, 690,
         QStringLiteral("Schedule &Client")},
        {"10 minutes", 10, false, QString(), QString(), 1, 480, QStringLiteral("Schedule &Patient")},
        {"15 minutes", 15, false, QString(), QStringLiteral("Patient"), 2, 480, QStringLiteral("Schedule &Patient")},
        {"30 minutes", 30, true, QStringLiteral("900"), QStringLiteral("Resident"), 3, 900,
         QStringLiteral("Schedule &Resident")},
        {"60 minutes", 60, false, QString(), QString(), 4, 480, QStringLiteral("Schedule &Patient")},
        {"an unknown slot size keeps the grid's", 20, false, QString(), QString(), 2, 480,
         QStringLiteral("Schedule &Patient")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        State().TimeUnit = static_cast<std::int16_t>(c.timeUnit);
        State().MilitaryTime = c.military;
        State().WordUsage = c.word;
        // The tag has to be in place before Load, which takes the minute from it and empties it.
        host().box->SetTag(c.tag);
        // Each case needs a window of its own, because these settings are taken in Load and not in
        // the later LoadDayView.
        frmsched view(host());
        view.Load();
        EXPECT_EQ(view.ctMDay1->TimeInterval(), c.interval);
        EXPECT_EQ(view.ctMDay1->Use24Hour(), c.military);
        EXPECT_EQ(view.ctMDay1->TopTime(), c.topTime);
        EXPECT_EQ(view.mnuANPat->text(), c.caption);
        EXPECT_TRUE(host().box->Tag().isEmpty()) << "the found entry's minute is used once";
        // A reload of the open view does not read a new tag.
        host().box->SetTag(QStringLiteral("1000"));
        view.LoadDayView();
        EXPECT_NE(view.ctMDay1->TopTime(), 1000);
        host().box->SetTag(QString());
    }
}

// Shows the same appointment with names shown and then hidden. Hiding blanks the name and drops
// the contact lines, but time, service, status, preferred contact method and note stay.
TEST_F(LoadTest, InformationPaneOfAPatientAppointment) {
    AddPatient(QStringLiteral("PT1"), QStringLiteral("P1"));
    db().Execute(QStringLiteral("UPDATE patient_info SET telephone_h = '5551234', EmailAddress = 'jd@example.test', "
                                "PreferredContactMode = 'E-Mail'"));
    Entry e;
    // Stored with a semicolon, shown with a comma. PaneRows puts a semicolon between label and
    // value, so one inside the name would read as a further column.
    e.text = QStringLiteral("Doe; Jane");
    e.capptNote = QStringLiteral("90834|Bring forms");
    const std::int32_t k = AddAppt(e);
    for (bool hide : {false, true}) {
        SCOPED_TRACE(hide ? "hidden" : "shown");
        State().HidePatientNames = hide;
        View().LoadDayView();
        View().displayapptinfo(ItemOf(k));
        const QStringList rows = PaneRows();
        EXPECT_EQ(rows.value(0), hide ? QStringLiteral("Appointment;") : QStringLiteral("Appointment;Doe, Jane"));
        EXPECT_EQ(rows.value(1), QStringLiteral("Time;9:00 AM - 10:00 AM"));
        EXPECT_EQ(rows.value(2), QStringLiteral("Length;60 mins."));
        EXPECT_EQ(rows.value(3), QStringLiteral("Service;90834"));
        EXPECT_TRUE(rows.contains(QStringLiteral("Status;Pending")));
        EXPECT_TRUE(rows.contains(QStringLiteral("Preferred Contact Method;E-Mail")));
        // Looks for the mail address and for the phone label over the whole pane, so with names
        // hidden neither may appear in any row.
        const bool anyContact = rows.join('\n').contains(QStringLiteral("jd@example.test")) ||
                                rows.join('\n').contains(QStringLiteral("Home Phone"));
        EXPECT_EQ(anyContact, !hide);
        EXPECT_EQ(View().txtnote->toPlainText(), QStringLiteral("Appointment Note\nBring forms"));
    }
    // Item 0 stands for no selection: the rows of the appointment are replaced by a single line.
    View().displayapptinfo(0);
    EXPECT_EQ(View().ctListInfo->ListCount(), 1);
    EXPECT_EQ(PaneRows(), QStringList{QStringLiteral(";No Appointment Selected")});
}

// Checks how the contact columns become lines, then makes the patient read fail to show that all
// of them depend on it.
TEST_F(LoadTest, PatientContactLinesComeFromOneReadOfTheRow) {
    AddPatient(QStringLiteral("PT1"), QStringLiteral("P1"));
    db().Execute(QStringLiteral("UPDATE patient_info SET telephone_h = '5551234567', telephone_b = '555765432112', "
                                "Other_Phone = '5550001111', Other_Phone_Type = 'Cell', EmailAddress = 'jd@example.test', "
                                "PreferredContactMode = 'Phone'"));
    // Ten digits fill the mask: 5551234567 becomes (555) 123-4567. The work number has twelve, so
    // the remaining 12 follows after a space, padded with blanks to five characters.
    State().PhoneMask = QStringLiteral("(###) ###-####");
    const std::int32_t k = AddAppt(Entry());
    View().LoadDayView();
    View().displayapptinfo(ItemOf(k));
    // The third number's label comes from Other_Phone_Type, which is why its line begins with
    // "Cell" and not with a fixed word.
    QStringList rows = PaneRows();
    for (const QString& row : {QStringLiteral("Home Phone;(555) 123-4567"), QStringLiteral("Work Phone;(555) 765-4321 12   "),
                               QStringLiteral("Cell;(555) 000-1111"), QStringLiteral("E-Mail;jd@example.test"),
                               QStringLiteral("Preferred Contact Method;Phone")})
        EXPECT_TRUE(rows.contains(row)) << row.toStdString() << "\n" << rows.join('\n').toStdString();

    // The one read fails: told once, and no line shows a value read later.
    vl::db::FailNextStatement(QStringLiteral("FROM patient_info"), "XX000", "gone");
    ui().ExpectMessage(QStringLiteral("Error opening patient table. gone"), QStringLiteral("Error"), vl::ui::vbOK,
                       vl::ui::vbExclamation);
    // The same item is shown again with the read failing. Lines with fixed labels stay with empty
    // values, while the "Cell" line disappears because its label was in the row that could not be
    // read.
    View().displayapptinfo(ItemOf(k));
    rows = PaneRows();
    for (const QString& row : {QStringLiteral("Home Phone;"), QStringLiteral("Work Phone;"), QStringLiteral("E-Mail;"),
                               QStringLiteral("Preferred Contact Method;")})
        EXPECT_TRUE(rows.contains(row)) << row.toStdString() << "\n" << rows.join('\n').toStdString();
    EXPECT_FALSE(rows.join('\n').contains(QStringLiteral("Cell")));
}

// The first member carries the "Members" label and the others an empty one. A call status of Null
// and an empty one both leave the name without a call result.
TEST_F(LoadTest, GroupMembersInThePane) {
    CallCodesOnly(QStringLiteral("('CP', '101', 'Answered', 1)"));
    Entry g;
    g.ncolor = static_cast<long long>(kColorGroupSession);
    g.text = QStringLiteral("Anxiety Group");
    g.patient = vl::db::Value();
    const std::int32_t k = AddAppt(g);
    db().Execute(QStringLiteral("INSERT INTO AppointmentsGroup (nKeyId, PatientName, CourtesyCallStatus) VALUES "
                                "(?, 'Ames, Al', NULL), (?, 'Byrd, Bo', '101'), (?, 'Cole, Cy', '')"),
                 {k, k, k});
    View().displayapptinfo(ItemOf(k));
    const QStringList rows = PaneRows();
    // Skips the appointment, time and length rows, which are not the subject here.
    EXPECT_EQ(rows.mid(3), (QStringList{QStringLiteral("Service;Group Therapy"), QStringLiteral("Room;"),
                                         QStringLiteral("Members;Ames, Al"),
                                         QStringLiteral(";Byrd, Bo    (Courtesy Call Status: Answered)"),
                                         QStringLiteral(";Cole, Cy")}));
}

TEST_F(LoadTest, GroupMembersComeWithTheirCallResultsInOneRead) {
    // Code 103 exists, but under XX and not CP, so the member who has it must show no result, just
    // like the one whose code is in no row at all.
    CallCodesOnly(QStringLiteral("('CP', '101', 'Answered', 1), ('CP', '102', 'Left message', 2), "
                                 "('XX', '103', 'Other service', 1)"));
    Entry g;
    g.ncolor = static_cast<long long>(kColorGroupSession);
    g.text = QStringLiteral("Anxiety Group");
    g.patient = vl::db::Value();
    const std::int32_t k = AddAppt(g);
    db().Execute(QStringLiteral("INSERT INTO AppointmentsGroup (nKeyId, PatientName, CourtesyCallStatus) VALUES "
                                "(?, 'Ames; Al', '102'), (?, 'Byrd, Bo', '101'), (?, 'Cole, Cy', '103'), "
                                "(?, 'Dunn, Di', 'nope')"),
                 {k, k, k, k});
    // A per-member look-up of a call code would meet this failure and lose that member's result.
    vl::db::FailNextStatement(QStringLiteral("SELECT CallDescription FROM CourtesyCallCodes"), "XX000", "per member");
    View().displayapptinfo(ItemOf(k));
    // Five rows come before the members: appointment, time, length, service and room.
    EXPECT_EQ(PaneRows().mid(5), (QStringList{QStringLiteral("Members;Ames, Al    (Courtesy Call Status: Left message)"),
                                              QStringLiteral(";Byrd, Bo    (Courtesy Call Status: Answered)"),
                                              QStringLiteral(";Cole, Cy"), QStringLiteral(";Dunn, Di")}));

    // The fault armed above was meant never to be met and is still waiting, so it is removed
    // before the next one is set.
    vl::db::ClearStatementFaults();
    vl::db::FailNextStatement(QStringLiteral("FROM AppointmentsGroup"), "XX000", "gone");
    ui().ExpectMessage(QStringLiteral("Error returning Group Members. gone"), QStringLiteral("Error"), vl::ui::vbOK,
                       vl::ui::vbExclamation);
    View().displayapptinfo(ItemOf(k));
    // Just the five rows before the members remain, so a failed member read leaves no "Members"
    // line and does not cost the rest of the pane.
    EXPECT_EQ(PaneRows().size(), 5);
}

}  // namespace
}  // namespace vl::views::day::test

// Tests of the pure helpers: shown times, "|" fields, readable cells, masks, month lengths,
// date orders and the entry codes.
#include "core/apptcodes.h"
#include "core/dezazida.h"
#include "core/utilities.h"

#include <gtest/gtest.h>

namespace vl::core {
namespace {

// Small helpers are checked against tables of inputs and expected texts, chosen around the points
// where a rule changes. Nearly all are pure functions that need neither a database nor a fixture;
// the exception is the time text that follows the scheduler state, whose test resets that state
// before and after. The last test covers the appointment codes: colours to list positions and
// entry kinds, and the "|"-separated tags that GetPipeField takes apart again.
TEST(MinutesToTimeText, TwelveAndTwentyFourHourForms) {
    struct Case { int minutes; const char* twelve; const char* twentyFour; };
    // The pairs straddle each change of hour or label: 719 is still AM, 720 is Noon, 779 still
    // shows hour 12 and 780 becomes 1:00 PM. 1440 is the end of the day and reads like 0.
    const Case cases[] = {
        {0, "12:00 Mid", "00:00"},      {30, "12:30 AM", "00:30"},   {59, "12:59 AM", "00:59"},
        {60, "1:00 AM", "01:00"},       {545, "9:05 AM", "09:05"},   {719, "11:59 AM", "11:59"},
        {720, "12:00 Noon", "12:00"},   {779, "12:59 PM", "12:59"},  {780, "1:00 PM", "13:00"},
        {1439, "11:59 PM", "23:59"},    {1440, "12:00 Mid", "00:00"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(MinutesToTimeText(static_cast<std::int16_t>(c.minutes), false), c.twelve) << c.minutes;
        EXPECT_EQ(MinutesToTimeText(static_cast<std::int16_t>(c.minutes), true), c.twentyFour) << c.minutes;
    }
}

TEST(MinutesToTimeText, FollowsTheStateSwitch) {
    ResetState();
    EXPECT_EQ(MinutesToTimeText(std::int16_t{0}), "12:00 Mid");
    // The form without a second argument looks at the switch on each call, so the change takes
    // effect at once.
    State().MilitaryTime = true;
    EXPECT_EQ(MinutesToTimeText(std::int16_t{0}), "00:00");
    ResetState();
}

TEST(GetPipeField, FieldsCountFromOne) {
    struct Case { const char* text; int n; const char* field; };
    // Field 0 reads as field 1, a number past the last field gives an empty text, and adjacent
    // separators enclose an empty field, so later fields keep their numbers.
    const Case cases[] = {
        {"a|b|c", 1, "a"}, {"a|b|c", 2, "b"}, {"a|b|c", 3, "c"}, {"a|b|c", 4, ""},
        {"a|b|c", 0, "a"}, {"|b", 1, ""},     {"|b", 2, "b"},    {"a||c", 2, ""},
        {"", 1, ""},       {"", 3, ""},       {"svc  Name|note|JS1|A9", 3, "JS1"},
        // A group session's tag: the patient id is empty.
        {"|note||||JS1|A9", 3, ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(GetPipeField(c.text, c.n), c.field) << c.text << " #" << c.n;
    EXPECT_EQ(GetDelimitedField("1;2;3", 2, ";"), "2");
    // The capital X is ordinary text, which leaves the two fields "aXb" and "c".
    EXPECT_EQ(GetDelimitedField("aXbxc", 2, "x"), "c") << "separators compare with case";
}

TEST(ReadableCell, KeepsTheSeparatorsReadableAndDropsControlCharacters) {
    EXPECT_EQ(ReadableCell("Doe; Jane | intake"), "Doe, Jane / intake");
    // The line break is two characters and becomes two blanks, which then shrink to one; the outer
    // blanks go.
    EXPECT_EQ(ReadableCell(" one\r\ntwo\tthree "), "one two three");
    // These control characters vanish without leaving a blank, unlike tabs and line breaks.
    EXPECT_EQ(ReadableCell(QString("bell") + QChar(7) + "esc" + QChar(27) + "del" + QChar(0x7F) + QChar(0x85) + "end"),
              "bellescdelend");
    EXPECT_EQ(ReadableCell(QStringLiteral("Ünïcode — é")), QStringLiteral("Ünïcode — é"));
    EXPECT_EQ(ReadableRow({"9:00", "a;b", "c|d"}), "9:00|a,b|c/d;");
}

TEST(MaskToFormat, PlacesAndLiterals) {
    EXPECT_EQ(MaskToFormat("(###) ###-####"), "(@@@) @@@-@@@@");
    // Only the capital letters A and N are places; the small x is a literal.
    EXPECT_EQ(MaskToFormat("AN-x"), "@@-x");
    EXPECT_EQ(MaskToFormat("   "), "");
}

TEST(DaysInMonth, GregorianLeapYears) {
    // 1900 and 2100 divide by 100 but not by 400, so they are no leap years; 2000 divides by 400
    // and is one.
    EXPECT_EQ(DaysInMonth(2, 1900), 28);
    EXPECT_EQ(DaysInMonth(2, 2100), 28);
    EXPECT_EQ(DaysInMonth(2, 2000), 29);
    EXPECT_EQ(DaysInMonth(2, 2024), 29);
    EXPECT_EQ(DaysInMonth(4, 2024), 30);
    EXPECT_EQ(DaysInMonth(12, 2024), 31);
    EXPECT_EQ(DaysInMonth(13, 2024), 0);
    EXPECT_EQ(DaysInMonth(0, 2024), 0);
}

TEST(DateTexts, ThreeDateOrders) {
    const QDate d(2024, 1, 5);
    EXPECT_EQ(FormatDateYMD(d), "2024/01/05");
    struct Case { int order; const char* text; };
    // Day 5 and month 1 differ, so swapped parts would show. Each text is also parsed back under
    // the order that produced it.
    const Case cases[] = {{0, "01/05/2024"}, {1, "05/01/2024"}, {2, "2024/01/05"}};
    for (const Case& c : cases) {
        EXPECT_EQ(ShortDateText(d, c.order), c.text) << c.order;
        EXPECT_EQ(ParseShortDate(c.text, c.order), d) << c.order;
    }
    EXPECT_EQ(ParseShortDate("1/5/2024", 0), d) << "digits typed without leading zeros";
    // No month 13 exists, so this fails with and without leading zeros.
    EXPECT_FALSE(ParseShortDate("13/13/2024", 0).isValid());
    EXPECT_EQ(ShortDateText(QDate()), "");
}

TEST(ApptCodes, StatusListAndKinds) {
    // Each of the eight list positions must survive the way to its colour and back, so no two may
    // share a colour.
    for (int i = 0; i < 8; ++i) EXPECT_EQ(StatusIndexOfColor(*ColorOfStatusIndex(i)), i);
    EXPECT_EQ(StatusIndexOfColor(kColorPending), 2);
    EXPECT_EQ(StatusListTexts().at(2), "Pending");
    EXPECT_EQ(StatusIndexOfColor(kColorGroupSession), -1);
    EXPECT_FALSE(ColorOfStatusIndex(8).has_value());

    // The second argument is the category, which is null for everything but a type block.
    EXPECT_EQ(ClassifyEntry(kColorKept, vl::db::Value()), EntryKind::PatientAppointment);
    EXPECT_EQ(ClassifyEntry(kColorActivity, vl::db::Value()), EntryKind::Activity);
    EXPECT_EQ(ClassifyEntry(kColorAvailability, vl::db::Value()), EntryKind::Availability);
    EXPECT_EQ(ClassifyEntry(kColorGroupSession, vl::db::Value()), EntryKind::GroupSession);
    // A type block wears its category's colour, which may look like anything.
    EXPECT_EQ(ClassifyEntry(4227327, vl::db::Value(4)), EntryKind::TypeBlock);
    // Without a category the same colour says nothing, so the entry has no kind.
    EXPECT_EQ(ClassifyEntry(4227327, vl::db::Value()), EntryKind::None);

    // The null patient still takes up its field, so the last part stays in fourth place.
    EXPECT_EQ(ItemTag(vl::db::Value("svc|note"), vl::db::Value(), vl::db::Value("A1")), "svc|note||A1");
    EXPECT_EQ(GetPipeField(MakeCapptNote("99213  Office", ""), 2), "");
    // The note goes into the second field, where GetPipeField finds it, and the other fields stay
    // empty.
    EXPECT_EQ(MakeGroupCapptNote("n"), "|n|||");
}

}  // namespace
}  // namespace vl::core

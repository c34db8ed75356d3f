// The appointment types against the real server: the colour shift, add through the colour
// dialog, the recolour of a type's entries and blocks in one transaction, colours that
// another type has, deleting, rights and failures.

#include "lists/tests/ListsTest.h"

#include "lists/frmapttypes.h"

#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QTest>
#include <functional>
#include <gtest/gtest.h>

namespace vl::lists::test {

using vl::core::State;
using namespace vl::ui;

namespace {

// &HBBGGRR as the colour dialog gives it.
QColor Bgr(std::int32_t v) {
    // The lowest byte is red and the third byte is blue, the reverse of the usual RRGGBB order. So
    // 255 gives QColor(255, 0, 0), while 16711680, which is 0xFF0000, gives QColor(0, 0, 255).
    return QColor(v & 0xFF, (v >> 8) & 0xFF, (v >> 16) & 0xFF);
}

// The question that Save asks before it recolours an existing type. Adding a type and renaming one
// without a new colour do not ask it, so those tests queue no answer for it.
const QString kRecolour = QStringLiteral(
    "You are changing the color of an existing Appointment Type. The color will be changed for all previous "
    "appointments. Continue?");

}  // namespace

// A plain TEST without the fixture, since ShiftTypeColor maps one number to another and needs
// neither a window nor the database.
TEST(TypeColorShift, StatusAndKindCodesAreShiftedOff) {
    // Most codes move up by one, but the result must not be a code of the list again: 16711680
    // skips 16711681 and lands on 16711682, and 192, 193 and 194 all end at 195. White, 16777215,
    // goes down to 16777214 because one more would no longer fit in 24 bits. The last three pairs
    // are colours outside the list, which stay as they are; 16711679 is the direct neighbour of a
    // shifted code.
    const std::pair<std::int32_t, std::int32_t> cases[] = {
        {16711680, 16711682}, {192, 195},           {193, 195},           {194, 195},
        {49344, 49345},       {49152, 49153},       {8454143, 8454144},   {12632064, 12632065},
        {16777215, 16777214}, {16777088, 16777089}, {16711681, 16711682}, {16744703, 16744704},
        {126322256, 126322257}, {0, 0},             {255, 255},           {16711679, 16711679}};
    // The chosen colour is added to the failure text, because the loop would otherwise not tell
    // which pair went wrong.
    for (const auto& [chosen, becomes] : cases) EXPECT_EQ(ShiftTypeColor(chosen), becomes) << chosen;
}

// The helpers write to and read from the table and the grid directly, so that a test can set up
// its rows without going through the window it is about to check.
class AptTypesTest : public ListsTest {
protected:
    // Stores the colour exactly as given, without ShiftTypeColor, and returns the id the server
    // assigned. A test that needs a shifted colour in the table has to pass the shifted number
    // itself, such as 16777214 for white.
    std::int32_t AddType(const QString& name, std::int32_t colour) {
        return Insert(QStringLiteral("INSERT INTO AptCategories (aptcategory, aptcategorycolor) VALUES (?, ?) "
                                     "RETURNING aptcategoryid"),
                      {name, colour});
    }
    // Reads the names from column 1 in grid order, so comparing the result checks the sorting as
    // well as the content. Each row must have an item in that column, as the pointer is used
    // without a test.
    static QStringList Names(const frmapttypes& w) {
        QStringList names;
        for (int r = 0; r < w.fg->rowCount(); ++r) names << w.fg->item(r, 1)->text();
        return names;
    }
};

TEST_F(AptTypesTest, AddTakesTheShiftedColourAndListsByName) {
    // The row has to exist before the window is built, because the constructor fills the list.
    AddType(QStringLiteral("Intake"), 255);
    frmapttypes w;
    EXPECT_EQ(Names(w), QStringList{"Intake"});
    // Column 0 shows the type's colour as the background of its cell.
    EXPECT_EQ(w.fg->item(0, 0)->background().color(), Bgr(255));
    EXPECT_TRUE(w.fg->isColumnHidden(2));

    w.cmdadd->click();
    // The window is not shown in this test, so isVisible() would be false for every child.
    // isVisibleTo(&w) tells whether the frame would appear if the window were shown.
    EXPECT_TRUE(w.fracolor->isVisibleTo(&w));
    // While the colour frame is open the list's own commands are off, so no second add, edit or
    // delete can start and the window cannot be closed by its button.
    for (QPushButton* b : {w.cmdadd, w.cmdedit, w.cmddelete, w.cmdclose}) EXPECT_FALSE(b->isEnabled());
    w.txttype->setText(QStringLiteral("Couple's session"));
    // A name alone enables Save. The missing colour is only found by the click, which answers with
    // a message.
    EXPECT_TRUE(w.cmdsave->isEnabled());

    // No colour yet.
    ui().ExpectMessage(QStringLiteral("Assign a color code for this appointment type."), QStringLiteral("ZEVaduvarur"),
                       vbOK, vbOKOnly);
    // The click runs the whole save before it returns, so the answer to its message has to be
    // queued beforehand.
    w.cmdsave->click();
    EXPECT_TRUE(w.fracolor->isVisibleTo(&w));

    // A cancelled pick changes nothing; pure "red" in the code's order is a status code.
    ui().ExpectColor(QColor());
    // An invalid QColor is what the colour dialog returns when it is cancelled.
    w.PnlPickColor->click();
    EXPECT_FALSE(w.ChosenColor().has_value());
    ui().ExpectColor(Bgr(16711680));
    w.PnlPickColor->click();
    // The shift is applied at the pick and not at the save: the form already holds 16711682
    // although 16711680 was chosen.
    EXPECT_EQ(w.ChosenColor(), 16711682);
    w.cmdsave->click();

    // Both values are part of the condition, so the count is 1 only if the name arrived with its
    // apostrophe and the colour in its shifted form.
    EXPECT_EQ(Count(QStringLiteral("SELECT count(*) FROM AptCategories WHERE aptcategory = ? AND aptcategorycolor = 16711682"),
                    {QStringLiteral("Couple's session")}),
              1);
    EXPECT_EQ(Names(w), (QStringList{"Couple's session", "Intake"}));
    // The list is read again after the save and the new type becomes the current row. "Couple's
    // session" sorts before "Intake", hence row 0.
    EXPECT_EQ(w.fg->currentRow(), 0);
    EXPECT_FALSE(w.fracolor->isVisibleTo(&w));
    for (QPushButton* b : {w.cmdadd, w.cmdedit, w.cmddelete, w.cmdclose}) EXPECT_TRUE(b->isEnabled());
    // The name box is emptied so that the next add does not begin with the last name.
    EXPECT_TRUE(w.txttype->text().isEmpty());
}

// A long type name is cut to what the column holds as the catalogue gives it, typed or
// pasted, so its save never fails on the server.
TEST_F(AptTypesTest, TheNameTakesNoMoreCharactersThanItsColumnHolds) {
    const QString longName = QStringLiteral("Comprehensive diagnostic assessment with collateral family interview");
    // The column is narrowed before the window is built, as the limit must be in place right after
    // construction. A width of 30 chosen here also shows that the limit follows the table and is
    // not a fixed number.
    db().Execute(QStringLiteral("ALTER TABLE AptCategories ALTER COLUMN aptcategory TYPE varchar(30)"));
    frmapttypes w;
    EXPECT_EQ(w.txttype->maxLength(), 30);
    w.cmdadd->click();
    // Real key events are sent here, while the last step of this test uses setText, so both ways
    // into the box meet the limit. The first 30 characters end inside the third word:
    // "Comprehensive diagnostic asses".
    QTest::keyClicks(w.txttype, longName);
    EXPECT_EQ(w.txttype->text(), longName.left(30));
    ui().ExpectColor(Bgr(128));
    w.PnlPickColor->click();
    w.cmdsave->click();
    // The shortened name went through the save and came back from the table, so the server
    // accepted it at its full permitted length.
    EXPECT_EQ(Names(w), QStringList{longName.left(30)});
    w.txttype->setText(longName);  // pasted
    EXPECT_EQ(w.txttype->text(), longName.left(30));
}

TEST_F(AptTypesTest, AColourAnotherTypeHasIsRefusedAlsoAfterTheShift) {
    // This is the number that white becomes after the shift. It is stored directly, so that
    // picking plain white meets it only after shifting.
    AddType(QStringLiteral("Checked white"), 16777214);
    frmapttypes w;
    w.cmdadd->click();
    w.txttype->setText(QStringLiteral("New"));
    ui().ExpectColor(Bgr(16777215));
    w.PnlPickColor->click();
    // 16777215 was picked and differs from the stored colour, but the form holds 16777214, and
    // that is the value to compare with the other types. Comparing before the shift would let two
    // types share a colour.
    EXPECT_EQ(w.ChosenColor(), 16777214);
    ui().ExpectMessage(QStringLiteral("This color is already used by the appointment type \"Checked white\". Choose another "
                                      "color."),
                       QStringLiteral("Veltrane"), vbOK, vbExclamation);
    w.cmdsave->click();
    // The refusal comes before anything is inserted, and the frame and the name stay so that only
    // the colour has to be chosen again.
    EXPECT_EQ(Count(QStringLiteral("SELECT count(*) FROM AptCategories")), 1);
    EXPECT_TRUE(w.fracolor->isVisibleTo(&w));
    EXPECT_EQ(w.txttype->text(), "New");
}

TEST_F(AptTypesTest, RecolourMovesTheTypesEntriesAndBlocksTogether) {
    const auto type = AddType(QStringLiteral("Therapy"), 255);
    AddType(QStringLiteral("Assessment"), 65280);
    // The first argument ends up in ncolor and the third in appointment_type, as the queries below
    // show. An appointment refers to its type by the colour number and not by the id, which is why
    // a recolour has to update the appointments too.
    const auto appt = AddAppt(49152, 0, 255);          // a kept appointment of the type
    const auto block = AddAppt(255, 4, 255);           // the type's block
    // A control row: its type has another colour, so the recolour must pass it by.
    const auto otherType = AddAppt(16711681, 0, 65280);
    frmapttypes w;
    // An ASSERT, because the row numbers used below depend on this order. With another order the
    // test would edit the wrong type.
    ASSERT_EQ(Names(w), (QStringList{"Assessment", "Therapy"}));
    w.fg->setCurrentCell(1, 1);
    w.cmdedit->click();
    EXPECT_EQ(w.txttype->text(), "Therapy");
    EXPECT_EQ(w.ChosenColor(), 255);
    w.txttype->setText(QStringLiteral("Individual therapy"));
    ui().ExpectColor(Bgr(128));
    w.PnlPickColor->click();
    // Another row clicked meanwhile does not change what Save writes.
    w.fg->setCurrentCell(0, 1);
    ui().ExpectMessage(kRecolour, QStringLiteral("Veltrane"), vbYes, vbYesNo);
    w.cmdsave->click();

    EXPECT_EQ(Text(QStringLiteral("SELECT aptcategory || ':' || aptcategorycolor FROM AptCategories WHERE aptcategoryid = ?"),
                   {type}),
              "Individual therapy:128");
    // Only the type moves from 255 to 128. The appointment's own ncolor, 49152, is a status code
    // and not the type's colour, so it has to survive the recolour.
    EXPECT_EQ(Text(QStringLiteral("SELECT appointment_type || ':' || ncolor FROM appointments WHERE nkeyid = ?"), {appt}),
              "128:49152");
    // A block is drawn in its type's colour, so both of its columns held 255 and both become 128.
    EXPECT_EQ(Text(QStringLiteral("SELECT appointment_type || ':' || ncolor FROM appointments WHERE nkeyid = ?"), {block}),
              "128:128");
    EXPECT_EQ(Text(QStringLiteral("SELECT appointment_type || ':' || ncolor FROM appointments WHERE nkeyid = ?"), {otherType}),
              "65280:16711681");
    // The edited type is current again after the reload, not the row that was clicked before Save.
    // "Individual therapy" still sorts after "Assessment".
    EXPECT_EQ(w.fg->currentRow(), 1);
}

TEST_F(AptTypesTest, ARecolourThatFailsChangesNothingAndKeepsTheInput) {
    const auto type = AddType(QStringLiteral("Therapy"), 255);
    const auto block = AddAppt(255, 4, 255);
    frmapttypes w;
    // No row is selected first: after loading, the first row is already current, and here it is
    // the only one.
    w.cmdedit->click();
    w.txttype->setText(QStringLiteral("Renamed"));
    ui().ExpectColor(Bgr(128));
    w.PnlPickColor->click();
    // Only the statement on the type is made to fail. Whether the appointments are updated before
    // or after it, none of their changes may remain.
    vl::db::FailNextStatement(QStringLiteral("UPDATE AptCategories"));
    // The messages are queued in the order in which they appear: the question comes first, then
    // the report of the failed update.
    ui().ExpectMessage(kRecolour, QStringLiteral("Veltrane"), vbYes);
    ui().ExpectMessage(QStringLiteral("Error updating. injected failure"), QStringLiteral("Database Error"), vbOK,
                       vbExclamation);
    w.cmdsave->click();
    EXPECT_EQ(Text(QStringLiteral("SELECT appointment_type || ':' || ncolor FROM appointments WHERE nkeyid = ?"), {block}),
              "255:255");
    EXPECT_EQ(Text(QStringLiteral("SELECT aptcategory || ':' || aptcategorycolor FROM AptCategories WHERE aptcategoryid = ?"),
                   {type}),
              "Therapy:255");
    // After a failure the frame stays open with the new name and the new colour, so Save can be
    // pressed again without typing anything.
    EXPECT_TRUE(w.fracolor->isVisibleTo(&w));
    EXPECT_EQ(w.txttype->text(), "Renamed");
    EXPECT_EQ(w.ChosenColor(), 128);

    // Answering No discards the whole edit, the name included.
    ui().ExpectMessage(kRecolour, QStringLiteral("Veltrane"), vbNo);
    w.cmdsave->click();
    // The name was also changed in the form, but No does not save it on its own. The row still
    // reads "Therapy" and not "Renamed".
    EXPECT_EQ(Text(QStringLiteral("SELECT aptcategory FROM AptCategories WHERE aptcategoryid = ?"), {type}), "Therapy");
    EXPECT_FALSE(w.fracolor->isVisibleTo(&w));
}

TEST_F(AptTypesTest, ARecolourOfATypeDeletedMeanwhileOrToATakenColourChangesNothing) {
    const struct {
        const char* what;
        // Runs on the second connection between the pick and Save, so the form works with data
        // that has become out of date.
        std::function<void()> meanwhile;
        QString message, title;
    } cases[] = {
        {"deleted by another user",
         [this] { other().Execute(QStringLiteral("DELETE FROM AptCategories WHERE aptcategory = 'Therapy'")); },
         QStringLiteral("Error updating. Another user may have deleted this appointment type."),
         QStringLiteral("Database Error")},
        {"colour taken by another type",
         [this] { other().Execute(QStringLiteral("INSERT INTO AptCategories (aptcategory, aptcategorycolor) VALUES ('Intake', 128)")); },
         QStringLiteral("This color is already used by the appointment type \"Intake\". Choose another color."),
         QStringLiteral("Veltrane")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // The cases share one database, and each leaves rows behind. Without emptying both tables,
        // the second case would find the appointments of the first.
        db().Execute(QStringLiteral("DELETE FROM AptCategories"));
        db().Execute(QStringLiteral("DELETE FROM appointments"));
        AddType(QStringLiteral("Therapy"), 255);
        const auto appt = AddAppt(49152, 0, 255);
        const auto block = AddAppt(255, 4, 255);
        frmapttypes w;
        w.cmdedit->click();
        ui().ExpectColor(Bgr(128));
        w.PnlPickColor->click();
        // Colour 128 was still free when it was picked. Only a check made during the save can
        // notice the type that has taken it since.
        c.meanwhile();
        // The question is answered with Yes in both cases, and only then does the save find the
        // obstacle. An early check that stopped before the question would leave the first
        // expectation unused.
        ui().ExpectMessage(kRecolour, QStringLiteral("Veltrane"), vbYes)
            .ExpectMessage(c.message, c.title, vbOK, vbExclamation);
        w.cmdsave->click();
        // The entries and the block keep the old colour: the recolour went back whole.
        EXPECT_EQ(Text(QStringLiteral("SELECT appointment_type || ':' || ncolor FROM appointments WHERE nkeyid = ?"), {appt}),
                  "255:49152");
        EXPECT_EQ(Text(QStringLiteral("SELECT appointment_type || ':' || ncolor FROM appointments WHERE nkeyid = ?"), {block}),
                  "255:255");
        EXPECT_TRUE(w.fracolor->isVisibleTo(&w)) << "the input stays for another try";
    }
}

TEST_F(AptTypesTest, ARenameAloneLeavesTheEntriesAlone) {
    const auto type = AddType(QStringLiteral("Therapy"), 255);
    const auto block = AddAppt(255, 4, 255);
    frmapttypes w;
    w.cmdedit->click();
    w.txttype->setText(QStringLiteral("Therapy (50 min)"));
    // No message is queued for this click. Save compares the colour with the one the type had, 255
    // in both cases, and then leaves out the question and the update of the appointments.
    w.cmdsave->click();  // no question: the colour is the same
    EXPECT_EQ(Text(QStringLiteral("SELECT aptcategory FROM AptCategories WHERE aptcategoryid = ?"), {type}), "Therapy (50 min)");
    EXPECT_EQ(Text(QStringLiteral("SELECT appointment_type || ':' || ncolor FROM appointments WHERE nkeyid = ?"), {block}),
              "255:255");
}

TEST_F(AptTypesTest, ATypeInUseIsNotDeletedAndADeleteAsks) {
    AddType(QStringLiteral("Used"), 255);
    const auto unused = AddType(QStringLiteral("Unused"), 128);
    // This appointment makes "Used" a type in use, as its third argument is that type's colour,
    // 255. Nothing refers to 128, so "Unused" can go.
    AddAppt(49152, 0, 255);
    frmapttypes w;
    ASSERT_EQ(Names(w), (QStringList{"Unused", "Used"}));
    w.fg->setCurrentCell(1, 1);
    ui().ExpectMessage(QStringLiteral("Unable to delete. This type and color is being used for existing appointments."),
                       QStringLiteral("Veltrane"), vbOK, vbExclamation);
    // The use is checked before the user is asked, so only the refusal appears and no
    // confirmation.
    w.cmddelete->click();
    EXPECT_EQ(Count(QStringLiteral("SELECT count(*) FROM AptCategories")), 2);

    w.fg->setCurrentCell(0, 1);
    ui().ExpectMessage(QStringLiteral("Are you sure you want to delete this appointment type?"), QStringLiteral("Delete"),
                       vbNo, vbYesNo);
    // No leaves the type and the current row as they were, so the next click asks about the same
    // type again.
    w.cmddelete->click();
    ui().ExpectMessage(QStringLiteral("Are you sure you want to delete this appointment type?"), QStringLiteral("Delete"),
                       vbYes);
    w.cmddelete->click();
    EXPECT_EQ(Count(QStringLiteral("SELECT count(*) FROM AptCategories WHERE aptcategoryid = ?"), {unused}), 0);
    EXPECT_EQ(Names(w), QStringList{"Used"});
    // After the delete the remaining row is current, so Delete stays available.
    EXPECT_TRUE(w.cmddelete->isEnabled());
}

TEST_F(AptTypesTest, RightsAreCheckedByEachCommand) {
    AddType(QStringLiteral("Therapy"), 255);
    // Level 2 is not enough to delete a type. The button can still be pressed; it is the command
    // that refuses, with a message.
    State().SchedulerAccess = 2;
    {
        frmapttypes w;
        ui().ExpectMessage(QStringLiteral("You do not have permissions for this function."), QStringLiteral("ZEVaduvarur"),
                           vbOK, vbInformation);
        w.cmddelete->click();
        EXPECT_EQ(Count(QStringLiteral("SELECT count(*) FROM AptCategories")), 1);
    }
    // At level 1 adding and editing are refused as well. The level is set before a new window is
    // built, so the test does not depend on when the window reads it.
    State().SchedulerAccess = 1;
    frmapttypes w;
    for (QPushButton* b : {w.cmdadd, w.cmdedit}) {
        ui().ExpectMessage(QStringLiteral("You do not have permissions for this function."), QStringLiteral("ZEVaduvarur"),
                           vbOK);
        b->click();
        // The right is checked before the frame opens, so the user does not fill in a form that
        // could not be saved.
        EXPECT_FALSE(w.fracolor->isVisibleTo(&w));
    }
}

TEST_F(AptTypesTest, AnEmptyOrUnreadableListOffersNothingToChange) {
    {
        frmapttypes w;
        // There is no row to delete. Add is a different matter: on an empty list it works, as the
        // test of the name's length shows.
        EXPECT_FALSE(w.cmddelete->isEnabled());
        w.cmdedit->click();  // nothing current: nothing happens
        EXPECT_FALSE(w.fracolor->isVisibleTo(&w));
    }
    // The failure has to be armed before the window exists, since the constructor runs the query.
    // The given text selects the statement that fails.
    vl::db::FailNextStatement(QStringLiteral("FROM AptCategories"));
    ui().ExpectMessage(QStringLiteral("Unable to load Type list. injected failure"), QStringLiteral("Error"), vbOK,
                       vbExclamation);
    frmapttypes w;
    // Unlike with an empty list, Add is off too. The types in the table are unknown here, so
    // nothing may be added to them.
    EXPECT_FALSE(w.cmdadd->isEnabled());
    EXPECT_FALSE(w.cmdedit->isEnabled());
    EXPECT_FALSE(w.cmddelete->isEnabled());
}

}  // namespace vl::lists::test

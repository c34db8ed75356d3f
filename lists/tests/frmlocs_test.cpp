// The name-list editor against the real server: the four lists, add, rename and delete with
// their buttons and duplicate messages, rights, rooms that bookings still use, and failures.

#include "lists/tests/ListsTest.h"

#include "lists/frmlocs.h"

#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QtTest/QTest>
#include <gtest/gtest.h>

namespace vl::lists::test {

using vl::core::State;
using namespace vl::ui;

// Drives the frmlocs window through its public widgets and click handlers, then checks the tables,
// so a test covers the path from a button to the stored row. Open passes the wanted list through
// the shared State before it builds the window. Expected messages are set up with ExpectMessage
// before the click that raises them. The parameterised tests run the common behaviour over four
// tables; the others take one kind each for duplicates, rights, rooms in use and failures. Rows
// written through other() stand for a second user.
class LocsTest : public ListsTest {
protected:
    // The constructor takes no kind, so ListEditorKind has to be set first. Callers read the title
    // and the rows straight afterwards, with no separate load call.
    std::unique_ptr<frmlocs> Open(std::int16_t kind) {
        State().ListEditorKind = kind;
        return std::make_unique<frmlocs>();
    }
    // Gives the rows from top to bottom, so a comparison with it checks the order as well as the
    // contents.
    static QStringList Names(const frmlocs& w) {
        QStringList names;
        for (int i = 0; i < w.List1->count(); ++i) names << w.List1->item(i)->text();
        return names;
    }
    // Setting the row from code does not emit Qt's click signals, so the click handler is called
    // by hand to do what a user's click would.
    static void Select(frmlocs& w, int row) {
        w.List1->setCurrentRow(row);
        w.List1_Click();
    }
};

// One row of the parameter table. The table and column names are spliced into the SQL text because
// identifiers cannot be bound; the values still go in through placeholders.
struct KindCase {
    std::int16_t kind;
    const char* table;
    const char* name;
    const char* caption;
    const char* instruction;
};

// Each TEST_P on this class runs once per KindCase, so the two tests below make eight runs.
class LocsKindTest : public LocsTest, public ::testing::WithParamInterface<KindCase> {};

TEST_P(LocsKindTest, ListsTheTableInNameOrderAndAddsToIt) {
    const KindCase& c = GetParam();
    // Inserted out of order, so the sorted result below cannot come from insertion order.
    for (const char* n : {"beta", "Alpha", "gamma"})
        db().Execute(QStringLiteral("INSERT INTO %1 (%2) VALUES (?)").arg(c.table, c.name), {QString::fromLatin1(n)});

    auto w = Open(c.kind);
    EXPECT_EQ(w->windowTitle(), c.caption);
    EXPECT_EQ(w->Label1->text(), c.instruction);
    EXPECT_EQ(Names(*w), (QStringList{"Alpha", "beta", "gamma"}));
    // The first row is selected on opening, which is why Delete is enabled without a click while
    // Add and Rename wait for text.
    EXPECT_EQ(w->List1->currentRow(), 0);
    EXPECT_TRUE(w->cmddelete->isEnabled());
    EXPECT_FALSE(w->cmdadd->isEnabled());
    EXPECT_FALSE(w->cmdrename->isEnabled());

    // Typed key by key: of the 13 characters the double quote, asterisk and bar are dropped and 10
    // remain. The apostrophe and semicolon must survive, since they belong in names.
    QTest::keyClicks(w->txtlocation, QStringLiteral("Delta's; \"*|x"));
    EXPECT_EQ(w->txtlocation->text(), "Delta's; x");
    EXPECT_TRUE(w->cmdadd->isEnabled());
    EXPECT_TRUE(w->cmdrename->isEnabled());
    w->cmdadd->click();

    // The apostrophe arrives in the table as typed, neither doubled nor ending the statement
    // early.
    EXPECT_EQ(Count(QStringLiteral("SELECT count(*) FROM %1 WHERE %2 = ?").arg(c.table, c.name), {QStringLiteral("Delta's; x")}), 1);
    // Only an order that ignores case puts the capital D between beta and gamma; plain byte order
    // would set it before beta.
    EXPECT_EQ(Names(*w), (QStringList{"Alpha", "beta", "Delta's; x", "gamma"}));
    EXPECT_TRUE(w->txtlocation->text().isEmpty());
    EXPECT_FALSE(w->cmdadd->isEnabled());
    EXPECT_FALSE(w->cmdrename->isEnabled());
    // After an add no row counts as chosen, so Delete needs a new click although the list is not
    // empty.
    EXPECT_FALSE(w->cmddelete->isEnabled());
}

// A long name is cut to what the column holds as the catalogue gives it (a site may have
// widened or narrowed it), typed or pasted, so adding it never fails on the server.
TEST_P(LocsKindTest, TakesNoMoreCharactersThanItsColumnHolds) {
    const KindCase& c = GetParam();
    // 63 characters, longer than both widths below. Cut to 20 it is "Northwest Regional B", cut to
    // 60 it ends in "Cen", so the passes store different names and no duplicate message comes up.
    const QString longName = QStringLiteral("Northwest Regional Behavioral Health Outpatient Services Center");
    // The narrow width has to come first: the 20-character row left by that pass fits varchar(60),
    // whereas PostgreSQL would refuse to narrow a column that already holds 60 characters.
    for (int width : {20, 60}) {
        SCOPED_TRACE(width);
        db().Execute(QStringLiteral("ALTER TABLE %1 ALTER COLUMN %2 TYPE varchar(%3)").arg(c.table, c.name).arg(width));
        // A new window for each width, because the limit is expected to be in place as soon as the
        // window opens.
        auto w = Open(c.kind);
        EXPECT_EQ(w->txtlocation->maxLength(), width);
        QTest::keyClicks(w->txtlocation, longName);
        EXPECT_EQ(w->txtlocation->text(), longName.left(width));
        w->cmdadd->click();
        EXPECT_EQ(Count(QStringLiteral("SELECT count(*) FROM %1 WHERE %2 = ?").arg(c.table, c.name), {longName.left(width)}), 1);
        w->txtlocation->setText(longName);  // pasted
        EXPECT_EQ(w->txtlocation->text(), longName.left(width));
    }
}

// The last argument names each run after its table. Test names may hold only letters, digits and
// underscores, so a caption such as "Edit Activities/Events" could not serve.
INSTANTIATE_TEST_SUITE_P(
    Kinds, LocsKindTest,
    ::testing::Values(
        KindCase{1, "Locations", "Location", "Edit Locations",
                 "Click a Location to Delete or Rename it, or type a new Location in the space below."},
        KindCase{2, "rooms", "room", "Edit Rooms", "Click a Room to Delete or Rename it, or type a new Room in the space below."},
        KindCase{3, "Events", "event", "Edit Activities/Events",
                 "Click an Event to Delete or Rename it, or type a new Event in the space below."},
        KindCase{4, "availability", "avail", "Edit Availability",
                 "Click an item to Delete or Rename it, or type a new item in the space below."}),
    [](const ::testing::TestParamInfo<KindCase>& info) { return std::string(info.param.table); });

TEST_F(LocsTest, DuplicatesAreRefusedWithTheirOwnTitles) {
    db().Execute(QStringLiteral("INSERT INTO Locations (Location) VALUES ('Main Office'), ('Annex')"));
    auto w = Open(1);

    // Add: letter case does not count; the whole text must match.
    w->txtlocation->setText(QStringLiteral("main OFFICE"));
    // Add titles its refusal "Duplicate Item" while Rename further down uses "Item Exists"; the
    // text is the same, so only the title tells the two paths apart.
    ui().ExpectMessage(QStringLiteral("Item is already on list."), QStringLiteral("Duplicate Item"), vbOK, vbInformation);
    w->cmdadd->click();
    EXPECT_EQ(w->txtlocation->text(), "main OFFICE");  // nothing else changes
    EXPECT_EQ(Count(QStringLiteral("SELECT count(*) FROM Locations")), 2);

    // A trailing blank makes another name, stored with the blank.
    w->txtlocation->setText(QStringLiteral("Annex "));
    w->cmdadd->click();
    EXPECT_EQ(Count(QStringLiteral("SELECT count(*) FROM Locations WHERE Location = 'Annex '")), 1);

    // Rename to the selected item's own name in another case.
    Select(*w, 0);  // Annex
    // "Annex" and "Annex " now both stand in the list. The ASSERT stops the test here if row 0 is
    // not the one without the blank, before a rename could hit the wrong row.
    ASSERT_EQ(w->List1->currentItem()->text(), "Annex");
    w->txtlocation->setText(QStringLiteral("ANNEX"));
    // The only name that matches is the selected row's own, so the duplicate check does not leave
    // out the row being renamed.
    ui().ExpectMessage(QStringLiteral("Item is already on list."), QStringLiteral("Item Exists"), vbOK, vbInformation);
    w->cmdrename->click();
    // Ordering by LocationId gives insertion order and shows in one string that neither refusal
    // changed a row.
    EXPECT_EQ(Text(QStringLiteral("SELECT string_agg(Location, ',' ORDER BY LocationId) FROM Locations")), "Main Office,Annex,Annex ");
}

TEST_F(LocsTest, RenameWritesTheSelectedRowAndLeavesEntriesAlone) {
    // The key is kept because the name is about to change; finding the row by it proves an update
    // in place, not a delete followed by an insert.
    const auto key = Insert(QStringLiteral("INSERT INTO Locations (Location) VALUES ('Annex') RETURNING LocationId"), {});
    db().Execute(QStringLiteral("INSERT INTO Locations (Location) VALUES ('Main')"));
    // The appointment holds the location as text, so it can be checked for keeping the old name
    // after the list changes.
    const auto appt = AddAppt(16711681, 0, vl::db::Value(), QStringLiteral("Annex"));
    auto w = Open(1);
    Select(*w, 0);
    // A double click copies the selected name into the text box as the starting point for a
    // rename.
    w->List1_DblClick();
    EXPECT_EQ(w->txtlocation->text(), "Annex");
    w->txtlocation->setText(QStringLiteral("West Annex"));
    w->cmdrename->click();

    EXPECT_EQ(Text(QStringLiteral("SELECT Location FROM Locations WHERE LocationId = ?"), {key}), "West Annex");
    EXPECT_EQ(Text(QStringLiteral("SELECT CLOCATION FROM appointments WHERE nkeyid = ?"), {appt}), "Annex");
    // The list is sorted again after the write: the renamed row moves from first place to second.
    EXPECT_EQ(Names(*w), (QStringList{"Main", "West Annex"}));
    EXPECT_FALSE(w->cmdrename->isEnabled());
    EXPECT_FALSE(w->cmddelete->isEnabled());
}

TEST_F(LocsTest, DeleteAsksFirstAndShowsOtherUsersChanges) {
    db().Execute(QStringLiteral("INSERT INTO Events (event) VALUES ('Lunch'), ('Staff meeting')"));
    auto w = Open(3);
    // Added after the window has loaded, so the list does not show it yet and "Lunch" is still the
    // selected first row.
    other().Execute(QStringLiteral("INSERT INTO Events (event) VALUES ('Audit')"));

    ui().ExpectMessage(QStringLiteral("Are you sure you want to delete \"Lunch\"?"), QStringLiteral("Delete"), vbNo,
                       vbYesNo | vbQuestion);
    w->cmddelete->click();
    // Answering No deletes nothing: the two original events and the other user's one make three.
    EXPECT_EQ(Count(QStringLiteral("SELECT count(*) FROM Events")), 3);

    ui().ExpectMessage(QStringLiteral("Are you sure you want to delete \"Lunch\"?"), QStringLiteral("Delete"), vbYes);
    w->cmddelete->click();
    EXPECT_EQ(Count(QStringLiteral("SELECT count(*) FROM Events WHERE event = 'Lunch'")), 0);
    // "Audit" appears now because a delete reads the list again from the table instead of just
    // removing one row from the widget.
    EXPECT_EQ(Names(*w), (QStringList{"Audit", "Staff meeting"}));
    EXPECT_FALSE(w->cmddelete->isEnabled());
}

TEST_F(LocsTest, ARoomThatBookingsUseIsNotDeleted) {
    const auto booked = Insert(QStringLiteral("INSERT INTO rooms (room) VALUES ('Room 1') RETURNING roomid"), {});
    const auto free = Insert(QStringLiteral("INSERT INTO rooms (room) VALUES ('Room 2') RETURNING roomid"), {});
    // Two bookings of the same room give the 2 in the message below.
    for (int i = 0; i < 2; ++i)
        db().Execute(QStringLiteral("INSERT INTO roomschedule (croomid, nApptDate, nStartTime, nEndTime) VALUES (?, ?, 540, 600)"),
                     {booked, Today()});
    auto w = Open(2);

    // A room in use gets this message in place of the confirmation question, so there is no Yes
    // with which to override it.
    ui().ExpectMessage(QStringLiteral("Unable to delete. 2 room bookings use this room."), QStringLiteral("Delete"), vbOK,
                       vbExclamation);
    w->cmddelete->click();
    EXPECT_EQ(Count(QStringLiteral("SELECT count(*) FROM rooms WHERE roomid = ?"), {booked}), 1);

    Select(*w, 1);
    // Room 2 has no bookings of its own and goes on to the usual question, although roomschedule
    // is not empty: the count is taken per room.
    ui().ExpectMessage(QStringLiteral("Are you sure you want to delete \"Room 2\"?"), QStringLiteral("Delete"), vbYes);
    w->cmddelete->click();
    EXPECT_EQ(Count(QStringLiteral("SELECT count(*) FROM rooms WHERE roomid = ?"), {free}), 0);
}

TEST_F(LocsTest, RightsDecideWhatCanBeWritten) {
    db().Execute(QStringLiteral("INSERT INTO availability (avail) VALUES ('Out')"));
    // At level 2 items can be added but not deleted, even with a row selected.
    State().SchedulerAccess = 2;
    {
        auto w = Open(4);
        EXPECT_FALSE(w->cmddelete->isEnabled());
        Select(*w, 0);
        EXPECT_FALSE(w->cmddelete->isEnabled());
        w->txtlocation->setText(QStringLiteral("Vacation"));
        EXPECT_TRUE(w->cmdadd->isEnabled());
        w->cmdadd->click();
        EXPECT_EQ(Count(QStringLiteral("SELECT count(*) FROM availability")), 2);
        ui().ExpectMessage(QStringLiteral("You do not have permissions for this function."), QStringLiteral("ZEVaduvarur"),
                           vbOK, vbInformation);
        // Clicking a disabled button does nothing in Qt, so the handler is called directly to show
        // that it checks the rights itself and does not rely on the button state.
        w->cmddelete_Click();
    }
    State().SchedulerAccess = 1;
    auto w = Open(4);
    // This text would enable Add at level 2; at level 1 all three buttons stay off.
    w->txtlocation->setText(QStringLiteral("Training"));
    EXPECT_FALSE(w->cmdadd->isEnabled());
    Select(*w, 0);
    EXPECT_FALSE(w->cmdrename->isEnabled());
    EXPECT_FALSE(w->cmddelete->isEnabled());
    ui().ExpectMessage(QStringLiteral("You do not have permissions for this function."), QStringLiteral("ZEVaduvarur"), vbOK);
    w->cmdadd_Click();
    // Still "Out" and "Vacation": neither the refused delete nor the refused add touched the
    // table.
    EXPECT_EQ(Count(QStringLiteral("SELECT count(*) FROM availability")), 2);
}

TEST_F(LocsTest, WorksOnTheOneConnectionOfTheScheduler) {
    db().Execute(QStringLiteral("INSERT INTO Locations (Location) VALUES ('Main')"));
    // No window opens a connection of its own from the string.
    State().MainConnectionString.clear();
    // Load and add both work with the string cleared, so both go through the connection already
    // open.
    auto w = Open(1);
    EXPECT_EQ(Names(*w), QStringList{"Main"});
    w->txtlocation->setText(QStringLiteral("Annex"));
    w->cmdadd->click();
    EXPECT_EQ(Count(QStringLiteral("SELECT count(*) FROM Locations")), 2);
}

TEST_F(LocsTest, AFailedLoadLeavesNothingToWrite) {
    // Armed before Open because the list is read while the window is being built.
    vl::db::FailNextStatement(QStringLiteral("FROM rooms"));
    ui().ExpectMessage(QStringLiteral("Unable to load rooms list. injected failure"), QStringLiteral("Error"), vbOK,
                       vbExclamation);
    auto w = Open(2);
    // Text normally enables Add and Rename. After a failed load they stay off, so nothing is
    // written to a list the user has not seen.
    w->txtlocation->setText(QStringLiteral("Room 9"));
    EXPECT_FALSE(w->cmdadd->isEnabled());
    EXPECT_FALSE(w->cmdrename->isEnabled());
    EXPECT_FALSE(w->cmddelete->isEnabled());
}

TEST_F(LocsTest, AFailedWriteKeepsTheInput) {
    db().Execute(QStringLiteral("INSERT INTO Locations (Location) VALUES ('Main')"));
    auto w = Open(1);
    vl::db::FailNextStatement(QStringLiteral("INSERT INTO Locations"));
    w->txtlocation->setText(QStringLiteral("Annex"));
    ui().ExpectMessage(QStringLiteral("Unable to add item. injected failure"), QStringLiteral("Error"), vbOK, vbExclamation);
    w->cmdadd->click();
    // The text box is emptied only after a successful add, so the user can try again without
    // retyping.
    EXPECT_EQ(w->txtlocation->text(), "Annex");
    EXPECT_TRUE(w->cmdadd->isEnabled());

    vl::db::FailNextStatement(QStringLiteral("UPDATE Locations"));
    ui().ExpectMessage(QStringLiteral("Unable to rename item. injected failure"), QStringLiteral("Error"), vbOK);
    w->cmdrename->click();
    EXPECT_EQ(Text(QStringLiteral("SELECT Location FROM Locations")), "Main");
    EXPECT_EQ(w->txtlocation->text(), "Annex");

    // A row another user removed meanwhile.
    other().Execute(QStringLiteral("DELETE FROM Locations"));
    // An UPDATE that matches no row is not a database error, so this case has its own message
    // without any server text.
    ui().ExpectMessage(QStringLiteral("Unable to rename item. Another user may have deleted it."), QStringLiteral("Error"), vbOK);
    w->cmdrename->click();
    EXPECT_EQ(Count(QStringLiteral("SELECT count(*) FROM Locations")), 0);
    // The failed rename also reads the list again, and the vanished row goes from the window.
    EXPECT_EQ(w->List1->count(), 0);
}

TEST_F(LocsTest, TheRoomSchedulerOpensTheListByKind) {
    db().Execute(QStringLiteral("INSERT INTO rooms (room) VALUES ('Room 1')"));
    QString caption;
    QStringList shown;
    // The callback runs while the dialog is open and copies out what is checked later, because the
    // window belongs to the code that opened it and may be gone afterwards.
    ui().ExpectDialog(QStringLiteral("frmlocs"), [&](QDialog* d) {
        auto* w = static_cast<frmlocs*>(d);
        caption = w->windowTitle();
        shown = Names(*w);
        return int(QDialog::Rejected);
    });
    OpenListEditor(2);
    EXPECT_EQ(State().ListEditorKind, 2);
    EXPECT_EQ(caption, "Edit Rooms");
    EXPECT_EQ(shown, QStringList{"Room 1"});

    auto w = Open(2);
    w->cmdhelp->click();
    // An ASSERT, so that the test ends here instead of indexing an empty list on the next line.
    ASSERT_EQ(ui().Helps().size(), 1);
    EXPECT_EQ(ui().Helps()[0].context, 168);
}

}  // namespace vl::lists::test

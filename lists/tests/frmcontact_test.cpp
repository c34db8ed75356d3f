// The contact editor against the real server: new and edited contacts, the changed flag, the
// phone masks, the refused characters, rows that another user removed, and failures.

#include "lists/tests/ListsTest.h"

#include "lists/frmcontact.h"
#include "platform/controls/ctMEdit.h"
#include "testsupport/ClickAndType.h"

#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStackedWidget>
#include <QtTest/QTest>
#include <gtest/gtest.h>

namespace vl::lists::test {

using vl::core::State;
using namespace vl::ui;

namespace {
// The same text is expected in two situations: when the contact cannot be opened, and when it has
// disappeared by the time OK is pressed.
const QString kNotFound = QStringLiteral("Record not found. Another user may have deleted this record.");
}

// Opens the dialog the way its callers do, through a function that returns the tag. The tag "0"
// means a new contact, and another number is the cid of the contact to edit.
class ContactTest : public ListsTest {
protected:
    // The function given to the dialog reads tag_ when it is called and does not hold a copy. A
    // second Open therefore changes what an earlier dialog would read, and no dialog may outlive
    // the fixture.
    std::unique_ptr<frmcontact> Open(const QString& tag) {
        tag_ = tag;
        return std::make_unique<frmcontact>([this] { return tag_; });
    }
    // Company and notes are fixed, and the remaining columns, such as city, stay Null. The tests
    // use that to see how Null is shown.
    std::int32_t AddContact(const QString& uid, const QString& last, const QString& first) {
        return Insert(QStringLiteral("INSERT INTO ContactList (uid, lname, fname, company, notes) VALUES (?, ?, ?, 'Acme', "
                                     "'line 1') RETURNING cid"),
                      {uid, last, first});
    }
    QString tag_;
};

TEST_F(ContactTest, ANewContactIsWrittenOnlyWhenSomethingChanged) {
    {
        auto w = Open(QStringLiteral("0"));
        EXPECT_FALSE(w->DataChanged());
        EXPECT_EQ(w->pnlcontact->currentIndex(), 0);
        // With nothing changed, OK closes the dialog as accepted but inserts no row.
        w->cmdOk->click();
        EXPECT_EQ(w->result(), QDialog::Accepted);
        EXPECT_EQ(Count(QStringLiteral("SELECT count(*) FROM ContactList")), 0);
    }
    {
        // Typed and erased again: a row of empty texts.
        auto w = Open(QStringLiteral("0"));
        QTest::keyClicks(w->txtlname, QStringLiteral("x"));
        // The box is empty again, as it was at the start, but the changed flag stays set: it
        // records that something was edited and does not compare the contents.
        w->txtlname->clear();
        EXPECT_TRUE(w->DataChanged());
        w->cmdOk->click();
        // The untouched boxes are stored as empty texts and not as Null, as a comparison with ''
        // would not count a Null. The row belongs to the current user, P1.
        EXPECT_EQ(Count(QStringLiteral("SELECT count(*) FROM ContactList WHERE uid = 'P1' AND lname = '' AND company = '' "
                                       "AND notes = '' AND hphone = ''")),
                  1);
    }
    auto w = Open(QStringLiteral("0"));
    // The semicolon and the bar are dropped while typing, so "Acme; Inc|" becomes "Acme Inc". The
    // notes further down keep both characters.
    QTest::keyClicks(w->txtco, QStringLiteral("Acme; Inc|"));
    QTest::keyClicks(w->txtlname, QStringLiteral("O'Neil"));
    QTest::keyClicks(w->txtemail, QStringLiteral("on@example.org"));
    // The notes are on the second page, index 1, so the test turns to it before typing and back
    // afterwards.
    w->SSRibbon2_Click();
    EXPECT_EQ(w->pnlcontact->currentIndex(), 1);
    QTest::keyClicks(w->txtnotes, QStringLiteral("call; then | fax"));
    w->SSRibbon1_Click();
    EXPECT_EQ(w->txtco->text(), "Acme Inc");
    w->txthphone->SetText(QStringLiteral("5551234567"));
    // Ten digits for the number and five for the extension, which is as many as the work phone's
    // mask has places for.
    w->txtwphone->SetText(QStringLiteral("555765432112345"));
    w->cmdOk->click();
    vl::db::Recordset rs = db().Query(QStringLiteral("SELECT * FROM ContactList WHERE lname = 'O''Neil'"));
    // An ASSERT, because the lines below read the fields of this one row.
    ASSERT_EQ(rs.RecordCount(), 1);
    EXPECT_EQ(rs.Text("uid"), "P1");
    EXPECT_EQ(rs.Text("company"), "Acme Inc");
    EXPECT_EQ(rs.Text("notes"), "call; then | fax");
    // Only the digits are stored, without the brackets, the space and the dash that the mask
    // shows.
    EXPECT_EQ(rs.Text("hphone"), "5551234567");
    EXPECT_EQ(rs.Text("wphone"), "555765432112345");
    EXPECT_EQ(rs.Text("emailaddress"), "on@example.org");
}

TEST_F(ContactTest, ThePhoneBoxesTakeTheSitesMask) {
    {
        auto w = Open(QStringLiteral("0"));
        EXPECT_EQ(w->txthphone->InputMask(), "(###) ###-####");
        EXPECT_EQ(w->txtfax->InputMask(), "(###) ###-####");
        EXPECT_EQ(w->txtwphone->InputMask(), "(###) ###-#### #####");
        // A text that already has the mask's punctuation is accepted as well, and Text() gives
        // back the digits alone.
        w->txthphone->SetText(QStringLiteral("(555) 123-4567"));
        EXPECT_EQ(w->txthphone->Text(), "5551234567");
    }
    // The mask is cleared before the next dialog is built, since the boxes receive it when the
    // dialog opens.
    State().PhoneMask.clear();
    auto w = Open(QStringLiteral("0"));
    for (auto* box : {w->txthphone, w->txtfax, w->txtmphone, w->txtpager}) EXPECT_EQ(box->InputMask(), "");
    // The work phone's mask is the site's mask followed by a space and five places for the
    // extension. With no site mask only that last part remains.
    EXPECT_EQ(w->txtwphone->InputMask(), " #####");
}

// Digits typed after a click into the middle of an empty phone box are all stored; a box left
// short is refused at OK and nothing is written.
TEST_F(ContactTest, PhoneDigitsTypedAfterAClickIntoTheBoxAreAllStored) {
    auto w = Open(QStringLiteral("0"));
    w->show();
    // Clicks at a position need a window that is really on the screen. If it does not appear, the
    // rest would fail for the wrong reason, so the test stops here.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(w.get()));
    QTest::keyClicks(w->txtlname, QStringLiteral("Okafor"));
    vl::test::ClickAndType(w->txthphone, 0.5, QStringLiteral("5551234567"));
    // Five digits of ten, which leaves "(555) 98_-____" in the box. The message below quotes it in
    // that form.
    vl::test::ClickAndType(w->txtfax, 0.9, QStringLiteral("55598"));
    ui().ExpectMessage(QStringLiteral("The number \"(555) 98_-____\" is incomplete. Type all of its digits or leave the box "
                                      "empty."),
                       QStringLiteral("Incomplete Number"), vbOK, vbExclamation);
    w->cmdOk->click();
    // One incomplete number stops the whole save, although the name and the home phone were fine.
    EXPECT_EQ(Count(QStringLiteral("SELECT count(*) FROM ContactList")), 0);
    EXPECT_NE(w->result(), QDialog::Accepted);

    // The click lands elsewhere in the box, yet the digits continue after those already there:
    // 55598 and 76543 give 5559876543.
    vl::test::ClickAndType(w->txtfax, 0.5, QStringLiteral("76543"));
    w->cmdOk->click();
    vl::db::Recordset rs = db().Query(QStringLiteral("SELECT hphone, fax FROM ContactList WHERE lname = 'Okafor'"));
    ASSERT_EQ(rs.RecordCount(), 1);
    EXPECT_EQ(rs.Text("hphone"), "5551234567");
    EXPECT_EQ(rs.Text("fax"), "5559876543");
}

TEST_F(ContactTest, EditingWritesTheRowAndKeepsItsOwner) {
    const auto cid = AddContact(QStringLiteral("P1"), QStringLiteral("Smith"), QStringLiteral("Ann"));
    auto w = Open(QString::number(cid));
    EXPECT_EQ(w->txtlname->text(), "Smith");
    EXPECT_EQ(w->txtco->text(), "Acme");
    EXPECT_EQ(w->txtnotes->toPlainText(), "line 1");
    EXPECT_EQ(w->txtcity->text(), "");  // Null reads as empty
    // Filling the boxes from the row must not count as a change by the user.
    EXPECT_FALSE(w->DataChanged());
    // The row's owner is stored as "P1". The update has to find it for "p1" and must leave uid
    // alone; the query below would otherwise return "p1" or the old city.
    State().UserId = QStringLiteral("p1");  // ids compare without letter case
    w->txtcity->setText(QStringLiteral("Springfield"));
    w->cmdOk->click();
    EXPECT_EQ(Text(QStringLiteral("SELECT uid || ':' || city || ':' || lname FROM ContactList WHERE cid = ?"), {cid}),
              "P1:Springfield:Smith");
}

TEST_F(ContactTest, AContactThatIsGoneOrNotTheUsersIsNotWritten) {
    const auto theirs = AddContact(QStringLiteral("P2"), QStringLiteral("Brown"), QStringLiteral("Bob"));
    // A contact of another user is reported just like one that does not exist. The message is
    // queued before Open because loading takes place in the constructor.
    ui().ExpectMessage(kNotFound, QStringLiteral("Veltrane"), vbOK, vbInformation);
    auto w = Open(QString::number(theirs));
    // OK is off and the boxes stay empty, so nothing of the other user's contact is shown and
    // nothing can be written over it.
    EXPECT_FALSE(w->cmdOk->isEnabled());
    EXPECT_TRUE(w->txtlname->text().isEmpty());

    // Removed between opening and OK.
    const auto mine = AddContact(QStringLiteral("P1"), QStringLiteral("Smith"), QStringLiteral("Ann"));
    auto e = Open(QString::number(mine));
    // Deleted through the second connection, so the open dialog does not know of it.
    other().Execute(QStringLiteral("DELETE FROM ContactList WHERE cid = ?"), {mine});
    // The edit sets the changed flag, so that OK really tries to write and meets the missing row.
    e->txtcity->setText(QStringLiteral("Springfield"));
    ui().ExpectMessage(kNotFound, QStringLiteral("Veltrane"), vbOK, vbInformation);
    e->cmdOk->click();
    // The dialog closes here, unlike after a database failure, since another try could not bring
    // the row back. Nor is the contact inserted anew, as the count below shows.
    EXPECT_EQ(e->result(), QDialog::Accepted);
    EXPECT_EQ(Count(QStringLiteral("SELECT count(*) FROM ContactList WHERE uid = 'P1'")), 0);
}

TEST_F(ContactTest, FailuresKeepTheDialogAndTheInput) {
    auto w = Open(QStringLiteral("0"));
    w->txtlname->setText(QStringLiteral("Smith"));
    // The dialog has to be shown, because the test tells from isVisible() whether OK closed it.
    w->show();
    vl::db::FailNextStatement(QStringLiteral("INSERT INTO ContactList"));
    ui().ExpectMessage(QStringLiteral("Error saving contact. injected failure"), QStringLiteral("Error"), vbOK, vbExclamation);
    w->cmdOk->click();
    // A failed insert leaves the dialog open with its input, so the same OK can simply be pressed
    // again.
    EXPECT_TRUE(w->isVisible());
    EXPECT_EQ(w->txtlname->text(), "Smith");
    w->cmdOk->click();  // tried again, it is saved
    EXPECT_FALSE(w->isVisible());
    EXPECT_EQ(Count(QStringLiteral("SELECT count(*) FROM ContactList WHERE lname = 'Smith'")), 1);

    const auto cid = AddContact(QStringLiteral("P1"), QStringLiteral("Brown"), QStringLiteral("Bob"));
    // The text includes the condition on cid, so it fits the query that loads one contact.
    vl::db::FailNextStatement(QStringLiteral("FROM ContactList WHERE cid"));
    ui().ExpectMessage(QStringLiteral("Error loading contact. injected failure"), QStringLiteral("Error"), vbOK);
    auto e = Open(QString::number(cid));
    // Without the loaded values, saving would write empty boxes over the row, so OK is off.
    EXPECT_FALSE(e->cmdOk->isEnabled());
}

}  // namespace vl::lists::test

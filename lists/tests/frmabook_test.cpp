// The address book against the real server: the four groups listed, the commands of each
// group, find, the contacts created, edited and deleted through the contact editor, the
// printout read back from PDF, and the e-mail link handed to the launch seam.

#include "lists/tests/ListsTest.h"

#include "lists/frmabook.h"
#include "lists/frmcontact.h"
#include "platform/controls/ctList.h"
#include "testsupport/TempFolder.h"

#include <QAction>
#include <QComboBox>
#include <QFileInfo>
#include <QLineEdit>
#include <QPrintDialog>
#include <QPrinter>
#include <QProcess>
#include <QProgressBar>
#include <QPushButton>
#include <QToolButton>
#include <gtest/gtest.h>

// Rows are written with designated initializers that leave the other fields at their defaults.
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"

namespace vl::lists::test {

using vl::core::State;
using namespace vl::ui;

// Drives the address book window against database rows and compares its cells and command states
// as plain strings. The window lists the personal contacts when it is made and reads a group again
// when the group changes, so tests insert rows before one of these moments. Expected messages and
// dialogs are scripted through ui() before the action that raises them. Changes to State(), such
// as the access type, are made before the window is built.
class AbookTest : public ListsTest {
protected:
    struct Contact {
        // The provider the fixture signs in, so a test names a uid only for somebody else's
        // contact.
        QString uid = QStringLiteral("P1");
        QString last;
        QString first;
        QString company;
        QString address;
        QString hphone;
        QString wphone;
        QString email;
    };
    // RETURNING hands the new cid to Insert, which reads the first field of the first row.
    std::int32_t AddContact(const Contact& c) {
        return Insert(QStringLiteral("INSERT INTO ContactList (uid, lname, fname, company, address, hphone, wphone, "
                                     "emailaddress) VALUES (?, ?, ?, ?, ?, ?, ?, ?) RETURNING cid"),
                      {c.uid, c.last, c.first, c.company, c.address, c.hphone, c.wphone, c.email});
    }
    // The current episode and the episode rows are given separately, so a patient can have a
    // current number without a matching incident_hx row. The second phone number has blanks around
    // it to show that the list trims before it applies the mask.
    void AddPatient(const QString& id, const QString& last, const QString& first, const QString& provider, int archive,
                    int currentEpisode, std::initializer_list<int> episodes) {
        db().Execute(QStringLiteral("INSERT INTO patient_info (id, last_name, first_name, provider_id, archive, incident_nbr, "
                                    "telephone_h, Other_Phone, Other_Phone_Type) VALUES (?, ?, ?, ?, ?, ?, '5550001111', "
                                    "' 5552223333 ', 'Cell')"),
                     {id, last, first, provider, archive, currentEpisode});
        for (int e : episodes)
            db().Execute(QStringLiteral("INSERT INTO incident_hx (patient_id, incident_nbr) VALUES (?, ?)"), {id, e});
    }
    // Rows count from 0 but columns from 1, so column 1 is the name.
    static QStringList Column(const vl::controls::ctList& list, int column) {
        QStringList cells;
        for (int r = 0; r < list.ListCount(); ++r) cells << list.CellText(r, column);
        return cells;
    }
    // Enabled state of Print, E-Mail, New, Edit, Delete as "PENED" letters, "-" for disabled.
    static QString Commands(const frmabook& w) {
        QString s;
        // E stands for both E-Mail and Edit, so the position tells them apart: "-E---" is E-Mail
        // and "---E-" is Edit.
        const char letters[] = "PENED";
        const int order[] = {0, 1, 2, 3, 4};
        for (int i : order) s += w.btn[i]->isEnabled() ? QLatin1Char(letters[i]) : QLatin1Char('-');
        // Each command exists as a button and as a menu item. If the two disagree, the suffix
        // makes the comparison fail in whichever test asked, so no test has to check the menus
        // itself.
        const bool menusMatch = w.mnuFPrint->isEnabled() == w.btn[0]->isEnabled() &&
                                w.mnuFemail->isEnabled() == w.btn[1]->isEnabled() &&
                                w.mnuFNew->isEnabled() == w.btn[2]->isEnabled() &&
                                w.mnuFEdit->isEnabled() == w.btn[3]->isEnabled() &&
                                w.mnuFDelete->isEnabled() == w.btn[4]->isEnabled();
        return menusMatch ? s : s + QStringLiteral(" (menus differ)");
    }
    // Goes through the combo box as a user would. Picking the group already shown changes no index
    // and so loads nothing.
    static void Pick(frmabook& w, int group) { w.cbogroups->setCurrentIndex(group); }
};

TEST_F(AbookTest, PersonalContactsAreTheUsersOwnLaidOutForReading) {
    AddContact({.last = "Smith", .first = "Ann", .company = "Acme", .address = "1 Main St\r\nSuite 2", .hphone = "5551234567",
                .wphone = "555765432112345", .email = "ann@example.org"});
    AddContact({.last = "Adams", .first = ""});
    AddContact({.last = "", .first = "Zed"});
    // Belongs to another user and must be missing from the list below.
    AddContact({.uid = "P2", .last = "Other", .first = "User"});
    frmabook w;
    EXPECT_EQ(w.windowTitle(), "Address Book");
    EXPECT_EQ(w.cbogroups->currentText(), "Personal");
    const vl::controls::ctList& list = *w.ctList1;
    EXPECT_EQ(list.ColumnCount(), 11);
    EXPECT_EQ(list.ColumnCaption(11), "E-Mail");
    // Without a last name the cell stays empty, even though the first name is Zed; without a first
    // name the comma and blank remain. The empty cell sorts first.
    EXPECT_EQ(Column(list, 1), (QStringList{"", "Adams, ", "Smith, Ann"}));
    // The line break in the address becomes ", ". Of the 15 digits of the work phone, the first
    // ten fill the mask as (555) 765-4321 and the other five follow after a blank as 12345.
    EXPECT_EQ(list.RowText(2),
              "Smith, Ann;Acme;1 Main St, Suite 2;;;;(555) 123-4567;(555) 765-4321 12345;;;ann@example.org");
    // The first row is selected on opening, which is why the commands for a single contact are on.
    EXPECT_EQ(list.ListIndex(), 0);
    EXPECT_EQ(Commands(w), "PENED");
    EXPECT_EQ(w.pnlprogress->value(), 0);
    w.btn[5]->click();
    ASSERT_EQ(ui().Helps().size(), 1);
    EXPECT_EQ(ui().Helps()[0].context, 3);
}

TEST_F(AbookTest, EachGroupListsItsRowsWithItsCommands) {
    // Must be set before the window is made; the group caption is built from it and becomes
    // "Clients".
    State().WordUsage = QStringLiteral("Client");
    // This patient belongs to P2 and is still listed, because the fixture signs in with access
    // type 2. The blanks around the names are trimmed.
    AddPatient("AA1", " Brown ", " Bob ", "P2", 0, 1, {1});
    // Archived, so it must not appear although P1 is its provider.
    AddPatient("AA2", "Archived", "Al", "P1", 1, 1, {1});
    db().Execute(QStringLiteral("INSERT INTO ref_source_info (ref_name, contact, telephone, archive) VALUES "
                                "(' Dr. Hill ', 'Jo', '5559998888', 0), ('Closed Clinic', '', '', 1)"));
    db().Execute(QStringLiteral("INSERT INTO insurance_info (ins_name, fax) VALUES ('Blue Plan', '5554443333')"));
    frmabook w;
    EXPECT_EQ(w.cbogroups->itemText(1), "Clients");
    EXPECT_EQ(Commands(w), "--N--");  // no personal contacts: only New

    Pick(w, frmabook::Patients);
    EXPECT_EQ(w.ctList1->ColumnCaption(8), "Other Phone Type");
    EXPECT_EQ(w.ctList1->RowText(0), "Brown, Bob;;;;;(555) 000-1111;;Cell;(555) 222-3333");
    // Patients are identified by a text id kept in the row's tag, while contacts keep a numeric
    // key in RowData.
    EXPECT_EQ(w.ctList1->RowTag(0), "AA1");
    EXPECT_EQ(Commands(w), "P----");
    w.ctList1->SetListIndex(0);
    w.ctList1_DblClick();  // nothing opens in other groups

    Pick(w, frmabook::Referrals);
    EXPECT_EQ(Column(*w.ctList1, 1), QStringList{"Dr. Hill"});
    EXPECT_EQ(w.ctList1->CellText(0, 4), "(555) 999-8888");
    EXPECT_EQ(Commands(w), "P----");

    Pick(w, frmabook::Insurers);
    EXPECT_EQ(w.ctList1->RowText(0), "Blue Plan;;;;(555) 444-3333");
    EXPECT_EQ(Commands(w), "P----");

    db().Execute(QStringLiteral("DELETE FROM insurance_info"));
    // The combo box already stands on the insurers, so the test leaves the group and comes back to
    // cause a new read.
    Pick(w, frmabook::Referrals);
    Pick(w, frmabook::Insurers);  // read again on every change
    EXPECT_EQ(w.ctList1->ListCount(), 0);
    EXPECT_EQ(Commands(w), "-----");
}

// The signed-in provider is P1. P01 is listed as an own patient with an episode, and P03 through a
// grant. P02 and P04 drop out because their current episode, 1 and 3, has no incident_hx row. P05
// is both own and granted but appears once, and P06 is neither.
TEST_F(AbookTest, BelowAccessTypeOneOnlyTheShownProvidersPatientsAreListed) {
    AddPatient("P01", "Own", "Episode", "P1", 0, 1, {1});
    AddPatient("P02", "Own", "NoEpisode", "P1", 0, 1, {});
    AddPatient("P03", "Granted", "Current", "P2", 0, 2, {1, 2});
    AddPatient("P04", "Granted", "Old", "P2", 0, 3, {1});
    AddPatient("P05", "Both", "Ways", "P1", 0, 1, {1});
    AddPatient("P06", "Someone", "Else", "P2", 0, 1, {1});
    // The grants are written with a lower-case provider id, so the match with P1 must ignore
    // letter case.
    for (const char* id : {"P03", "P04", "P05"})
        db().Execute(QStringLiteral("INSERT INTO PatientAccess (patientid, providerid) VALUES (?, 'p1')"),
                     {QString::fromLatin1(id)});
    State().UserAccessType = 0;
    {
        frmabook w;
        Pick(w, frmabook::Patients);
        EXPECT_EQ(Column(*w.ctList1, 1), (QStringList{"Both, Ways", "Granted, Current", "Own, Episode"}));
    }
    State().UserAccessType = 1;
    frmabook w;
    Pick(w, frmabook::Patients);
    // From access type 1 on, all six are listed, including those without a row for their current
    // episode.
    EXPECT_EQ(w.ctList1->ListCount(), 6);
}

TEST_F(AbookTest, FindSelectsTheFirstNameThatStartsWithTheText) {
    for (const char* last : {"Adams", "Baker", "Bates", "Carter"}) AddContact({.last = last, .first = "X"});
    frmabook w;
    // Letter case does not count: "bA" fits Baker at index 1, and the longer "bAT" moves on to
    // Bates at index 2.
    w.Text1->setText(QStringLiteral("bA"));
    EXPECT_EQ(w.ctList1->ListIndex(), 1);
    w.Text1->setText(QStringLiteral("bAT"));
    EXPECT_EQ(w.ctList1->ListIndex(), 2);
    // Text that fits no name leaves the selection where it was, while clearing the field goes back
    // to the first row.
    w.Text1->setText(QStringLiteral("zz"));
    EXPECT_EQ(w.ctList1->ListIndex(), 2);
    w.Text1->clear();
    EXPECT_EQ(w.ctList1->ListIndex(), 0);
}

TEST_F(AbookTest, NewEditAndDeleteGoThroughTheContactEditor) {
    frmabook w;
    QString tagAtOpening;
    ui().ExpectDialog(QStringLiteral("frmcontact"), [&](QDialog* d) {
        auto* c = static_cast<frmcontact*>(d);
        // Read while the editor is open, since this is the value the window hands to it: "0" for a
        // new contact, the cid for an existing one.
        tagAtOpening = w.HandOverTag();
        c->txtlname->setText(QStringLiteral("Young"));
        c->txtfname->setText(QStringLiteral("Amy"));
        c->cmdOk_Click();
        return c->result();
    });
    w.btn[2]->click();
    EXPECT_EQ(tagAtOpening, "0");
    // Insert also serves to fetch a number with a plain SELECT, here the key the editor gave the
    // new contact.
    const std::int32_t young = Insert(QStringLiteral("SELECT cid FROM ContactList WHERE lname = 'Young' AND uid = 'P1'"), {});
    // Written straight to the table, so the window doesn't know of it yet. It turns up after the
    // cancelled editor below, which shows that the list is read again on cancel too.
    AddContact({.last = "Moore", .first = "Max"});
    w.btn[2]->setProperty("Tag", QString());
    ui().ExpectDialog(QStringLiteral("frmcontact"), [](QDialog* d) {
        static_cast<frmcontact*>(d)->cmdcancel->click();
        return int(QDialog::Rejected);
    });
    w.mnuFNew->trigger();
    EXPECT_EQ(Column(*w.ctList1, 1), (QStringList{"Moore, Max", "Young, Amy"}));
    EXPECT_EQ(Commands(w), "PENED");

    // Renamed so that it moves up: it is selected again in its new place.
    w.ctList1->SetListIndex(1);
    ui().ExpectDialog(QStringLiteral("frmcontact"), [&](QDialog* d) {
        auto* c = static_cast<frmcontact*>(d);
        tagAtOpening = w.HandOverTag();
        EXPECT_EQ(c->txtlname->text(), "Young");
        // Moves the contact from index 1 to index 0, so keeping the old position would select
        // Moore instead.
        c->txtlname->setText(QStringLiteral("Abbott"));
        c->cmdOk_Click();
        return c->result();
    });
    w.ctList1_DblClick();
    EXPECT_EQ(tagAtOpening, QString::number(young));
    EXPECT_EQ(Column(*w.ctList1, 1), (QStringList{"Abbott, Amy", "Moore, Max"}));
    EXPECT_EQ(w.ctList1->ListIndex(), 0);
    EXPECT_EQ(w.ctList1->RowData(0), young);

    // Answering No must leave both contacts in the table.
    ui().ExpectMessage(QStringLiteral("Are you sure you want to delete this contact."), QStringLiteral("Delete Contact"),
                       vbNo, vbYesNo);
    w.btn[4]->click();
    EXPECT_EQ(Count(QStringLiteral("SELECT count(*) FROM ContactList")), 2);
    // No row is picked between the two deletes, so the window itself must select a remaining
    // contact after the first one.
    for (int i = 0; i < 2; ++i) {
        ui().ExpectMessage(QStringLiteral("Are you sure you want to delete this contact."), QStringLiteral("Delete Contact"),
                           vbYes);
        w.mnuFDelete->trigger();
    }
    EXPECT_EQ(Count(QStringLiteral("SELECT count(*) FROM ContactList")), 0);
    EXPECT_EQ(w.ctList1->ListCount(), 0);
    EXPECT_EQ(Commands(w), "--N--");
}

TEST_F(AbookTest, AFailedDeleteIsToldAndTheContactStays) {
    AddContact({.last = "Smith", .first = "Ann"});
    frmabook w;
    // Makes the next statement containing this text fail. The error text "injected failure" then
    // ends the expected message.
    vl::db::FailNextStatement(QStringLiteral("DELETE FROM ContactList"));
    ui().ExpectMessage(QStringLiteral("Are you sure you want to delete this contact."), QStringLiteral("Delete Contact"), vbYes);
    ui().ExpectMessage(QStringLiteral("Error deleting contact. injected failure"), QStringLiteral("Error"), vbOK, vbExclamation);
    w.btn[4]->click();
    EXPECT_EQ(w.ctList1->ListCount(), 1);
    EXPECT_EQ(Count(QStringLiteral("SELECT count(*) FROM ContactList")), 1);
}

TEST_F(AbookTest, ALoadThatFailsIsToldWithItsGroup) {
    AddContact({.last = "Smith", .first = "Ann"});
    // Armed before the window exists, because the constructor already loads the personal contacts.
    vl::db::FailNextStatement(QStringLiteral("FROM ContactList"));
    ui().ExpectMessage(QStringLiteral("Error loading contact list. injected failure"), QStringLiteral("Error"), vbOK,
                       vbExclamation);
    frmabook w;
    // New needs no row and stays on in the personal group even after a failed load.
    EXPECT_EQ(Commands(w), "--N--");
    const std::pair<int, const char*> groups[] = {{frmabook::Patients, "Error loading patient list. injected failure"},
                                                   {frmabook::Referrals, "Error loading referral source list. injected failure"},
                                                   {frmabook::Insurers, "Error loading insurance list. injected failure"}};
    for (const auto& [group, text] : groups) {
        // The text has to match the query of the group about to be picked, or the failure would
        // not strike that load.
        vl::db::FailNextStatement(group == frmabook::Patients ? QStringLiteral("FROM patient_info")
                                  : group == frmabook::Referrals ? QStringLiteral("FROM ref_source_info")
                                                                 : QStringLiteral("FROM insurance_info"));
        ui().ExpectMessage(QString::fromLatin1(text), QStringLiteral("Error"), vbOK);
        Pick(w, group);
        // The other groups offer no New, so a failed load leaves them without any command.
        EXPECT_EQ(Commands(w), "-----");
    }
}

TEST_F(AbookTest, EMailHandsAnEncodedAddressToTheMailProgram) {
    AddContact({.last = "A", .email = "ann+appt@example.org"});
    AddContact({.last = "B", .email = ""});
    AddContact({.last = "C", .email = QStringLiteral("bad\r\nBcc: x@example.org")});
    frmabook w;
    w.btn[1]->click();
    // The plus sign is encoded as %2B because some programs read a bare plus as a blank; the @
    // stays as it is.
    ASSERT_EQ(ui().Opened(), QStringList{"mailto:ann%2Bappt@example.org"});

    w.ctList1->SetListIndex(1);
    w.mnuFemail->trigger();  // no address: nothing
    EXPECT_EQ(ui().Opened().size(), 1);

    // An address with a line break is refused with a message and no link is opened, so the count
    // stays at 1.
    w.ctList1->SetListIndex(2);
    ui().ExpectMessage(QStringLiteral("The e-mail address of this contact contains control characters. Correct it before "
                                      "sending."),
                       QStringLiteral("E-Mail"), vbOK, vbExclamation);
    w.btn[1]->click();
    EXPECT_EQ(ui().Opened().size(), 1);

    w.ctList1->SetListIndex(0);
    // The reason given here must come back at the end of the message shown to the user.
    ui().FailOpens(QStringLiteral("no mail program"));
    ui().ExpectMessage(QStringLiteral("Unable to open the e-mail program. no mail program"), QStringLiteral("E-Mail"), vbOK);
    w.btn[1]->click();
}

namespace {

// Turns a PDF into text with the external pdftotext tool: "-layout" keeps the line arrangement and
// the final "-" sends the result to standard output. A missing tool, a timeout of 30 seconds or an
// error code fails the test and gives an empty string.
QString PdfText(const QString& pdf) {
    QProcess process;
    process.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), pdf, QStringLiteral("-")});
    if (!process.waitForFinished(30000) || process.exitCode() != 0) {
        ADD_FAILURE() << "pdftotext failed: " << process.readAllStandardError().toStdString();
        return QString();
    }
    return QString::fromUtf8(process.readAllStandardOutput());
}

}  // namespace

TEST_F(AbookTest, ThePrintedListHasACaptionedLinePerCellAndPageNumbers) {
    // The first entry has a line break in its address, and the second has nothing but a name, to
    // show how empty cells are printed.
    db().Execute(QStringLiteral("INSERT INTO ref_source_info (ref_name, contact, address, telephone, archive) VALUES "
                                "('Dr. Hill', 'Jo Hill', '9 Elm St\r\nFloor 3', '5559998888', 0), ('Lee Clinic', '', '', '', 0)"));
    frmabook w;
    Pick(w, frmabook::Referrals);
    vl::test::TempFolder folder;
    const QString pdf = folder.File(QStringLiteral("referrals.pdf"));
    // The callback plays the user's part in the print dialog: it points the dialog's own printer
    // at a PDF file and accepts. With any other kind of dialog it rejects, and the check for the
    // file then stops the test.
    ui().ExpectDialog(QStringLiteral("PrintDialog"), [&](QDialog* d) {
        auto* dialog = qobject_cast<QPrintDialog*>(d);
        if (!dialog) return int(QDialog::Rejected);
        dialog->printer()->setOutputFormat(QPrinter::PdfFormat);
        dialog->printer()->setOutputFileName(pdf);
        return int(QDialog::Accepted);
    });
    w.btn[0]->click();
    ASSERT_TRUE(QFileInfo::exists(pdf));
    QStringList lines;
    // Trimming removes the indentation kept by the layout mode and the form feed at the end of a
    // page.
    for (const QString& l : PdfText(pdf).split(QLatin1Char('\n'))) lines << l.trimmed();
    // A blank line after each entry.
    EXPECT_TRUE(lines.join(QLatin1Char('\n')).contains(QStringLiteral("Phone: (555) 999-8888\n\nName: Lee Clinic\n\n")));
    // Only now may the blank lines go, since the check before this one depends on them.
    lines.removeAll(QString());
    // Lee Clinic has a single line because empty cells are left out, and the page number closes
    // the page.
    EXPECT_EQ(lines, (QStringList{"Referral Sources List", "Name: Dr. Hill", "Contact: Jo Hill", "Address: 9 Elm St, Floor 3",
                                  "Phone: (555) 999-8888", "Name: Lee Clinic", "Page 1"}));
}

}  // namespace vl::lists::test

// The note-type chooser's lists and separator, and the electronic signature with its
// password check and the import of the signature page.

#include "output/tests/OutputTest.h"

#include "core/scrambler.h"
#include "notes/frmSNoteType.h"
#include "notes/frmesign.h"
#include "core/settings.h"
#include "platform/win/InstallSettings.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <cstdio>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <fcntl.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

namespace vl::notes::test {

using vl::core::State;
using vl::output::test::OutputTest;

// Fixture for the chooser tests. It replaces both source tables with a few known rows, so a test
// can compare the whole list, order included, instead of looking for single entries.
class ChooserTest : public OutputTest {
protected:
    void SetUp() override {
        OutputTest::SetUp();
        // Both tables are emptied first, since a leftover row would appear in the list and break
        // the exact comparisons and the row numbers used by the tests.
        db().Execute(QStringLiteral("DELETE FROM DocNewMenu"));
        db().Execute(QStringLiteral("DELETE FROM NoteTypes"));
        // Discharge is the one type with ApplyAuths 0. The expected list lacks it, which shows
        // that such types are left out.
        db().Execute(QStringLiteral(
            "INSERT INTO NoteTypes (NoteTypeID, NoteType, ApplyAuths) VALUES (1, 'Progress Note', 1), (2, 'Intake', 1), "
            "(3, 'Discharge', 0), (8, 'Missed Appointment', 1)"));
        // The uid values differ in letter case on purpose: the row of 'p1' must be listed for the
        // user just like those of 'P1'. 'A Discharge' belongs to the user but points to type 3, so
        // it must drop out, and 'Not Mine' drops out because it is another user's.
        db().Execute(QStringLiteral("INSERT INTO DocNewMenu (NoteName, NoteId, uid) VALUES ('My Progress', 1, 'p1'), "
                                    "('A Discharge', 3, 'P1'), ('Everyday Intake', 2, 'P1'), ('Not Mine', 1, 'P2')"));
    }
    // Flattens the list to "text=id" strings, with the id taken from the item's UserRole data, so
    // that one comparison checks caption, id and order together. The separator reads as its
    // hyphens followed by "=0".
    static QStringList Items(const frmSNoteType& f) {
        QStringList items;
        for (int i = 0; i < f.List1->count(); ++i)
            items << f.List1->item(i)->text() + QLatin1Char('=') + f.List1->item(i)->data(Qt::UserRole).toString();
        return items;
    }
};

TEST_F(ChooserTest, ListsTheUsersTypesASeparatorAndEveryType) {
    // A choice left over from an earlier use. Load must reset it to 0, or a chooser closed without
    // a choice would hand the old type to its caller.
    State().ChosenNoteType = 5;
    frmSNoteType form;
    form.Load();
    EXPECT_EQ(State().ChosenNoteType, 0);
    // The user's entries come first, sorted by name although 'My Progress' was inserted before
    // 'Everyday Intake'. Then come the separator of 45 hyphens and the general types, also by name
    // and not by id: 2, 8, 1.
    EXPECT_EQ(Items(form), (QStringList{QStringLiteral("Everyday Intake=2"), QStringLiteral("My Progress=1"),
                                        QString(45, QLatin1Char('-')) + QStringLiteral("=0"), QStringLiteral("Intake=2"),
                                        QStringLiteral("Missed Appointment=8"), QStringLiteral("Progress Note=1")}));
}

TEST_F(ChooserTest, OkStoresOnlyARealTypeAndCancelLeavesNone) {
    frmSNoteType form;
    form.Load();
    // With no current row OK must neither store a type nor close the dialog; result() stays at 0,
    // which is also QDialog::Rejected. The same form is used on below, so a refused OK has to
    // leave it working.
    form.cmdOK->click();  // nothing selected
    EXPECT_EQ(form.result(), 0);
    form.List1->setCurrentRow(2);  // the separator
    form.cmdOK->click();
    EXPECT_EQ(form.result(), 0);
    EXPECT_EQ(State().ChosenNoteType, 0);
    // Row 3 is the first one after the separator, "Intake=2", so OK stores 2: the item's id and
    // not its row number.
    form.List1->setCurrentRow(3);
    form.cmdOK->click();
    EXPECT_EQ(State().ChosenNoteType, 2);
    EXPECT_EQ(form.result(), int(QDialog::Accepted));

    // A double click has to choose like OK does. The signal is emitted directly, so no mouse
    // position is needed; row 1 is "My Progress=1".
    frmSNoteType twice;
    twice.Load();
    twice.List1->setCurrentRow(1);
    emit twice.List1->itemDoubleClicked(twice.List1->item(1));
    EXPECT_EQ(State().ChosenNoteType, 1);

    // The double click above left ChosenNoteType at 1. The 0 expected at the end therefore proves
    // that Load cleared it and that Cancel stored nothing, even with a row selected.
    frmSNoteType cancelled;
    cancelled.Load();
    cancelled.List1->setCurrentRow(0);
    cancelled.cmdCancel->click();
    EXPECT_EQ(State().ChosenNoteType, 0);
}

// Fixture for the signature tests: a user P1 who may sign, an unsigned note and a configured page
// address. Each test then changes the one condition it is about.
class SignTest : public OutputTest {
protected:
    void SetUp() override {
        OutputTest::SetUp();
        // The passwords table holds the scrambled form, while the tests type the plain text into
        // the form. The ASSERT must come before *stored, because dereferencing an empty optional
        // is undefined.
        const auto stored = vl::core::ScrambleText(5, QStringLiteral("Secret1"));
        ASSERT_TRUE(stored.has_value());
        db().Execute(QStringLiteral("INSERT INTO passwords (pswd_user_id, pswd_password, pswd_type_of_access, pswd_screen_access) "
                                    "VALUES ('P1', ?, 1, '000000003')"),
                     {*stored});
        noteId = AddSessionNote();
        // Level 2 is the lowest that may sign, as the table of levels further down shows; levels 0
        // and 1 are refused.
        State().NoteAccess = 2;
        AddPreference(QString::fromLatin1(vl::core::kAllUsersId), QStringLiteral("Notes"), QStringLiteral("SignURL"),
                      QStringLiteral("https://sign.example.org/veltmark/vlsign.aspx"));
    }
    // Adds an unsigned missed appointment note (type 8) of patient PT1 and returns its id. Tests
    // that loop over cases take a new one for each pass, because a note that was signed once
    // refuses a second signature.
    std::int32_t AddSessionNote() {
        return static_cast<std::int32_t>(
            db().Query(QStringLiteral("INSERT INTO sessions (stype, Patient, providerid) VALUES (8, 'PT1', 'P1') RETURNING id"))
                .Int(QStringLiteral("id")));
    }
    // The signature kept in the note's own row, which signing must keep in step with
    // SessionSignatures. An unsigned note has NULL there, and that reads as an empty string.
    QString SignatureOf(std::int32_t id) {
        return db().Query(QStringLiteral("SELECT SignatureName FROM sessions WHERE id = ?"), {id}).Text("SignatureName");
    }
    // The signature page as the web page leaves it: a new file put in place.
    QString WritePage(const QByteArray& text) {
        // The text goes to a side file that is then renamed over my.sig. The rename replaces an
        // earlier page in one step, so no half-written page is ever at that name and the result is
        // a new file, not the old one rewritten.
        folder.Write(QStringLiteral("scratch/my.sig.part"), text);
        const QString page = folder.File(QStringLiteral("scratch/my.sig"));
        // EXPECT rather than ASSERT, since a fatal assertion can only be used in a function
        // returning void.
        EXPECT_EQ(std::rename(QFile::encodeName(folder.File(QStringLiteral("scratch/my.sig.part"))).constData(),
                              QFile::encodeName(page).constData()),
                  0);
        return page;
    }
    // The note made by SetUp, for tests that need just one.
    std::int32_t noteId = 0;
};

const QString kTitle = QStringLiteral("Electronic Signature");

TEST_F(SignTest, AWrongPasswordSignsNothingAndTheRightOneImportsThePage) {
    // The order matters here: the page is opened first and written afterwards, because a file that
    // was there before the opening is not imported.
    frmesign form(noteId);
    form.cmdPage->click();
    EXPECT_EQ(ui().Opened(), QStringList{QStringLiteral("https://sign.example.org/veltmark/vlsign.aspx")});
    const QString page = WritePage("<signature strokes=\"12\"/>");
    form.txtPassword->setText(QStringLiteral("secret1"));  // case matters
    ui().ExpectMessage(QStringLiteral("The password is not correct."), QStringLiteral("Electronic Signature"), vl::ui::vbOK);
    EXPECT_FALSE(form.cmdSign_Click());
    // A wrong password is wiped from the field, so the next try starts empty. The page must also
    // survive that try, as the second signing below imports it.
    EXPECT_TRUE(form.txtPassword->text().isEmpty());
    EXPECT_EQ(Count(QStringLiteral("SELECT count(*) FROM SessionSignatures")), 0);
    EXPECT_TRUE(QFile::exists(page));

    form.txtPassword->setText(QStringLiteral("Secret1"));
    EXPECT_TRUE(form.cmdSign_Click());
    // One signing must leave one row that ties together the note, the signer's name and id, and
    // the page's text unchanged.
    vl::db::Recordset sig = db().Query(QStringLiteral("SELECT * FROM SessionSignatures"));
    ASSERT_EQ(sig.RecordCount(), 1);
    EXPECT_EQ(sig.Int("session_id"), noteId);
    EXPECT_EQ(sig.Text("signature_name"), QStringLiteral("Pat One"));
    EXPECT_EQ(sig.Text("provider_id"), QStringLiteral("P1"));
    EXPECT_EQ(sig.Text("signature"), QStringLiteral("<signature strokes=\"12\"/>"));
    EXPECT_EQ(sig.Field("signature_date").toDateTime(), QDateTime(Day(), QTime(8, 30)));
    // The name is stored twice, in SessionSignatures and in the note's own row, and both have to
    // agree.
    EXPECT_EQ(db().Query(QStringLiteral("SELECT SignatureName FROM sessions WHERE id = ?"), {noteId}).Text("SignatureName"),
              QStringLiteral("Pat One"));
    EXPECT_FALSE(QFile::exists(page));  // imported once, then gone
}

TEST_F(SignTest, AFailedSaveKeepsThePageAndANoteDeletedMeanwhileIsTold) {
    frmesign form(noteId);
    form.cmdPage->click();
    const QString page = WritePage("strokes");
    form.txtPassword->setText(QStringLiteral("Secret1"));
    // The failure is placed at the signature's insert, after the password has been accepted. The
    // page may be deleted only once the signature is stored; deleted earlier, the strokes would be
    // lost and a retry would sign without them.
    vl::db::FailNextStatement(QStringLiteral("INSERT INTO SessionSignatures"));
    ui().ExpectMessage(QStringLiteral("Error saving signature. injected failure"), QStringLiteral("Error"), vl::ui::vbOK);
    EXPECT_FALSE(form.cmdSign_Click());
    EXPECT_TRUE(QFile::exists(page));
    // NULL, not just empty: the failed insert must leave no trace in the note's row, or the note
    // would count as signed without a signature row.
    EXPECT_TRUE(db().Query(QStringLiteral("SELECT SignatureName FROM sessions WHERE id = ?"), {noteId}).Field("SignatureName").isNull());

    // The note vanishes while its form is still open. Signing must notice that the row is missing
    // and say so instead of storing a signature for no note, and the page stays on disk here too.
    db().Execute(QStringLiteral("DELETE FROM sessions"));
    form.txtPassword->setText(QStringLiteral("Secret1"));
    ui().ExpectMessage(QStringLiteral("This note no longer exists. Another user may have deleted it."),
                       QStringLiteral("Electronic Signature"), vl::ui::vbOK);
    EXPECT_FALSE(form.cmdSign_Click());
    EXPECT_TRUE(QFile::exists(page));
}

// Who signs with what: the right to write notes, a typed password that is the user's, and a
// note that nobody has signed yet.
TEST_F(SignTest, OnlyTheUsersPasswordAtNoteLevelTwoSignsAnUnsignedNote) {
    const QString noRight = QStringLiteral("You do not have permissions for this function.");
    // One row for each rule. An empty message means that signing must succeed; otherwise message
    // and title are those of the refusal, and the rest of the expectations follow from that.
    const struct {
        const char* name;
        int level;
        QString password;
        QString signedBefore;  // "" = not signed yet
        QString message, title;  // "" = signed
    } cases[] = {
        {"level 2", 2, QStringLiteral("Secret1"), QString(), QString(), QString()},
        {"level 3", 3, QStringLiteral("Secret1"), QString(), QString(), QString()},
        {"empty password", 2, QString(), QString(), QStringLiteral("Enter your password to sign."), kTitle},
        {"password in other letter case", 2, QStringLiteral("secret1"), QString(), QStringLiteral("The password is not correct."),
         kTitle},
        {"level 1", 1, QStringLiteral("Secret1"), QString(), noRight, QStringLiteral("Veltrane")},
        {"level 0", 0, QStringLiteral("Secret1"), QString(), noRight, QStringLiteral("Veltrane")},
        {"signed already", 3, QStringLiteral("Secret1"), QStringLiteral("Dr Other"),
         QStringLiteral("This note has already been signed by Dr Other."), kTitle},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A new note for each row, so that a signature given by one row cannot cause the refusal
        // in the next.
        const std::int32_t id = AddSessionNote();
        if (!c.signedBefore.isEmpty())
            db().Execute(QStringLiteral("UPDATE sessions SET SignatureName = ? WHERE id = ?"), {c.signedBefore, id});
        State().NoteAccess = static_cast<std::int16_t>(c.level);
        // The total is taken as well as the note's own count, so a row written for a wrong note
        // would be caught. For "signed already" both stay as they were: the note has 0 rows and
        // the total remains at before.
        const long long before = Count(QStringLiteral("SELECT count(*) FROM SessionSignatures"));
        frmesign form(id);
        form.txtPassword->setText(c.password);
        if (!c.message.isEmpty()) ui().ExpectMessage(c.message, c.title, vl::ui::vbOK);
        const bool signedNow = c.message.isEmpty();
        EXPECT_EQ(form.cmdSign_Click(), signedNow);
        EXPECT_EQ(Count(QStringLiteral("SELECT count(*) FROM SessionSignatures WHERE session_id = ?"), {id}), signedNow ? 1 : 0);
        EXPECT_EQ(Count(QStringLiteral("SELECT count(*) FROM SessionSignatures")), before + (signedNow ? 1 : 0));
        // A refusal leaves the note as it was: empty, or "Dr Other" where that was set before.
        EXPECT_EQ(SignatureOf(id), signedNow ? QStringLiteral("Pat One") : c.signedBefore);
        // SignedName tells only of a signature given through this form. For the note signed by Dr
        // Other it stays empty, so a caller can tell the two apart.
        EXPECT_EQ(form.SignedName(), signedNow ? QStringLiteral("Pat One") : QString());
        // No expected message may be left over, since it would otherwise be matched by a later row
        // and hide a missing one.
        EXPECT_EQ(ui().Pending(), 0);
    }
}

// Two users sign one note: the second signing waits for the first one's lock, then finds the
// signature and writes nothing over it.
TEST_F(SignTest, ASignatureGivenWhileSigningWaitsIsNotWrittenOver) {
    // The second connection plays the other user. Its transaction stays open after the update,
    // which keeps the note's row locked and the signature invisible to this connection.
    vl::db::Connection& them = other();
    them.Execute(QStringLiteral("BEGIN"));
    them.Execute(QStringLiteral("UPDATE sessions SET SignatureName = 'Dr Other' WHERE id = ?"), {noteId});
    them.Execute(QStringLiteral("INSERT INTO SessionSignatures (session_id, signature_type, signature_role, signature_name, "
                                "signature_order, provider_id) VALUES (?, 1, 'Provider', 'Dr Other', 1, 'P2')"),
                 {noteId});
    // Created before the other transaction commits, so the form starts from a note that looks
    // unsigned. Only a check made under the lock, while signing, can find the other signature.
    frmesign form(noteId);
    form.txtPassword->setText(QStringLiteral("Secret1"));
    {
        // Commits the other transaction once the signing is blocked by it. The signing runs on
        // this thread, so without the helper nothing would ever release the lock.
        vl::test::CommitWhenBlocked first(them);
        ui().ExpectMessage(QStringLiteral("This note has already been signed by Dr Other."), kTitle, vl::ui::vbOK);
        EXPECT_FALSE(form.cmdSign_Click());
        // Without this check the test would also pass if the commit came before the signing
        // started, and the race would not have been tested.
        EXPECT_TRUE(first.Waited()) << "the second signing waits for the first one's lock";
    }
    EXPECT_EQ(form.OtherSignature(), QStringLiteral("Dr Other"));
    EXPECT_EQ(SignatureOf(noteId), QStringLiteral("Dr Other"));
    vl::db::Recordset sig = db().Query(QStringLiteral("SELECT signature_name FROM SessionSignatures"));
    // The single row is the other user's: none was added next to it and its name was not replaced.
    ASSERT_EQ(sig.RecordCount(), 1);
    EXPECT_EQ(sig.Text("signature_name"), QStringLiteral("Dr Other"));
}

// Only a page written after Signature Page... opened it for this note is imported; an older
// one is left where it is and the user told, and the note is signed without it.
TEST_F(SignTest, OnlyAPageWrittenAfterThePageWasOpenedIsImported) {
    const QString stale = QStringLiteral("The signature page %1 was not written after the page was opened for this note. It is "
                                         "not imported and is left in place.");
    // Written once, before all rows. The first two leave the file in place, so each later row
    // again starts with an old page; the third replaces it and its import deletes it, so that row
    // has to stay last.
    const QString page = WritePage("an earlier note's strokes");
    const struct {
        const char* name;
        bool openPage, writeAfterOpening;
        bool imported;
    } cases[] = {
        {"page never opened", false, false, false},
        {"opened, but the file is the earlier one", true, false, false},
        {"opened, then written", true, true, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::int32_t id = AddSessionNote();
        frmesign form(id);
        // The form warns as soon as it is created, in the third row too, because the earlier page
        // is there each time and nothing has been opened yet.
        EXPECT_EQ(form.lblPage->text(), QStringLiteral("An older signature page in the scratch folder will not be imported."));
        if (c.openPage) form.cmdPage->click();
        if (c.writeAfterOpening) WritePage("this note's strokes");
        if (!c.imported) ui().ExpectMessage(stale.arg(page), kTitle, vl::ui::vbOK);
        form.txtPassword->setText(QStringLiteral("Secret1"));
        // An old page never blocks the signing. It costs only the strokes: the signature column is
        // then NULL, which sets it apart from a page that was imported.
        ASSERT_TRUE(form.cmdSign_Click());
        vl::db::Recordset sig = db().Query(QStringLiteral("SELECT signature FROM SessionSignatures WHERE session_id = ?"), {id});
        ASSERT_EQ(sig.RecordCount(), 1);
        if (c.imported)
            EXPECT_EQ(sig.Text("signature"), QStringLiteral("this note's strokes"));
        else
            EXPECT_TRUE(sig.Field("signature").isNull());
        EXPECT_EQ(QFile::exists(page), !c.imported);
        EXPECT_EQ(ui().Pending(), 0);
    }
}

// The signature page opens only over https, or http where the installation allows it.
TEST_F(SignTest, TheSignaturePageOpensOnlyAtAnHttpsAddress) {
    const auto refused = [](const QString& url) {
        return QStringLiteral("The signature page's address (preference Notes, SignURL) is not an https address, so it is "
                              "not opened: ") + url;
    };
    // The schemes are compared without regard to letter case. The installation's setting adds
    // plain http and nothing else: the file, path, javascript and ftp rows are refused although it
    // is on. An https address without a host is refused as well.
    const struct {
        QString url;
        bool httpAllowed;
        bool opened;
    } cases[] = {
        {QStringLiteral("https://sign.example.org/veltmark/vlsign.aspx"), false, true},
        {QStringLiteral("HTTPS://sign.example.org/p"), false, true},
        {QStringLiteral("http://sign.example.org/p"), false, false},
        {QStringLiteral("http://sign.example.org/p"), true, true},
        {QStringLiteral("file:///etc/passwd"), true, false},
        {QStringLiteral("/usr/bin/xterm"), true, false},
        {QStringLiteral("javascript:alert(1)"), true, false},
        {QStringLiteral("ftp://sign.example.org/p"), true, false},
        {QStringLiteral("https:///no-host"), false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.url.toStdString() + (c.httpAllowed ? " (http allowed)" : ""));
        db().Execute(QStringLiteral("UPDATE User_Preferences SET UP_PD_Value = ? WHERE UP_Pref_Detail = 'SignURL'"), {c.url});
        // A new copy of the settings for each row, so that http allowed by one row is not still
        // allowed in the next.
        vl::win::InstallSettings install = TestSettings();
        if (c.httpAllowed) install.SetValue(QStringLiteral("Notes"), QStringLiteral("AllowHttpSignURL"), QStringLiteral("1"));
        vl::win::SetInstallSettingsOverride(install);
        // The list of opened addresses grows over the whole loop, so each row compares with the
        // count before its own click. After a refused row last() would still give an earlier
        // address, which is why it is read only for opened ones.
        const qsizetype before = ui().Opened().size();
        frmesign form(noteId);
        if (!c.opened) ui().ExpectMessage(refused(c.url), kTitle, vl::ui::vbOK);
        form.cmdPage->click();
        EXPECT_EQ(ui().Opened().size(), before + (c.opened ? 1 : 0));
        if (c.opened) {
            EXPECT_EQ(ui().Opened().last(), c.url);
        }
        EXPECT_EQ(ui().Pending(), 0);
    }
}

// Other users may write to the scratch folder. What lies at my.sig when the signer signs is
// imported only when it is a plain file of the user's own, at most 1 MB of UTF-8 text without
// NUL; anything else is refused with a message, nothing is signed and the file is left.
TEST_F(SignTest, APlantedOrUnfitSignaturePageIsRefusedAndNothingSigned) {
    // The target of the links. Its marker text is searched for among all stored signatures at the
    // end, which would reveal a link that had been followed.
    const QString settings = folder.Write(QStringLiteral("veltrane.ini"), "[SQLServer]\nPassword=hunter2\n");
    // The limit itself is allowed: 1,048,576 bytes are imported, one byte more is refused.
    const QByteArray oneMegabyte(1024 * 1024, 'a');
    enum Kind { Text, Link, Fifo, Folder };
    const struct {
        const char* name;
        Kind kind;
        QByteArray bytes;
        uid_t owner;          // of a Text page; 0 = the user
        // The reason fills %2 of the refusal message. Where it is empty the note is signed, but
        // the page is imported only if beforeOpening is false as well.
        QString reason;       // "" = imported as written
        bool beforeOpening;   // planted before Signature Page... was opened
    } cases[] = {
        {"link to the signer's settings file", Link, {}, 0, QStringLiteral("it is a symbolic link, which is not followed"), false},
        {"pipe that no one writes", Fifo, {}, 0, QStringLiteral("it is not a plain file"), false},
        {"folder", Folder, {}, 0, QStringLiteral("it is not a plain file"), false},
        {"another user's file", Text, "strokes", 65534, QStringLiteral("it belongs to another user"), false},
        {"8 MB", Text, QByteArray(8 * 1024 * 1024, 'a'), 0, QStringLiteral("it is larger than 1 MB"), false},
        {"one byte over 1 MB", Text, oneMegabyte + 'a', 0, QStringLiteral("it is larger than 1 MB"), false},
        {"NUL inside", Text, QByteArray("strokes\0hidden", 14), 0, QStringLiteral("it holds a NUL character"), false},
        {"Windows-1252 text", Text, "Zo\xEB here", 0, QStringLiteral("it is not UTF-8 text"), false},
        {"cut UTF-8 sequence at the end", Text, "strokes \xE2\x9C", 0, QStringLiteral("it is not UTF-8 text"), false},
        {"exactly 1 MB", Text, oneMegabyte, 0, QString(), false},
        {"UTF-8 text", Text, "Zo\xC3\xAB \xE2\x9C\x8D", 0, QString(), false},
        // An old link is not this note's page: not imported, and the note is signed without it.
        {"link there before the page was opened", Link, {}, 0, QString(), true},
    };
    const QString refused = QStringLiteral("The signature page %1 is not imported: %2. Nothing was signed. Open the signature "
                                           "page again, or delete the file to sign without it.");
    const QString stale = QStringLiteral("The signature page %1 was not written after the page was opened for this note. It is "
                                         "not imported and is left in place.");
    const QString page = folder.File(QStringLiteral("scratch/my.sig"));
    const QByteArray pageName = QFile::encodeName(page);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Giving a file to another user takes root rights. The skipped row is printed, so a run
        // without them does not look as if it had covered everything.
        if (c.owner != 0 && ::geteuid() != 0) {
            std::printf("skipped \"%s\": another user's file can only be made when the tests run as root\n", c.name);
            continue;
        }
        // Clears what the previous row left. remove() takes away a file, a pipe or a link (the
        // link itself, not the settings file it points to) and rmdir an empty folder; the call
        // that does not fit just fails, so neither result is checked.
        QFile::remove(page);
        ::rmdir(pageName.constData());
        // A failed ASSERT in here leaves only the lambda, not the test; the checks further down
        // still run.
        const auto plant = [&] {
            switch (c.kind) {
            case Text:
                WritePage(c.bytes);
                if (c.owner != 0) ASSERT_EQ(::chown(pageName.constData(), c.owner, c.owner), 0);
                break;
            case Link: ASSERT_EQ(::symlink(QFile::encodeName(settings).constData(), pageName.constData()), 0); break;
            case Fifo: ASSERT_EQ(::mkfifo(pageName.constData(), 0600), 0); break;
            case Folder: ASSERT_EQ(::mkdir(pageName.constData(), 0700), 0); break;
            }
        };
        const std::int32_t id = AddSessionNote();
        // Just one of the two calls runs. The place decides the outcome: a link planted before the
        // opening counts as an old page and the note is signed without it, while a link planted
        // after it is refused and nothing is signed.
        if (c.beforeOpening) plant();
        frmesign form(id);
        form.cmdPage->click();
        if (!c.beforeOpening) plant();
        form.txtPassword->setText(QStringLiteral("Secret1"));
        if (!c.reason.isEmpty())
            ui().ExpectMessage(refused.arg(page, c.reason), kTitle, vl::ui::vbOK);
        else if (c.beforeOpening)
            ui().ExpectMessage(stale.arg(page), kTitle, vl::ui::vbOK);

        // A reader stuck on the pipe is let go after a while, so a fault shows as a failure.
        std::atomic<bool> done{false}, stuck{false};
        // Opening a pipe for reading waits until someone opens it for writing. This thread gives
        // the signing two seconds, then tries to be that writer up to 100 times, 20 ms apart. No
        // ASSERT may stand between here and join(), because leaving the scope with a running
        // thread would end the whole program.
        std::thread release([&] {
            const auto start = std::chrono::steady_clock::now();
            while (!done && std::chrono::steady_clock::now() - start < std::chrono::seconds(2))
                std::this_thread::sleep_for(std::chrono::milliseconds(20));
            for (int i = 0; !done && i < 100; ++i) {
                // With O_NONBLOCK the open of a pipe fails at once when nobody is reading, so
                // success on a pipe means that the signing hangs there. Closing the descriptor
                // gives the reader its end of file and lets it return.
                const int w = ::open(pageName.constData(), O_WRONLY | O_NONBLOCK);
                if (w >= 0) {
                    stuck = true;
                    ::close(w);
                    return;
                }
                std::this_thread::sleep_for(std::chrono::milliseconds(20));
            }
        });
        const bool signedNow = form.cmdSign_Click();
        // Set before join(), so the helper stops after its current pause and does not go through
        // its full waiting time on each row.
        done = true;
        release.join();
        EXPECT_FALSE(stuck) << "the window waited on the pipe";

        const bool imported = c.reason.isEmpty() && !c.beforeOpening;
        // Signing succeeds exactly when no reason was given. The link planted early shows the
        // difference to imported: signed, one row, signature NULL, link still there.
        EXPECT_EQ(signedNow, c.reason.isEmpty());
        vl::db::Recordset sig = db().Query(QStringLiteral("SELECT signature FROM SessionSignatures WHERE session_id = ?"), {id});
        EXPECT_EQ(sig.RecordCount(), c.reason.isEmpty() ? 1 : 0);
        EXPECT_EQ(SignatureOf(id).isEmpty(), !c.reason.isEmpty());
        // Compared as bytes, so a cut at the limit or a changed UTF-8 sequence would show. The
        // count is tested again because a failed EXPECT above does not stop the row.
        if (imported && sig.RecordCount() == 1) EXPECT_EQ(sig.Field("signature").toBytes(), c.bytes);
        if (c.beforeOpening && sig.RecordCount() == 1) EXPECT_TRUE(sig.Field("signature").isNull());
        // exists() follows a link and reports on its target, so isSymLink() is asked too: the link
        // itself has to remain.
        EXPECT_EQ(QFileInfo(page).exists() || QFileInfo(page).isSymLink(), !imported) << "a refused page is left in place";
        EXPECT_EQ(ui().Pending(), 0);
    }
    EXPECT_EQ(Count(QStringLiteral("SELECT count(*) FROM SessionSignatures WHERE signature LIKE '%hunter2%'")), 0);
}

// The scratch folder the page writes into is made by the program when it is missing: the
// user's own, 0700, whatever the umask.
TEST_F(SignTest, AMissingScratchFolderIsMadeForTheUserAlone) {
    // 022 is the usual mask; 0 takes no rights away, so a folder made with default rights would be
    // open to everyone. Both must end at 0700.
    for (const mode_t mask : {mode_t(022), mode_t(0)}) {
        SCOPED_TRACE(mask);
        // The mask is written in decimal, giving "made18" and "made0". Separate names make sure
        // that the folder is missing at the start of both passes.
        const QString top = folder.File(QStringLiteral("made%1").arg(mask));
        State().ScratchFolder = top + QStringLiteral("/scratch");
        const qsizetype opened = ui().Opened().size();
        // The umask belongs to the whole process. It is put back right after the click, before any
        // check can leave the test, so later tests do not inherit it.
        const mode_t before = ::umask(mask);
        frmesign form(noteId);
        form.cmdPage->click();
        ::umask(before);
        EXPECT_EQ(ui().Opened().size(), opened + 1);
        // Both levels are missing at first, so the parent has to get the same rights as the
        // scratch folder in it.
        for (const QString& made : {top, State().ScratchFolder}) {
            struct stat st {};
            ASSERT_EQ(::stat(QFile::encodeName(made).constData(), &st), 0) << made.toStdString();
            EXPECT_TRUE(S_ISDIR(st.st_mode));
            // The mask 07777 takes in the setuid, setgid and sticky bits, so these must be off as
            // well.
            EXPECT_EQ(st.st_mode & 07777, 0700u) << made.toStdString();
            EXPECT_EQ(st.st_uid, ::geteuid());
        }
    }
}

// The signer's whole name is kept: both columns hold 150 characters, a provider's name 50.
TEST_F(SignTest, TheSignersWholeNameIsKept) {
    // 43 characters. The ASSERT below keeps the name long enough: one of 30 or fewer would still
    // pass if names were cut at 30.
    const QString name = QStringLiteral("Montgomery-Worthington-Abernathy, Alexandra");
    ASSERT_GT(name.size(), 30);
    State().UserName = name;
    frmesign form(noteId);
    form.txtPassword->setText(QStringLiteral("Secret1"));
    ASSERT_TRUE(form.cmdSign_Click());
    EXPECT_EQ(form.SignedName(), name);
    EXPECT_EQ(SignatureOf(noteId), name);
    EXPECT_EQ(db().Query(QStringLiteral("SELECT signature_name FROM SessionSignatures")).Text("signature_name"), name);
}

// Signing writes its audit row in the signature's transaction: a signature that fails leaves
// no row, and a row that cannot be written does not keep the note from being signed.
TEST_F(SignTest, SigningWritesItsAuditRowInTheSignaturesTransaction) {
    State().AuditLogOn = true;
    State().DateOrder = 0;
    // The audit text takes its date from DateMarker; with DateOrder 0, '2024/03/12' has to appear
    // month first, as 03/12/2024.
    db().Execute(QStringLiteral("UPDATE sessions SET DateMarker = '2024/03/12' WHERE id = ?"), {noteId});
    frmesign form(noteId);
    form.txtPassword->setText(QStringLiteral("Secret1"));
    // The first signing fails at the signature's insert. An audit row that stayed behind would
    // claim a signature that does not exist.
    vl::db::FailNextStatement(QStringLiteral("INSERT INTO SessionSignatures"));
    ui().ExpectMessage(QStringLiteral("Error saving signature. injected failure"), QStringLiteral("Error"), vl::ui::vbOK);
    EXPECT_FALSE(form.cmdSign_Click());
    EXPECT_TRUE(AuditNotes().isEmpty());

    form.txtPassword->setText(QStringLiteral("Secret1"));
    ASSERT_TRUE(form.cmdSign_Click());
    vl::db::Recordset row = db().Query(QStringLiteral("SELECT * FROM AuditLog"));
    // Just one row after two tries: the failed one added nothing and the successful one added its
    // own.
    ASSERT_EQ(row.RecordCount(), 1);
    EXPECT_EQ(row.Text("LogUser"), QStringLiteral("P1"));
    EXPECT_EQ(row.Text("LogLocation"), QStringLiteral("Patient"));
    EXPECT_EQ(row.Text("LogDescription"), QStringLiteral("Sign"));
    EXPECT_EQ(row.Text("LogListID"), QStringLiteral("PT1"));
    EXPECT_EQ(row.Text("LogNotes"), QStringLiteral("Signed Missed Appointment Note of 03/12/2024 for patient, Doe, Jane"));

    // The first note is signed by now and would be refused, so the opposite case needs another
    // one. Here the audit insert fails and the signature must still be stored; the final count of
    // 1 is the first note's row.
    const std::int32_t second = AddSessionNote();
    frmesign again(second);
    again.txtPassword->setText(QStringLiteral("Secret1"));
    vl::db::FailNextStatement(QStringLiteral("INSERT INTO AuditLog"));
    ASSERT_TRUE(again.cmdSign_Click());
    EXPECT_EQ(SignatureOf(second), QStringLiteral("Pat One"));
    EXPECT_EQ(AuditNotes().size(), 1);
}

}  // namespace vl::notes::test

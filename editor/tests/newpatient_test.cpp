// The new-patient dialog and its save: required fields, age, duplicates, generated ids that
// stay unique under concurrent adds, the transaction, and the patient put into the editor.

#include "editor/tests/EditorTest.h"

#include "editor/EditorBoxes.h"
#include "editor/frmnewpat.h"
#include "editor/frmnore.h"
#include "platform/controls/ctDEdit.h"
#include "platform/controls/ctDateSerial.h"
#include "platform/controls/ctMEdit.h"
#include "testsupport/ClickAndType.h"
#include "testsupport/TempFolder.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QTest>
#include <gtest/gtest.h>

namespace vl::editor::test {
namespace {

// Drives the new-patient dialog as a user would, by setting or typing into its fields and pressing
// its buttons, then reads the database to see what was stored. Most tests start from
// FillRequired(), which leaves the dialog ready for OK, and alter one thing before the click.
// Boxes the dialog is to raise are announced through ui() before the click that raises them, and
// database failures are armed just before the save they hit. Patients() counts the whole table, so
// tests compare it with the rows they added themselves. The last test runs the dialog from inside
// the editor's OK.
class NewPatientTest : public EditorTest {
protected:
    // Fills the required fields of Amy Lane, born 1980-05-17, provider P2.
    static void FillRequired(frmnewpat& d, const QString& last = QStringLiteral("Lane"),
                             const QString& first = QStringLiteral("Amy")) {
        d.txtlname->setText(last);
        d.txtfname->setText(first);
        d.cbosex->setCurrentIndex(1);
        // The place of P2 in lstproviders is used as the combo box index, so the two lists must
        // keep the same order. Without P2, indexOf() gives -1 and no provider would be selected.
        d.cboprovider->setCurrentIndex(d.lstproviders.indexOf(QStringLiteral("P2")));
        d.txtdob->SetDateValue(vl::controls::DateToSerial(QDate(1980, 5, 17)));
        // The handler is called directly once the date is set; the age label and the OK button are
        // read only after it has run.
        d.txtdob_Done();
    }
    long long Patients() { return Count(QStringLiteral("SELECT count(*) FROM patient_info")); }
};

TEST_F(NewPatientTest, SavesBothRowsUnderAGeneratedIdAndAudits) {
    frmnewpat d;
    EXPECT_EQ(d.windowTitle(), "Patient Information");
    EXPECT_FALSE(d.cmdOk->isEnabled());
    FillRequired(d);
    EXPECT_TRUE(d.cmdOk->isEnabled());
    // From 17 May 1980 the age is 43 only while the current date lies between 17 May 2023 and 16
    // May 2024, so this rests on the date the tests run under.
    EXPECT_EQ(d.lblage->text(), "43");
    d.txtmi->setText(QStringLiteral("B"));
    d.txtstate->setText(QStringLiteral("OR"));
    d.txthphone->SetText(QStringLiteral("5035551234"));
    // The box and the column have opposite senses: clearing ckactive must store archive = 1.
    d.ckactive->setChecked(false);
    d.cmdOk->click();
    const QString id = d.SavedPatientId();
    // The prefix is the first letter of the last name, then of the first name, in the case typed.
    // Five to eight digits follow with no leading zero, so AL10000 fits and AL01234 does not.
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^AL[1-9][0-9]{4,7}$")).match(id).hasMatch()) << id.toStdString();
    auto p = Row(QStringLiteral("SELECT * FROM patient_info WHERE id = ?"), {id});
    ASSERT_FALSE(p.Eof());
    EXPECT_EQ(p.Text("last_name"), "Lane");
    EXPECT_EQ(p.Text("middle_init"), "B");
    EXPECT_EQ(p.Int("sex"), 1);
    EXPECT_EQ(p.Text("provider_id"), "P2");
    EXPECT_EQ(p.Int("archive"), 1);
    EXPECT_EQ(p.Int("incident_nbr"), 1);
    EXPECT_EQ(p.Text("telephone_h"), "5035551234");
    EXPECT_EQ(p.Field("birth_date").toDate(), QDate(1980, 5, 17));
    auto h = Row(QStringLiteral("SELECT * FROM incident_hx WHERE patient_id = ?"), {id});
    // Saving a patient must also open exactly one incident_hx row under the same id, with the
    // chosen provider and the current date.
    ASSERT_EQ(h.RecordCount(), 1);
    EXPECT_EQ(h.Text("provider_id"), "P2");
    EXPECT_EQ(h.Field("init_contact_date").toDate(), Now().date());
    auto a = Row(QStringLiteral("SELECT * FROM AuditLog"));
    EXPECT_EQ(a.Text("LogDescription"), "New Patient");
    EXPECT_EQ(a.Text("LogLocation"), "Patient");
    EXPECT_EQ(a.Text("LogListID"), id);
    EXPECT_EQ(a.Text("LogNotes"), "Added new patient - Lane, Amy");
    EXPECT_EQ(d.result(), QDialog::Accepted);
}

// A click into the middle of the empty phone box, then ten digits: every digit is stored (the
// picture of the dialog then stays in <build>/artefacts). A number left short is refused at OK
// and at the closing question with a message, nothing is written, and the box can be finished.
TEST_F(NewPatientTest, PhoneDigitsTypedAfterAClickIntoTheBoxAreAllStored) {
    frmnewpat d;
    d.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&d));
    FillRequired(d);
    // The click lands halfway along the empty mask, yet the first digit must go to the first
    // place: a caret left where the mouse hit would lose or misplace digits.
    vl::test::ClickAndType(d.txthphone, 0.5, QStringLiteral("5551234567"));
    EXPECT_EQ(d.txthphone->FormattedText(), "(555) 123-4567");
    // The platform name is part of the file name, so runs under different Qt platforms do not
    // overwrite each other's picture.
    const QString file = QDir(vl::test::ArtefactFolder())
                             .filePath(QStringLiteral("newpatient_phone_%1.png").arg(QGuiApplication::platformName()));
    EXPECT_TRUE(d.grab().save(file));
    RecordProperty("screenshot", file.toStdString());

    // Five digits fill the area code and two places of the number, which gives the "(555) 76_-____
    // _____" quoted in the message.
    vl::test::ClickAndType(d.txtwphone, 0.6, QStringLiteral("55576"));
    ui().ExpectMessage(QStringLiteral("The number \"(555) 76_-____ _____\" is incomplete. Type all of its digits or leave "
                                      "the box empty."),
                       QStringLiteral("Incomplete Number"), vl::ui::vbOK, vl::ui::vbExclamation);
    d.cmdOk->click();
    EXPECT_EQ(Patients(), 0);
    EXPECT_TRUE(d.StayOpen);
    // The focus may sit on an inner widget of the phone control, so the test asks whether the
    // control is an ancestor of the focused widget.
    EXPECT_TRUE(d.txtwphone->isAncestorOf(d.focusWidget())) << "the short box takes the focus";
    // Answering Yes to the closing question goes through the same check as OK, so two boxes come
    // in this order and the dialog must stay open after them.
    ui().ExpectMessage(QStringLiteral("Changes made. Do you want to save?"), QStringLiteral("Save Changes"), vl::ui::vbYes)
        .ExpectMessage(QStringLiteral("The number \"(555) 76_-____ _____\" is incomplete. Type all of its digits or leave "
                                      "the box empty."),
                       QStringLiteral("Incomplete Number"), vl::ui::vbOK, vl::ui::vbExclamation);
    d.cmdcancel->click();
    EXPECT_EQ(Patients(), 0);
    EXPECT_TRUE(d.isVisible()) << "what was typed stays to be finished";

    // Typing goes on after the five digits already there, wherever the click falls: 55576 and
    // 5432112 make 555765432112, the ten digits 5557654321 and the extension 12.
    vl::test::ClickAndType(d.txtwphone, 0.2, QStringLiteral("5432112"));
    d.cmdOk->click();
    auto p = Row(QStringLiteral("SELECT telephone_h, telephone_b FROM patient_info"));
    ASSERT_FALSE(p.Eof());
    EXPECT_EQ(p.Text("telephone_h"), "5551234567");
    EXPECT_EQ(p.Text("telephone_b"), "555765432112") << "the extension may be shorter than its five places";
}

// Closing the window while a field holds the focus and an unfinished entry: the fields'
// handlers must not run on the half-destroyed window (the sanitizer build sees it).
TEST_F(NewPatientTest, DestroyedWhileAFieldHasTheFocus) {
    for (const char* field : {"txtdob", "txtlname", "txtdic"}) {
        // A plain pointer lets the test choose the moment of destruction, while the focus is still
        // inside the window.
        auto* d = new frmnewpat;
        FillRequired(*d);
        d->show();
        d->activateWindow();
        QWidget* w = d->findChild<QWidget*>(QString::fromLatin1(field));
        ASSERT_TRUE(w) << field;
        w->setFocus();
        QApplication::processEvents();
        // The named field can be a compound control whose inner editor takes the focus. The keys
        // go to whichever widget really has it, and the check below makes sure that it belongs to
        // the field.
        QWidget* typed = QApplication::focusWidget();
        ASSERT_TRUE(typed && (typed == w || w->isAncestorOf(typed))) << field;
        // Month 13 and day 45 make no date, so the date field is left with an entry its handler
        // would have to deal with if it ran during the delete.
        QTest::keyClicks(typed, QStringLiteral("13/45/2"));
        delete d;
        EXPECT_EQ(Patients(), 0) << field;
    }
}

TEST_F(NewPatientTest, LowerCaseNamesGiveALowerCasePrefix) {
    frmnewpat d;
    FillRequired(d, QStringLiteral("lane"), QStringLiteral("amy"));
    d.cmdOk->click();
    EXPECT_TRUE(d.SavedPatientId().startsWith(QStringLiteral("al")));
}

TEST_F(NewPatientTest, DuplicateNameDeclinedKeepsTheDialogOpen) {
    // The stored name differs in case and the patient is archived, yet must still count as a
    // duplicate of Lane, Amy.
    AddPatient({.id = QStringLiteral("AL20000"), .last = QStringLiteral("LANE"), .first = QStringLiteral("amy"), .archive = 1});
    frmnewpat d;
    FillRequired(d);
    ui().ExpectMessage(QStringLiteral("Lane, Amy is already in the database. Continue?"), QStringLiteral("Duplicate Name"),
                       vl::ui::vbNo, vl::ui::vbYesNo);
    d.cmdOk->click();
    EXPECT_NE(d.result(), QDialog::Accepted);
    EXPECT_TRUE(d.StayOpen);
    EXPECT_EQ(Patients(), 1);
    // Nothing changed since: OK closes and adds nobody.
    d.cmdOk->click();
    // The result is Accepted although no row was written, so Accepted alone does not prove that a
    // patient was added.
    EXPECT_EQ(d.result(), QDialog::Accepted);
    EXPECT_EQ(Patients(), 1);

    // The other answer needs a fresh dialog. Yes stores a second patient of the same name, told
    // apart only by the generated id.
    frmnewpat again;
    FillRequired(again);
    ui().ExpectMessage(QStringLiteral("Lane, Amy is already in the database. Continue?"), QStringLiteral("Duplicate Name"),
                       vl::ui::vbYes);
    again.cmdOk->click();
    EXPECT_FALSE(again.SavedPatientId().isEmpty());
    EXPECT_EQ(Patients(), 2);
}

TEST_F(NewPatientTest, AnIdTakenByAnotherWorkstationMeanwhileIsDrawnAgain) {
    frmnewpat d;
    FillRequired(d);
    // 23505 is PostgreSQL's code for a unique violation. Only the first insert is made to fail, so
    // the save must draw another id and repeat by itself; no message is expected.
    vl::db::FailNextStatement(QStringLiteral("INSERT INTO patient_info"), QStringLiteral("23505"),
                              QStringLiteral("duplicate key value violates unique constraint"));
    d.cmdOk->click();
    EXPECT_EQ(d.result(), QDialog::Accepted);
    EXPECT_EQ(Patients(), 1);
    // One row, not two: the failed attempt must leave nothing behind when the save is repeated.
    EXPECT_EQ(Count(QStringLiteral("SELECT count(*) FROM incident_hx")), 1);
}

TEST_F(NewPatientTest, AFailedWriteLeavesNoRowAndKeepsTheDialogOpen) {
    frmnewpat d;
    FillRequired(d);
    // The failure hits the second table, so a patient row already inserted has to be rolled back
    // with it, and no audit row may remain.
    vl::db::FailNextStatement(QStringLiteral("INSERT INTO incident_hx"));
    ui().ExpectMessage(QStringLiteral("Unable to save. injected failure(XX000)"), QStringLiteral("Error"), vl::ui::vbOK,
                       vl::ui::vbCritical);
    d.cmdOk->click();
    EXPECT_NE(d.result(), QDialog::Accepted);
    // Changed must survive the failure, or the closing question below would not be asked and the
    // typed patient would be lost.
    EXPECT_TRUE(d.Changed);
    EXPECT_EQ(Patients(), 0);
    EXPECT_EQ(Count(QStringLiteral("SELECT count(*) FROM AuditLog")), 0);
    // The closing question's save fails the same way: still open, still nothing written.
    vl::db::FailNextStatement(QStringLiteral("INSERT INTO incident_hx"));
    ui().ExpectMessage(QStringLiteral("Changes made. Do you want to save?"), QStringLiteral("Save Changes"), vl::ui::vbYes)
        .ExpectMessage(QStringLiteral("Unable to save. injected failure(XX000)"), QStringLiteral("Error"), vl::ui::vbOK);
    d.cmdcancel->click();
    EXPECT_TRUE(d.SavedPatientId().isEmpty());
    EXPECT_EQ(Patients(), 0);
    // A further OK tries again.
    d.cmdOk->click();
    // Each armed failure is used up by one statement, so this third attempt succeeds with the
    // fields as they were first filled.
    EXPECT_EQ(Patients(), 1);
}

TEST_F(NewPatientTest, NoFreeIdIsReported) {
    // Equal bounds leave a single candidate, AL10000. The list in the last argument rules it out
    // although its entry is in lower case, and the empty string reports that nothing is free.
    EXPECT_TRUE(frmnewpat::GenerateUniqueID(QStringLiteral("patient_info"), 10000, 10000, QStringLiteral("AL"),
                                            {QStringLiteral("al10000")})
                    .isEmpty());
    AddPatient({.id = QStringLiteral("AL10000"), .last = QStringLiteral("X"), .first = QStringLiteral("Y")});
    // Here the stored AL10000 blocks the prefix al, so ids that differ only in case count as the
    // same. Moving the range to 10001 frees a number again.
    EXPECT_TRUE(frmnewpat::GenerateUniqueID(QStringLiteral("patient_info"), 10000, 10000, QStringLiteral("al")).isEmpty());
    EXPECT_EQ(frmnewpat::GenerateUniqueID(QStringLiteral("patient_info"), 10001, 10001, QStringLiteral("AL")), "AL10001");
    EXPECT_TRUE(frmnewpat::GenerateUniqueID(QStringLiteral("passwords"), 1, 9, QStringLiteral("AL")).isEmpty());
}

TEST_F(NewPatientTest, AgeIsTheCalendarAge) {
    struct Case {
        QDate birth;
        QDate today;
        int age;
    };
    // The difference in years counts in full only once the birthday's month and day are reached:
    // 15 March 2023 to 14 March 2024 is 1 less 1, so 0. Someone born on 29 February turns a year
    // older on 1 March in a common year.
    for (const Case& c : {Case{{2023, 3, 14}, {2024, 3, 14}, 1}, Case{{2023, 3, 15}, {2024, 3, 14}, 0},
                          Case{{2000, 2, 29}, {2001, 2, 28}, 0}, Case{{2000, 2, 29}, {2001, 3, 1}, 1},
                          Case{{2000, 2, 29}, {2004, 2, 29}, 4}, Case{{1950, 3, 1}, {2026, 2, 28}, 75},
                          Case{{1950, 3, 1}, {2026, 3, 1}, 76}, Case{{1990, 12, 31}, {2024, 1, 1}, 33}}) {
        EXPECT_EQ(frmnewpat::CalcAge(c.birth, c.today), c.age) << c.birth.toString(Qt::ISODate).toStdString() << " on "
                                                               << c.today.toString(Qt::ISODate).toStdString();
    }
}

TEST_F(NewPatientTest, BirthDatesNotInThePastAreEmptied) {
    frmnewpat d;
    FillRequired(d);
    // Today is the nearest date that must be refused. The valid date set before it shows that the
    // age already displayed is cleared too, and that OK is disabled again.
    d.txtdob->SetDateValue(vl::controls::DateToSerial(Now().date()));
    d.txtdob_Done();
    EXPECT_EQ(d.txtdob->DateValue(), vl::controls::kEmptyDateSerial);
    EXPECT_TRUE(d.lblage->text().isEmpty());
    EXPECT_FALSE(d.cmdOk->isEnabled());
}

TEST_F(NewPatientTest, KeyFiltersAndProviderPreselection) {
    frmnewpat d;
    // Real key presses are sent because setText() raises no key events. The digit is dropped and
    // the letter capitalised; the last name below loses its separators but keeps its case.
    QTest::keyClicks(d.txtmi, QStringLiteral("1b"));
    EXPECT_EQ(d.txtmi->text(), "B");
    QTest::keyClicks(d.txtstate, QStringLiteral("o r"));
    EXPECT_EQ(d.txtstate->text(), "OR");
    QTest::keyClicks(d.txtlname, QStringLiteral("La;n|e"));
    EXPECT_EQ(d.txtlname->text(), "Lane");
    // The administrator chooses; a provider who signs in finds himself chosen.
    EXPECT_EQ(d.cboprovider->currentIndex(), -1);
    // The access type has to be set before the second dialog is built, since its preselection is
    // read without any further call.
    vl::core::State().UserAccessType = 1;
    frmnewpat own;
    // value() returns an empty string for index -1, so a missing preselection fails the comparison
    // instead of reading outside the list.
    EXPECT_EQ(own.lstproviders.value(own.cboprovider->currentIndex()), "P1");
}

TEST_F(NewPatientTest, APatientAddedFromOkIsPutIntoTheEditor) {
    auto e = OpenNew(1, 540, 600);
    // Only the text is set and no tag, so the editor has a name without a patient id and offers to
    // add the patient.
    e->txtpatients->setText(QStringLiteral("Lane, Amy"));
    ui().ExpectMessage(QStringLiteral("Patient not found in database. Add patient now?"), QStringLiteral("Veltrane"),
                       vl::ui::vbYes)
        .ExpectDialog(QStringLiteral("frmnewpat"), [](QDialog* dialog) {
            auto* d = static_cast<frmnewpat*>(dialog);
            // The editor has split "Lane, Amy" at the comma and filled both name fields before the
            // dialog opens; this must be checked before FillRequired() writes the same names.
            EXPECT_EQ(d->txtlname->text(), "Lane");
            EXPECT_EQ(d->txtfname->text(), "Amy");
            FillRequired(*d);
            d->cmdOk->click();
            return d->result();
        });
    e->cmdOk->click();
    // The first OK only brings the patient in. The tag now holds the new id, which the second OK
    // stores as patientid.
    EXPECT_FALSE(e->Saved());
    EXPECT_TRUE(e->txtpatients->Tag().startsWith(QStringLiteral("AL")));
    EXPECT_EQ(e->txtpatients->text(), "Lane, Amy");
    // The next OK books the new patient.
    e->cmdOk->click();
    ASSERT_TRUE(e->Saved());
    EXPECT_EQ(Row(QStringLiteral("SELECT patientid FROM appointments")).Text("patientid"), e->txtpatients->Tag());
}

}  // namespace
}  // namespace vl::editor::test

// The note-type chooser's lists and separator, and the electronic signature with its
// password check and the import of the signature page.

#include "output/tests/OutputTest.h"

#include "core/scrambler.h"
#include "notes/frmSNoteType.h"
#include "notes/frmesign.h"

#include <QFile>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <gtest/gtest.h>

namespace vl::notes::test {

using vl::core::State;
using vl::output::test::OutputTest;

class ChooserTest : public OutputTest {
protected:
    void SetUp() override {
        OutputTest::SetUp();
        db().Execute(QStringLiteral("DELETE FROM DocNewMenu"));
        db().Execute(QStringLiteral("DELETE FROM NoteTypes"));
        db().Execute(QStringLiteral(
            "INSERT INTO NoteTypes (NoteTypeID, NoteType, ApplyAuths) VALUES (1, 'Progress Note', 1), (2, 'Intake', 1), "
            "(3, 'Discharge', 0), (8, 'Missed Appointment', 1)"));
        db().Execute(QStringLiteral("INSERT INTO DocNewMenu (NoteName, NoteId, uid) VALUES ('My Progress', 1, 'p1'), "
                                    "('A Discharge', 3, 'P1'), ('Everyday Intake', 2, 'P1'), ('Not Mine', 1, 'P2')"));
    }
    static QStringList Items(const frmSNoteType& f) {
        QStringList items;
        for (int i = 0; i < f.List1->count(); ++i)
            items << f.List1->item(i)->text() + QLatin1Char('=') + f.List1->item(i)->data(Qt::UserRole).toString();
        return items;
    }
};

TEST_F(ChooserTest, ListsTheUsersTypesASeparatorAndEveryType) {
    State().ChosenNoteType = 5;
    frmSNoteType form;
    form.Load();
    EXPECT_EQ(State().ChosenNoteType, 0);
    EXPECT_EQ(Items(form), (QStringList{QStringLiteral("Everyday Intake=2"), QStringLiteral("My Progress=1"),
                                        QString(45, QLatin1Char('-')) + QStringLiteral("=0"), QStringLiteral("Intake=2"),
                                        QStringLiteral("Missed Appointment=8"), QStringLiteral("Progress Note=1")}));
}

TEST_F(ChooserTest, OkStoresOnlyARealTypeAndCancelLeavesNone) {
    frmSNoteType form;
    form.Load();
    form.cmdOK->click();  // nothing selected
    EXPECT_EQ(form.result(), 0);
    form.List1->setCurrentRow(2);  // the separator
    form.cmdOK->click();
    EXPECT_EQ(form.result(), 0);
    EXPECT_EQ(State().ChosenNoteType, 0);
    form.List1->setCurrentRow(3);
    form.cmdOK->click();
    EXPECT_EQ(State().ChosenNoteType, 2);
    EXPECT_EQ(form.result(), int(QDialog::Accepted));

    frmSNoteType twice;
    twice.Load();
    twice.List1->setCurrentRow(1);
    emit twice.List1->itemDoubleClicked(twice.List1->item(1));
    EXPECT_EQ(State().ChosenNoteType, 1);

    frmSNoteType cancelled;
    cancelled.Load();
    cancelled.List1->setCurrentRow(0);
    cancelled.cmdCancel->click();
    EXPECT_EQ(State().ChosenNoteType, 0);
}

class SignTest : public OutputTest {
protected:
    void SetUp() override {
        OutputTest::SetUp();
        const auto stored = vl::core::ScrambleText(5, QStringLiteral("Secret1"));
        ASSERT_TRUE(stored.has_value());
        db().Execute(QStringLiteral("INSERT INTO passwords (pswd_user_id, pswd_password, pswd_type_of_access, pswd_screen_access) "
                                    "VALUES ('P1', ?, 1, '000000003')"),
                     {*stored});
        noteId = static_cast<std::int32_t>(
            db().Query(QStringLiteral("INSERT INTO sessions (stype, Patient, providerid) VALUES (8, 'PT1', 'P1') RETURNING id"))
                .Int(QStringLiteral("id")));
    }
    std::int32_t noteId = 0;
};

TEST_F(SignTest, AWrongPasswordSignsNothingAndTheRightOneImportsThePage) {
    const QString page = folder.Write(QStringLiteral("scratch/my.sig"), QByteArray("<signature strokes=\"12\"/>"));
    frmesign form(noteId);
    form.txtPassword->setText(QStringLiteral("secret1"));  // case matters
    ui().ExpectMessage(QStringLiteral("The password is not correct."), QStringLiteral("Electronic Signature"), vl::ui::vbOK);
    EXPECT_FALSE(form.cmdSign_Click());
    EXPECT_TRUE(form.txtPassword->text().isEmpty());
    EXPECT_EQ(Count(QStringLiteral("SELECT count(*) FROM SessionSignatures")), 0);
    EXPECT_TRUE(QFile::exists(page));

    form.txtPassword->setText(QStringLiteral("Secret1"));
    EXPECT_TRUE(form.cmdSign_Click());
    vl::db::Recordset sig = db().Query(QStringLiteral("SELECT * FROM SessionSignatures"));
    ASSERT_EQ(sig.RecordCount(), 1);
    EXPECT_EQ(sig.Int("session_id"), noteId);
    EXPECT_EQ(sig.Text("signature_name"), QStringLiteral("Pat One"));
    EXPECT_EQ(sig.Text("provider_id"), QStringLiteral("P1"));
    EXPECT_EQ(sig.Text("signature"), QStringLiteral("<signature strokes=\"12\"/>"));
    EXPECT_EQ(sig.Field("signature_date").toDateTime(), QDateTime(Day(), QTime(8, 30)));
    EXPECT_EQ(db().Query(QStringLiteral("SELECT SignatureName FROM sessions WHERE id = ?"), {noteId}).Text("SignatureName"),
              QStringLiteral("Pat One"));
    EXPECT_FALSE(QFile::exists(page));  // imported once, then gone
}

TEST_F(SignTest, AFailedSaveKeepsThePageAndANoteDeletedMeanwhileIsTold) {
    const QString page = folder.Write(QStringLiteral("scratch/my.sig"), QByteArray("strokes"));
    frmesign form(noteId);
    form.txtPassword->setText(QStringLiteral("Secret1"));
    vl::db::FailNextStatement(QStringLiteral("INSERT INTO SessionSignatures"));
    ui().ExpectMessage(QStringLiteral("Error saving signature. injected failure"), QStringLiteral("Error"), vl::ui::vbOK);
    EXPECT_FALSE(form.cmdSign_Click());
    EXPECT_TRUE(QFile::exists(page));
    EXPECT_TRUE(db().Query(QStringLiteral("SELECT SignatureName FROM sessions WHERE id = ?"), {noteId}).Field("SignatureName").isNull());

    db().Execute(QStringLiteral("DELETE FROM sessions"));
    form.txtPassword->setText(QStringLiteral("Secret1"));
    ui().ExpectMessage(QStringLiteral("This note no longer exists. Another user may have deleted it."),
                       QStringLiteral("Electronic Signature"), vl::ui::vbOK);
    EXPECT_FALSE(form.cmdSign_Click());
    EXPECT_TRUE(QFile::exists(page));
}

}  // namespace vl::notes::test

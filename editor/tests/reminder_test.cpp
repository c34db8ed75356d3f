// The e-mail reminder: the text from the user's template, the confirmation, and the mailto:
// address handed to the shell, percent-encoded so that no text can add a header or cut it.

#include "editor/tests/EditorTest.h"

#include "editor/EditorBoxes.h"
#include "editor/frmnore.h"
#include "editor/patients.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>
#include <QUrl>
#include <QUrlQuery>
#include <gtest/gtest.h>

namespace vl::editor::test {
namespace {

// Runs the editor's reminder path from end to end: a patient is chosen, the reminder box ticked,
// OK pressed, and the address that reaches the shell read back from ui().Opened(). The message
// boxes are scripted as well, so a test queues each expected message with its answer before the
// click that raises it. Entries are booked for 03/12/2024 at 09:00 with Ann Jones, which is where
// the dates, times and names in the expected texts come from.
class ReminderTest : public EditorTest {
protected:
    void SetUp() override {
        EditorTest::SetUp();
        vl::ui::SetProgramTitle(QStringLiteral("ZEVaduvarur"));
        AddPatient({.id = QStringLiteral("AS10001"), .last = QStringLiteral("Smith"), .first = QStringLiteral("Ann"),
                    .email = QStringLiteral("ann+appt@example.org")});
        AddPatient({.id = QStringLiteral("BB10002"), .last = QStringLiteral("Baker"), .first = QStringLiteral("Bea"),
                    .email = QStringLiteral("bea@example.org")});
        AddPatient({.id = QStringLiteral("NN10003"), .last = QStringLiteral("Noemail"), .first = QStringLiteral("Ned")});
    }
    // Sets the shown name and the patient id in the tag directly. Both must belong to the same
    // patient, because the confirmation combines this name with that patient's stored address.
    static void Choose(frmnore& e, const QString& text, const QString& id) {
        e.txtpatients->setText(text);
        e.txtpatients->SetTag(id);
    }
    // Saves a new entry for Ann with the reminder ticked and answers the confirmation Yes.
    QString SendFor(const QString& expectedConfirmation) {
        // Opened() keeps growing over repeated calls within one test, so the check below is for
        // one more address, not for a total of one.
        const auto before = ui().Opened().size();
        auto e = OpenNew(1, 540, 600);
        Choose(*e, QStringLiteral("Smith, Ann"), QStringLiteral("AS10001"));
        e->ckemail->click();
        ui().ExpectMessage(expectedConfirmation, QStringLiteral("Send e-mail?"), vl::ui::vbYes, vl::ui::vbYesNo);
        e->cmdOk->click();
        EXPECT_TRUE(e->Saved());
        EXPECT_EQ(ui().Opened().size(), before + 1);
        return ui().Opened().isEmpty() ? QString() : ui().Opened().last();
    }
};

TEST_F(ReminderTest, FixedSentenceGoesToTheMailClientFullyEncoded) {
    const QString link = SendFor(QStringLiteral(
        "To: Smith, Ann <ann+appt@example.org>\r\nThis e-mail is to remind you of your appointment on 03/12/2024 at "
        "09:00 AM with Ann Jones."));
    EXPECT_EQ(link, "mailto:ann%2Bappt@example.org?subject=Appointment%20Confirmation&body=This%20e-mail%20is%20to%20"
                    "remind%20you%20of%20your%20appointment%20on%2003%2F12%2F2024%20at%2009%3A00%20AM%20with%20Ann%20"
                    "Jones.");
}

TEST_F(ReminderTest, TemplatesAndNamesArriveAsWritten) {
    struct Case {
        const char* name;
        QString reminderTemplate;
        QString first;
        QString last;
        QString body;
    };
    // Placeholders are matched by case and replaced at each occurrence: both [DATE] become
    // 03/12/2024 while [date] stays. A line feed in the template becomes CR LF in the mail body.
    const std::vector<Case> cases = {
        {"placeholders", QStringLiteral("On [DATE] at [TIME] with [THERAPIST]. Again: [DATE]. Kept: [date]"),
         QStringLiteral("Ann"), QStringLiteral("Jones"),
         QStringLiteral("On 03/12/2024 at 09:00 AM with Ann Jones. Again: 03/12/2024. Kept: [date]")},
        {"header characters", QStringLiteral("A & B? #1 = 100%\nbcc=x@evil.example&cc=y"), QStringLiteral("O'Hara &"),
         QStringLiteral("Sons?#"), QStringLiteral("A & B? #1 = 100%\r\nbcc=x@evil.example&cc=y")},
        {"letters beyond ASCII", QStringLiteral("[THERAPIST] freut sich auf Sie."), QStringLiteral("Zoë"),
         QStringLiteral("Müller-Øst"), QStringLiteral("Zoë Müller-Øst freut sich auf Sie.")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // [THERAPIST] is filled from these two columns, first name then last name.
        db().Execute(QStringLiteral("UPDATE provider_info SET pfirst_name = ?, plast_name = ? WHERE id = 'P1'"),
                     {c.first, c.last});
        // Each round books the same hour of the same day, so the entry of the round before is
        // removed first.
        db().Execute(QStringLiteral("DELETE FROM appointments"));
        vl::core::State().EmailReminderText = c.reminderTemplate;
        QString confirmationBody = c.body;
        // The member call binds tighter than the plus, so replace() touches the body text alone
        // and the To: line keeps its CR LF. The confirmation shows line feeds where the mail body
        // has CR LF.
        const QString link = SendFor(QStringLiteral("To: Smith, Ann <ann+appt@example.org>\r\n") +
                                     QString(c.reminderTemplate.isEmpty() ? QString() : confirmationBody)
                                         .replace(QLatin1String("\r\n"), QLatin1String("\n")));
        // StrictMode refuses a malformed address that the default tolerant mode would repair,
        // which would hide the error.
        const QUrl url(link, QUrl::StrictMode);
        ASSERT_TRUE(url.isValid()) << link.toStdString();
        EXPECT_EQ(url.scheme(), "mailto");
        EXPECT_EQ(url.path(QUrl::FullyDecoded), "ann+appt@example.org");
        EXPECT_TRUE(url.fragment().isEmpty());
        const auto items = QUrlQuery(url).queryItems(QUrl::FullyDecoded);
        // An unencoded & in the template would split the body and add items such as cc, so exactly
        // two must come out. The ASSERT also guards the indexing below.
        ASSERT_EQ(items.size(), 2);
        EXPECT_EQ(items[0].first, "subject");
        EXPECT_EQ(items[0].second, "Appointment Confirmation");
        EXPECT_EQ(items[1].first, "body");
        EXPECT_EQ(items[1].second, c.body);
        // Decoding hides how the text was written, so the raw query is checked too: a bare # would
        // cut the body off as a fragment.
        for (const QChar ch : link.mid(link.indexOf(QLatin1Char('?')) + 1))
            EXPECT_TRUE(ch.unicode() < 128 && ch != QLatin1Char('#') && ch != QLatin1Char('?')) << link.toStdString();
    }
}

TEST_F(ReminderTest, GoesToThePatientChosenWhenOkIsPressed) {
    auto e = OpenNew(1, 540, 600);
    Choose(*e, QStringLiteral("Smith, Ann"), QStringLiteral("AS10001"));
    e->ckemail->click();
    // The address is held from the moment of ticking. The patient then changes without a second
    // tick, so OK has to go by the current patient and not by this held value.
    EXPECT_EQ(e->EmailAddressHeld, "ann+appt@example.org");
    Choose(*e, QStringLiteral("Baker, Bea"), QStringLiteral("BB10002"));
    ui().ExpectMessage(QStringLiteral("To: Baker, Bea <bea@example.org>\r\nThis e-mail is to remind you of your "
                                      "appointment on 03/12/2024 at 09:00 AM with Ann Jones."),
                       QStringLiteral("Send e-mail?"), vl::ui::vbYes);
    e->cmdOk->click();
    ASSERT_EQ(ui().Opened().size(), 1);
    EXPECT_TRUE(ui().Opened()[0].startsWith(QStringLiteral("mailto:bea@example.org?")));
}

TEST_F(ReminderTest, NoAddressUnticksTheBoxAndNoOpensNothing) {
    auto e = OpenNew(1, 540, 600);
    Choose(*e, QStringLiteral("Noemail, Ned"), QStringLiteral("NN10003"));
    ui().ExpectMessage(QStringLiteral("No e-mail address entered for this patient."), QStringLiteral("ZEVaduvarur"),
                       vl::ui::vbOK, vl::ui::vbOKOnly);
    e->ckemail->click();
    EXPECT_FALSE(e->ckemail->isChecked());

    Choose(*e, QStringLiteral("Smith, Ann"), QStringLiteral("AS10001"));
    // This click ticks the box only because the refusal above left it unticked; otherwise it would
    // clear the box and no confirmation would follow.
    e->ckemail->click();
    ui().ExpectMessage(QStringLiteral("To: Smith, Ann <ann+appt@example.org>\r\nThis e-mail is to remind you of your "
                                      "appointment on 03/12/2024 at 09:00 AM with Ann Jones."),
                       QStringLiteral("Send e-mail?"), vl::ui::vbNo);
    e->cmdOk->click();
    EXPECT_TRUE(e->Saved());
    EXPECT_TRUE(ui().Opened().isEmpty());
}

TEST_F(ReminderTest, AShellFailureIsReported) {
    ui().FailOpens(QStringLiteral("no mail client"));
    auto e = OpenNew(1, 540, 600);
    Choose(*e, QStringLiteral("Smith, Ann"), QStringLiteral("AS10001"));
    e->ckemail->click();
    ui().ExpectMessage(QStringLiteral("To: Smith, Ann <ann+appt@example.org>\r\nThis e-mail is to remind you of your "
                                      "appointment on 03/12/2024 at 09:00 AM with Ann Jones."),
                       QStringLiteral("Send e-mail?"), vl::ui::vbYes)
        .ExpectMessage(QStringLiteral("Error Occurred in sending email. no mail client"), QStringLiteral("ZEVaduvarur"),
                       vl::ui::vbOK);
    e->cmdOk->click();
    // The entry is saved whether or not the mail client opens, so the dialog still closes as
    // accepted after the error message.
    EXPECT_EQ(e->result(), QDialog::Accepted);
}

}  // namespace
}  // namespace vl::editor::test

// The editor's OK with other desks at work on the same database: a clash booked while the
// user was being asked, two windows on one entry, and a session lost at the commit.

#include "editor/tests/EditorTest.h"

#include "core/AppointmentConflict.h"
#include "core/utilities.h"
#include "editor/EditorBoxes.h"
#include "editor/frmnore.h"
#include "platform/controls/ctDEdit.h"
#include "platform/controls/ctList.h"
#include "platform/controls/ctDateSerial.h"
#include "testsupport/TestDatabase.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <gtest/gtest.h>
#include <chrono>
#include <functional>
#include <thread>
#include <vector>

namespace vl::editor::test {
namespace {

using vl::db::Value;

class ManyDesksTest : public EditorTest {
protected:
    void SetUp() override {
        EditorTest::SetUp();
        vl::core::State().AuditLogOn = true;
        AddPatient({.id = QStringLiteral("AS10001"), .last = QStringLiteral("Smith"), .first = QStringLiteral("Ann")});
        AddCategory(QStringLiteral("Intake"), 255);
    }
    void ChooseAnn(frmnore& e) {
        e.txtpatients->setText(QStringLiteral("Smith, Ann"));
        e.txtpatients->SetTag(QStringLiteral("AS10001"));
    }
    // Another desk books P1 for someone else.
    std::int32_t OtherDeskBooks(int start, int end, const QString& text) {
        return static_cast<std::int32_t>(
            other()
                .Query(QStringLiteral("INSERT INTO appointments (clinicianid, dapptdate, nStartTime, nEndTime, cappttext, "
                                      "ncolor) VALUES ('P1', ?, ?, ?, ?, 16711681) RETURNING nkeyid"),
                       {Day(), start, end, text})
                .Int("nkeyid"));
    }
    // Answers the conflict dialog, recording the texts it listed; `meanwhile` runs first.
    void AnswerConflict(bool accept, QStringList* listed, std::function<void()> meanwhile = {}) {
        ui().ExpectDialog(QStringLiteral("AppointmentConflict"), [=](QDialog* d) {
            if (meanwhile) meanwhile();
            auto* c = static_cast<vl::core::AppointmentConflict*>(d);
            for (int r = 0; r < c->ctList1->ListCount(); ++r) listed->append(c->ctList1->CellText(r, 4));
            if (accept) c->cmdaccept_Click();
            else c->cmdreschedule_Click();
            return accept ? int(QDialog::Accepted) : int(QDialog::Rejected);
        });
    }
};

// A desk books the hour while the user looks at the first clash: that booking was never
// shown, so OK asks again with it; the clash already accepted is not what stops the save.
TEST_F(ManyDesksTest, AClashBookedWhileTheUserWasAskedIsAskedAboutBeforeAnythingIsWritten) {
    for (const bool acceptSecond : {true, false}) {
        SCOPED_TRACE(acceptSecond);
        db().Execute(QStringLiteral("DELETE FROM appointments"));
        db().Execute(QStringLiteral("DELETE FROM AuditLog"));
        OtherDeskBooks(540, 570, QStringLiteral("First"));
        auto e = OpenNew(1, 540, 600);
        ChooseAnn(*e);
        QStringList first, second;
        AnswerConflict(true, &first, [this] { OtherDeskBooks(570, 600, QStringLiteral("Second")); });
        AnswerConflict(acceptSecond, &second);
        e->cmdOk->click();
        EXPECT_EQ(ui().Pending(), 0);
        EXPECT_EQ(first, QStringList{QStringLiteral("First")});
        EXPECT_EQ(second, (QStringList{QStringLiteral("First"), QStringLiteral("Second")}));
        EXPECT_EQ(e->Saved(), acceptSecond);
        EXPECT_EQ(Count(QStringLiteral("SELECT count(*) FROM appointments WHERE patientid = 'AS10001'")), acceptSecond ? 1 : 0);
        EXPECT_EQ(Count(QStringLiteral("SELECT count(*) FROM AuditLog")), acceptSecond ? 1 : 0);
    }
}

// While one desk's save holds the provider's day, another desk's save of that day waits for
// it and then sees its entry.
TEST_F(ManyDesksTest, ASaveWaitsForTheDayAnotherDeskIsWritingAndThenSeesItsEntry) {
    auto e = OpenNew(1, 540, 600);
    ChooseAnn(*e);
    vl::db::Transaction tx(other());
    vl::core::LockPlacements(other(), {vl::core::Placement{.date = Day(), .providerId = QStringLiteral("p1"), .patientId = {}}});
    OtherDeskBooks(570, 630, QStringLiteral("Held"));
    // The other desk commits a moment after this desk's OK has begun to wait.
    QStringList listed;
    AnswerConflict(false, &listed);
    std::thread commit([&] {
        for (int i = 0; i < 200; ++i) {
            if (Count(QStringLiteral("SELECT count(*) FROM pg_locks WHERE locktype = 'advisory' AND NOT granted"
                                      " AND database = (SELECT oid FROM pg_database WHERE datname = current_database())")) > 0) break;
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        tx.Commit();
    });
    e->cmdOk->click();
    commit.join();
    EXPECT_EQ(listed, QStringList{QStringLiteral("Held")});
    EXPECT_FALSE(e->Saved());
}

// Another desk, inside its transaction, holds the day of `held` and has entered "Held" there
// (Ann's, with `provider`), not yet committed.
void HoldDayWithEntry(vl::db::Connection& other, const QString& provider, const QDate& day, int start, int end,
                      const QString& patient) {
    other.Execute(QStringLiteral("BEGIN"));
    vl::core::LockPlacements(other, {vl::core::Placement{.date = day, .providerId = provider, .patientId = patient}});
    other.Execute(QStringLiteral("INSERT INTO appointments (clinicianid, dapptdate, nStartTime, nEndTime, cappttext, "
                                 "patientid, ncolor) VALUES (?, ?, ?, ?, 'Held', ?, 16711681)"),
                  {provider, day, start, end, patient.isEmpty() ? Value() : Value(patient)});
}

// Two desks book one patient with two providers at one hour: the save waits for the
// patient's day the other desk is writing, and then asks about that desk's entry.
TEST_F(ManyDesksTest, ASaveWaitsForThePatientsDayAnotherDeskIsWritingWithAnotherProvider) {
    auto e = OpenNew(1, 540, 600);
    ChooseAnn(*e);
    HoldDayWithEntry(other(), QStringLiteral("P2"), Day(), 540, 600, QStringLiteral("AS10001"));
    QStringList listed;
    AnswerConflict(false, &listed);
    {
        vl::test::CommitWhenBlocked commit(other());
        e->cmdOk->click();
        EXPECT_TRUE(commit.Waited()) << "the save did not wait for the patient's day";
    }
    EXPECT_EQ(ui().Pending(), 0);
    EXPECT_EQ(listed, QStringList{QStringLiteral("Held")});
    EXPECT_FALSE(e->Saved());
    EXPECT_EQ(Count(QStringLiteral("SELECT count(*) FROM appointments WHERE clinicianid = 'P1'")), 0);
}

// A stored entry moved onto another desk's entry is locked and tested where it goes, not
// where it stood: the save waits for that day and asks about the entry found there.
TEST_F(ManyDesksTest, AnEntryMovedOntoAnotherIsLockedAndTestedWhereItGoes) {
    struct Case {
        const char* name;
        QDate date;
        int start, end;  // where the window moves it (stored: Day(), 600 to 660)
        int heldStart, heldEnd;
    };
    const Case cases[] = {
        {"earlier on its day", Day(), 570, 630, 540, 600},
        {"to another day", Day().addDays(1), 600, 660, 600, 660},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        db().Execute(QStringLiteral("DELETE FROM appointments"));
        Entry en;
        en.start = 600;
        en.end = 660;
        en.patient = QStringLiteral("AS10001");
        const std::int32_t key = AddAppt(en);
        auto e = OpenEdit(1, key);
        Shown(*e);
        e->ctedate->SetDateValue(vl::controls::DateToSerial(c.date));
        e->ctstart->SetTimeValue(c.start);
        e->ctend->SetTimeValue(c.end);
        HoldDayWithEntry(other(), QStringLiteral("P1"), c.date, c.heldStart, c.heldEnd, QString());
        QStringList listed;
        AnswerConflict(false, &listed);
        {
            vl::test::CommitWhenBlocked commit(other());
            e->cmdOk->click();
            EXPECT_TRUE(commit.Waited()) << "the save did not wait for the day the entry goes to";
        }
        EXPECT_EQ(ui().Pending(), 0);
        EXPECT_EQ(listed, QStringList{QStringLiteral("Held")});
        EXPECT_FALSE(e->Saved());
        auto rs = Row(QStringLiteral("SELECT dapptdate, nStartTime FROM appointments WHERE nkeyid = ?"), {key});
        EXPECT_EQ(rs.Field("dapptdate").toDate(), Day());
        EXPECT_EQ(rs.Int("nStartTime"), 600);
    }
}

// Two windows on one entry: changes to different fields are both kept; the same field asks
// with the other user's value, and the answer decides.
TEST_F(ManyDesksTest, TwoWindowsOnOneEntryKeepBothChangesAndAskAboutTheSameField) {
    struct Case {
        const char* name;
        std::function<void(frmnore&)> first, second;
        QString question;  // "" none
        int answer;
        int end;
        QString note;
    };
    auto note = [](const char* text) { return [text](frmnore& e) { e.txtnotes->setPlainText(QLatin1String(text)); }; };
    auto endAt = [](int minute) { return [minute](frmnore& e) { e.ctend->SetTimeValue(minute); }; };
    const QString asked = QStringLiteral(
        "Another user changed the note of this appointment since you opened it, to \"mine first\". Save yours (\"then "
        "mine\") over it?\r\n\r\nYes saves yours; No keeps the other user's note and saves your other changes.");
    const Case cases[] = {
        {"different fields", note("mine first"), endAt(630), QString(), 0, 630, QStringLiteral("mine first")},
        {"same field, yours", note("mine first"), note("then mine"), asked, vl::ui::vbYes, 600, QStringLiteral("then mine")},
        {"same field, theirs", note("mine first"), note("then mine"), asked, vl::ui::vbNo, 600, QStringLiteral("mine first")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        db().Execute(QStringLiteral("DELETE FROM appointments"));
        Entry en;
        en.patient = QStringLiteral("AS10001");
        const std::int32_t key = AddAppt(en);
        auto a = OpenEdit(1, key);
        auto b = OpenEdit(1, key);
        c.first(*a);
        c.second(*b);
        a->cmdOk->click();
        ASSERT_TRUE(a->Saved());
        if (!c.question.isEmpty())
            ui().ExpectMessage(c.question, QStringLiteral("Changed by Another User"), c.answer);
        b->cmdOk->click();
        EXPECT_EQ(ui().Pending(), 0);
        EXPECT_TRUE(b->Saved());
        auto rs = Row(QStringLiteral("SELECT nEndTime, CapptNote FROM appointments WHERE nkeyid = ?"), {key});
        EXPECT_EQ(rs.Int("nEndTime"), c.end);
        EXPECT_EQ(vl::core::GetPipeField(rs.Text("CapptNote"), 2), c.note);
    }
}

// The session ends at the commit: the editor looks for the row instead of inviting a second
// one, and says which it found.
TEST_F(ManyDesksTest, ASessionLostAtTheCommitIsToldAsSavedOrNotSaved) {
    struct Case {
        const char* name;
        bool landed;  // another row of the same stamps is there (as when the server committed before the loss)
        QString message;
        bool saved;
        bool committed = false;  // the commit runs and its answer is lost
    };
    const Case cases[] = {
        {"not there", false,
         QStringLiteral("The connection to the database was lost while the appointment was being saved. It was not saved: "
                        "press OK to save it again."),
         false},
        {"there", true,
         QStringLiteral("The connection to the database was lost while the appointment was being saved. It was saved."),
         true},
        {"committed", false,
         QStringLiteral("The connection to the database was lost while the appointment was being saved. It was saved."),
         true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        db().Execute(QStringLiteral("DELETE FROM appointments"));
        db().Execute(QStringLiteral("DELETE FROM AuditLog"));
        auto e = OpenNew(1, 540, 600);
        ChooseAnn(*e);
        if (c.committed) vl::db::LoseNextAnswer(QStringLiteral("COMMIT"));
        else vl::db::FailNextStatement(QStringLiteral("COMMIT"), QStringLiteral("08007"), QStringLiteral("lost"));
        std::int32_t landed = 0;
        if (c.landed) {
            // What the server kept of a commit whose answer was lost.
            landed = static_cast<std::int32_t>(
                other()
                    .Query(QStringLiteral("INSERT INTO appointments (clinicianid, dapptdate, nStartTime, nEndTime, "
                                          "cappttext, patientid, createduid, createddate) VALUES ('P1', ?, 540, 600, "
                                          "'Smith, Ann', 'AS10001', 'P1', ?) RETURNING nkeyid"),
                           {Day(), Now()})
                    .Int("nkeyid"));
            // It stands where the entry goes: the user accepts that clash.
            ExpectConflict(true);
        }
        ui().ExpectMessage(c.message, c.saved ? QStringLiteral("Veltrane") : QStringLiteral("Error"), vl::ui::vbOK,
                           [&] {
                               // The entry and its audit row went or stayed together.
                               EXPECT_EQ(Count(QStringLiteral("SELECT count(*) FROM appointments")),
                                         c.landed || c.committed ? 1 : 0);
                               EXPECT_EQ(Count(QStringLiteral("SELECT count(*) FROM AuditLog")), c.committed ? 1 : 0);
                           });
        e->cmdOk->click();
        EXPECT_EQ(ui().Pending(), 0);
        EXPECT_EQ(e->Saved(), c.saved);
        if (c.landed) {
            EXPECT_EQ(e->SavedKey(), landed);
        }
        // Nothing doubled.
        EXPECT_EQ(Count(QStringLiteral("SELECT count(*) FROM appointments")), c.landed || c.committed ? 1 : 0);
    }
}

// The same for the save of a stored entry: the user is told what became of the change.
TEST_F(ManyDesksTest, ASessionLostAtTheCommitOfAnEditIsToldAsSavedOrNotSaved) {
    struct Case {
        const char* name;
        bool committed;  // the commit runs and its answer is lost; else it fails unsent
        QString message;
        QString title;
        int end;
    };
    const Case cases[] = {
        {"not committed", false,
         QStringLiteral("The connection to the database was lost while the appointment was being saved. It was not saved: "
                        "press OK to save it again."),
         QStringLiteral("Error"), 600},
        {"committed", true,
         QStringLiteral("The connection to the database was lost while the appointment was being saved. It was saved."),
         QStringLiteral("Veltrane"), 630},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        db().Execute(QStringLiteral("DELETE FROM appointments"));
        db().Execute(QStringLiteral("DELETE FROM AuditLog"));
        Entry en;
        en.patient = QStringLiteral("AS10001");
        const std::int32_t key = AddAppt(en);
        auto e = OpenEdit(1, key);
        Shown(*e);
        e->ctend->SetTimeValue(630);
        if (c.committed) vl::db::LoseNextAnswer(QStringLiteral("COMMIT"));
        else vl::db::FailNextStatement(QStringLiteral("COMMIT"), QStringLiteral("08007"), QStringLiteral("lost"));
        ui().ExpectMessage(c.message, c.title, vl::ui::vbOK);
        e->cmdOk->click();
        EXPECT_EQ(ui().Pending(), 0);
        EXPECT_EQ(e->Saved(), c.committed);
        EXPECT_EQ(Row(QStringLiteral("SELECT nEndTime FROM appointments WHERE nkeyid = ?"), {key}).Int("nEndTime"), c.end);
        EXPECT_EQ(Count(QStringLiteral("SELECT count(*) FROM appointments")), 1);
        EXPECT_EQ(Count(QStringLiteral("SELECT count(*) FROM AuditLog")), c.committed ? 1 : 0);
    }
}

}  // namespace
}  // namespace vl::editor::test

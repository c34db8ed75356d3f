// The editor's boxes: loading with a bounded number of statements, names typed that are not
// on their list, the service's length, the All Day box, the spins, and the alarm defaults.

#include "editor/tests/EditorTest.h"

#include "editor/EditorBoxes.h"
#include "editor/editordb.h"
#include "editor/frmnore.h"
#include "platform/controls/ctDEdit.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>

namespace vl::editor::test {
namespace {

using vl::db::Value;

class ListsTest : public EditorTest {};

// Opens the same entry twice, with 40 more rooms, locations, categories and services added in
// between, and compares the statement counts. A box that ran a statement for each of its rows
// would raise the second count.
TEST_F(ListsTest, OpeningCostsTheSameFewStatementsWhateverTheListsHold) {
    AddPatient({.id = QStringLiteral("AS10001"), .last = QStringLiteral("Smith"), .first = QStringLiteral("Ann")});
    Entry en;
    en.patient = QStringLiteral("AS10001");
    const std::int32_t key = AddAppt(en);
    auto statements = [&] {
        // Reset right before the opening, so that the inserts made by the test itself are not
        // counted.
        ResetEditorStatementCount();
        OpenEdit(1, key);
        return EditorStatementCount();
    };
    const long long few = statements();
    for (int i = 0; i < 40; ++i) {
        AddRoom(QStringLiteral("Room %1").arg(i));
        AddLocation(QStringLiteral("Place %1").arg(i));
        AddCategory(QStringLiteral("Type %1").arg(i), 1000 + i);
        AddService(QStringLiteral("S%1").arg(i), QStringLiteral("Service"), 30);
    }
    EXPECT_EQ(statements(), few);
    // Equality alone would also accept a large but constant number, so the count is capped as
    // well.
    EXPECT_LE(few, 10);
}

// Covers four outcomes: a name that differs from a listed one only in case and a blank one ask
// nothing, No keeps the name out of the table, and Yes adds it.
TEST_F(ListsTest, TypedNamesNotOnTheList) {
    AddLocation(QStringLiteral("Main Office"));
    auto e = OpenNew(2, 540, 600);
    struct Case {
        QComboBox* box;
        QString typed;
        QString question;  // "" asks nothing
        // Ignored when question is empty, since no message is queued for it then.
        int answer;
        QString table;
    };
    const std::vector<Case> cases = {
        {e->cbolocation, QStringLiteral("main office"), QString(), 0, QString()},
        {e->cbolocation, QStringLiteral("   "), QString(), 0, QString()},
        {e->cbolocation, QStringLiteral("Annex"), QStringLiteral("Location is not on the list. Do you want to add it?"),
         vl::ui::vbNo, QStringLiteral("SELECT count(*) FROM Locations WHERE Location = 'Annex'")},
        {e->cboevents, QStringLiteral("Retreat"), QStringLiteral("Event is not on the list. Do you want to add it?"),
         vl::ui::vbYes, QStringLiteral("SELECT count(*) FROM Events WHERE event = 'Retreat'")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed.toStdString());
        // Cases share one window, so the previous case's text is cleared before the next name goes
        // in.
        c.box->lineEdit()->setText(QString());
        c.box->lineEdit()->insert(c.typed);  // as typed
        (c.box == e->cbolocation ? e->LocationTyped : e->ListNameTyped) = true;
        if (!c.question.isEmpty())
            ui().ExpectMessage(c.question, QStringLiteral("Item Not Found"), c.answer, vl::ui::vbYesNo);
        // Called directly instead of moving the focus. The next test goes through real focus
        // changes.
        e->TypedNameLostFocus(c.box);
        EXPECT_EQ(ui().Pending(), 0);
        // cbolocation has a flag of its own, while the other list boxes share ListNameTyped. Both
        // must be down afterwards, or the next loss of focus would ask again about the same text.
        EXPECT_FALSE(e->LocationTyped || e->ListNameTyped);
        if (!c.table.isEmpty()) {
            // Only Yes writes a row, but after either answer the name is in the box's list and
            // remains its text.
            EXPECT_EQ(Count(c.table), c.answer == vl::ui::vbYes ? 1 : 0);
            EXPECT_GE(c.box->findText(c.typed), 0);
            EXPECT_EQ(c.box->currentText(), c.typed);
        }
    }
    // Text the window writes itself never asks.
    e->cbolocation->setEditText(QStringLiteral("Written"));
    // The loop left both typed flags down and no message is queued, so this call has to pass
    // without a question.
    e->TypedNameLostFocus(e->cbolocation);
}

// Through the shown window: typed keys, then the focus moved on as a click or Tab would.
TEST_F(ListsTest, LeavingATypedBoxAsksInTheShownWindow) {
    AddLocation(QStringLiteral("Main Office"));
    struct Case {
        int kind;
        // Every case opens a new window, so the box is given as a pointer to member and looked up
        // in that window once it exists.
        QComboBox* vl::editor::frmnore::*box;
        QString typed;
        QString question;  // "" asks nothing
        int answer;
        QString count;
        // Rows expected in the end, not rows added. "main office" expects 1 because the count
        // ignores case and finds the existing "Main Office"; a second row in other letters would
        // make it 2.
        int stored;
    };
    const Case cases[] = {
        {2, &vl::editor::frmnore::cbolocation, QStringLiteral("Annex"),
         QStringLiteral("Location is not on the list. Do you want to add it?"), vl::ui::vbYes,
         QStringLiteral("SELECT count(*) FROM Locations WHERE Location = 'Annex'"), 1},
        {2, &vl::editor::frmnore::cbolocation, QStringLiteral("main office"), QString(), 0,
         QStringLiteral("SELECT count(*) FROM Locations WHERE lower(Location) = 'main office'"), 1},
        {2, &vl::editor::frmnore::cboevents, QStringLiteral("Retreat"),
         QStringLiteral("Event is not on the list. Do you want to add it?"), vl::ui::vbNo,
         QStringLiteral("SELECT count(*) FROM Events WHERE event = 'Retreat'"), 0},
        {3, &vl::editor::frmnore::cboavail, QStringLiteral("Sabbatical"),
         QStringLiteral("Item is not on the list. Do you want to add it?"), vl::ui::vbYes,
         QStringLiteral("SELECT count(*) FROM availability WHERE avail = 'Sabbatical'"), 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed.toStdString());
        auto e = OpenNew(c.kind, 540, 600);
        e->show();
        e->activateWindow();
        // Focus events reach the boxes only in an active window, so the test stops here if
        // activation fails.
        ASSERT_TRUE(QTest::qWaitForWindowActive(e.get()));
        QComboBox* box = (*e).*c.box;
        box->setFocus(Qt::TabFocusReason);
        QTest::keyClicks(box, c.typed);
        if (!c.question.isEmpty())
            ui().ExpectMessage(c.question, QStringLiteral("Item Not Found"), c.answer, vl::ui::vbYesNo);
        // Taking the focus away from the box triggers the question, which is answered before this
        // call returns. That is why Pending can be checked on the next line.
        e->txtnotes->setFocus(Qt::TabFocusReason);
        EXPECT_EQ(ui().Pending(), 0);
        EXPECT_EQ(Count(c.count), c.stored);
        e->hide();
    }
}

// The user answers Yes, the insert fails, and a second message must carry the database's error
// text. No row may be left in the table.
TEST_F(ListsTest, AFailedAddOfATypedNameIsReported) {
    auto e = OpenNew(3, 540, 600);
    e->cboavail->lineEdit()->insert(QStringLiteral("Sabbatical"));
    // The flag marks the text as typed by the user; with it down, leaving the box asks nothing.
    e->ListNameTyped = true;
    // Arms a failure for the insert that the answer Yes leads to, so it must be set before the
    // focus handler runs.
    vl::db::FailNextStatement(QStringLiteral("INSERT INTO availability"));
    ui().ExpectMessage(QStringLiteral("Item is not on the list. Do you want to add it?"), QStringLiteral("Item Not Found"),
                       vl::ui::vbYes)
        .ExpectMessage(QStringLiteral("Error adding availability item. injected failure"), QStringLiteral("Error"),
                       vl::ui::vbOK, vl::ui::vbExclamation);
    e->TypedNameLostFocus(e->cboavail);
    EXPECT_EQ(Count(QStringLiteral("SELECT count(*) FROM availability WHERE avail = 'Sabbatical'")), 0);
}

// The add is a write: a user who may only read is told so, and the name stays for this opening.
TEST_F(ListsTest, AReadOnlyUserAddsNoTypedName) {
    // Access level 1 allows reading only. It is set before the window opens, and the question is
    // still asked: the refusal comes after Yes, when the name would be written.
    vl::core::State().SchedulerAccess = 1;
    auto e = OpenNew(2, 540, 600);
    e->cbolocation->lineEdit()->insert(QStringLiteral("Annex"));
    e->LocationTyped = true;
    ui().ExpectMessage(QStringLiteral("Location is not on the list. Do you want to add it?"), QStringLiteral("Item Not Found"),
                       vl::ui::vbYes)
        .ExpectMessage(QStringLiteral("You do not have permissions for this function."), QStringLiteral("ZEVaduvarur"),
                       vl::ui::vbOK, vl::ui::vbExclamation);
    // The refusal is captioned with the program's title, so the title must be set before the
    // handler shows the message.
    vl::ui::SetProgramTitle(QStringLiteral("ZEVaduvarur"));
    e->TypedNameLostFocus(e->cbolocation);
    EXPECT_EQ(ui().Pending(), 0);
    EXPECT_EQ(Count(QStringLiteral("SELECT count(*) FROM Locations WHERE Location = 'Annex'")), 0);
    // Although nothing was stored, the typed name stays in the box, so the user can go on with it.
    EXPECT_EQ(e->cbolocation->currentText(), QStringLiteral("Annex"));
}

// The end becomes the start plus the service's length: 540 + 60 = 600. A service without a length
// leaves the end at the 570 it opened with, and 1410 + 60 = 1470 is cut to 1440, the end of the
// day.
TEST_F(ListsTest, AServiceSetsTheEndButNeverPastMidnight) {
    AddService(QStringLiteral("00001"), QStringLiteral("First of all"), 60);
    AddService(QStringLiteral("00002"), QStringLiteral("Untimed"), Value());
    struct Case {
        int start;
        QString service;
        int end;
    };
    for (const Case& c : {Case{540, QStringLiteral("00001  First of all"), 600}, Case{540, QStringLiteral("00002  Untimed"), 570},
                          Case{1410, QStringLiteral("00001  First of all"), 1440}}) {
        auto e = OpenNew(1, c.start, 570);
        const int i = e->cbocpt->findText(c.service);
        ASSERT_GE(i, 0);
        if (c.service.startsWith(QLatin1String("00001"))) {
            EXPECT_EQ(i, 0);  // the list's first service
        }
        e->cbocpt->setCurrentIndex(i);
        // Setting the index from code does not emit the signal QComboBox sends for a user's
        // choice, so the handler is called directly. The first service sits at index 0, which must
        // count as a real choice.
        e->cbocpt_Click(i);
        EXPECT_EQ(e->ctend->TimeValue(), c.end) << c.service.toStdString();
    }
}

TEST_F(ListsTest, AllDayAndSpins) {
    auto e = OpenNew(2, 600, 660);
    e->SSCheck1->click();
    EXPECT_EQ(e->ctstart->TimeValue(), 480);
    EXPECT_EQ(e->ctend->TimeValue(), 1020);
    // Ticking All Day sets 480 to 1020. Clearing it does not bring back the 660 the window opened
    // with.
    e->SSCheck1->click();
    EXPECT_EQ(e->ctend->TimeValue(), 1020);
    e->ctend->SetTimeValue(1440);
    // Direction 0 steps a time up by one minute and 1 steps it down. The range is 0 to 1440, and a
    // step beyond either end leaves the value alone.
    e->TimeSpin(e->ctend, 0);
    EXPECT_EQ(e->ctend->TimeValue(), 1440);
    e->ctstart->SetTimeValue(0);
    e->TimeSpin(e->ctstart, 1);
    EXPECT_EQ(e->ctstart->TimeValue(), 0);
    e->TimeSpin(e->ctstart, 0);
    EXPECT_EQ(e->ctstart->TimeValue(), 1);
    const int day = e->ctedate->DateValue();
    // Only a direction the spin knows moves the date: 7 changes nothing, while 0 goes one day
    // forward.
    e->DateSpin(7);
    EXPECT_EQ(e->ctedate->DateValue(), day);
    e->DateSpin(0);
    EXPECT_EQ(e->ctedate->DateValue(), day + 1);
    // A preset past midnight stops at 1440.
    e->Preset(Day(), 1400, 1500);
    EXPECT_EQ(e->ctend->TimeValue(), 1440);
}

// Opening a new entry reads the provider's alarm preferences into the shared state and the alarm
// box. Text that is not a number, or a negative lead such as -5, ends as 0 minutes, and a provider
// without rows gets no alarm.
TEST_F(ListsTest, AlarmDefaultsReadTheProvidersLiveRowsOnly) {
    struct Case {
        const char* name;
        std::vector<std::tuple<QString, QString, bool>> rows;  // detail, value, deleted
        bool on;
        int lead;
    };
    const std::vector<Case> cases = {
        {"on with lead", {{"ScheduleAlarm", "1", false}, {"ScheduleAlarmTime", "15", false}}, true, 15},
        {"off", {{"ScheduleAlarm", "0", false}, {"ScheduleAlarmTime", "-5", false}}, false, 0},
        {"not a number", {{"ScheduleAlarm", "yes", false}, {"ScheduleAlarmTime", "soon", false}}, false, 0},
        {"none", {}, false, 0},
        {"deleted rows ignored", {{"ScheduleAlarm", "1", true}, {"ScheduleAlarm", "0", false}, {"ScheduleAlarmTime", "30", true}},
         false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Rows of the previous case would otherwise still count for this one.
        db().Execute(QStringLiteral("DELETE FROM User_Preferences"));
        // The all-users row is no default of a provider.
        AddPreference(QStringLiteral("![ALL]!"), QStringLiteral("Interfaces"), QStringLiteral("ScheduleAlarm"), QStringLiteral("1"));
        // These rows belong to P1. The all-users row above says on in every case, so the cases
        // expecting off would fail if it were read as P1's default.
        for (const auto& [detail, value, deleted] : c.rows)
            AddPreference(QStringLiteral("P1"), QStringLiteral("Interfaces"), detail, value, deleted);
        // Opened only after the rows are in place, since the preferences are read during the
        // opening.
        auto e = OpenNew(1, 540, 600);
        EXPECT_EQ(vl::core::State().AlarmDefaultOn, c.on);
        EXPECT_EQ(vl::core::State().AlarmLeadMinutes, c.lead);
        EXPECT_EQ(e->ckAlarm->isChecked(), c.on);
    }
}

TEST_F(ListsTest, SeparatorsStayOutOfNotesServiceAndLocation) {
    auto e = OpenNew(1, 540, 600);
    QTest::keyClicks(e->txtnotes, QStringLiteral("a;b|c"));
    EXPECT_EQ(e->txtnotes->toPlainText(), "abc");
    // Inserted text arrives without key events, so stripping separators from keystrokes alone
    // would let this through.
    e->txtnotes->insertPlainText(QStringLiteral(" pasted|x;y"));
    EXPECT_EQ(e->txtnotes->toPlainText(), "abc pastedxy");
    QTest::keyClicks(e->cbolocation->lineEdit(), QStringLiteral("Ann|ex;"));
    EXPECT_EQ(e->cbolocation->currentText(), "Annex");
    // Input made up of nothing but separators must leave the box empty.
    QTest::keyClicks(e->cbocpt->lineEdit(), QStringLiteral("|;"));
    EXPECT_TRUE(e->cbocpt->currentText().isEmpty());
}

}  // namespace
}  // namespace vl::editor::test

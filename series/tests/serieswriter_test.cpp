// The series dialog and its writer against the real server, driven headless.
#include "series/frmRecurAppt.h"
#include "series/install.h"
#include "series/tests/SeriesTest.h"

#include "core/apptcodes.h"
#include "core/bookingguard.h"
#include "platform/controls/ctDEdit.h"
#include "platform/controls/ctDateSerial.h"
#include "platform/controls/ctNEdit.h"
#include "platform/db/Connection.h"
#include "platform/ui/MsgBox.h"
#include "testsupport/TestDatabase.h"
#include "views/common/ViewWindows.h"

#include <QButtonGroup>
#include <QComboBox>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <gtest/gtest.h>

namespace vl::series::test {
namespace {

using vl::ui::vbNo;
using vl::ui::vbOK;
using vl::ui::vbYes;


// Drives the series dialog without showing it and reads the outcome back from the database. A test
// stores a head entry and selects it in the view, constructs frmRecurAppt, which loads that
// selection, sets its controls and calls cmdRecur_Click(0) for OK. Head must therefore run before
// the dialog is constructed, and the messages or windows a step will raise are queued on ui()
// before that step. The connection from other() plays a second desk that changes, locks or deletes
// rows in between. Copies are recognised by repeating_ref, which holds the key of the series'
// first entry.
class SeriesWriterTest : public SeriesTest {
protected:
    // The head: a Tuesday 10:00-10:50 entry of P1, selected in the day view.
    std::int32_t Head(Entry e = {}) {
        // Moves an entry with the default 09:00 start to 10:00-10:50, overwriting its end as well.
        // A head that really starts at 540 cannot be made through this helper.
        if (e.start == 540) {
            e.start = 600;
            e.end = 650;
        }
        const std::int32_t key = AddAppt(e);
        Select(key, e);
        return key;
    }
    // The click comes first because choosing Weekly presets the weekday from the start date. The
    // count includes the head's own date, so 4 gives three copies.
    static void Weekly(frmRecurAppt& d, int count) {
        d.radRecurrence[kWeekly]->click();
        d.txtRecrWeeklyWeeks->SetValue(1);
        d.txtRecrMaxEvents->SetValue(count);
    }
    QString Title() { return vl::ui::ProgramTitle(); }
    // The dates of the head's copies, in order.
    QList<QDate> CopyDates(std::int32_t head) {
        QList<QDate> dates;
        // The head refers to itself once it repeats, so its key has to be excluded to leave just
        // the copies.
        vl::db::Recordset c = db().Query(
            QStringLiteral("SELECT dapptdate FROM appointments WHERE repeating_ref = ? AND nkeyid <> ? ORDER BY dapptdate"),
            {head, head});
        for (; !c.Eof(); c.MoveNext()) dates << c.Field("dapptdate").toDate();
        return dates;
    }
    // The one copy that a weekly series of two dates makes of `e`: its `columns`.
    vl::db::Recordset OneCopy(const Entry& e, const QString& columns) {
        // The query below takes every row but the head, so the table must be empty before the call
        // and the series must not meet a conflict.
        const std::int32_t head = Head(e);
        frmRecurAppt d;
        Weekly(d, 2);
        d.cmdRecur_Click(0);
        EXPECT_TRUE(d.Written());
        return db().Query(QStringLiteral("SELECT %1 FROM appointments WHERE nkeyid <> ?").arg(columns), {head});
    }
};

// Day() is Tuesday 12 March 2024 and times are minutes since midnight, so 600 and 650 are 10:00
// and 10:50. A new dialog is ready for OK at once: weekly, on the head's weekday, ending after two
// dates.
TEST_F(SeriesWriterTest, LoadCopiesTheSelectedItemAndPresetsAWeeklySeries) {
    Head();
    frmRecurAppt d;
    EXPECT_EQ(vl::controls::SerialToDate(d.txtRecrStartDate->DateValue()), Day());
    EXPECT_EQ(d.ctstart->TimeValue(), 600);
    EXPECT_EQ(d.ctend->TimeValue(), 650);
    EXPECT_TRUE(d.radRecurrence[kWeekly]->isChecked());
    EXPECT_TRUE(d.chkRecrWeekly[3]->isChecked());  // Tuesday
    // Index 1 is the option to end after a number of events, index 2 the option to end on a date.
    EXPECT_TRUE(d.radEndDate[1]->isChecked());
    EXPECT_EQ(d.txtRecrMaxEvents->Value(), 2);
    EXPECT_TRUE(d.cmdRecur[0]->isEnabled());
    EXPECT_EQ(d.cmbRecrMonthlyScale->currentText(), QStringLiteral("First"));
    EXPECT_EQ(d.cmbRecrYearlyWeekday->currentText(), QStringLiteral("Monday"));
    EXPECT_EQ(d.cmbRecrYearlyMonth[0]->currentIndex(), -1);

    // Choosing Weekly again after moving the start to a Thursday picks Thursday alone.
    d.txtRecrStartDate->SetDateValue(vl::controls::DateToSerial(QDate(2024, 3, 14)));
    // Weekly is already chosen, yet click() still emits clicked, and that is what runs the preset
    // again. The earlier Tuesday has to go, or the series would fall on two days a week.
    d.radRecurrence[kWeekly]->click();
    EXPECT_TRUE(d.chkRecrWeekly[5]->isChecked());
    EXPECT_FALSE(d.chkRecrWeekly[3]->isChecked());
}

TEST_F(SeriesWriterTest, AnItemThatCannotBeCopiedIsToldOnceAndOkIsDisabled) {
    view().item = {QStringLiteral("7"), 600, 650, QString(), QString(), 0, QString(), Day()};
    // Queued before the constructor runs, because the message comes up while the dialog loads its
    // item.
    ui().ExpectMessage(QStringLiteral("Error retreiving Appointment values."), QStringLiteral("Error"), vbOK);
    frmRecurAppt d;
    EXPECT_FALSE(d.cmdRecur[0]->isEnabled());
    // Button 3 lists sample dates; it stays usable although OK does not.
    EXPECT_TRUE(d.cmdRecur[3]->isEnabled());
}

// Filling in a field selects the option it belongs to, and selecting an option empties the field
// of the rival one.
TEST_F(SeriesWriterTest, ControlsSetTheirOptions) {
    Head();
    frmRecurAppt d;
    d.txtRecrEndDate->SetText(QStringLiteral("04/30/2024"));
    EXPECT_TRUE(d.radEndDate[2]->isChecked());
    d.radEndDate[1]->click();
    EXPECT_EQ(d.txtRecrEndDate->Text(), QString());
    // The click has just emptied the end date. That change must not act like typing into the field
    // and switch the option back to 2.
    EXPECT_TRUE(d.radEndDate[1]->isChecked());
    d.radEndDate[2]->click();
    EXPECT_EQ(d.txtRecrMaxEvents->Text(), QString());
    EXPECT_TRUE(d.radEndDate[2]->isChecked());

    d.radRecurrence[kMonthly]->click();
    // The dialog is never shown, so isVisible() would be false for each panel; isVisibleTo asks
    // whether it would show along with the dialog.
    EXPECT_TRUE(d.picMonthly->isVisibleTo(&d));
    EXPECT_FALSE(d.picWeekly->isVisibleTo(&d));
    // The second months field belongs to the weekday form, so filling it selects option 1.
    // Choosing Monthly again goes back to the day form, option 0.
    d.txtRecrMonthlyMonths[1]->SetValue(2);
    EXPECT_TRUE(d.radMonthlyScaleInd[1]->isChecked());
    d.radRecurrence[kMonthly]->click();
    EXPECT_TRUE(d.radMonthlyScaleInd[0]->isChecked());

    // QComboBox emits activated only for a choice by the user, not for setCurrentIndex, so the
    // test emits the signal itself.
    d.cmbRecrYearlyMonth[1]->activated(3);
    EXPECT_TRUE(d.radYearlyScaleInd[1]->isChecked());
    d.cmbRecrYearlyMonth[0]->activated(3);
    EXPECT_TRUE(d.radYearlyScaleInd[0]->isChecked());
    d.txtRecrDailyDays->SetValue(3);
    EXPECT_TRUE(d.radDaily[0]->isChecked());
}

TEST_F(SeriesWriterTest, OkWritesTheCopiesForTheHeadsProviderInOneGo) {
    // The head belongs to P2 while P1's schedule is shown; it has no category (Null).
    Entry e;
    // The copies must take the provider from the entry, not from the schedule on view; a mix-up
    // would show as P1 in clinicianid.
    e.clinician = QStringLiteral("P2");
    e.appttype = 2;
    e.location = QStringLiteral("Room A");
    const std::int32_t head = Head(e);
    frmRecurAppt d;
    Weekly(d, 4);
    d.cmdRecur_Click(0);
    EXPECT_EQ(d.result(), QDialog::Accepted);
    EXPECT_TRUE(d.Written());

    // The head becomes part of its own series: it is flagged as repeating and refers to its own
    // key.
    vl::db::Recordset h = db().Query(QStringLiteral("SELECT repeating, repeating_ref FROM appointments WHERE nkeyid = ?"), {head});
    EXPECT_EQ(h.Int("repeating"), 1);
    EXPECT_EQ(h.Int("repeating_ref"), head);
    vl::db::Recordset c = db().Query(QStringLiteral(
        "SELECT dapptdate, nstarttime, nendtime, cappttext, clocation, blocateico, btentico, ncolor, repeating, "
        "repeating_ref, clinicianid, capptnote, patientid, patientacct, bremindico, bprivateico, appttype, "
        "appointment_type, allday FROM appointments WHERE nkeyid <> ? ORDER BY dapptdate"), {head});
    ASSERT_EQ(c.RecordCount(), 3);
    // Four weekly dates from 12 March, less the head's own.
    const QDate expected[] = {QDate(2024, 3, 19), QDate(2024, 3, 26), QDate(2024, 4, 2)};
    for (const QDate& date : expected) {
        EXPECT_EQ(c.Field("dapptdate").toDate(), date);
        EXPECT_EQ(c.Int("nstarttime"), 600);
        EXPECT_EQ(c.Int("nendtime"), 650);
        EXPECT_EQ(c.Text("cappttext"), QStringLiteral("Smith, Ann"));
        EXPECT_EQ(c.Text("clocation"), QStringLiteral("Room A"));
        EXPECT_EQ(c.Int("blocateico"), 1);
        EXPECT_EQ(c.Int("btentico"), 0);
        EXPECT_EQ(c.Int("ncolor"), vl::core::kColorPending);
        EXPECT_EQ(c.Int("repeating"), 1);
        EXPECT_EQ(c.Int("repeating_ref"), head);
        EXPECT_EQ(c.Text("clinicianid"), QStringLiteral("P2"));
        EXPECT_EQ(c.Text("capptnote"), QStringLiteral("90834|note"));
        EXPECT_EQ(c.Text("patientid"), QStringLiteral("PT1"));
        EXPECT_EQ(c.Text("patientacct"), QStringLiteral("A1"));
        EXPECT_EQ(c.Int("bremindico"), 0);
        EXPECT_EQ(c.Int("bprivateico"), 0);
        EXPECT_EQ(c.Int("appttype"), 2);
        // A missing category has to stay Null in the copy and not turn into 0.
        EXPECT_TRUE(c.Field("appointment_type").isNull());
        EXPECT_EQ(c.Int("allday"), 0);
        c.MoveNext();
    }
    EXPECT_EQ(view().reloads, 0);  // the window's opener reloads, not the dialog
}

// The grid was loaded before another user gave the entry to another patient, with another
// note, place and status: the copies are what the row holds now, not what the grid showed.
TEST_F(SeriesWriterTest, CopiesTakeTheEntryAsStoredNotAsTheGridShowsIt) {
    const std::int32_t head = Head();
    // Runs after Head has put the old values into the view and before the dialog opens, so view
    // and row differ in each of these columns.
    other().Execute(QStringLiteral("UPDATE appointments SET patientid = 'PT9', PatientAcct = 'A9', cappttext = 'Quinn, Bo', "
                                   "CapptNote = '90791|intake', CLOCATION = 'Annex', BLOCATEICO = 1, ncolor = ? "
                                   "WHERE nkeyid = ?"),
                    {vl::core::kColorTentative, head});
    frmRecurAppt d;
    EXPECT_EQ(d.lblaptext->text(), QStringLiteral("Smith, Ann"));  // the grid's picture of it
    Weekly(d, 2);
    d.cmdRecur_Click(0);
    ASSERT_TRUE(d.Written());
    vl::db::Recordset c = db().Query(
        QStringLiteral("SELECT patientid, patientacct, cappttext, capptnote, clocation, blocateico, ncolor, btentico "
                       "FROM appointments WHERE nkeyid <> ?"),
        {head});
    ASSERT_EQ(c.RecordCount(), 1);
    EXPECT_EQ(c.Text("patientid"), QStringLiteral("PT9"));
    EXPECT_EQ(c.Text("patientacct"), QStringLiteral("A9"));
    EXPECT_EQ(c.Text("cappttext"), QStringLiteral("Quinn, Bo"));
    EXPECT_EQ(c.Text("capptnote"), QStringLiteral("90791|intake"));
    EXPECT_EQ(c.Text("clocation"), QStringLiteral("Annex"));
    EXPECT_EQ(c.Int("blocateico"), 1);
    EXPECT_EQ(c.Int("ncolor"), vl::core::kColorTentative);
    // The update left btentico alone; 1 is the icon value that goes with the Tentative status of
    // the copy.
    EXPECT_EQ(c.Int("btentico"), 1);
}

// A note stored with a "|" of its own, or none at all, is copied as it is: taken apart and
// joined again through the item's tag it lost its tail or took the patient id as its note.
TEST_F(SeriesWriterTest, TheNoteIsCopiedAsStored) {
    // Three shapes of note: one with a further "|" in its text, one without any "|", and Null.
    const vl::db::Value notes[] = {QStringLiteral("90834|left | right"), QStringLiteral("90834"), vl::db::Value()};
    for (const vl::db::Value& note : notes) {
        SCOPED_TRACE(note.toText().toStdString());
        // OneCopy expects an empty table. Rows left from the round before would also lie on the
        // same dates and raise conflict questions that nobody queued.
        db().Execute(QStringLiteral("DELETE FROM appointments"));
        Entry e;
        e.capptNote = note;
        vl::db::Recordset c = OneCopy(e, QStringLiteral("capptnote"));
        ASSERT_EQ(c.RecordCount(), 1);
        // Compared apart from the text, since Text() alone would not tell a Null note from an
        // empty one.
        EXPECT_EQ(c.Field("capptnote").isNull(), note.isNull());
        EXPECT_EQ(c.Text("capptnote"), note.toText());
    }
}

TEST_F(SeriesWriterTest, StatusOfTheCopies) {
    using namespace vl::core;
    // Each row holds the head's status, the copy's status and the copy's tentative icon. A status
    // that tells what became of one visit, such as Kept, Missed, cancelled or Checked in, turns
    // into Pending for a date still to come; the rest carry over, category colours included. Only
    // Tentative sets the icon.
    const std::vector<std::tuple<std::int32_t, std::int32_t, int>> cases = {
        {kColorTentative, kColorTentative, 1},
        {kColorKept, kColorPending, 0},
        {kColorMissed, kColorPending, 0},
        {kColorPatientCancelled, kColorPending, 0},
        {kColorTherapistCancelled, kColorPending, 0},
        {kColorCheckedIn, kColorPending, 0},
        {kColorNoStatus, kColorNoStatus, 0},
        {kColorPending, kColorPending, 0},
        {kColorGroupSession, kColorGroupSession, 0},
        {kColorAvailability, kColorAvailability, 0},
        {150, 150, 0},          // a category colour below the status codes
        {8421631, 8421631, 0},  // and one above
    };
    for (const auto& [head, copy, tent] : cases) {
        EXPECT_EQ(CopyStatusOf(head).ncolor, copy) << head;
        EXPECT_EQ(CopyStatusOf(head).tentIcon, tent) << head;
    }
    // And as written: a Tentative head gives Tentative copies with their icon.
    Entry e;
    // Checks the same rule through the whole write, with the values read back from the stored
    // copy.
    e.ncolor = kColorTentative;
    vl::db::Recordset c = OneCopy(e, QStringLiteral("ncolor, btentico"));
    ASSERT_EQ(c.RecordCount(), 1);
    EXPECT_EQ(c.Int("ncolor"), kColorTentative);
    EXPECT_EQ(c.Int("btentico"), 1);
}

// Three of the four entries clash, each in its own way, and each clashing date gets a question of
// its own in date order.
TEST_F(SeriesWriterTest, EachConflictingDateIsAskedAboutAndTouchingAndEnclosedEntriesConflict) {
    const std::int32_t head = Head();
    // 09:00-10:00 ends when the copies begin; 10:50-11:30 begins when they end; both conflict.
    Entry before;
    before.date = QDate(2024, 3, 19);
    before.end = 600;
    AddAppt(before);
    Entry after;
    after.date = QDate(2024, 3, 26);
    after.start = 650;
    after.end = 690;
    AddAppt(after);
    Entry otherProvider;  // another provider's entry is no conflict
    otherProvider.clinician = QStringLiteral("P2");
    otherProvider.date = QDate(2024, 4, 2);
    otherProvider.start = 600;
    AddAppt(otherProvider);
    Entry inside;  // wholly inside the copy's 10:00-10:50
    // Neither edge of the copy, 600 or 650, falls within 615-630. A test that only looked for the
    // copy's start or end inside the other entry would miss this one.
    inside.date = QDate(2024, 4, 2);
    inside.start = 615;
    inside.end = 630;
    AddAppt(inside);

    // No drops that one date and lets the series go on. 2 April has two entries but is asked about
    // once, because P2's entry does not count.
    ui().ExpectMessage(QStringLiteral("You have another appointment on 03/19/2024 which conflicts with this one. Add anyway?"),
                       QStringLiteral("Appointment Conflict"), vbNo, vl::ui::vbYesNo)
        .ExpectMessage(QStringLiteral("You have another appointment on 03/26/2024 which conflicts with this one. Add anyway?"),
                       QStringLiteral("Appointment Conflict"), vbYes, vl::ui::vbYesNo)
        .ExpectMessage(QStringLiteral("You have another appointment on 04/02/2024 which conflicts with this one. Add anyway?"),
                       QStringLiteral("Appointment Conflict"), vbYes, vl::ui::vbYesNo);
    frmRecurAppt d;
    Weekly(d, 4);
    d.cmdRecur_Click(0);
    // Three copies less the refused 19 March.
    EXPECT_EQ(Count(QStringLiteral("SELECT count(*) FROM appointments WHERE repeating_ref = ? AND nkeyid <> ?"), {head, head}), 2);
    EXPECT_EQ(Count(QStringLiteral("SELECT count(*) FROM appointments WHERE repeating_ref = ? AND dapptdate = '2024-03-19'"), {head}), 0);
}

// Another desk books a date of the series while the user answers for another date: that date
// is asked about before anything is written; the date already added anyway stays added.
TEST_F(SeriesWriterTest, ADateBookedWhileTheUserWasAskedIsAskedAboutBeforeAnythingIsWritten) {
    const std::int32_t head = Head();
    Entry busy;
    busy.date = QDate(2024, 3, 19);
    AddAppt(busy);
    // The last argument runs while the question is up, so the other desk's entry is stored after
    // the first test of the dates and before the copies are written.
    ui().ExpectMessage(QStringLiteral("You have another appointment on 03/19/2024 which conflicts with this one. Add anyway?"),
                       QStringLiteral("Appointment Conflict"), vbYes,
                       [this] {
                           other().Execute(QStringLiteral("INSERT INTO appointments (clinicianid, dapptdate, nStartTime, "
                                                          "nEndTime, cappttext) VALUES ('P1', '2024-03-26', 600, 650, 'x')"));
                       })
        .ExpectMessage(QStringLiteral("You have another appointment on 03/26/2024 which conflicts with this one. Add anyway?"),
                       QStringLiteral("Appointment Conflict"), vbNo, vl::ui::vbYesNo);
    frmRecurAppt d;
    Weekly(d, 4);
    d.cmdRecur_Click(0);
    EXPECT_EQ(ui().Pending(), 0);
    // Refusing 26 March leaves the other two dates, the confirmed one among them.
    EXPECT_EQ(CopyDates(head), (QList<QDate>{QDate(2024, 3, 19), QDate(2024, 4, 2)}));
}

// Another desk is writing the provider's day of one copy: the series waits for it, then asks
// about the entry that desk made there, and writes the other copies.
TEST_F(SeriesWriterTest, ASeriesWaitsForTheDayOfACopyAnotherDeskIsWriting) {
    const std::int32_t head = Head();
    // The day lock and the insert need an open transaction: the lock lasts until it ends, and the
    // new entry stays invisible to the series until the commit.
    other().Execute(QStringLiteral("BEGIN"));
    vl::core::LockPlacements(other(), {vl::core::Placement{.date = QDate(2024, 3, 26), .providerId = QStringLiteral("P1"), .patientId = {}}});
    other().Execute(QStringLiteral("INSERT INTO appointments (clinicianid, dapptdate, nStartTime, nEndTime, cappttext) "
                                   "VALUES ('P1', '2024-03-26', 600, 650, 'Held')"));
    ui().ExpectMessage(QStringLiteral("You have another appointment on 03/26/2024 which conflicts with this one. Add anyway?"),
                       QStringLiteral("Appointment Conflict"), vbNo, vl::ui::vbYesNo);
    frmRecurAppt d;
    Weekly(d, 4);
    {
        // Commits the other desk's transaction once the series is blocked on it. Without this the
        // click would not come back, as the same test would have to release the lock after it. The
        // block ends its life before the results are read.
        vl::test::CommitWhenBlocked commit(other());
        d.cmdRecur_Click(0);
        EXPECT_TRUE(commit.Waited()) << "the series did not wait for the day of its copy";
    }
    EXPECT_EQ(ui().Pending(), 0);
    EXPECT_EQ(CopyDates(head), (QList<QDate>{QDate(2024, 3, 19), QDate(2024, 4, 2)}));
    // The entry that made the series wait is kept, next to the two copies.
    EXPECT_EQ(Count(QStringLiteral("SELECT count(*) FROM appointments WHERE cappttext = 'Held'")), 1);
}

// Another desk deletes the head while the user answers: nothing is written, not even the
// room bookings, and the user is told.
TEST_F(SeriesWriterTest, AHeadDeletedWhileTheUserWasAskedIsToldAndNothingIsWritten) {
    const std::int32_t room = AddRoom(QStringLiteral("Blue"));
    const std::int32_t head = Head();
    AddBooking(room, head, 600, 650, Day());
    Entry busy;
    busy.date = QDate(2024, 3, 19);
    AddAppt(busy);
    // The room question comes before the questions about dates and is asked once for the series.
    // Its Yes must have no effect when the head is gone.
    ui().ExpectMessage(QStringLiteral("This appointment is associated with a Room. Do you want the room to be associated "
                                      "with all recurring appointments?"),
                       QStringLiteral("Recurring Appointment"), vbYes)
        .ExpectMessage(QStringLiteral("You have another appointment on 03/19/2024 which conflicts with this one. Add anyway?"),
                       QStringLiteral("Appointment Conflict"), vbYes,
                       [this, head] {
                           // The booking goes along with the head, so a count of 0 bookings at the
                           // end shows that the dialog wrote none.
                           other().Execute(QStringLiteral("DELETE FROM roomschedule WHERE apptid = ?"), {head});
                           other().Execute(QStringLiteral("DELETE FROM appointments WHERE nkeyid = ?"), {head});
                       })
        .ExpectMessage(QStringLiteral("Unable to save. Appointment not found. It may have been deleted by another user."),
                       QStringLiteral("Appointment not found"), vbOK);
    frmRecurAppt d;
    Weekly(d, 4);
    d.cmdRecur_Click(0);
    EXPECT_EQ(ui().Pending(), 0);
    EXPECT_FALSE(d.Written());
    // The one row left is the busy entry on 19 March.
    EXPECT_EQ(Count(QStringLiteral("SELECT count(*) FROM appointments")), 1);
    EXPECT_EQ(Count(QStringLiteral("SELECT count(*) FROM roomschedule")), 0);
}

TEST_F(SeriesWriterTest, TheRoomGoesWithEveryCopyWhenTheUserSaysSo) {
    const std::int32_t room = AddRoom(QStringLiteral("Blue"));
    for (const int answer : {vbYes, vbNo}) {
        Entry e;
        // The second round starts a day later. On the same day its copies would meet those of the
        // first round, on 19 and 26 March, and raise conflict questions that are not queued.
        e.date = answer == vbYes ? Day() : Day().addDays(1);
        const std::int32_t head = Head(e);
        AddBooking(room, head, 600, 650, e.date);
        ui().ExpectMessage(QStringLiteral("This appointment is associated with a Room. Do you want the room to be associated "
                                          "with all recurring appointments?"),
                           QStringLiteral("Recurring Appointment"), answer, vl::ui::vbYesNo);
        frmRecurAppt d;
        Weekly(d, 3);
        d.cmdRecur_Click(0);
        // Joins each booking to its copy through apptid, so that a booking tied to the wrong entry
        // would show up as a difference in dates.
        vl::db::Recordset b = db().Query(QStringLiteral(
            "SELECT r.croomid, r.croomtext, r.nstarttime, r.nendtime, r.napptdate, a.dapptdate FROM roomschedule r "
            "JOIN appointments a ON a.nkeyid = r.apptid WHERE a.repeating_ref = ? AND a.nkeyid <> ? ORDER BY r.napptdate"),
            {head, head});
        if (answer == vbNo) {
            EXPECT_EQ(b.RecordCount(), 0);
            continue;
        }
        ASSERT_EQ(b.RecordCount(), 2);
        for (; !b.Eof(); b.MoveNext()) {
            EXPECT_EQ(b.Int("croomid"), room);
            EXPECT_EQ(b.Text("croomtext"), QStringLiteral("Blue"));
            EXPECT_EQ(b.Int("nstarttime"), 600);
            EXPECT_EQ(b.Int("nendtime"), 650);
            // The booking has to move to the copy's date; taking the head's booking over unchanged
            // would leave it on the head's day.
            EXPECT_EQ(b.Field("napptdate").toDate(), b.Field("dapptdate").toDate());
        }
    }
}

// A series started from a copy does not open a new group: the selected entry keeps its
// repeating_ref and the new copies take the same one.
TEST_F(SeriesWriterTest, RepeatingACopyRefersToTheFirstHeadAndSkipsTheCopysOwnDate) {
    const std::int32_t first = AddAppt(Entry{});
    // Makes the first entry look like the head of an existing series, which refers to itself.
    db().Execute(QStringLiteral("UPDATE appointments SET repeating = 1, repeating_ref = nkeyid WHERE nkeyid = ?"), {first});
    Entry copy;
    copy.date = QDate(2024, 3, 19);
    copy.repeating = 1;
    copy.repeatingRef = first;
    const std::int32_t selected = Head(copy);
    // The dialog's start date moved away from the copy's own date: that date is still skipped.
    frmRecurAppt d;
    d.txtRecrStartDate->SetDateValue(vl::controls::DateToSerial(QDate(2024, 3, 18)));
    d.radRecurrence[kDaily]->click();
    d.txtRecrDailyDays->SetValue(1);
    // Daily from 18 March gives the 18th, 19th and 20th. The 19th is the day of the selected copy,
    // so two new entries remain.
    d.txtRecrMaxEvents->SetValue(3);
    d.cmdRecur_Click(0);
    EXPECT_EQ(Count(QStringLiteral("SELECT repeating_ref FROM appointments WHERE nkeyid = ?"), {selected}), first);
    // Leaves out the first head and the selected copy, which carry the same reference, so that
    // only the new rows are counted.
    vl::db::Recordset c = db().Query(QStringLiteral(
        "SELECT dapptdate FROM appointments WHERE repeating_ref = ? AND nkeyid NOT IN (?, ?) ORDER BY dapptdate"),
        {first, first, selected});
    ASSERT_EQ(c.RecordCount(), 2);
    EXPECT_EQ(c.Field("dapptdate").toDate(), QDate(2024, 3, 18));
    c.MoveNext();
    EXPECT_EQ(c.Field("dapptdate").toDate(), QDate(2024, 3, 20));
}

TEST_F(SeriesWriterTest, AFailedWriteLeavesNothingAndKeepsTheDialogOpen) {
    const std::int32_t room = AddRoom(QStringLiteral("Blue"));
    const std::int32_t head = Head();
    AddBooking(room, head, 600, 650, Day());
    ui().ExpectMessage(QStringLiteral("This appointment is associated with a Room. Do you want the room to be associated "
                                      "with all recurring appointments?"),
                       QStringLiteral("Recurring Appointment"), vbYes)
        .ExpectMessage(QStringLiteral("Error adding appointment. injected failure"), QStringLiteral("Error"), vbOK);
    frmRecurAppt d;
    Weekly(d, 3);
    // Armed just before OK, so that it hits the booking insert of the copies and not the one made
    // by AddBooking above.
    vl::db::FailNextStatement(QStringLiteral("INSERT INTO roomschedule"));
    d.cmdRecur_Click(0);
    EXPECT_NE(d.result(), QDialog::Accepted);
    EXPECT_FALSE(d.Written());
    EXPECT_EQ(Count(QStringLiteral("SELECT count(*) FROM appointments")), 1);
    // The mark on the head must be rolled back with the copies, or the entry would claim a series
    // that does not exist. COALESCE covers a column that was never set.
    EXPECT_EQ(Count(QStringLiteral("SELECT COALESCE(repeating, 0) FROM appointments WHERE nkeyid = ?"), {head}), 0);
    EXPECT_EQ(Count(QStringLiteral("SELECT count(*) FROM roomschedule")), 1);
}

TEST_F(SeriesWriterTest, AFailedConflictQueryStopsTheSeries) {
    Head();
    ui().ExpectMessage(QStringLiteral("Error adding appointment. injected failure"), QStringLiteral("Error"), vbOK);
    frmRecurAppt d;
    Weekly(d, 3);
    // Matches the start of the conflict query's text, so it must be kept in step with that SQL. A
    // query that fails must not be read as "no conflict": the series ends with a message and
    // without copies.
    vl::db::FailNextStatement(QStringLiteral("SELECT DISTINCT s.d FROM unnest"));
    d.cmdRecur_Click(0);
    EXPECT_NE(d.result(), QDialog::Accepted);
    EXPECT_EQ(Count(QStringLiteral("SELECT count(*) FROM appointments")), 1);
}

// The view still holds the item, so the dialog opens without complaint; the missing row is noticed
// on OK.
TEST_F(SeriesWriterTest, AVanishedHeadIsRefused) {
    const std::int32_t head = Head();
    other().Execute(QStringLiteral("DELETE FROM appointments WHERE nkeyid = ?"), {head});
    ui().ExpectMessage(QStringLiteral("Unable to save. Appointment not found. It may have been deleted by another user."),
                       QStringLiteral("Appointment not found"), vbOK);
    frmRecurAppt d;
    Weekly(d, 3);
    d.cmdRecur_Click(0);
    EXPECT_FALSE(d.Written());
    EXPECT_EQ(Count(QStringLiteral("SELECT count(*) FROM appointments")), 0);
}

TEST_F(SeriesWriterTest, OkChecksTimesPatternAndNumberOfDates) {
    Head();
    frmRecurAppt d;
    // Equal times are refused, since the end must be later than the start. One minute, 600 to 601,
    // is enough for the check below to get past this point.
    d.ctend->SetTimeValue(600);
    ui().ExpectMessage(QStringLiteral("End time must be greater than start time"), QStringLiteral("Missing Data"), vbOK,
                       vl::ui::vbExclamation);
    d.cmdRecur_Click(0);
    d.ctend->SetTimeValue(601);
    d.ctstart->SetText(QString());
    ui().ExpectMessage(QStringLiteral("Enter valid start time."), QStringLiteral("Missing Data"), vbOK);
    d.cmdRecur_Click(0);
    // 0 is a valid start and must not be taken for an empty field; the next click has to get
    // through to the checks on the pattern.
    d.ctstart->SetTimeValue(0);  // midnight is a time

    // A weekly pattern without a weekday and no count.
    d.radRecurrence[kMonthly]->click();
    d.radRecurrence[kWeekly]->click();
    // Qt does not let the checked button of an exclusive group be unchecked, so the group is
    // loosened first. Without this the weekday would stay set and the pattern finding would not
    // appear.
    d.chkRecrWeekly[3]->group()->setExclusive(false);
    d.chkRecrWeekly[3]->setChecked(false);
    d.txtRecrMaxEvents->SetValue(0);
    d.txtRecrWeeklyWeeks->SetValue(1);
    // Both findings arrive in one message, the end of the series before the pattern.
    ui().ExpectMessage(QStringLiteral("Please enter the following information: \n\n   End Date or Number of Occurrences,\n"
                                      "   Invalid Recurrance Pattern"),
                       Title(), vbOK, vl::ui::vbOKOnly);
    d.cmdRecur_Click(0);

    // One date only.
    d.chkRecrWeekly[3]->setChecked(true);
    // A count of 1 covers the head's own date alone and would leave nothing to copy.
    d.txtRecrMaxEvents->SetValue(1);
    ui().ExpectMessage(QStringLiteral("Recurring appointment must have more than one date."), Title(), vbOK,
                       vl::ui::vbExclamation);
    d.cmdRecur_Click(0);
    EXPECT_EQ(Count(QStringLiteral("SELECT count(*) FROM appointments")), 1);
    EXPECT_FALSE(d.isVisible());
    EXPECT_NE(d.result(), QDialog::Accepted);
}

// Uses the weekly preset of a newly loaded dialog, so only the interval and the count are set.
// Every second Tuesday from 12 March gives 26 March and 9 April.
TEST_F(SeriesWriterTest, SampleDatesListTheDatesWithoutValidation) {
    Head();
    frmRecurAppt d;
    d.txtRecrWeeklyWeeks->SetValue(2);
    d.txtRecrMaxEvents->SetValue(3);
    QStringList lines;
    // The handler stands in for the user: it gets the open list window, reads its lines while it
    // exists and returns the result the window is to close with.
    ui().ExpectDialog(QStringLiteral("frmslist"), [&lines](QDialog* w) {
        EXPECT_EQ(w->windowTitle(), QStringLiteral("Sample Dates"));
        auto* list = static_cast<frmslist*>(w)->List1;
        for (int i = 0; i < list->count(); ++i) lines << list->item(i)->text();
        return int(QDialog::Accepted);
    });
    d.cmdRecur_Click(3);
    EXPECT_EQ(lines, QStringList({QStringLiteral("Tue 03/12/2024"), QStringLiteral("Tue 03/26/2024"),
                                  QStringLiteral("Tue 04/09/2024")}));
    // An interval of 0 gives no date and no window.
    d.txtRecrWeeklyWeeks->SetValue(0);
    // No second window is queued, so one that opened here would be unexpected.
    d.cmdRecur_Click(3);
}

TEST_F(SeriesWriterTest, ASeriesCutShortByTheDayBoundSaysHowManyWereAdded) {
    Head();
    frmRecurAppt d;
    // Tuesdays up to day 4998 after the start make 715 dates. The head is one of them, so the
    // message speaks of 714 added, while the table below holds 715 rows.
    Weekly(d, 800);
    ui().ExpectMessage(QStringLiteral("The series was cut short 5000 days after its start date: 714 appointments were added."),
                       Title(), vbOK, vl::ui::vbInformation);
    d.cmdRecur_Click(0);
    EXPECT_EQ(Count(QStringLiteral("SELECT count(*) FROM appointments")), 715);
}

TEST_F(SeriesWriterTest, TheInstalledWindowReloadsTheViewAfterASeries) {
    // Registers the windows of the series so that OpenDayWindow can find the dialog by its name.
    InstallSeriesWindows();
    Head();
    ui().ExpectDialog(QStringLiteral("frmRecurAppt"), [](QDialog* w) {
        auto* d = static_cast<frmRecurAppt*>(w);
        d->txtRecrWeeklyWeeks->SetValue(1);
        // The count stays at the preset 2, so one copy is written. Handing back the dialog's own
        // result tells the opener whether a series was accepted.
        d->cmdRecur_Click(0);
        return d->result();
    });
    vl::views::OpenDayWindow(QLatin1String(vl::views::win::frmRecurAppt));
    // The dialog itself does not reload the view, so this one reload comes from the code that
    // opened it.
    EXPECT_EQ(view().reloads, 1);
    EXPECT_EQ(Count(QStringLiteral("SELECT count(*) FROM appointments")), 2);
    // Undoes the registration, so that tests running later in the process do not find these
    // windows.
    RemoveSeriesWindows();
}

// The dates are tested under the day locks, inside the write: each question comes after that
// transaction has ended, so no day stays locked and nothing waits while the user answers.
TEST_F(SeriesWriterTest, EveryQuestionIsAskedWithNoTransactionOpenAndNoDayLocked) {
    const std::int32_t head = Head();
    for (const QDate& d : {QDate(2024, 3, 19), QDate(2024, 3, 26)}) {
        Entry busy;
        busy.date = d;
        AddAppt(busy);
    }
    // Runs while a question is on screen. The second connection looks for advisory locks, which
    // guard the provider days; pg_locks spans the whole server, so the count is limited to the
    // current database.
    auto nothingHeld = [this] {
        EXPECT_FALSE(vl::core::MainDb().InTransaction());
        EXPECT_EQ(other().Query(QStringLiteral("SELECT count(*) FROM pg_locks WHERE locktype = 'advisory'"
                                                 " AND database = (SELECT oid FROM pg_database WHERE datname = current_database())")).Field(0).toInt(),
                  0);
    };
    // Two questions are needed: the second one follows another attempt at the write, so it shows
    // that the locks are let go again each time and not just at first.
    ui().ExpectMessage(QStringLiteral("You have another appointment on 03/19/2024 which conflicts with this one. Add anyway?"),
                       QStringLiteral("Appointment Conflict"), vbYes, nothingHeld)
        .ExpectMessage(QStringLiteral("You have another appointment on 03/26/2024 which conflicts with this one. Add anyway?"),
                       QStringLiteral("Appointment Conflict"), vbNo, nothingHeld);
    frmRecurAppt d;
    Weekly(d, 4);
    d.cmdRecur_Click(0);
    EXPECT_EQ(ui().Pending(), 0);
    // Of the three possible copies, 19 March was accepted, 2 April was free and 26 March was
    // refused.
    EXPECT_EQ(Count(QStringLiteral("SELECT count(*) FROM appointments WHERE repeating_ref = ? AND nkeyid <> ?"), {head, head}), 2);
    EXPECT_EQ(Count(QStringLiteral("SELECT count(*) FROM appointments WHERE repeating_ref = ? AND dapptdate = '2024-03-26'"),
                    {head}),
              0);
}

}  // namespace
}  // namespace vl::series::test

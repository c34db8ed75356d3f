// Deleting dates of a series: the delete command's series road through the dialog.
#include "series/frmdelrepeat.h"
#include "series/install.h"
#include "series/tests/SeriesTest.h"

#include "core/apptcodes.h"
#include "core/deleteappt.h"
#include "platform/controls/ctList.h"
#include "platform/db/Connection.h"
#include "platform/ui/MsgBox.h"

#include <QPushButton>
#include <gtest/gtest.h>

namespace vl::series::test {
namespace {

using vl::ui::vbOK;
using vl::ui::vbYes;

// Installs the series windows so that the core delete command can reach frmdelrepeat. The tests
// build a series, drive the dialog from a queued handler and then count what is left in the
// tables.
class DelRepeatTest : public SeriesTest {
protected:
    void SetUp() override {
        SeriesTest::SetUp();
        InstallSeriesWindows();
    }
    void TearDown() override {
        RemoveSeriesWindows();
        SeriesTest::TearDown();
    }
    // A series of three Tuesdays, inserted out of date order; the middle one is a group
    // session with a member, the last has a room booking and an attendee row.
    void MakeSeries() {
        Entry e;
        e.date = QDate(2024, 3, 26);
        // The index into keys is the place in date order, not the order of insertion: 26 March
        // goes in first as keys[2], then 12 March as keys[0], then 19 March as keys[1]. A list
        // sorted by insertion would therefore show up as wrong.
        keys[2] = AddAppt(e);
        e.date = Day();
        keys[0] = AddAppt(e);
        e.date = QDate(2024, 3, 19);
        // The same Entry is reused for each insert, so the group colour and text are set last to
        // reach the 19 March row alone.
        e.ncolor = vl::core::kColorGroupSession;
        e.text = QStringLiteral("Anger group");
        keys[1] = AddAppt(e);
        // Has no WHERE on purpose: all three rows join the series, the head pointing at itself. It
        // must follow the inserts because it needs the head's key.
        db().Execute(QStringLiteral("UPDATE appointments SET repeating = 1, repeating_ref = ?"), {keys[0]});
        db().Execute(QStringLiteral("INSERT INTO AppointmentsGroup (nKeyId, PatientId, PatientName, Kept) VALUES (?, 'PT1', 'Smith, Ann', 0)"),
                     {keys[1]});
        AddBooking(AddRoom(QStringLiteral("Blue")), keys[2], 540, 600, QDate(2024, 3, 26));
        db().Execute(QStringLiteral("INSERT INTO AppointmentsEvents (nkeyid, clinicianid) VALUES (?, 'P2')"), {keys[2]});
        Entry shown;
        shown.date = QDate(2024, 3, 19);
        // The middle date is selected, not the head, so the series has to be found through the
        // reference.
        Select(keys[1], shown);
    }
    // The delete command up to the dialog; the handler drives it.
    void Delete(std::function<void(frmdelrepeat&)> drive) {
        ui().ExpectMessage(QStringLiteral("Are you sure you want to delete this appointment?"),
                           QStringLiteral("Delete Appointment"), vbYes);
        ui().ExpectDialog(QStringLiteral("frmdelrepeat"), [drive](QDialog* w) {
            auto* d = static_cast<frmdelrepeat*>(w);
            drive(*d);
            return d->result();
        });
        vl::core::DeleteSelectedAppt();
        EXPECT_EQ(view().reloads, 1);
    }
    // Gives 1 while the entry exists and 0 once it is gone, so sums of it count the survivors.
    long long Left(std::int32_t key) { return Count(QStringLiteral("SELECT count(*) FROM appointments WHERE nkeyid = ?"), {key}); }
    std::int32_t keys[3] = {};
};

TEST_F(DelRepeatTest, TheWholeSeriesIsListedInDateOrderAndTickedAndGoesWithItsChildRows) {
    MakeSeries();
    Delete([this](frmdelrepeat& d) {
        ASSERT_EQ(d.ctList1->ListCount(), 3);
        // Cells are joined by semicolons and the first one, the tick, has no text, hence the
        // leading semicolon. The tick is read below as column 1.
        EXPECT_EQ(d.ctList1->RowText(0), QStringLiteral(";03/12/2024;9:00 AM;Smith, Ann"));
        // A group session is listed by its own text, where the other dates show the patient, and
        // its row carries the tag G.
        EXPECT_EQ(d.ctList1->RowText(1), QStringLiteral(";03/19/2024;9:00 AM;Anger group"));
        EXPECT_EQ(d.ctList1->RowData(2), keys[2]);
        EXPECT_EQ(d.ctList1->RowTag(1), QStringLiteral("G"));
        for (int row = 0; row < 3; ++row) EXPECT_EQ(d.ctList1->CellCheck(row, 1), 1);
        d.cmdok->click();
    });
    EXPECT_EQ(Count(QStringLiteral("SELECT count(*) FROM appointments")), 0);
    EXPECT_EQ(Count(QStringLiteral("SELECT count(*) FROM AppointmentsGroup")), 0);
    EXPECT_EQ(Count(QStringLiteral("SELECT count(*) FROM roomschedule")), 0);
    EXPECT_EQ(Count(QStringLiteral("SELECT count(*) FROM AppointmentsEvents")), 0);
    // One audit row per deleted date. Sorting by the note puts "Anger group" before "Smith, Ann",
    // so the first record is the group session's.
    vl::db::Recordset audit = db().Query(QStringLiteral("SELECT LogNotes FROM AuditLog ORDER BY LogNotes"));
    ASSERT_EQ(audit.RecordCount(), 3);
    EXPECT_EQ(audit.Text("LogNotes"), QStringLiteral("Deleted appointment - Anger group at 9:00 AM on 03/19/2024"));
}

TEST_F(DelRepeatTest, OnlyTheTickedDatesGoAndCancelDeletesNothing) {
    MakeSeries();
    Delete([](frmdelrepeat& d) {
        // The list opens with everything ticked; this button clears it, leaving the test to tick
        // just what it wants gone.
        d.cmdselect[0]->click();
        for (int row = 0; row < 3; ++row) EXPECT_EQ(d.ctList1->CellCheck(row, 1), 0);
        // Row 2 is the latest date, 26 March, which is keys[2].
        d.ctList1->SetCellCheck(2, 1, 1);
        d.cmdok->click();
    });
    EXPECT_EQ(Left(keys[2]), 0);
    EXPECT_EQ(Left(keys[0]) + Left(keys[1]), 2);
    // The two dates left keep their repeating mark and their reference to the head.
    EXPECT_EQ(Count(QStringLiteral("SELECT count(*) FROM appointments WHERE repeating = 1 AND repeating_ref = ?"), {keys[0]}), 2);
    EXPECT_EQ(Count(QStringLiteral("SELECT count(*) FROM AppointmentsGroup")), 1);

    view().reloads = 0;
    // The selection made in MakeSeries still holds, since keys[1] was not among the deleted dates.
    Delete([](frmdelrepeat& d) { d.cmdcancel->click(); });
    EXPECT_EQ(Count(QStringLiteral("SELECT count(*) FROM appointments")), 2);

    view().reloads = 0;
    // OK with nothing ticked counts as nothing to do: no row goes.
    Delete([](frmdelrepeat& d) {
        d.cmdselect[0]->click();
        d.cmdok->click();
    });
    EXPECT_EQ(Count(QStringLiteral("SELECT count(*) FROM appointments")), 2);
}

TEST_F(DelRepeatTest, ADateThatCannotBeDeletedKeepsItsChildRowsAndIsTold) {
    MakeSeries();
    // The first date fails at its member rows: it stays whole, the others go.
    Delete([this](frmdelrepeat& d) {
        // Queued inside the handler because the message comes up while OK is being worked through,
        // after the dialog was reached.
        ui().ExpectMessage(QStringLiteral("Error deleting appointment. These dates could not be deleted:\n"
                                          "03/12/2024 9:00 AM: injected failure"),
                           QStringLiteral("Error Deleting"), vbOK);
        // Hits the first date, since the rows are handled in list order. That date is no group
        // session, yet its member rows are deleted like the others', so the statement runs for it
        // too.
        vl::db::FailNextStatement(QStringLiteral("DELETE FROM AppointmentsGroup"));
        d.cmdok->click();
    });
    EXPECT_EQ(Left(keys[0]), 1);
    EXPECT_EQ(Left(keys[1]) + Left(keys[2]), 0);
    // The date that failed leaves no audit row; the two deleted ones leave one each.
    EXPECT_EQ(Count(QStringLiteral("SELECT count(*) FROM AuditLog")), 2);
}

TEST_F(DelRepeatTest, AFailedAuditRowDoesNotKeepTheEntry) {
    MakeSeries();
    Delete([](frmdelrepeat& d) {
        d.cmdselect[0]->click();
        d.ctList1->SetCellCheck(0, 1, 1);
        // Only the audit insert is refused. The deletion stands without it, unlike a failure at
        // the child rows, which keeps the whole date.
        vl::db::RejectNextStatement(QStringLiteral("INSERT INTO AuditLog"));
        d.cmdok->click();
    });
    EXPECT_EQ(Left(keys[0]), 0);
    EXPECT_EQ(Count(QStringLiteral("SELECT count(*) FROM AuditLog")), 0);
}

TEST_F(DelRepeatTest, AnEntryWithoutASeriesReferenceIsDeletedAlone) {
    Entry e;
    e.repeating = 1;  // marked, but with no head to find the series by
    const std::int32_t key = AddAppt(e);
    // A second entry with the same mark and no reference either. It must survive: two missing
    // references do not make a series.
    AddAppt(e);
    Select(key, e);
    ui().ExpectMessage(QStringLiteral("Are you sure you want to delete this appointment?"),
                       QStringLiteral("Delete Appointment"), vbYes);
    // No series dialog is queued, as the confirmation is all that is asked on this road. The view
    // then drops the one item, counted in removed.
    vl::core::DeleteSelectedAppt();
    EXPECT_EQ(Left(key), 0);
    EXPECT_EQ(Count(QStringLiteral("SELECT count(*) FROM appointments")), 1);
    EXPECT_EQ(view().removed, 1);
}

}  // namespace
}  // namespace vl::series::test

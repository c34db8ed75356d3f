// The 2013 service codes on a test database: added, retired codes voided, present codes kept,
// a second run changing nothing and a failing change undoing the others.
#include "dbupdate/content/Cpt2013Content.h"

#include "testsupport/TestDatabase.h"

#include <gtest/gtest.h>
#include <algorithm>
#include <ostream>

// Runs the 2013 service-code change on a test Session_Types table and compares dumps of the whole
// table with the expected rows. A run has two steps in fixed order: AddCPT2013Codes looks at the
// table and builds the pending list, then ApplyPendingCodeChanges writes that list. The list lives
// outside the fixture and can still be read after it was applied, which is how the tests check the
// kind and number of changes.
inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }

namespace vl::dbupdate {
namespace {

class Cpt2013Test : public vl::test::DbTest {
protected:
    void SetUp() override {
        DbTest::SetUp();
        // The change writes to these three columns, and the table the base fixture sets up does
        // not have them yet.
        db().Execute("ALTER TABLE Session_Types ADD VoidAfter timestamp(3) NULL, ADD EffectiveDate timestamp(3) NULL, "
                     "ADD AddonCode smallint NULL");
        // The longest new name, that of 90863, has 118 characters and needs the wider column.
        db().Execute("ALTER TABLE Session_Types ALTER COLUMN sess_cpt_name TYPE varchar(150)");
        ctx.product = &db();
    }
    void Run() {
        AddCPT2013Codes(&db());
        ApplyPendingCodeChanges(ctx, PendingCodeChanges());
    }
    // Every row: code|name|minutes|void after|effective|add-on, blanks for Null.
    QStringList Table() {
        // Sorting by code and then name gives one fixed order even when two rows share a code, so
        // the dump can be compared as a list.
        vl::db::Recordset rs = db().Query(
            "Select sess_cpt_code, sess_cpt_name, sess_cpt_time, to_char(VoidAfter, 'YYYY-MM-DD HH24:MI:SS') As v, "
            "to_char(EffectiveDate, 'YYYY-MM-DD HH24:MI:SS') As e, AddonCode from Session_Types "
            "Order by sess_cpt_code, sess_cpt_name");
        QStringList rows;
        for (; !rs.Eof(); rs.MoveNext())
            rows << QStringList{rs.Text("sess_cpt_code"), rs.Text("sess_cpt_name"), rs.Text("sess_cpt_time"), rs.Text("v"),
                                rs.Text("e"), rs.Text("AddonCode")}
                        .join('|');
        return rows;
    }
    QStringList Descriptions() {
        QStringList d;
        for (const PendingCodeChange& c : PendingCodeChanges()) d << c.description;
        return d;
    }

    StepContext ctx;
};

// Retired codes end on the day before the new ones take effect, both stored as midnight.
const QString kNew = "2013-01-01 00:00:00";
const QString kVoid = "2012-12-31 00:00:00";

// The rows in code order, as Table() returns them. A freshly added code has no minutes and no void
// date; add-on codes carry 1 in the last field and the others stay Null there.
QStringList AllNewCodesAdded() {
    return {
        "90785|Interactive complexity (add-on)|||" + kNew + "|1",
        "90791|Psychiatric diagnostic evaluation|||" + kNew + "|",
        "90792|Psychiatric diagnostic evaluation w/medical services|||" + kNew + "|",
        "90832|Psychotherapy 30 minutes|||" + kNew + "|",
        "90833|Psychotherapy 30 minutes, when performed with EM service (add-on)|||" + kNew + "|1",
        "90834|Psychotherapy 45 minutes|||" + kNew + "|",
        "90836|Psychotherapy 45 minutes, when performed with EM service (add-on)|||" + kNew + "|1",
        "90837|Psychotherapy 60 minutes|||" + kNew + "|",
        "90838|Psychotherapy 60 minutes, when performed with EM service (add-on)|||" + kNew + "|1",
        "90839|Psychotherapy for crisis, first 60 minutes|||" + kNew + "|",
        "90840|Each additional 30 minutes of crisis therapy (add-on)|||" + kNew + "|1",
        "90863|Pharmacologic management, including prescription and review of medications, when performed with "
        "psychotherapy (add-on)|||" + kNew + "|1",
    };
}

TEST_F(Cpt2013Test, NoneOfTheNewCodesPresent) {
    db().Execute("Insert into Session_Types (sess_cpt_code, sess_cpt_name, sess_cpt_time) Values ('99213', 'Office visit', 15)");
    Run();
    QStringList expected = AllNewCodesAdded();
    // 99213 sorts after 90863, so appending it keeps the list in order. It is neither new nor
    // retired and gets no dates.
    expected << "99213|Office visit|15|||";
    EXPECT_EQ(Table(), expected);
    // One addition for each new code; with no retired code in the table there is nothing to void.
    EXPECT_EQ(PendingCodeChanges().size(), 12u);
    EXPECT_EQ(Descriptions().first(), "Add Value - 90785 in Session_Types");
}

TEST_F(Cpt2013Test, AllRetiredCodesPresentAreVoidedAndASecondRunChangesNothing) {
    for (const char* code : Cpt2013RetiredCodes())
        db().Execute("Insert into Session_Types (sess_cpt_code, sess_cpt_name, sess_cpt_time) Values (?, ?, 45)",
                     {code, QString("Old ") + code});
    // A second row under the same code: voiding has to reach both rows, not just the first one
    // found.
    db().Execute("Insert into Session_Types (sess_cpt_code, sess_cpt_name, sess_cpt_time) Values ('90806', 'Second 90806', 50)");
    Run();
    QStringList expected = AllNewCodesAdded();
    for (const char* code : Cpt2013RetiredCodes()) {
        expected << QString(code) + "|Old " + code + "|45|" + kVoid + "||";
        if (QString(code) == "90806") expected << "90806|Second 90806|50|" + kVoid + "||";
    }
    // The new and retired codes interleave (90801 falls between 90792 and 90832), so the joined
    // list must be sorted to match the order of the query.
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(Table(), expected);
    // The 12 additions come first, followed by 11 edits that void retired codes.
    EXPECT_EQ(PendingCodeChanges().size(), 23u);
    EXPECT_EQ(Descriptions().last(), "Edit Value - 90862 in Session_Types");

    Run();
    EXPECT_EQ(Table(), expected);
    // The list was built anew for the second run. All twelve codes are now present, so its first
    // 12 entries are updates, although they leave the table as it was.
    QStringList updates = Descriptions().mid(0, 12);
    for (const QString& d : updates) EXPECT_TRUE(d.startsWith("Update Value - ")) << d.toStdString();
}

TEST_F(Cpt2013Test, PresentNewCodesKeepTheirNameAndMinutes) {
    // The two rows differ in their add-on field: the 0 of 90791 stays, while the Null of 90833, an
    // add-on code, becomes 1. Both receive the effective date.
    db().Execute("Insert into Session_Types (sess_cpt_code, sess_cpt_name, sess_cpt_time, AddonCode) Values "
                 "('90791', 'Intake evaluation', 60, 0), ('90833', 'Psychotherapy add-on 30', 30, NULL)");
    Run();
    const QStringList table = Table();
    EXPECT_TRUE(table.contains("90791|Intake evaluation|60||" + kNew + "|0"));
    EXPECT_TRUE(table.contains("90833|Psychotherapy add-on 30|30||" + kNew + "|1"));
    // Two codes were present and ten are added.
    EXPECT_EQ(table.size(), 12);
}

TEST_F(Cpt2013Test, AFailingChangeUndoesTheOthers) {
    db().Execute("Insert into Session_Types (sess_cpt_code, sess_cpt_name) Values ('90801', 'Old intake')");
    // With room for only 100 characters, PostgreSQL refuses the name of 90863 instead of cutting
    // it, so that one addition fails.
    db().Execute("ALTER TABLE Session_Types ALTER COLUMN sess_cpt_name TYPE varchar(100)");
    AddCPT2013Codes(&db());
    try {
        ApplyPendingCodeChanges(ctx, PendingCodeChanges());
        FAIL() << "the 118-character name fits a varchar(100)";
    } catch (const vl::db::DbError& e) {
        EXPECT_TRUE(e.Description().startsWith("Add Value - 90863 in Session_Types failed: ")) << e.what();
    }
    // Only the first row is left, still without a void date: additions and voidings share one
    // transaction, and it has been closed by the time the error arrives.
    EXPECT_EQ(Table(), QStringList({"90801|Old intake||||"}));
    EXPECT_FALSE(db().InTransaction());
}

}  // namespace
}  // namespace vl::dbupdate

// CVI_SimpleSplit as the step creates it.
#include "dbupdate/steps/StepPmHl7.h"
#include "dbupdate/steps/tests/pmhl7_fixture.h"

namespace vl::dbupdate::testing {
namespace {

class PmHl7SplitTest : public vl::test::DbTest {
protected:
    void SetUp() override {
        DbTest::SetUp();
        db().Execute(DxReturnSQL(1));
    }
};

TEST_F(PmHl7SplitTest, Cases) {
    struct Case {
        const char* data;       // nullptr: Null
        const char* delimiter;  // nullptr: Null
        QStringList rows;       // "Id|Item"
    } cases[] = {
        {"a,,b", ",", {"1|a", "2|", "3|b"}},
        {"a,", ",", {"1|a", "2|"}},                        // trailing delimiter
        {",a", ",", {"1|", "2|a"}},                        // leading delimiter
        {"", ",", {"1|"}},                                 // empty text
        {nullptr, ",", {}},                                // Null text: no row
        {"a,b", "", {"1|a,b"}},                            // empty delimiter: the whole text
        {"x, y", ",", {"1|x", "2| y"}},                    // pieces keep their blanks
        {"a,b   ", ",", {"1|a", "2|b"}},                   // trailing blanks belong to no piece
        {"one::two::", "::", {"1|one", "2|two", "3|"}},    // longer delimiter
        {"a b c", " ", {"1|a", "2|b", "3|c"}},             // a blank delimiter counts as one character
        {"1AND2and3", "and", {"1|1", "2|2", "3|3"}},       // found without regard to case
        {"no delimiter", ";", {"1|no delimiter"}},
        {"a,b", nullptr, {"1|<null>"}},                    // Null delimiter: one Null piece
        {"l\u00e9a;caf\u00e9", ";", {"1|l\u00e9a", "2|caf\u00e9"}},
    };
    for (const Case& k : cases) {
        const vl::db::Value data = k.data ? vl::db::Value(QString::fromUtf8(k.data)) : vl::db::Value();
        const vl::db::Value delimiter = k.delimiter ? vl::db::Value(QString::fromUtf8(k.delimiter)) : vl::db::Value();
        EXPECT_EQ(Rows(db(), "SELECT Id, Item FROM dbo.CVI_SimpleSplit(?, ?) ORDER BY Id", {data, delimiter}), k.rows)
            << (k.data ? k.data : "<null>") << " / " << (k.delimiter ? k.delimiter : "<null>");
    }
}

TEST_F(PmHl7SplitTest, ALongTextSplitsIntoEveryPiece) {
    QStringList parts;
    for (int i = 0; i < 5000; ++i) parts << QString::number(i);
    auto rs = db().Query("SELECT count(*) AS n, max(Id) AS last, sum(CAST(Item AS integer)) AS total "
                         "FROM dbo.CVI_SimpleSplit(?, '|')",
                         {parts.join('|')});
    EXPECT_EQ(rs.Int("n"), 5000);
    EXPECT_EQ(rs.Int("last"), 5000);
    EXPECT_EQ(rs.Int("total"), 4999LL * 5000 / 2);
}

TEST_F(PmHl7SplitTest, OnlyKindOneIsTheFunction) {
    EXPECT_EQ(DxReturnSQL(0), QString());
    EXPECT_EQ(DxReturnSQL(2), QString());
    EXPECT_THROW(db().Execute(DxReturnSQL(1)), vl::db::DbError) << "a plain text: it exists now";
}

}  // namespace
}  // namespace vl::dbupdate::testing

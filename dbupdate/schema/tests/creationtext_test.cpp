// The create-if-missing wrapper on the real server: the batch runs once, whatever dollar
// quotes its own text holds.
#include "dbupdate/schema/CreationText.h"
#include "testsupport/TestDatabase.h"

#include <gtest/gtest.h>

using namespace vl::dbupdate;

namespace {

class CreationTextTest : public vl::test::DbTest {};

TEST_F(CreationTextTest, TheBatchStaysOneStringWhateverQuotesItHolds) {
    const struct {
        const char* name;
        QString body;    // a function body of the batch
        QString suffix;  // text at the very end of the batch
        int value;       // what the function gives
    } cases[] = {
        {"plain", "BEGIN RETURN 1; END", "", 1},
        {"the outer tag", "BEGIN RETURN length('$vl_guard$'); END", "", 10},
        {"the inner tag", "BEGIN RETURN length('$vl_batch$'); END", "", 10},
        {"both, and their longer forms", "BEGIN RETURN length('$vl_guard$$vl_batch$$vl_batch_x$'); END", "", 32},
        {"a tag begun at the end", "BEGIN RETURN 2; END", " -- $vl_batch", 2},
        {"the outer tag begun at the end", "BEGIN RETURN 3; END", " -- $vl_guard", 3},
    };
    int n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QString table = QStringLiteral("quoted_%1").arg(++n);
        const QString batch = QStringLiteral("CREATE TABLE %1 (id integer); "
                                             "CREATE FUNCTION %1_f() RETURNS integer LANGUAGE plpgsql AS $f$%2$f$%3")
                                  .arg(table, c.body, c.suffix);
        const QString text = IfTableMissing(table, batch);
        ASSERT_NO_THROW(db().Execute(text)) << text.toStdString();
        ASSERT_NO_THROW(db().Execute(text));  // the table is there: nothing runs again
        EXPECT_EQ(db().Query(QStringLiteral("SELECT %1_f() AS v").arg(table)).Int("v"), c.value);
    }
    EXPECT_THROW(IfTableMissing("no table; drop", "SELECT 1"), std::invalid_argument);
}

TEST(UnusedDollarTag, NeverOneTheBodyCouldEndEarly) {
    EXPECT_EQ(UnusedDollarTag("t", "plain"), "t");
    EXPECT_EQ(UnusedDollarTag("t", "a $t$ b"), "t_x");
    EXPECT_EQ(UnusedDollarTag("t", "a $t$ $t_x$ b"), "t_x_x");
    EXPECT_EQ(UnusedDollarTag("t", "ends with $t"), "t_x");
}

}  // namespace

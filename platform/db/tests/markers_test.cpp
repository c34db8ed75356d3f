// The `?` markers turned into numbered ones, and the product connection string taken apart.
#include "platform/db/Connection.h"

#include <gtest/gtest.h>

using vl::db::ConnectionParams;
using vl::db::TranslateMarkers;

// Numbers count only the markers that are replaced, so a question mark inside a literal, quoted
// name, comment or dollar-quoted body uses up no number: in the second case the marker after '?'
// is still $1.
TEST(Markers, OnlyMarkersOutsideQuotedTextAreNumbered) {
    struct Case { const char* sql; const char* expected; int count; };
    // Each row ends its quoted stretch differently. In 'it''s ?' the doubled quote does not close
    // the literal, and in E'a\'?' the backslash keeps the quote from closing it; a scanner that
    // stopped there would number the inner question mark and return 2.
    const Case cases[] = {
        {"SELECT * FROM t WHERE a = ? AND b = ?", "SELECT * FROM t WHERE a = $1 AND b = $2", 2},
        {"SELECT '?' , ?", "SELECT '?' , $1", 1},
        {"SELECT 'it''s ?', ?", "SELECT 'it''s ?', $1", 1},
        {"SELECT \"odd?name\" FROM t WHERE x = ?", "SELECT \"odd?name\" FROM t WHERE x = $1", 1},
        {"SELECT E'a\\'?' , ?", "SELECT E'a\\'?' , $1", 1},
        {"SELECT 1 -- what?\n, ?", "SELECT 1 -- what?\n, $1", 1},
        {"SELECT /* ? */ ?", "SELECT /* ? */ $1", 1},
        {"CREATE FUNCTION f() RETURNS int AS $$ SELECT '?' ; $$ LANGUAGE sql; SELECT ?",
         "CREATE FUNCTION f() RETURNS int AS $$ SELECT '?' ; $$ LANGUAGE sql; SELECT $1", 1},
        {"DO $body$ BEGIN PERFORM 1 WHERE 'a' = '?'; END $body$; SELECT ?",
         "DO $body$ BEGIN PERFORM 1 WHERE 'a' = '?'; END $body$; SELECT $1", 1},
        {"SELECT ?::int", "SELECT $1::int", 1},
    };
    for (const Case& c : cases) {
        QString out;
        EXPECT_EQ(TranslateMarkers(c.sql, &out), c.count) << c.sql;
        EXPECT_EQ(out.toStdString(), c.expected) << c.sql;
    }
}

TEST(ConnectionString, ProductShapeBecomesLibpqParameters) {
    struct Case { const char* cs; const char* host; const char* port; const char* db; const char* user; const char* pw; };
    // Keys match in any case, a port follows the host after a colon or a comma, and without one it
    // stays empty. A value runs from the first equals sign to the semicolon, so Password=p=1;
    // gives p=1.
    const Case cases[] = {
        {"Provider=SQLOLEDB;Data Source=dbhost;Initial Catalog=Veltrane;User Id=vl;Password=p=1;", "dbhost", "", "Veltrane", "vl", "p=1"},
        {"Provider=SQLOLEDB;Data Source=dbhost:5433;Initial Catalog=x;User Id=u;Password=;", "dbhost", "5433", "x", "u", ""},
        {"provider=sqloledb;data source=h,1433;initial catalog=y;user id=u;password=s;", "h", "1433", "y", "u", "s"},
        {"Provider=SQLOLEDB;Data Source=/tmp/vlpg-abc;Initial Catalog=z;User Id=postgres;Password=;", "/tmp/vlpg-abc", "", "z", "postgres", ""},
    };
    for (const Case& c : cases) {
        const ConnectionParams p = ConnectionParams::Parse(c.cs);
        EXPECT_EQ(p.host, c.host) << c.cs;
        EXPECT_EQ(p.port, c.port) << c.cs;
        EXPECT_EQ(p.database, c.db) << c.cs;
        EXPECT_EQ(p.user, c.user) << c.cs;
        EXPECT_EQ(p.password, c.pw) << c.cs;
        // An empty password is let through, since the text searched for would then be just
        // "Password=;", which reveals nothing.
        EXPECT_FALSE(p.ToStringWithoutPassword().contains("Password=" + p.password + ";") && !p.password.isEmpty());
    }
    // Blanks belong to the password and must survive parsing, or the login would send a different
    // one.
    EXPECT_EQ(ConnectionParams::Parse("Password= two blanks ;").password, " two blanks ");
}

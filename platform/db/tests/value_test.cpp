// Timestamps as rows hold them: the stored date and time of day, whatever the workstation's
// zone does on that day; only toDateTime() applies the zone.
#include "platform/db/Connection.h"
#include "testsupport/TestDatabase.h"

#include <QTimeZone>
#include <gtest/gtest.h>
#include <time.h>

using namespace vl::db;

namespace {

// Pins the process's zone for one test.
class PinnedZone {
public:
    explicit PinnedZone(const char* zone) : old_(qgetenv("TZ")) {
        qputenv("TZ", zone);
        tzset();
    }
    ~PinnedZone() {
        if (old_.isNull())
            qunsetenv("TZ");
        else
            qputenv("TZ", old_);
        tzset();
    }

private:
    QByteArray old_;
};

class ValueTest : public vl::test::DbTest {
protected:
    void SetUp() override {
        DbTest::SetUp();
        db().Execute("CREATE TABLE s (id integer PRIMARY KEY, at timestamp(3), day date)");
    }
    // The value the layer reads for `literal` stored in a timestamp(3) column.
    Value Stored(const QString& literal) {
        db().Execute("DELETE FROM s");
        db().Execute("INSERT INTO s (id, at) VALUES (1, CAST(? AS timestamp(3)))", {literal});
        return db().Query("SELECT at FROM s WHERE id = ?", {1}).Field("at");
    }
};

TEST_F(ValueTest, StoredTimestampsKeepTheirDateAndTimeAcrossZoneChanges) {
    constexpr int kAmbiguous = 1;  // either offset of the repeated hour
    struct Case {
        const char* zone;
        const char* stored;
        const char* text;       // toText()
        const char* parameter;  // what binding the value sends
        QDate date;
        const char* local;  // toDateTime() on the workstation's clock
        int utcOffset;      // of toDateTime()
    };
    const Case cases[] = {
        // The hour that does not exist when the clocks go forward stays as it was stored; as a
        // local time it is the moment an unchanged clock would have shown so.
        {"America/New_York", "2026-03-08 02:30:00", "2026/03/08 02:30:00", "2026-03-08 02:30:00.000", {2026, 3, 8},
         "2026-03-08 03:30:00.000", -4 * 3600},
        {"America/New_York", "2026-03-08 01:59:59.999", "2026/03/08 01:59:59", "2026-03-08 01:59:59.999", {2026, 3, 8},
         "2026-03-08 01:59:59.999", -5 * 3600},
        {"America/New_York", "2026-03-08 03:00:00", "2026/03/08 03:00:00", "2026-03-08 03:00:00.000", {2026, 3, 8},
         "2026-03-08 03:00:00.000", -4 * 3600},
        // The hour that happens twice when they go back.
        {"America/New_York", "2026-11-01 01:30:00", "2026/11/01 01:30:00", "2026-11-01 01:30:00.000", {2026, 11, 1},
         "2026-11-01 01:30:00.000", kAmbiguous},
        {"America/New_York", "2026-11-01 00:00:00", "2026/11/01", "2026-11-01 00:00:00.000", {2026, 11, 1},
         "2026-11-01 00:00:00.000", -4 * 3600},
        {"America/New_York", "2026-11-02 00:00:00", "2026/11/02", "2026-11-02 00:00:00.000", {2026, 11, 2},
         "2026-11-02 00:00:00.000", -5 * 3600},
        // Leap days and the last millisecond of a day.
        {"America/New_York", "2024-02-29 00:00:00", "2024/02/29", "2024-02-29 00:00:00.000", {2024, 2, 29},
         "2024-02-29 00:00:00.000", -5 * 3600},
        {"America/New_York", "2024-02-29 23:59:59.999", "2024/02/29 23:59:59", "2024-02-29 23:59:59.999",
         {2024, 2, 29}, "2024-02-29 23:59:59.999", -5 * 3600},
        {"America/New_York", "2000-02-29 12:00:00.5", "2000/02/29 12:00:00", "2000-02-29 12:00:00.500", {2000, 2, 29},
         "2000-02-29 12:00:00.500", -5 * 3600},
        {"UTC", "1900-03-01 00:00:00.001", "1900/03/01 00:00:00", "1900-03-01 00:00:00.001", {1900, 3, 1},
         "1900-03-01 00:00:00.001", 0},
        // A zone whose clocks went forward at midnight: that day's midnight stays a bare date.
        {"America/Sao_Paulo", "2018-11-04 00:00:00", "2018/11/04", "2018-11-04 00:00:00.000", {2018, 11, 4},
         "2018-11-04 01:00:00.000", -2 * 3600},
        {"America/Sao_Paulo", "2018-11-04 12:00:00", "2018/11/04 12:00:00", "2018-11-04 12:00:00.000", {2018, 11, 4},
         "2018-11-04 12:00:00.000", -2 * 3600},
    };
    for (const Case& c : cases) {
        PinnedZone zone(c.zone);
        const QString where = QStringLiteral("%1 in %2").arg(c.stored, c.zone);
        const Value v = Stored(c.stored);
        ASSERT_EQ(v.type(), Value::Type::DateTime) << where.toStdString();
        EXPECT_EQ(v.toText(), c.text) << where.toStdString();
        EXPECT_EQ(v.toParameterText(), QByteArray(c.parameter)) << where.toStdString();
        EXPECT_EQ(v.toDate(), c.date) << where.toStdString();
        const QDateTime local = v.toDateTime();
        ASSERT_TRUE(local.isValid()) << where.toStdString();
        EXPECT_EQ(local.timeSpec(), Qt::LocalTime) << where.toStdString();
        EXPECT_EQ(local.toString("yyyy-MM-dd HH:mm:ss.zzz"), c.local) << where.toStdString();
        if (c.utcOffset != kAmbiguous) {
            EXPECT_EQ(local.offsetFromUtc(), c.utcOffset) << where.toStdString();
        }
        // A caller's local date and time that shows the stored one is the same value.
        if (QByteArray(c.local) == c.parameter) {
            EXPECT_EQ(Value(local), v) << where.toStdString();
        }
        // Bound again, the value finds the row it came from.
        EXPECT_EQ(db().Query("SELECT count(*) AS n FROM s WHERE at = ?", {v}).Int("n"), 1) << where.toStdString();
        // The same from the value's text, as dates travel.
        EXPECT_EQ(Value(v.toText()).toDate(), c.date) << where.toStdString();
        EXPECT_EQ(Value(v.toText()).toDateTime().toString("yyyy-MM-dd HH:mm:ss"), QString(c.local).left(19))
            << where.toStdString();
    }
}

TEST_F(ValueTest, DatesAndOddTimestampsReadAsTheyAreStored) {
    PinnedZone zone("America/Sao_Paulo");
    // A date bound for the day whose midnight the zone skips is still that midnight.
    EXPECT_EQ(Value(QDate(2018, 11, 4)).toParameterText(), QByteArray("2018-11-04 00:00:00.000"));
    db().Execute("INSERT INTO s (id, at, day) VALUES (1, ?, ?), (2, NULL, NULL), (3, 'infinity', '-infinity'), "
                 "(4, '0044-03-15 12:00 BC', '0044-03-15 BC')",
                 {QDateTime(QDate(2018, 11, 4), QTime(12, 0)), QDate(2018, 11, 4)});
    Recordset rs = db().Query("SELECT at, day FROM s ORDER BY id");
    EXPECT_EQ(rs.Field("at").toText(), "2018/11/04 12:00:00");
    EXPECT_EQ(rs.Field("day").type(), Value::Type::DateTime);
    EXPECT_EQ(rs.Field("day").toText(), "2018/11/04");
    EXPECT_EQ(rs.Field("day"), Value(QDate(2018, 11, 4)));
    rs.MoveNext();
    for (const char* f : {"at", "day"}) {
        EXPECT_TRUE(rs.Field(f).isNull()) << f;
        EXPECT_EQ(rs.Field(f).toText(), "") << f;
        EXPECT_FALSE(rs.Field(f).toDateTime().isValid()) << f;
        EXPECT_FALSE(rs.Field(f).toDate().isValid()) << f;
    }
    // What no date and time of day can hold stays readable text.
    rs.MoveNext();
    EXPECT_EQ(rs.Field("at").toText(), "infinity");
    EXPECT_EQ(rs.Field("day").toText(), "-infinity");
    rs.MoveNext();
    EXPECT_EQ(rs.Field("at").type(), Value::Type::Text);
    EXPECT_EQ(rs.Field("at").toText(), "0044-03-15 12:00:00 BC");
    EXPECT_EQ(rs.Field("day").toText(), "0044-03-15 BC");
    // An invalid date and time is one value, shown as "" and sent as "".
    EXPECT_EQ(Value(QDateTime()), Value(QDate()));
    EXPECT_EQ(Value(QDateTime()).type(), Value::Type::DateTime);
    EXPECT_EQ(Value(QDateTime()).toText(), "");
    EXPECT_FALSE(Value(QDate()).toDateTime().isValid());
    EXPECT_NE(Value(QDate(2018, 11, 4)), Value(QDateTime(QDate(2018, 11, 4), QTime(0, 0, 0, 1))));
}

TEST_F(ValueTest, RecordsetsOfARepeatedStatementStayApart) {
    db().Execute("INSERT INTO s (id, at) VALUES (1, '2026-01-02 03:04:05'), (2, NULL)");
    const QString sql = "SELECT id AS Ident, at AS \"Wann\", at AS wann, day AS \"Äpfel\" FROM s WHERE id = ?";
    Recordset first = db().Query(sql, {1});
    Recordset second = db().Query(sql, {2});
    Recordset third = db().Query(sql, {1});
    EXPECT_EQ(first.Int("ident"), 1);
    EXPECT_EQ(second.Int("IDENT"), 2);
    EXPECT_EQ(third.Text("wann"), "2026/01/02 03:04:05");
    // The first of two names that differ only in case wins, as a look-up in any case finds it.
    EXPECT_EQ(first.FieldName(1), "Wann");
    EXPECT_EQ(first.FieldName(2), "wann");
    // Names written in the code and names the program builds find the same columns.
    for (const QString& name : {QStringLiteral("WANN"), QStringLiteral("äPFEL"), QStringLiteral("ident")})
        EXPECT_TRUE(first.HasField(name)) << name.toStdString();
    EXPECT_TRUE(first.HasField("WANN"));
    EXPECT_TRUE(first.HasField("äPFEL"));
    EXPECT_EQ(first.Field("ÄPFEL").type(), Value::Type::Null);
    EXPECT_FALSE(first.HasField("apfel"));
    EXPECT_FALSE(first.HasField(QStringLiteral("Wann ")));
    EXPECT_THROW(first.Field("Wan"), DbError);
    EXPECT_TRUE(second.Field("Wann").isNull());
    EXPECT_EQ(first.Text("Wann"), "2026/01/02 03:04:05");
    // A table whose column changes type under a repeated statement gives values of the new type.
    db().Execute("ALTER TABLE s ALTER COLUMN at TYPE varchar(40) USING to_char(at, 'DD.MM.YYYY')");
    Recordset changed = db().Query(sql, {1});
    EXPECT_EQ(changed.Field("wann").type(), Value::Type::Text);
    EXPECT_EQ(changed.Text("wann"), "02.01.2026");
    EXPECT_EQ(first.Field("wann").type(), Value::Type::DateTime);
}

}  // namespace

namespace {

TEST_F(ValueTest, BoundValuesOfEveryKindArriveAsSent) {
    const QString longText = QString(3000, QChar('x')) + QStringLiteral("é");
    struct Case {
        Value value;
        const char* type;
        QString arrives;  // the server's text of the value it received
    };
    const Case cases[] = {
        {Value(longText), "text", longText},  // longer than the layer's buffer on the stack
        {Value(0), "bigint", "0"},
        {Value(-9223372036854775807LL - 1), "bigint", "-9223372036854775808"},
        {Value(9223372036854775807LL), "bigint", "9223372036854775807"},
        {Value(-42), "integer", "-42"},
        {Value(0.1), "double precision", "0.1"},
        {Value("plain"), "text", "plain"},
        {Value(QStringLiteral("Ünïcode — Zoë 日本")), "text", QStringLiteral("Ünïcode — Zoë 日本")},
        {Value(QString()), "text", ""},
        {Value(), "text", "(null)"},
        {Value(QByteArray("\x00\x01\xff", 3)), "bytea", "\\x0001ff"},
        {Value(QDateTime(QDate(2024, 2, 29), QTime(23, 59, 59, 7))), "timestamp(3)", "2024-02-29 23:59:59.007"},
        {Value(QDate(2026, 12, 31)), "date", "2026-12-31"},
    };
    QString sql = "SELECT ";
    Params params;
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        if (i) sql += ", ";
        sql += QStringLiteral("COALESCE(CAST(CAST(? AS %1) AS text), '(null)') AS v%2").arg(cases[i].type).arg(i);
        params.push_back(cases[i].value);
    }
    // Twice: sent as it stands, then as the prepared statement.
    for (int run = 0; run < 2; ++run) {
        Recordset rs = db().Query(sql, params);
        for (std::size_t i = 0; i < std::size(cases); ++i)
            EXPECT_EQ(rs.Text(QStringLiteral("v%1").arg(i)), cases[i].arrives) << "value " << i << " run " << run;
    }
}

}  // namespace

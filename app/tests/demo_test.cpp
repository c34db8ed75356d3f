// The demo practice of scripts/run as a practice's first look, made on days of the test's
// choosing: holidays of the year with nothing booked on them, services with their lengths,
// rooms only for visits in the office, bookable type blocks in the coming weeks, and a
// Ledgora calendar whose days differ.

#include "core/dezazida.h"
#include "platform/db/Connection.h"
#include "rooms/searches.h"
#include "testsupport/scheduler/SchedulerTest.h"
#include "testsupport/TestDatabase.h"

#include <QDir>
#include <QFile>
#include <QSet>
#include <gtest/gtest.h>

namespace vl::shell::test {
namespace {

QString DemoFile(const QString& name) {
    QFile f(QDir(QStringLiteral(VL_SOURCE_DIR)).filePath(QStringLiteral("db/demo/") + name));
    EXPECT_TRUE(f.open(QIODevice::ReadOnly)) << name.toStdString();
    return QString::fromUtf8(f.readAll());
}

class DemoTest : public vl::test::SchedulerTest {
protected:
    // The product demo as made on `day`.
    void MakeDemo(const QDate& day) {
        db().Execute("DELETE FROM passwords");
        db().Execute("DELETE FROM provider_info");
        db().Execute(QStringLiteral("SELECT set_config('vl.demo_date', ?, false)"), {day.toString(Qt::ISODate)});
        for (const char* name : {"10_demo.sql", "20_demo_after_update.sql"}) db().Execute(DemoFile(QLatin1String(name)));
    }
    int Count(const QString& sql, const vl::db::Params& params = {}) {
        return static_cast<int>(db().Query(sql, params).Field(0).toInt());
    }
};

// The week of Christmas 2026 (a Friday), the demo made on its Tuesday.
TEST_F(DemoTest, TheDemoLooksLikeAPractice) {
    const QDate tuesday(2026, 12, 22), christmas(2026, 12, 25);
    MakeDemo(tuesday);

    // The year's holidays, and nothing booked on Christmas Day.
    EXPECT_EQ(Count("SELECT count(*) FROM Holidays WHERE HolidayDate::date = ? AND Holiday = 'Christmas Day'", {christmas}), 1);
    EXPECT_EQ(Count("SELECT count(*) FROM Holidays WHERE HolidayDate::date = '2026-11-26' AND Holiday = 'Thanksgiving Day'"), 1);
    EXPECT_EQ(Count("SELECT count(*) FROM Holidays WHERE extract(year FROM HolidayDate) = 2026"), 6);
    EXPECT_EQ(Count("SELECT count(*) FROM appointments WHERE dapptdate::date = ?", {christmas}), 0);
    EXPECT_EQ(Count("SELECT count(*) FROM roomschedule WHERE nApptDate::date = ?", {christmas}), 0);
    EXPECT_GT(Count("SELECT count(*) FROM appointments WHERE dapptdate::date = ?", {tuesday}), 0);

    // The psychotherapy codes book visits of their usual length.
    struct Service {
        const char* code;
        int minutes;
    };
    for (const Service& s : {Service{"90832", 30}, Service{"90834", 45}, Service{"90837", 60}}) {
        SCOPED_TRACE(s.code);
        EXPECT_EQ(Count("SELECT min(COALESCE(sess_cpt_time, 0)) FROM Session_Types WHERE sess_cpt_code = ?",
                        {QString::fromLatin1(s.code)}),
                  s.minutes);
    }

    // A video visit holds no room.
    EXPECT_EQ(Count("SELECT count(*) FROM roomschedule r JOIN appointments a ON a.nkeyid = r.apptid "
                    "WHERE lower(a.CLOCATION) = 'telehealth'"),
              0);
    EXPECT_GT(Count("SELECT count(*) FROM roomschedule"), 0);

    // Each type has a free slot in the coming weeks.
    struct Block {
        const char* provider;
        const char* category;
    };
    for (const Block& b : {Block{"AHARPER", "Intake Evaluation"}, Block{"CREYES", "Medication Evaluation"},
                           Block{"BNOLAN", "Family Session"}}) {
        SCOPED_TRACE(b.category);
        const int color = Count("SELECT aptcategorycolor FROM AptCategories WHERE aptcategory = ?",
                                {QString::fromLatin1(b.category)});
        const auto found = vl::rooms::FirstFreeSlots(QString::fromLatin1(b.provider), color, 60, tuesday, 8 * 60);
        ASSERT_FALSE(found.empty());
        EXPECT_GT(found.front().date, tuesday);
        EXPECT_LE(found.front().date, tuesday.addDays(14));
    }
}

// The Ledgora calendar of the same week, made on its Tuesday and on Christmas Day itself:
// working days only, each with its own visits, and the one-off training on a working day.
TEST_F(DemoTest, TheLedgoraWeekDiffersDayByDay) {
    for (const char* made : {"2026-12-22", "2026-12-25"}) {
        SCOPED_TRACE(made);
        vl::test::TestDatabase ledgora(QStringLiteral("vl_ledgora"));
        vl::db::Connection* lg = &ledgora.Conn();
        lg->Execute("SELECT set_config('vl.demo_date', ?, false)", {QString::fromLatin1(made)});
        lg->Execute(DemoFile(QStringLiteral("ledgora/10_ledgora_demo.sql")));
        QSet<QString> days;
        QList<QDate> dates;
        vl::db::Recordset rs = lg->Query(
            "SELECT CtrnDate, string_agg(ClntID::text || '@' || to_char(CtrnTime, 'HH24:MI'), ',' ORDER BY CtrnTime, ClntID) AS visits "
            "FROM ClientTransactions WHERE CtrnDate BETWEEN '2026-12-21' AND '2026-12-27' GROUP BY CtrnDate ORDER BY CtrnDate");
        for (; !rs.Eof(); rs.MoveNext()) {
            dates << rs.Field("CtrnDate").toDate();
            days.insert(rs.Text("visits"));
        }
        EXPECT_EQ(dates, (QList<QDate>{QDate(2026, 12, 21), QDate(2026, 12, 22), QDate(2026, 12, 23), QDate(2026, 12, 24)}))
            << "Monday to Thursday: Christmas Day and the weekend are free";
        EXPECT_EQ(days.size(), dates.size()) << "no two days alike";
        const QDate training = lg->Query("SELECT CEveDate FROM CalendarEvents WHERE CEveName = 'Staff training'").Field(0).toDate();
        EXPECT_GE(training, QDate::fromString(QString::fromLatin1(made), Qt::ISODate));
        EXPECT_LE(training.dayOfWeek(), 5) << training.toString().toStdString();
        EXPECT_NE(training, QDate(2026, 12, 25));
    }
}

}  // namespace
}  // namespace vl::shell::test

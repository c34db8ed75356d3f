// The list tests' fixture: the main window's title for messages and the row builders.
#include "lists/tests/ListsTest.h"

#include "platform/ui/MsgBox.h"

#include <QDateTime>

namespace vl::lists::test {

// Prepares a fixed clock, user and phone mask on top of the shared scheduler fixture, and gives
// tests short ways to insert and read rows.
void ListsTest::SetUp() {
    SchedulerTest::SetUp();
    ui().SetNow(QDateTime(Today(), QTime(10, 0)));
    vl::ui::SetProgramTitle(QStringLiteral("ZEVaduvarur"));
    vl::core::SchedulerState& s = vl::core::State();
    s.UserName = QStringLiteral("Ann Jones");
    s.UserAccessType = 2;
    s.PhoneMask = QStringLiteral("(###) ###-####");
    s.CurrentView = 1;
}

QString ListsTest::Text(const QString& sql, const vl::db::Params& params) {
    vl::db::Recordset rs = db().Query(sql, params);
    return rs.Eof() ? QStringLiteral("<none>") : rs.Field(0).toText();
}

// Reads the first row unchecked, so the statement must return one, as INSERT ... RETURNING does.
std::int32_t ListsTest::Insert(const QString& sql, const vl::db::Params& params) {
    return static_cast<std::int32_t>(db().Query(sql, params).Field(0).toInt());
}

std::int32_t ListsTest::AddAppt(const vl::db::Value& ncolor, const vl::db::Value& appttype,
                                const vl::db::Value& category, const QString& location) {
    Entry e;
    e.date = Today();
    e.ncolor = ncolor;
    e.appttype = appttype;
    e.category = category;
    e.location = location;
    // Clears the values Entry would otherwise bring along.
    e.patient = e.capptNote = e.tent = e.locate = e.remind = {};
    return AddAppt(e);
}

}  // namespace vl::lists::test

#include "views/day/tests/todo_fixture.h"

#include "platform/controls/ctList.h"
#include "platform/db/Connection.h"
#include "platform/win/InstallSettings.h"

#include <QCoreApplication>
#include <QTreeWidget>

namespace vl::views::day::test {

using vl::core::State;

QString ToDoTest::TemplateName() const {
    // The whole schema chain: the scheduler works on a current database.
    return QStringLiteral("vl_current");
}

void ToDoTest::SetUp() {
    DbTest::SetUp();
    vl::core::ResetState();
    vl::win::InstallSettings settings = vl::win::InstallSettings::Defaults();
    settings.scrambleShift = 5;
    settings.scrambleMaskBase = 90;
    vl::win::SetInstallSettingsOverride(settings);
    ui_ = std::make_unique<vl::test::ScriptedUi>();
    ui_->SetNow(QDateTime(Today(), QTime(8, 30)));
    vl::core::OpenMainConnection(database().ConnectionString());
    auto& s = State();
    s.UserId = QStringLiteral("P1");
    s.UserName = QStringLiteral("Pat One");
    s.ProviderId = QStringLiteral("P1");
    s.ProviderName = QStringLiteral("One, Pat");
    s.SchedulerAccess = 3;
    s.AllProvidersAccess = 1;
    s.CurrentView = 1;
    s.DateOrder = 0;
}

void ToDoTest::TearDown() {
    list_.reset();
    ui_.reset();
    vl::core::CloseMainConnection();
    vl::core::ResetState();
    vl::db::ClearStatementFaults();
    vl::win::SetInstallSettingsOverride(std::nullopt);
    DbTest::TearDown();
}

frmtodo& ToDoTest::List() {
    if (!list_) {
        list_ = std::make_unique<frmtodo>([] { return Shown(); });
        list_->resize(500, 400);
        list_->LoadToDo();
    }
    return *list_;
}

std::int32_t ToDoTest::AddTask(const Task& t) {
    vl::db::Recordset rs = db().Query(
        QStringLiteral("INSERT INTO ToDo (ToDo, Notes, Priority, DateEntered, datedue, Completed, ClinicianId) "
                       "VALUES (?, ?, ?, ?, ?, ?, ?) RETURNING TaskId"),
        {t.text, t.notes, t.priority, t.entered, t.due, t.completed, t.clinician});
    return static_cast<std::int32_t>(rs.Int(QStringLiteral("TaskId")));
}

vl::db::Recordset ToDoTest::Stored(std::int32_t taskId) {
    return db().Query(QStringLiteral("SELECT * FROM ToDo WHERE TaskId = ?"), {taskId});
}

long long ToDoTest::TaskCount() {
    return db().Query(QStringLiteral("SELECT count(*) FROM ToDo")).Field(0).toInt();
}

int ToDoTest::RowOf(std::int32_t taskId) {
    vl::controls::ctList& l = Rows();
    for (int r = 0; r < l.ListCount(); ++r)
        if (l.RowData(r) == taskId) return r;
    return -1;
}

void ToDoTest::Tick(int row, bool on) {
    auto* view = Rows().findChild<QTreeWidget*>();
    ASSERT_NE(view, nullptr);
    QTreeWidgetItem* item = view->topLevelItem(row);
    ASSERT_NE(item, nullptr);
    ASSERT_TRUE(item->flags() & Qt::ItemIsUserCheckable);
    item->setCheckState(0, on ? Qt::Checked : Qt::Unchecked);
    // What the event loop does after the click.
    QCoreApplication::processEvents();
}

}  // namespace vl::views::day::test

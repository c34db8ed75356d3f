#pragma once
// Fixture of the day-view tests: a fresh product database with the columns and tables the
// later schema steps add, the scheduler state signed in as provider P1 at write-and-delete
// level, scripted messages, dialogs and launches, a main window stand-in that holds the
// date box, and the day view itself.

#include "core/dezazida.h"
#include "platform/controls/ctDEdit.h"
#include "shell/SchedulerView.h"
#include "testsupport/ScriptedUi.h"
#include "testsupport/TestDatabase.h"
#include "views/day/frmsched.h"

#include <QDate>
#include <QToolButton>
#include <memory>
#include <ostream>

// Readable texts in test failures.
inline void PrintTo(const QString& s, std::ostream* os) {
    *os << '"' << s.toStdString() << '"';
}

namespace vl::views::day::test {

// The main window as the day view sees it: the date box, the add button, and a record of
// the calls the view makes into it.
class FakeHost : public vl::shell::ViewHost {
public:
    FakeHost();
    ~FakeHost() override;
    void changeview(int index) override { changedTo = index; }
    void cycledate(int direction) override;
    void ToggleTaskPane(bool visible) override { paneVisible = visible; }
    bool TaskPaneVisible() const override { return paneVisible; }
    vl::controls::ctDEdit* DateBox() override { return box.get(); }
    QDate CurrentDate() const override;
    void SetCurrentDate(const QDate& date) override;
    QToolButton* AddButton() override { return add.get(); }
    void ChangeScheduleProvider() override { ++providerPicks; }
    void ShowProviderCaptions() override { ++captionWrites; }
    void setmenuaccess() override {}
    void ShowCheckedInList() override { ++checkedInShown; }
    void RefreshCheckedInList() override { ++checkedInRefreshed; }

    std::unique_ptr<vl::controls::ctDEdit> box;
    std::unique_ptr<QToolButton> add;
    frmsched* view = nullptr;  // reloaded by cycledate
    bool paneVisible = true;
    int changedTo = -1, cycles = 0, providerPicks = 0, captionWrites = 0, checkedInShown = 0, checkedInRefreshed = 0;
};

class DayTest : public vl::test::DbTest {
protected:
    static QDate Day() { return QDate(2024, 3, 12); }  // a Tuesday

    void SetUp() override;
    void TearDown() override;

    vl::test::ScriptedUi& ui() { return *ui_; }
    FakeHost& host() { return *host_; }
    // The view, built on first use (after the test has set the state), then Load.
    frmsched& View();
    vl::controls::ctMDay& Grid() { return *View().ctMDay1; }

    struct Entry {
        QString clinician = QStringLiteral("P1");
        QDate date = Day();
        int start = 540;
        int end = 600;
        QString text = QStringLiteral("Smith, Ann");
        vl::db::Value ncolor = 16711681;
        vl::db::Value appttype;
        vl::db::Value patient = QStringLiteral("PT1");
        vl::db::Value account;
        vl::db::Value capptNote = QStringLiteral("90834|");
        vl::db::Value tent = 0, locate = 0, remind = 0;
        vl::db::Value location;
        vl::db::Value noteId;
        vl::db::Value category;
        vl::db::Value call;
    };
    std::int32_t AddAppt(const Entry& e);
    std::int32_t AddRoom(const QString& name);
    void AddBooking(std::int32_t room, std::int32_t appt, int start, int end, const QDate& date = Day());
    void AddUser(const QString& id, int typeOfAccess, const QString& screenAccess);
    void AddPatient(const QString& id, const QString& providerId);
    long long Count(const QString& sql, const vl::db::Params& params = {});
    vl::db::Recordset Row(std::int32_t key);
    // The grid item of an entry key; 0 when the grid holds none.
    int ItemOf(std::int32_t key);
    int ItemCountShown();
    // The information pane's rows as label ";" value.
    QStringList PaneRows();
    // Installs an opener for every window the day view opens, counting the openings.
    void InstallAllWindows();
    QStringList opened;

private:
    std::unique_ptr<vl::test::ScriptedUi> ui_;
    std::unique_ptr<FakeHost> host_;
    std::unique_ptr<frmsched> view_;
};

}  // namespace vl::views::day::test

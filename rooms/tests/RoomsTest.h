#pragma once
// Fixture of the room, search and check-in tests: a fresh current-schema database, the
// scheduler state signed in as provider P1 at write-and-delete level, scripted messages and
// dialogs with a fixed clock, and a main window stand-in holding the date box.

#include "core/dezazida.h"
#include "platform/controls/ctDEdit.h"
#include "shell/SchedulerView.h"
#include "testsupport/ScriptedUi.h"
#include "testsupport/TestDatabase.h"

#include <QDate>
#include <QToolButton>
#include <memory>
#include <ostream>

inline void PrintTo(const QString& s, std::ostream* os) {
    *os << '"' << s.toStdString() << '"';
}

namespace vl::rooms::test {

class FakeHost : public vl::shell::ViewHost {
public:
    FakeHost();
    ~FakeHost() override;
    void changeview(int index) override { changedTo = index; }
    void cycledate(int direction) override { ++cycles, lastCycle = direction; }
    void ToggleTaskPane(bool visible) override { paneVisible = visible; }
    bool TaskPaneVisible() const override { return paneVisible; }
    vl::controls::ctDEdit* DateBox() override { return box.get(); }
    QDate CurrentDate() const override;
    void SetCurrentDate(const QDate& date) override;
    QToolButton* AddButton() override { return add.get(); }
    void ChangeScheduleProvider() override {}
    void ShowProviderCaptions() override { ++captionWrites; }
    void setmenuaccess() override { ++menuAccessCalls; }
    void ShowCheckedInList() override {}
    void RefreshCheckedInList() override { ++checkedInRefreshed; }

    std::unique_ptr<vl::controls::ctDEdit> box;
    std::unique_ptr<QToolButton> add;
    bool paneVisible = true;
    int changedTo = -1, cycles = 0, lastCycle = -1, captionWrites = 0, menuAccessCalls = 0, checkedInRefreshed = 0;
};

class RoomsTest : public vl::test::DbTest {
protected:
    static QDate Day() { return QDate(2024, 3, 12); }  // a Tuesday

    QString TemplateName() const override { return QStringLiteral("vl_current"); }
    void SetUp() override;
    void TearDown() override;

    vl::test::ScriptedUi& ui() { return *ui_; }
    FakeHost& host() { return *host_; }

    std::int32_t AddRoom(const QString& name);
    std::int32_t AddBooking(std::int32_t room, int start, int end, const QString& text = QStringLiteral("Staff meeting"),
                            const QDate& date = Day(), const vl::db::Value& apptid = vl::db::Value());
    struct Entry {
        QString clinician = QStringLiteral("P1");
        QDate date = Day();
        int start = 540;
        int end = 600;
        QString text = QStringLiteral("Smith, Ann");
        vl::db::Value ncolor = 16711681;
        vl::db::Value appttype = 0;
        vl::db::Value location;
        vl::db::Value patient = QStringLiteral("PT1");
    };
    std::int32_t AddAppt(const Entry& e);
    void AddProvider(const QString& id, const QString& name, const vl::db::Value& archive = 0, bool withUser = true,
                     const vl::db::Value& excluded = vl::db::Value());
    long long Count(const QString& sql, const vl::db::Params& params = {});

private:
    std::unique_ptr<vl::test::ScriptedUi> ui_;
    std::unique_ptr<FakeHost> host_;
};

}  // namespace vl::rooms::test

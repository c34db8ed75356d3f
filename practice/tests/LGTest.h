#pragma once
// Fixture of the Ledgora calendar tests: a fresh product database (current schema) and a
// fresh Ledgora database on the run's cluster, the link between them configured as a
// practice configures it, the scheduler state signed in as provider P1 with write-and-delete
// rights and every provider, scripted messages and dialogs, and a main window stand-in.

#include "platform/controls/ctDEdit.h"
#include "practice/frmLGAppts.h"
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

namespace vl::practice::test {

class FakeHost : public vl::shell::ViewHost {
public:
    FakeHost();
    ~FakeHost() override;
    void changeview(int) override {}
    void cycledate(int) override {}
    void ToggleTaskPane(bool visible) override { paneVisible = visible; }
    bool TaskPaneVisible() const override { return paneVisible; }
    vl::controls::ctDEdit* DateBox() override { return box.get(); }
    QDate CurrentDate() const override;
    void SetCurrentDate(const QDate& date) override;
    QToolButton* AddButton() override { return add.get(); }
    void ChangeScheduleProvider() override {}
    void ShowProviderCaptions() override {}
    void setmenuaccess() override {}
    void ShowCheckedInList() override {}
    void RefreshCheckedInList() override {}

    std::unique_ptr<vl::controls::ctDEdit> box;
    std::unique_ptr<QToolButton> add;
    bool paneVisible = true;
};

class LGTest : public vl::test::DbTest {
protected:
    static QDate Day() { return QDate(2024, 3, 12); }  // a Tuesday
    static constexpr auto kDbId = "LG-DB-1";

    QString TemplateName() const override { return QStringLiteral("vl_current"); }
    void SetUp() override;
    void TearDown() override;

    vl::test::ScriptedUi& ui() { return *ui_; }
    FakeHost& host() { return *host_; }
    vl::db::Connection& lg() { return ledgora_->Conn(); }
    vl::test::TestDatabase& ledgoraDb() { return *ledgora_; }
    // The window, built on first use (after the test has set the state), then loaded.
    frmLGAppts& View();
    bool HasView() const { return view_ != nullptr; }
    void DropView() { view_.reset(); }

    // Ledgora rows.
    int AddProvider(const QString& last, const QString& first);
    int AddClient(const QString& last, const QString& first, const QString& quickCharge = QString());
    int AddCode(const QString& name, const QString& type = QStringLiteral("C"), const QString& description = QStringLiteral("Therapy"));
    struct Appt {
        int client = 0, provider = 0, code = 0;
        QDate date = Day();
        int start = 600, length = 60;
        QString status = QStringLiteral("S");
        int additional = 0, recurTran = 0;
        vl::db::Value session, notes, callStatus, apptStatus;
    };
    int AddAppt(const Appt& a);
    struct Event {
        QString name = QStringLiteral("Staff meeting");
        QDate date = Day();
        vl::db::Value endDate = Day();
        int start = 780, length = 60;
        int allDay = 0, allProviders = 0, recrId = 0;
        QList<int> attendees;
    };
    int AddEvent(const Event& e);
    // Pairs a product id with a Ledgora id in the linked database (list 1 providers, 4 patients).
    void Pair(int list, int lgId, const QString& vlId, const QString& database = QString::fromLatin1(kDbId));

    // The items of a grid as "column|start-end|text" (day grid) or "date|start-end|text".
    QStringList Items(vl::controls::ctMDay& grid) const;
    int ItemOfKey(vl::controls::ctMDay& grid, int id, qint64 color) const;

private:
    std::unique_ptr<vl::test::ScriptedUi> ui_;
    std::unique_ptr<FakeHost> host_;
    std::unique_ptr<vl::test::TestDatabase> ledgora_;
    std::unique_ptr<frmLGAppts> view_;
};

}  // namespace vl::practice::test

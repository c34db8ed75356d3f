#pragma once
// The scheduler's test fixture. Each test gets:
//   - a fresh product database cloned from the current-schema template ("vl_current");
//   - installation settings with the test's scrambler constants;
//   - by default the scheduler state signed in as provider P1 ("Pat One") at write-and-delete
//     level with all-providers access, the main connection open on the test database
//     (a fixture that tests what comes before sign-in starts Connected or Offline instead);
//   - scripted messages, dialogs, launches and a fixed clock (Day() at 8:30);
//   - a stand-in for the main window that holds the date box and records what a view
//     asks of it;
//   - builders for the rows tests start from.
// A view's tests derive from it and build their view on top.

#include "core/dezazida.h"
#include "platform/controls/ctDEdit.h"
#include "platform/db/Connection.h"
#include "platform/win/InstallSettings.h"
#include "shell/SchedulerView.h"
#include "testsupport/ScriptedUi.h"
#include "testsupport/TestDatabase.h"

#include <QDate>
#include <QList>
#include <QString>
#include <QToolButton>
#include <cstdint>
#include <functional>
#include <memory>
#include <ostream>

// Readable texts in test failures.
inline void PrintTo(const QString& s, std::ostream* os) {
    *os << '"' << s.toStdString() << '"';
}

namespace vl::test {

// The main window as a view sees it.
class FakeViewHost : public vl::shell::ViewHost {
public:
    FakeViewHost();
    ~FakeViewHost() override;
    void changeview(int index) override { views.append(index); }
    // Moves the date box by a day (0 back, 1 forward; 2 keeps it), then calls reload.
    void cycledate(int direction) override;
    void ToggleTaskPane(bool visible) override { paneVisible = visible; }
    bool TaskPaneVisible() const override { return paneVisible; }
    vl::controls::ctDEdit* DateBox() override { return box.get(); }
    QDate CurrentDate() const override;
    void SetCurrentDate(const QDate& date) override;
    QToolButton* AddButton() override { return add.get(); }
    void ChangeScheduleProvider() override;
    void ShowProviderCaptions() override { ++captionWrites; }
    void setmenuaccess() override {}
    void ShowCheckedInList() override { ++checkedInShown; }
    void RefreshCheckedInList() override { ++checkedInRefreshed; }
    void SetHeading(const QString& text) override { heading = text; }

    std::unique_ptr<vl::controls::ctDEdit> box;
    std::unique_ptr<QToolButton> add;
    std::function<void()> reload;          // the shown view's reload, run by cycledate
    std::function<void()> providerPicker;  // what the provider picker does (nothing by default)
    QString heading;                       // the heading panel's caption, as a view writes it
    bool paneVisible = true;
    QList<int> views;  // changeview calls
    int cycles = 0, providerPicks = 0, captionWrites = 0, checkedInShown = 0, checkedInRefreshed = 0;
};

class SchedulerTest : public DbTest {
public:
    // The scrambler constants of every test (passwords in test rows are scrambled with them).
    static constexpr int kScrambleShift = 5;
    static constexpr int kScrambleMaskBase = 90;
    // The installation settings SetUp installs; a fixture that needs more sets its own
    // from these.
    static vl::win::InstallSettings TestSettings();

protected:
    // What SetUp leaves: signed in as P1; or an empty state with the main connection open
    // (before sign-in); or an empty state without a connection (before start-up).
    enum class Start { SignedIn, Connected, Offline };
    explicit SchedulerTest(Start start = Start::SignedIn) : start_(start) {}

    static QDate Day() { return QDate(2024, 3, 12); }  // a Tuesday

    QString TemplateName() const override { return QStringLiteral("vl_current"); }
    void SetUp() override;
    void TearDown() override;

    ScriptedUi& ui() { return *ui_; }
    FakeViewHost& host() { return *host_; }

    // The signed-in user (and shown provider) with a scheduler level 0 to 3.
    void SignIn(const QString& userId, int schedulerAccess, int allProvidersAccess = 1);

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
        vl::db::Value category;  // appointment_type
        vl::db::Value call;      // CourtesyCallStatus
        vl::db::Value allday;
        vl::db::Value repeating;
        vl::db::Value repeatingRef;  // repeating_ref
    };
    std::int32_t AddAppt(const Entry& e);
    void AddAttendee(std::int32_t appt, const QString& clinician);
    void AddProvider(const QString& id, const QString& displayName, const vl::db::Value& discipline = {},
                     int archive = 0, const vl::db::Value& exclude = {});
    // A sign-in row; the password as stored (already scrambled) or Null.
    void AddUser(const QString& id, int typeOfAccess = 0, const QString& screenAccess = QStringLiteral("000000003"),
                 const vl::db::Value& password = {}, int lgLedger = 0);
    void AddPatient(const QString& id, const QString& providerId);
    std::int32_t AddRoom(const QString& name);
    // A booking of the room for the entry (0 or Null: a stand-alone booking); returns its key.
    std::int32_t AddBooking(std::int32_t room, const vl::db::Value& appt, int start = 540, int end = 600,
                            const QDate& date = Day(), const QString& text = QStringLiteral("booked"));
    void AddHoliday(const QString& name, const QDate& date, int repeat = 0);
    // weekday 1 Sunday .. 7 Saturday.
    void AddWorkHours(const QString& provider, int weekday, const vl::db::Value& start, const vl::db::Value& end);
    void AddPreference(const QString& user, const QString& category, const QString& detail, const QString& value);

    long long Count(const QString& sql, const vl::db::Params& params = {});
    vl::db::Recordset Row(std::int32_t key);
    // The audit rows' notes, oldest first.
    QStringList AuditNotes();

private:
    Start start_;
    std::unique_ptr<ScriptedUi> ui_;
    std::unique_ptr<FakeViewHost> host_;
};

}  // namespace vl::test

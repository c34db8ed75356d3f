#pragma once
// Fixture of the Ledgora calendar tests: the scheduler's shared fixture (a fresh product
// database of the current schema, provider P1 signed in with write-and-delete rights and
// every provider, scripted messages and dialogs, a main window stand-in) with a fresh Ledgora
// database on the run's cluster, the link between them configured as a practice configures
// it, and the calendar window.

#include "practice/frmLGAppts.h"
#include "testsupport/scheduler/SchedulerTest.h"

#include <QDate>
#include <memory>

namespace vl::practice::test {

class LGTest : public vl::test::SchedulerTest {
protected:
    static constexpr auto kDbId = "LG-DB-1";

    void SetUp() override;
    void TearDown() override;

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
    std::unique_ptr<vl::test::TestDatabase> ledgora_;
    std::unique_ptr<frmLGAppts> view_;
};

}  // namespace vl::practice::test

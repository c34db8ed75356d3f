#pragma once
// Fixture of the room, search and check-in tests: the scheduler's shared fixture (a fresh
// current-schema database, P1 signed in at write-and-delete level, scripted messages and
// dialogs with a fixed clock, a main-window stand-in) with the rooms' own rows and the
// main window the installed windows work on.

#include "testsupport/scheduler/SchedulerTest.h"

namespace vl::rooms::test {

class RoomsTest : public vl::test::SchedulerTest {
protected:
    void SetUp() override;
    void TearDown() override;

    // A booking (stand-alone unless apptid is given); returns its key.
    std::int32_t AddBooking(std::int32_t room, int start, int end, const QString& text = QStringLiteral("Staff meeting"),
                            const QDate& date = Day(), const vl::db::Value& apptid = vl::db::Value());
    // A provider, with a sign-in row unless withUser is false.
    void AddProvider(const QString& id, const QString& name, const vl::db::Value& archive = 0, bool withUser = true,
                     const vl::db::Value& excluded = vl::db::Value());
};

}  // namespace vl::rooms::test

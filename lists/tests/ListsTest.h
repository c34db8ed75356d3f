#pragma once
// Fixture of the list window tests: the scheduler's shared fixture (a fresh current-schema
// database, provider P1 signed in with write-and-delete rights, scripted messages, dialogs
// and launches) with the main window's title for messages, and small builders of the rows
// the windows list.

#include "core/dezazida.h"
#include "platform/db/Connection.h"
#include "testsupport/scheduler/SchedulerTest.h"

#include <QDate>
#include <QString>

namespace vl::lists::test {

class ListsTest : public vl::test::SchedulerTest {
protected:
    static QDate Today() { return Day(); }

    void SetUp() override;

    QString Text(const QString& sql, const vl::db::Params& params = {});
    std::int32_t Insert(const QString& sqlReturningKey, const vl::db::Params& params);
    using SchedulerTest::AddAppt;
    // An entry with only these values and no patient; returns its key.
    std::int32_t AddAppt(const vl::db::Value& ncolor, const vl::db::Value& appttype, const vl::db::Value& category,
                         const QString& location = QString());
};

}  // namespace vl::lists::test

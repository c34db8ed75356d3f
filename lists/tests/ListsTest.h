#pragma once
// Fixture of the list window tests: a fresh current-schema database, the scheduler state of
// a signed-in provider with write-and-delete rights, scripted messages, dialogs and
// launches, and small builders of the rows the windows list.

#include "core/dezazida.h"
#include "platform/db/Connection.h"
#include "testsupport/ScriptedUi.h"
#include "testsupport/TestDatabase.h"

#include <QDate>
#include <QString>
#include <memory>
#include <ostream>

inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }

namespace vl::lists::test {

class ListsTest : public vl::test::DbTest {
protected:
    static QDate Today() { return QDate(2024, 3, 12); }

    QString TemplateName() const override { return QStringLiteral("vl_current"); }
    void SetUp() override;
    void TearDown() override;

    vl::test::ScriptedUi& ui() { return *ui_; }

    long long Count(const QString& sql, const vl::db::Params& params = {});
    QString Text(const QString& sql, const vl::db::Params& params = {});
    std::int32_t Insert(const QString& sqlReturningKey, const vl::db::Params& params);
    // An appointments row; returns its key.
    std::int32_t AddAppt(const vl::db::Value& ncolor, const vl::db::Value& appttype, const vl::db::Value& category,
                         const QString& location = QString());


private:
    std::unique_ptr<vl::test::ScriptedUi> ui_;
};

}  // namespace vl::lists::test

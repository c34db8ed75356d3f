#pragma once
// The run's private PostgreSQL cluster and a fresh database per test.
//
// CTest starts one cluster per run (fixture vl_cluster: `vl_testcluster start|stop`)
// and writes where it lives to a file; a test executable run by hand starts its own
// cluster on first use and stops it at exit. Templates are built when the cluster starts:
//   "vl_base"     the base product schema of db/base (a 9.0 database);
//   "vl_master"   the master database's schema of db/master (the cluster's "CVIMaster" is
//                 made from it; a test that changes a master clones vl_master);
//   "vl_current"  vl_base taken through the update chain;
//   "vl_ledgora"  the practice-management (Ledgora) database of db/ledgora.

#include "platform/db/Connection.h"

#include <QString>
#include <gtest/gtest.h>
#include <memory>

namespace vl::test {

// Connection string (product shape) for a database of the run's cluster.
QString ClusterConnectionString(const QString& database);

class TestDatabase {
public:
    // A new database cloned from `templateName`; dropped again by the destructor.
    explicit TestDatabase(const QString& templateName = "vl_base");
    ~TestDatabase();
    TestDatabase(const TestDatabase&) = delete;
    TestDatabase& operator=(const TestDatabase&) = delete;

    const QString& Name() const { return name_; }
    QString ConnectionString() const { return ClusterConnectionString(name_); }
    // The test's own connection, opened on construction.
    vl::db::Connection& Conn() { return *conn_; }
    // Another user's connection to the same database.
    std::unique_ptr<vl::db::Connection> OpenSecond() const;

private:
    QString name_;
    std::unique_ptr<vl::db::Connection> conn_;
};

// Another user's open transaction that holds row locks: its COMMIT is sent, from a thread of
// its own, as soon as a statement of another connection waits for one of its locks, so the
// write under test can run on the test's thread and go on after the commit. Waited() (after
// that write) tells whether it did wait; after 15 s without a waiter the commit is sent anyway.
class CommitWhenBlocked {
public:
    explicit CommitWhenBlocked(vl::db::Connection& holder);
    ~CommitWhenBlocked();
    CommitWhenBlocked(const CommitWhenBlocked&) = delete;
    CommitWhenBlocked& operator=(const CommitWhenBlocked&) = delete;
    bool Waited();

private:
    struct State;
    std::unique_ptr<State> state_;
};

// A fixture for database tests: db() is a fresh clone of the base template,
// other() a second connection to it ("another user").
class DbTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;
    TestDatabase& database() { return *db_; }
    vl::db::Connection& db() { return db_->Conn(); }
    vl::db::Connection& other();
    virtual QString TemplateName() const { return "vl_base"; }

private:
    std::unique_ptr<TestDatabase> db_;
    std::unique_ptr<vl::db::Connection> other_;
};

}  // namespace vl::test

#pragma once
// The product's database access over libpq: a connection opened from the product's
// connection-string shape, statements with `?` markers whose values are always bound,
// static read-only recordsets, transactions, savepoints and COPY for bulk rows.

#include "platform/db/DbError.h"
#include "platform/db/Recordset.h"
#include "platform/db/Value.h"

#include <QByteArrayView>
#include <QHash>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>
#include <vector>

struct pg_conn;
struct pg_result;

namespace vl::db {

namespace wait {
class Deadline;
}

using Params = std::vector<Value>;

// libpq parameters taken from "Provider=...;Data Source=host[:port];Initial Catalog=db;
// User Id=...;Password=...;". Data Source may also be a socket folder, and "host,port"
// is accepted as well.
struct ConnectionParams {
    QString host;
    QString port;
    QString database;
    QString user;
    QString password;
    // Session settings sent with the login (not part of the string shape). A zero timeout
    // waits without limit. Keepalives only apply to a TCP host.
    int lockTimeoutMs = 10000;
    int statementTimeoutMs = 0;  // the update program's long loads must not be cut off
    int keepaliveIdleSeconds = 30;
    int keepaliveIntervalSeconds = 10;
    int keepaliveCount = 3;
    // How long sent data may stay unacknowledged before a TCP connection counts as lost
    // (also while connecting); 0 leaves the system's retransmission time (a quarter of an hour).
    int tcpUserTimeoutMs = 0;
    // How long a statement waits for the server's answer before the connection is given up as
    // stalled (cancelled, closed, reopened by the next action); 0 waits without limit. Never
    // shorter than the statement timeout and a second: the server ends its own statements first.
    int statementWaitMs = 0;
    // How long opening (or reopening) the connection may wait in all; 0: each host its
    // connect timeout, without a limit on the whole.
    int connectWaitMs = 0;
    // TLS (see LinkSecurity.h). For a host that is not a socket or loopback, "" means require;
    // a weaker mode set here is taken as the installation's explicit choice. channelBinding ""
    // means require with a TLS mode; "prefer" or "disable" lowers only that.
    QString sslMode;
    QString channelBinding;
    QString sslRootCert;  // file of the trusted certificate authorities, for verify-ca/verify-full
    // Further servers, "host[:port]" or a socket folder each. With any, the connection goes
    // to whichever of host and standbys takes writes (after a failover: the promoted standby).
    QStringList standbyHosts;
    // A lost session is opened again (see Connection::Open). Off for a connection whose
    // session holds something a new session would not (the update program's run lock):
    // then every statement after the loss fails.
    bool reopenLost = true;
    // Unknown keys are ignored.
    static ConnectionParams Parse(const QString& connectionString);
    // "host:port", "host,port", "host" or a socket folder, as Data Source takes it.
    static void SplitSource(const QString& source, QString* host, QString* port);
    // The product shape again, with "Password=" left empty.
    QString ToStringWithoutPassword() const;
};

// One row of a result as the server sent it, for a caller that keeps the rows in a form of
// its own: each field's text form (UTF-8) read in place, no Value made. Valid while the
// ResultRows it came from lives.
class RowView {
public:
    RowView(const pg_result* result, int row) : result_(result), row_(row) {}
    int FieldCount() const;
    bool IsNull(int field) const;
    // The field's text form. Null gives a view whose isNull() holds; "" one that is only empty.
    QByteArrayView Bytes(int field) const;
    int Row() const { return row_; }
    int RowCount() const;  // of the whole result

private:
    const pg_result* result_;
    int row_;
};

// Every row of a read, kept as the server sent it, for a caller that turns a large result
// into its own form, in parts at once if it will (RowView is read-only, so threads may share
// it). The views it gives are valid while it lives.
class ResultRows {
public:
    explicit ResultRows(pg_result* result) : result_(result) {}
    ~ResultRows();
    ResultRows(ResultRows&& other) noexcept : result_(other.result_) { other.result_ = nullptr; }
    ResultRows(const ResultRows&) = delete;
    ResultRows& operator=(const ResultRows&) = delete;
    ResultRows& operator=(ResultRows&&) = delete;
    int RowCount() const;
    RowView Row(int row) const { return RowView(result_, row); }

private:
    pg_result* result_;
};

// Turns `?` markers into $1..$n, leaving quoted literals, quoted identifiers,
// dollar-quoted bodies and comments alone. Returns the number of markers.
int TranslateMarkers(const QString& sql, QString* out);

class Connection {
public:
    enum class State { Closed, Open };

    Connection();
    ~Connection();
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;

    // Throws DbError when the server cannot be reached or refuses the login.
    //
    // A lost connection (the server went away, the session was ended) is opened again
    // once, on the spot: a read (a SELECT through Query) is then run again; a write is not.
    // A write whose answer was lost, COMMIT included, fails with SQLSTATE 08007: it may or
    // may not have been carried out. Inside a transaction nothing is reopened until the
    // transaction has ended: every statement of it fails (08006), and its Commit throws, so
    // no part of it lands. A reopen that fails is not tried again in the same user action
    // (NewUserAction), nor after a statement that waited the TCP user timeout out: a
    // server that cannot be reached costs its wait once per action, not once per statement.
    void Open(const QString& connectionString);
    // The same from separate fields, so a password never has to sit in a string.
    void Open(const ConnectionParams& params);
    void Close();
    State GetState() const;
    // Open from Open() until Close(), also while a lost connection waits to be reopened.
    bool IsOpen() const { return GetState() == State::Open; }
    // How often a lost connection was opened again.
    int Reopens() const { return reopens_; }
    // The session is gone and not opened again yet.
    bool IsLost() const;
    // The outage in progress: a number that stays the same from the statement that found the
    // server gone until one is answered again; 0 while the server answers.
    int Outage() const { return outageOpen_ ? outages_ : 0; }
    // The string it was opened with, without its password.
    const QString& ConnectionString() const { return connectionString_; }

    // A statement with `?` markers and its values. Returns the rows affected.
    // Without parameters the text is sent as it stands and may hold several statements.
    long long Execute(const QString& sql, const Params& params = {});
    // A static, read-only recordset with every row fetched.
    Recordset Query(const QString& sql, const Params& params = {});
    // The same read, its rows kept as sent instead of as Values, for a caller that turns a
    // large result into its own form (several threads may read it at once). A plain
    // statement: the server sends a cursor's rows far more slowly.
    ResultRows ReadRows(const QString& sql, const Params& params = {});

    // CommitTrans throws (after rolling back) when the server has already aborted the
    // transaction, when the connection was lost, or when COMMIT did not commit.
    void BeginTrans();
    void CommitTrans();
    void RollbackTrans();
    bool InTransaction() const;

    void Savepoint(const QString& name);
    void RollbackToSavepoint(const QString& name);
    void ReleaseSavepoint(const QString& name);

    // Bulk rows through COPY FROM STDIN. Every row has one value per column.
    // Returns the number of rows copied. `sent`, when given, is called while the
    // connection is still in COPY, each time a batch of rows has been handed to the
    // server, with the number of rows handed over so far; its last call follows the last
    // row. Whatever it throws ends the COPY (the server keeps none of it) and goes on to
    // the caller, with the connection out of COPY.
    long long CopyRows(const QString& table, const QStringList& columns,
                       const std::vector<Params>& rows,
                       const std::function<void(size_t rowsSent)>& sent = {});

    // Quotes an identifier the caller must put into SQL text (a database or table name
    // that cannot be a parameter). Values are never quoted: they are bound.
    static QString QuoteIdentifier(const QString& name);

    pg_conn* Raw() const { return conn_; }

private:
    friend class Transaction;
    friend class ShortWaits;
    struct Statement {
        QByteArray text;  // with $n markers
        int markers = 0;
        int uses = 0;
        QByteArray prepared;  // server-side name once prepared on this session
        std::shared_ptr<const RecordsetColumns> columns;  // of its last result, shared by its recordsets
        std::vector<unsigned> columnTypes;
        QByteArray columnsFrom;  // the prepared statement that gave them; its results all look alike
    };
    void CheckOpen() const;
    [[noreturn]] void ThrowFromConnection(const QString& context) const;
    [[noreturn]] void ThrowLost(const QString& what) const;
    void ReopenIfLost();
    void Reopen();
    void NoteDeadNetwork(qint64 elapsedMs);
    // The session was lost under a statement outside a transaction: opens it again (once)
    // and throws what may have become of the statement.
    [[noreturn]] void ThrowLostStatement(const QString& sql);
    void DeallocateStale();
    // The answer of the command just sent, within the deadline. One that does not come in
    // time cancels the statement and cuts the session (PQstatus is then CONNECTION_BAD), and
    // this action opens nothing again.
    pg_result* Collect(const wait::Deadline& deadline);
    pg_result* ExecText(const char* sql);  // PQexec's like, within the statement wait
    void NoteOutage() const;
    void* Exec(const QString& sql, const Params& params);  // PGresult*, unchecked
    void* Run(const QString& sql, const Params& params, bool mayRetry);  // PGresult*, checked
    void ForgetPrepared();

    pg_conn* conn_ = nullptr;
    QString connectionString_;
    QHash<QString, Statement> statements_;
    Statement* current_ = nullptr;  // the statement of the last Exec; none for text sent as it stands
    int preparedCount_ = 0;
    bool inTransaction_ = false;  // BeginTrans until CommitTrans/RollbackTrans
    int savepoints_ = 0;
    int session_ = 0;  // counts the sessions this object has had (reopens)
    int reopens_ = 0;
    std::vector<QByteArray> stale_;  // prepared statements to drop once the server takes commands
    bool reopenLost_ = true;
    int tcpUserTimeoutMs_ = 0;  // 0 for a socket
    long long failedAction_ = 0;  // the user action whose reopen failed
    int statementWaitMs_ = 0;
    int connectWaitMs_ = 0;
    int perHostWaitMs_ = 0;
    std::vector<std::pair<QByteArray, QByteArray>> connectWith_;  // libpq's keywords, for a reopen
    bool firstInTransaction_ = false;  // no statement of the open transaction has run yet
    mutable int outages_ = 0;
    mutable bool outageOpen_ = false;
};

// Rolls back unless Commit() was called. Opened while its connection already has a
// transaction, it is a savepoint of that transaction: its Commit keeps its work for the
// outer transaction, its end without Commit undoes only its own work.
class Transaction {
public:
    explicit Transaction(Connection& c);
    ~Transaction();
    Transaction(const Transaction&) = delete;
    Transaction& operator=(const Transaction&) = delete;
    // Throws DbError when the work cannot be kept: a statement of it failed (even one the
    // caller caught), the connection was lost, or the server did not commit.
    void Commit();
    bool IsSavepoint() const { return !savepoint_.isEmpty(); }

private:
    Connection& conn_;
    QString savepoint_;
    int session_ = 0;
    bool done_ = false;
};

// While it lives, the connection's statements wait for their answers at most as long as
// opening it may: for the short steps (taking a lock) of a connection whose statements
// otherwise wait without limit (the update program's).
class ShortWaits {
public:
    explicit ShortWaits(Connection& c);
    ~ShortWaits();
    ShortWaits(const ShortWaits&) = delete;
    ShortWaits& operator=(const ShortWaits&) = delete;

private:
    Connection& conn_;
    int kept_;
};

// Runs a statement that may fail inside an open transaction without aborting it:
// a savepoint around it, rolled back on failure. Returns false (and fills *error) on failure.
bool TryInSavepoint(Connection& c, const QString& sql, const Params& params = {},
                    DbError* error = nullptr);

// A new user action begins: a lost connection whose reopen failed is tried again. Key and
// mouse presses of the program's windows call it; a program without windows calls it for
// each of its own actions.
void NewUserAction();

// Test hook: the next statement (on any connection) whose text contains `pattern`
// (case-insensitive) fails with a DbError of this SQLSTATE and message instead of running.
// "COPY DATA <table>" fails the next send of rows of a CopyRows into that table, as a
// broken link would.
void FailNextStatement(const QString& pattern, const QString& sqlstate = "XX000",
                       const QString& message = "injected failure");
// Test hook: the next statement whose text contains `pattern` runs, and then its session
// ends, as when the answer is lost on the way back.
void LoseNextAnswer(const QString& pattern);
// Test hook: the next statement whose text contains `pattern` reaches the server as one it
// rejects (XX000 "injected failure"), so an open transaction is aborted there as well.
void RejectNextStatement(const QString& pattern);
void ClearStatementFaults();

}  // namespace vl::db

#pragma once
// The product's database access over libpq: a connection opened from the product's
// connection-string shape, statements with `?` markers whose values are always bound,
// static read-only recordsets, transactions, savepoints and COPY for bulk rows.

#include "platform/db/DbError.h"
#include "platform/db/Recordset.h"
#include "platform/db/Value.h"

#include <QHash>
#include <QString>
#include <QStringList>
#include <memory>
#include <vector>

struct pg_conn;

namespace vl::db {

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
    // Unknown keys are ignored.
    static ConnectionParams Parse(const QString& connectionString);
    // The product shape again, with "Password=" left empty.
    QString ToStringWithoutPassword() const;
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
    void Open(const QString& connectionString);
    // The same from separate fields, so a password never has to sit in a string.
    void Open(const ConnectionParams& params);
    void Close();
    State GetState() const;
    bool IsOpen() const { return GetState() == State::Open; }
    // The string it was opened with, without its password.
    const QString& ConnectionString() const { return connectionString_; }

    // A statement with `?` markers and its values. Returns the rows affected.
    // Without parameters the text is sent as it stands and may hold several statements.
    long long Execute(const QString& sql, const Params& params = {});
    // A static, read-only recordset with every row fetched.
    Recordset Query(const QString& sql, const Params& params = {});

    void BeginTrans();
    void CommitTrans();
    void RollbackTrans();
    bool InTransaction() const;

    void Savepoint(const QString& name);
    void RollbackToSavepoint(const QString& name);
    void ReleaseSavepoint(const QString& name);

    // Bulk rows through COPY FROM STDIN. Every row has one value per column.
    // Returns the number of rows copied.
    long long CopyRows(const QString& table, const QStringList& columns,
                       const std::vector<Params>& rows);

    // Quotes an identifier the caller must put into SQL text (a database or table name
    // that cannot be a parameter). Values are never quoted: they are bound.
    static QString QuoteIdentifier(const QString& name);

    pg_conn* Raw() const { return conn_; }

private:
    struct ResultDeleter;
    void CheckOpen() const;
    [[noreturn]] void ThrowFromConnection(const QString& context) const;
    void* Run(const QString& sql, const Params& params);  // returns PGresult*, checked

    pg_conn* conn_ = nullptr;
    QString connectionString_;
    QHash<QString, std::pair<QByteArray, int>> translated_;
};

// Rolls back unless Commit() was called. Nested use is not supported: use savepoints.
class Transaction {
public:
    explicit Transaction(Connection& c);
    ~Transaction();
    Transaction(const Transaction&) = delete;
    Transaction& operator=(const Transaction&) = delete;
    void Commit();

private:
    Connection& conn_;
    bool done_ = false;
};

// Runs a statement that may fail inside an open transaction without aborting it:
// a savepoint around it, rolled back on failure. Returns false (and fills *error) on failure.
bool TryInSavepoint(Connection& c, const QString& sql, const Params& params = {},
                    DbError* error = nullptr);

// Test hook: the next statement (on any connection) whose text contains `pattern`
// (case-insensitive) fails with a DbError of this SQLSTATE and message instead of running.
void FailNextStatement(const QString& pattern, const QString& sqlstate = "XX000",
                       const QString& message = "injected failure");
void ClearStatementFaults();

}  // namespace vl::db

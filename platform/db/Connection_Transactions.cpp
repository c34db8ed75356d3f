// Transactions and savepoints: BeginTrans and its end, Transaction (a savepoint inside an
// open one) and TryInSavepoint.
#include "platform/db/ConnectionInternal.h"

#include <atomic>
#include <cstring>

namespace vl::db {

namespace {

const QString kAborted = QStringLiteral(
    "A statement of the transaction failed, so the database server rolled the transaction back; nothing of it "
    "was saved.");

}  // namespace

void Connection::BeginTrans() {
    Execute(QStringLiteral("BEGIN"));
    inTransaction_ = true;
    firstInTransaction_ = true;
    savepoints_ = 0;
}

void Connection::CommitTrans() {
    CheckOpen();
    inTransaction_ = false;
    savepoints_ = 0;
    // A session the server ended before COMMIT was sent has left its notice here: then it
    // is certain that nothing was kept. Only a loss after the send leaves the outcome open.
    // (The notice comes first, the end of the stream after it: two reads, neither waits.)
    for (int read = 0; read < 2 && PQconsumeInput(conn_) == 1; ++read) PQisBusy(conn_);
    if (PQstatus(conn_) == CONNECTION_BAD) ThrowLost(kLostInTransaction);
    if (PQtransactionStatus(conn_) == PQTRANS_INERROR) {
        PQclear(ExecText("ROLLBACK"));
        throw DbError(kAborted, "25P02");
    }
    if (PQtransactionStatus(conn_) == PQTRANS_IDLE)
        throw DbError(QStringLiteral("There is no open transaction to commit; nothing was saved."), "25000");
    PgResult res(static_cast<PGresult*>(Run(QStringLiteral("COMMIT"), {}, false)));
    // An aborted transaction answers COMMIT with the tag ROLLBACK.
    if (std::strcmp(PQcmdStatus(res.r), "COMMIT") != 0) throw DbError(kAborted, "25P02");
}

void Connection::RollbackTrans() {
    inTransaction_ = false;
    savepoints_ = 0;
    // A lost session has rolled back on the server already.
    if (!conn_ || PQstatus(conn_) == CONNECTION_BAD) return;
    try {
        Execute(QStringLiteral("ROLLBACK"));
    } catch (const DbError& e) {
        if (!e.IsConnectionLost()) throw;
    }
}

bool Connection::InTransaction() const {
    if (!conn_) return false;
    if (inTransaction_) return true;
    const PGTransactionStatusType t = PQtransactionStatus(conn_);
    return t == PQTRANS_INTRANS || t == PQTRANS_INERROR || t == PQTRANS_ACTIVE;
}

static QString CheckedName(const QString& name) {
    if (!IsPlainIdentifier(name) || name.contains('.'))
        throw DbError(QStringLiteral("Invalid savepoint name: %1").arg(name), "42602");
    return name;
}

void Connection::Savepoint(const QString& name) { Execute("SAVEPOINT " + CheckedName(name)); }
void Connection::RollbackToSavepoint(const QString& name) { Execute("ROLLBACK TO SAVEPOINT " + CheckedName(name)); }
void Connection::ReleaseSavepoint(const QString& name) { Execute("RELEASE SAVEPOINT " + CheckedName(name)); }

Transaction::Transaction(Connection& c) : conn_(c) {
    if (conn_.InTransaction()) {
        savepoint_ = QStringLiteral("vl_tx_%1").arg(++conn_.savepoints_);
        conn_.Savepoint(savepoint_);
    } else {
        conn_.BeginTrans();
    }
    session_ = conn_.session_;
}

Transaction::~Transaction() {
    if (done_) return;
    try {
        if (!conn_.conn_ || conn_.session_ != session_) return;  // closed, or a new session
        if (IsSavepoint()) {
            if (PQstatus(conn_.conn_) == CONNECTION_BAD) return;
            conn_.RollbackToSavepoint(savepoint_);
            conn_.ReleaseSavepoint(savepoint_);
        } else {
            conn_.RollbackTrans();
        }
    } catch (const DbError&) {
        // The connection is gone; the server has rolled back already.
    }
}

void Transaction::Commit() {
    if (done_) return;
    if (conn_.session_ != session_ || !conn_.conn_ || PQstatus(conn_.conn_) == CONNECTION_BAD)
        conn_.ThrowLost(kLostInTransaction);
    if (IsSavepoint()) {
        if (PQtransactionStatus(conn_.conn_) == PQTRANS_INERROR) throw DbError(kAborted, "25P02");
        conn_.ReleaseSavepoint(savepoint_);
    } else {
        conn_.CommitTrans();
    }
    done_ = true;
}

bool TryInSavepoint(Connection& c, const QString& sql, const Params& params, DbError* error) {
    static std::atomic<int> counter{0};  // writers on several threads, each with its connection
    const QString name = QStringLiteral("vl_try_%1").arg(++counter);
    c.Savepoint(name);
    try {
        c.Execute(sql, params);
        c.ReleaseSavepoint(name);
        return true;
    } catch (const DbError& e) {
        if (error) *error = e;
        try { c.RollbackToSavepoint(name); c.ReleaseSavepoint(name); } catch (const DbError&) {}
        return false;
    }
}

}  // namespace vl::db

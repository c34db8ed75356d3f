// Running a statement: its values bound, its text prepared on a second run, its answer awaited
// within the statement wait, and a lost session or a changed table dealt with.
#include "platform/db/ConnectionInternal.h"
#include "platform/db/Wait.h"

#include <QElapsedTimer>
#include <QRegularExpression>
#include <QVarLengthArray>
#include <charconv>
#include <cstdlib>
#include <cstring>
#include <optional>

namespace vl::db {

namespace {

// Value::toParameterText() appended to `out`, without a buffer of its own for text and numbers.
template <typename Buffer>
void AppendParameterText(const Value& v, Buffer* out) {
    switch (v.type()) {
    case Value::Type::Integer: {
        char digits[24];
        const auto r = std::to_chars(digits, digits + sizeof digits, v.toInt());
        out->append(digits, r.ptr - digits);
        return;
    }
    case Value::Type::Text: {
        const QString text = v.toText();
        const QChar* s = text.constData();
        const qsizetype size = text.size();
        qsizetype i = 0;
        while (i < size && s[i].unicode() < 0x80) ++i;
        if (i == size) {
            const qsizetype at = out->size();
            out->resize(at + size);
            char* to = out->data() + at;
            for (qsizetype k = 0; k < size; ++k) to[k] = static_cast<char>(s[k].unicode());
            return;
        }
        const QByteArray utf8 = text.toUtf8();
        out->append(utf8.constData(), utf8.size());
        return;
    }
    default: {
        const QByteArray bytes = v.toParameterText();
        out->append(bytes.constData(), bytes.size());
    }
    }
}

// The request to stop a stalled statement is sent in this time or not at all.
constexpr int kCancelWaitMs = 1000;
const QString kPlanChanged = QStringLiteral(
    "Another user changed the database's tables while the change was in progress, so nothing of it was saved. "
    "Please try again.");

// A read may run again on a new session without changing anything.
bool IsRead(const QString& sql) {
    static const QRegularExpression re(QStringLiteral("^\\s*(select|show|values)\\b"),
                                       QRegularExpression::CaseInsensitiveOption);
    return re.match(sql).hasMatch();
}

// Statements after which a prepared statement could see tables of another shape.
bool MayChangeSchema(const QString& sql) {
    static const QRegularExpression plain(
        QStringLiteral("^\\s*(select|insert|update|delete|begin|commit|rollback|savepoint|release|set|show|values|"
                       "lock|truncate|copy|deallocate)\\b[^;]*;?\\s*$"),
        QRegularExpression::CaseInsensitiveOption);
    return !plain.match(sql).hasMatch();
}

QString ResultError(const PGresult* res, QString* sqlstate) {
    QString msg = QString::fromUtf8(PQresultErrorMessage(res)).trimmed();
    const char* state = PQresultErrorField(res, PG_DIAG_SQLSTATE);
    *sqlstate = state ? QString::fromLatin1(state) : QString();
    if (msg.startsWith("ERROR:")) msg = msg.mid(6).trimmed();
    return msg;
}

}  // namespace

PGresult* Connection::Collect(const wait::Deadline& deadline) {
    bool late = false;
    PGresult* res = wait::Collect(conn_, deadline, &late);
    if (!late) return res;
    // Stalled: the server is asked to stop the statement (so its locks go), and the session
    // is closed. A new one would only wait as long again in this action.
    wait::Cancel(conn_, kCancelWaitMs);
    wait::Cut(conn_);
    failedAction_ = userAction.load();
    return nullptr;
}

PGresult* Connection::ExecText(const char* sql) {
    const wait::Deadline deadline = wait::Deadline::In(statementWaitMs_);
    if (!PQsendQuery(conn_, sql)) return nullptr;
    return Collect(deadline);
}

void Connection::ForgetPrepared() {
    for (Statement& st : statements_) {
        if (!st.prepared.isEmpty()) stale_.push_back(st.prepared);
        st.prepared.clear();
    }
    if (PQtransactionStatus(conn_) != PQTRANS_INERROR) DeallocateStale();
}

void Connection::DeallocateStale() {
    if (stale_.empty() || PQstatus(conn_) != CONNECTION_OK) return;
    // In an aborted transaction the server takes nothing but its end: wait for it.
    if (PQtransactionStatus(conn_) == PQTRANS_INERROR) return;
    for (const QByteArray& name : stale_) PQclear(ExecText(("DEALLOCATE " + name).constData()));
    stale_.clear();
}

void* Connection::Exec(const QString& sql, const Params& params) {
    current_ = nullptr;
    if (params.empty()) return ExecText(sql.toUtf8().constData());
    // Callers repeat the same fixed statements: translate each text once, and prepare it on
    // the server when it runs a second time.
    auto it = statements_.find(sql);
    if (it == statements_.end()) {
        if (statements_.size() > 512) {
            ForgetPrepared();
            statements_.clear();
        }
        Statement st;
        QString text;
        st.markers = TranslateMarkers(sql, &text);
        st.text = text.toUtf8();
        it = statements_.insert(sql, st);
    }
    Statement& st = *it;
    if (st.markers != static_cast<int>(params.size()))
        throw DbError(QStringLiteral("The statement has %1 parameter markers but %2 values were given.")
                          .arg(st.markers).arg(params.size()), "07001");
    const int n = static_cast<int>(params.size());
    // Every value's text, each ending in a zero, in one buffer that the usual look-up's
    // values fit without an allocation.
    QVarLengthArray<char, 1024> buffer;
    QVarLengthArray<const char*, 8> values(n);
    QVarLengthArray<int, 8> lengths(n), formats(n), offsets(n);
    for (int i = 0; i < n; ++i) {
        const Value& v = params[i];
        lengths[i] = formats[i] = 0;
        offsets[i] = -1;
        if (v.isNull()) continue;
        offsets[i] = static_cast<int>(buffer.size());
        AppendParameterText(v, &buffer);
        lengths[i] = static_cast<int>(buffer.size()) - offsets[i];
        buffer.append('\0');
        formats[i] = v.type() == Value::Type::Bytes ? 1 : 0;
    }
    for (int i = 0; i < n; ++i) values[i] = offsets[i] < 0 ? nullptr : buffer.constData() + offsets[i];
    const wait::Deadline deadline = wait::Deadline::In(statementWaitMs_);
    if (st.prepared.isEmpty() && ++st.uses >= 2 && PQtransactionStatus(conn_) != PQTRANS_INERROR) {
        const QByteArray name = "vl_" + QByteArray::number(++preparedCount_);
        if (!PQsendPrepare(conn_, name.constData(), st.text.constData(), n, nullptr)) return nullptr;
        PGresult* prep = Collect(deadline);
        if (!prep || PQresultStatus(prep) != PGRES_COMMAND_OK) return prep;  // the statement's own error
        PQclear(prep);
        st.prepared = name;
    }
    current_ = &st;
    const int sent = st.prepared.isEmpty()
                         ? PQsendQueryParams(conn_, st.text.constData(), n, nullptr, values.data(), lengths.data(),
                                             formats.data(), 0)
                         : PQsendQueryPrepared(conn_, st.prepared.constData(), n, values.data(), lengths.data(),
                                               formats.data(), 0);
    if (!sent) return nullptr;
    return Collect(deadline);
}

void* Connection::Run(const QString& sql, const Params& params, bool mayRetry) {
    CheckOpen();
    ReopenIfLost();
    DeallocateStale();
    const std::optional<Fault> fault = TakeFault(sql);
    if (fault && !fault->loseAnswer && !fault->serverRejects) throw DbError(fault->message, fault->sqlstate);
    const bool firstInTransaction = inTransaction_ && firstInTransaction_;
    firstInTransaction_ = false;
    QElapsedTimer clock;
    clock.start();
    PGresult* res = fault && fault->serverRejects
                        ? ExecText("DO $$BEGIN RAISE EXCEPTION 'injected failure' USING ERRCODE = 'XX000'; END$$")
                        : static_cast<PGresult*>(Exec(sql, params));
    if (fault && fault->loseAnswer) {
        // The statement ran; its answer is lost with the session.
        PQclear(res);
        res = ExecText("SELECT pg_terminate_backend(pg_backend_pid())");
    }
    if (PQstatus(conn_) == CONNECTION_BAD) {
        // Lost: the server ended the session or went away.
        PQclear(res);
        if (inTransaction_) ThrowLost(kLostInTransaction);  // reopened once the transaction has ended
        NoteDeadNetwork(clock.elapsed());
        if (!mayRetry || !IsRead(sql)) ThrowLostStatement(sql);
        Reopen();
        res = static_cast<PGresult*>(Exec(sql, params));
        if (PQstatus(conn_) == CONNECTION_BAD) {
            PQclear(res);
            ThrowLost(kLostDown);
        }
    }
    if (!res) ThrowFromConnection(QStringLiteral("The database server did not answer."));
    outageOpen_ = false;
    ExecStatusType st = PQresultStatus(res);
    const char* state = st == PGRES_FATAL_ERROR ? PQresultErrorField(res, PG_DIAG_SQLSTATE) : nullptr;
    Statement* stmt = current_;
    if (state && std::strcmp(state, "0A000") == 0 && stmt && !stmt->prepared.isEmpty()) {
        // A prepared statement whose tables another session changed: the server refuses it
        // from now on, and the others prepared on those tables as well, so all are prepared
        // afresh. Outside a transaction this one runs again, and so it does as the first
        // statement of one, begun afresh: nothing of it has been done. Later in a transaction
        // the work so far is lost with it, so nothing of it is written and the user repeats it.
        PQclear(res);
        stmt->uses = 0;
        ForgetPrepared();
        if (PQtransactionStatus(conn_) != PQTRANS_IDLE) {
            if (!firstInTransaction) throw DbError(kPlanChanged, "0A000");
            PQclear(ExecText("ROLLBACK"));
            DeallocateStale();
            PgResult begun(ExecText("BEGIN"));
            if (PQstatus(conn_) == CONNECTION_BAD) ThrowLost(kLostInTransaction);
            if (!begun.r || PQresultStatus(begun.r) != PGRES_COMMAND_OK) throw DbError(kPlanChanged, "0A000");
        }
        res = static_cast<PGresult*>(Exec(sql, params));
        if (PQstatus(conn_) == CONNECTION_BAD) {
            PQclear(res);
            if (inTransaction_) ThrowLost(kLostInTransaction);
            ThrowLostStatement(sql);
        }
        if (!res) ThrowFromConnection(QStringLiteral("The database server did not answer."));
        st = PQresultStatus(res);
    }
    if (st == PGRES_FATAL_ERROR || st == PGRES_BAD_RESPONSE || st == PGRES_NONFATAL_ERROR) {
        QString sqlstate;
        const QString msg = ResultError(res, &sqlstate);
        PQclear(res);
        throw DbError(msg.isEmpty() ? QStringLiteral("The statement failed.") : msg, sqlstate);
    }
    if (params.empty() && MayChangeSchema(sql)) ForgetPrepared();
    return res;
}

long long Connection::Execute(const QString& sql, const Params& params) {
    PgResult res(static_cast<PGresult*>(Run(sql, params, false)));
    const char* n = PQcmdTuples(res.r);
    return (n && *n) ? std::strtoll(n, nullptr, 10) : 0;
}

ShortWaits::ShortWaits(Connection& c) : conn_(c), kept_(c.statementWaitMs_) {
    const int bound = c.connectWaitMs_;
    if (bound > 0 && (kept_ <= 0 || kept_ > bound)) c.statementWaitMs_ = bound;
}

ShortWaits::~ShortWaits() { conn_.statementWaitMs_ = kept_; }

}  // namespace vl::db

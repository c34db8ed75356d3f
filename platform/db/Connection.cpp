#include "platform/db/Connection.h"
#include "platform/db/Wait.h"

#include "platform/db/LinkSecurity.h"

#include <libpq-fe.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEvent>
#include <QMutex>
#include <QPointer>
#include <QThread>
#include <QAnyStringView>
#include <QUtf8StringView>
#include <QVarLengthArray>
#include <QRegularExpression>
#include <algorithm>
#include <charconv>
#include <atomic>
#include <exception>
#include <cstring>
#include <optional>

namespace vl::db {

namespace {

struct Fault {
    QString pattern;
    QString sqlstate;
    QString message;
    bool loseAnswer = false;  // run the statement, then end its session
    bool serverRejects = false;  // the server is sent a statement it refuses, in its place
};

QMutex faultMutex;
std::atomic<int> faultCount{0};  // spares every statement the lock while no fault is queued
std::vector<Fault>& Faults() {
    static std::vector<Fault> faults;
    return faults;
}

std::optional<Fault> TakeFault(const QString& text) {
    if (faultCount.load(std::memory_order_acquire) == 0) return std::nullopt;
    QMutexLocker lock(&faultMutex);
    auto& faults = Faults();
    for (auto it = faults.begin(); it != faults.end(); ++it) {
        if (text.contains(it->pattern, Qt::CaseInsensitive)) {
            Fault f = *it;
            faults.erase(it);
            faultCount.store(static_cast<int>(faults.size()), std::memory_order_release);
            return f;
        }
    }
    return std::nullopt;
}

void CheckFault(const QString& sql) {
    if (const auto f = TakeFault(sql)) throw DbError(f->message, f->sqlstate);
}

// What the user does: every key or mouse press begins a new action.
std::atomic<long long> userAction{1};

class UserActionWatcher : public QObject {
public:
    using QObject::QObject;
    bool eventFilter(QObject*, QEvent* e) override {
        switch (e->type()) {
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonDblClick:
        case QEvent::KeyPress:
        case QEvent::TouchBegin:
            NewUserAction();
            break;
        default:
            break;
        }
        return false;
    }
};

void WatchUserActions() {
    static QPointer<QObject> watcher;  // touched on the application's thread only
    QCoreApplication* app = QCoreApplication::instance();
    if (!app || QThread::currentThread() != app->thread() || watcher) return;
    watcher = new UserActionWatcher(app);
    app->installEventFilter(watcher);
}

struct PgResult {
    PGresult* r = nullptr;
    explicit PgResult(PGresult* res) : r(res) {}
    ~PgResult() { if (r) PQclear(r); }
    PgResult(const PgResult&) = delete;
    PgResult& operator=(const PgResult&) = delete;
};

bool IsPlainIdentifier(const QString& s) {
    static const QRegularExpression re(QStringLiteral("^[A-Za-z_][A-Za-z0-9_]*(\\.[A-Za-z_][A-Za-z0-9_]*)?$"));
    return re.match(s).hasMatch();
}

// Fast reader of the server's text form of date and timestamp values. The fields are kept
// as the server wrote them: no zone is applied while rows are read.
Timestamp ParseTimestamp(const char* s, int len) {
    auto num = [&](int from, int n) {
        int v = 0;
        for (int i = from; i < from + n; ++i) {
            if (i >= len || s[i] < '0' || s[i] > '9') return -1;
            v = v * 10 + (s[i] - '0');
        }
        return v;
    };
    if (len < 10 || s[4] != '-' || s[7] != '-') return Timestamp();
    if (len >= 13 && std::memcmp(s + len - 3, " BC", 3) == 0) return Timestamp();  // stays text
    const int y = num(0, 4), mo = num(5, 2), d = num(8, 2);
    if (y < 0 || mo < 0 || d < 0 || !QDate::isValid(y, mo, d)) return Timestamp();
    int ms = 0;
    if (len >= 19) {
        const int h = num(11, 2), mi = num(14, 2), sec = num(17, 2);
        int frac = 0;
        if (len > 20 && s[19] == '.') {
            int digits = 0;
            for (int i = 20; i < len && digits < 3 && s[i] >= '0' && s[i] <= '9'; ++i, ++digits)
                frac = frac * 10 + (s[i] - '0');
            for (; digits < 3; ++digits) frac *= 10;
        }
        if (!QTime::isValid(h, mi, sec, frac)) return Timestamp();
        ms = ((h * 60 + mi) * 60 + sec) * 1000 + frac;
    }
    return Timestamp{QDate(y, mo, d).toJulianDay(), ms};
}

Value ReadValue(const PGresult* res, int row, int col, Oid type) {
    if (PQgetisnull(res, row, col)) return Value();
    const char* s = PQgetvalue(res, row, col);
    const int len = PQgetlength(res, row, col);
    switch (type) {
    case 20: case 21: case 23: case 26:  // int8, int2, int4, oid
        return Value(static_cast<long long>(std::strtoll(s, nullptr, 10)));
    case 16:  // bool
        return Value(s[0] == 't' ? 1 : 0);
    case 700: case 701: case 1700:  // float4, float8, numeric
        return Value(std::strtod(s, nullptr));
    case 1082: case 1114: case 1184: {  // date, timestamp, timestamptz
        const Timestamp t = ParseTimestamp(s, len);
        if (t.isValid()) return Value(t);
        return Value(QString::fromUtf8(s, len));  // infinity and the like stay readable
    }
    case 17: {  // bytea
        size_t n = 0;
        unsigned char* raw = PQunescapeBytea(reinterpret_cast<const unsigned char*>(s), &n);
        QByteArray bytes(reinterpret_cast<const char*>(raw), static_cast<qsizetype>(n));
        PQfreemem(raw);
        return Value(bytes);
    }
    default:
        return Value(QString::fromUtf8(s, len));
    }
}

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

// A write whose answer never came: the server may have carried it out or not.
const QString kLostUnknown = QStringLiteral(
    "The connection to the database was lost while the change was being saved, so it is not known whether it was "
    "saved. Check whether it was saved before you make it again.");
const QString kLostDown = QStringLiteral(
    "The connection to the database was lost and could not be opened again. Check that the database server is "
    "running and can be reached, then try again.");
// A connection that must keep its session (the update program's: its lock goes with it).
const QString kLostNoReopen = QStringLiteral("The connection to the database was lost.");
const QString kLostInTransaction = QStringLiteral(
    "The connection to the database was lost. Nothing of the changes in progress was saved; please try again.");
const QString kAborted = QStringLiteral(
    "A statement of the transaction failed, so the database server rolled the transaction back; nothing of it "
    "was saved.");
const QString kConnectLate = QStringLiteral(
    "The database server did not answer within %1 seconds. Check that it is running and can be reached, then try "
    "again.");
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

// Statements that change nothing the user would miss when their answer is lost.
bool ChangesNothing(const QString& sql) {
    static const QRegularExpression re(QStringLiteral("^\\s*(begin|rollback|savepoint|release|set|show|deallocate)\\b"),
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

QByteArray CopyEscape(const QByteArray& in) {
    QByteArray out;
    out.reserve(in.size() + 8);
    for (char c : in) {
        switch (c) {
        case '\\': out += "\\\\"; break;
        case '\t': out += "\\t"; break;
        case '\n': out += "\\n"; break;
        case '\r': out += "\\r"; break;
        default: out += c;
        }
    }
    return out;
}

}  // namespace

ConnectionParams ConnectionParams::Parse(const QString& cs) {
    ConnectionParams p;
    const QStringList parts = cs.split(';', Qt::SkipEmptyParts);
    for (const QString& part : parts) {
        const int eq = part.indexOf('=');
        if (eq < 0) continue;
        const QString key = part.left(eq).trimmed().toLower();
        const QString value = part.mid(eq + 1).trimmed();
        if (key == "data source" || key == "server" || key == "address") {
            SplitSource(value, &p.host, &p.port);
        } else if (key == "initial catalog" || key == "database") {
            p.database = value;
        } else if (key == "user id" || key == "uid" || key == "user") {
            p.user = value;
        } else if (key == "password" || key == "pwd") {
            p.password = part.mid(eq + 1);  // blanks can belong to a password
        } else if (key == "port") {
            p.port = value;
        }
    }
    return p;
}

void ConnectionParams::SplitSource(const QString& source, QString* host, QString* port) {
    // "host:port" or "host,port"; a socket folder keeps its slashes.
    const QString text = source.trimmed();
    static const QRegularExpression separator(QStringLiteral("[:,]"));
    const int sep = text.startsWith('/') ? -1 : static_cast<int>(text.lastIndexOf(separator));
    if (sep > 0) {
        *port = text.mid(sep + 1).trimmed();
        *host = text.left(sep).trimmed();
    } else {
        *host = text;
    }
}

int TranslateMarkers(const QString& sql, QString* out) {
    QString r;
    r.reserve(sql.size() + 16);
    int n = 0;
    const int len = sql.size();
    for (int i = 0; i < len; ++i) {
        const QChar c = sql[i];
        if (c == '\'' || c == '"') {
            // Quoted literal or identifier; a doubled quote stays inside.
            const QChar q = c;
            const bool backslashes = q == '\'' && i > 0 && (sql[i - 1] == 'E' || sql[i - 1] == 'e') &&
                                     (i < 2 || !sql[i - 2].isLetterOrNumber());
            r += c;
            ++i;
            for (; i < len; ++i) {
                r += sql[i];
                if (backslashes && sql[i] == '\\' && i + 1 < len) {
                    r += sql[++i];
                    continue;
                }
                if (sql[i] == q) {
                    if (i + 1 < len && sql[i + 1] == q) { r += sql[++i]; continue; }
                    break;
                }
            }
        } else if (c == '-' && i + 1 < len && sql[i + 1] == '-') {
            const int end = sql.indexOf('\n', i);
            const int stop = end < 0 ? len : end;
            r += sql.mid(i, stop - i);
            i = stop - 1;
        } else if (c == '/' && i + 1 < len && sql[i + 1] == '*') {
            const int end = sql.indexOf("*/", i + 2);
            const int stop = end < 0 ? len : end + 2;
            r += sql.mid(i, stop - i);
            i = stop - 1;
        } else if (c == '$') {
            // Dollar quoting: $$...$$ or $tag$...$tag$. A $n parameter is not a tag.
            int j = i + 1;
            while (j < len && (sql[j].isLetterOrNumber() || sql[j] == '_')) ++j;
            const bool tagStartsOk = j == i + 1 || !sql[i + 1].isDigit();
            if (j < len && sql[j] == '$' && tagStartsOk && (i == 0 || !(sql[i - 1].isLetterOrNumber() || sql[i - 1] == '_'))) {
                const QString tag = sql.mid(i, j - i + 1);
                const int end = sql.indexOf(tag, j + 1);
                const int stop = end < 0 ? len : end + tag.size();
                r += sql.mid(i, stop - i);
                i = stop - 1;
            } else {
                r += c;
            }
        } else if (c == '?') {
            r += '$';
            r += QString::number(++n);
        } else {
            r += c;
        }
    }
    if (out) *out = r;
    return n;
}

Connection::Connection() = default;

Connection::~Connection() { Close(); }

QString ConnectionParams::ToStringWithoutPassword() const {
    QString source = host;
    if (!port.isEmpty()) source += ':' + port;
    return QStringLiteral("Provider=SQLOLEDB;Data Source=%1;Initial Catalog=%2;User Id=%3;Password=;")
        .arg(source, database, user);
}

void Connection::Open(const QString& connectionString) { Open(ConnectionParams::Parse(connectionString)); }

void Connection::Open(const ConnectionParams& p) {
    Close();
    WatchUserActions();
    // The host of Data Source first, then the standbys; libpq takes them as lists.
    QStringList hostList{p.host}, portList{p.port};
    for (const QString& standby : p.standbyHosts) {
        QString host, port;
        ConnectionParams::SplitSource(standby, &host, &port);
        if (host.isEmpty()) continue;
        hostList << host;
        portList << port;
    }
    const bool several = hostList.size() > 1;
    const QByteArray host = hostList.join(',').toUtf8(), db = p.database.toUtf8(), user = p.user.toUtf8(),
                     pw = p.password.toUtf8();
    const QByteArray port = several ? portList.join(',').toUtf8() : p.port.toUtf8();
    std::vector<const char*> keys, vals;
    auto add = [&](const char* k, const QByteArray& v) {
        if (!v.isEmpty()) { keys.push_back(k); vals.push_back(v.constData()); }
    };
    // First, so that what follows overrides it; libpq expands it (expand_dbname below).
    const LinkKeywords link = BuildLinkKeywords(p, hostList);
    add("dbname", link.fence);
    add("host", host);
    if (std::any_of(portList.begin(), portList.end(), [](const QString& x) { return !x.isEmpty(); }))
        add("port", port);
    add("dbname", db);
    add("user", user);
    add("password", pw);
    const bool tcp = std::any_of(hostList.begin(), hostList.end(),
                                 [](const QString& h) { return !h.isEmpty() && !h.startsWith('/'); });
    // A network that stops answering is given up after the user timeout, also while connecting.
    const int userTimeoutMs = tcp ? std::max(0, p.tcpUserTimeoutMs) : 0;
    const QByteArray timeout = QByteArray::number(userTimeoutMs > 0 ? std::clamp((userTimeoutMs + 999) / 1000, 2, 10) : 10);
    static const QByteArray enc("UTF8"), app("vlagenda"), on("1"), readWrite("read-write");
    add("client_encoding", enc);
    add("connect_timeout", timeout);
    add("application_name", app);
    // With standbys, only the server that takes writes will do: after a failover that is
    // the promoted standby.
    if (several) add("target_session_attrs", readWrite);
    // A lock another workstation holds, or a statement that runs away, ends with an error
    // the user sees instead of a window that hangs.
    const QByteArray options = QByteArray("-c lock_timeout=") + QByteArray::number(std::max(0, p.lockTimeoutMs)) +
                               " -c statement_timeout=" + QByteArray::number(std::max(0, p.statementTimeoutMs));
    add("options", options);
    // A server or network that vanishes is noticed by the keepalives and the user timeout,
    // not after the quarter of an hour that TCP retransmits.
    const QByteArray idle = QByteArray::number(std::max(1, p.keepaliveIdleSeconds)),
                     interval = QByteArray::number(std::max(1, p.keepaliveIntervalSeconds)),
                     count = QByteArray::number(std::max(1, p.keepaliveCount)),
                     userTimeout = QByteArray::number(userTimeoutMs);
    if (tcp) {
        add("keepalives", on);
        add("keepalives_idle", idle);
        add("keepalives_interval", interval);
        add("keepalives_count", count);
        if (userTimeoutMs > 0) add("tcp_user_timeout", userTimeout);
    }
    for (const auto& [key, value] : link.tls) add(key.constData(), value);
    keys.push_back(nullptr);
    vals.push_back(nullptr);
    const int perHostMs = timeout.toInt() * 1000;
    const int connectWaitMs = std::max(0, p.connectWaitMs);
    bool late = false;
    PGconn* c = wait::Connect(keys, vals, perHostMs, wait::Deadline::In(connectWaitMs), &late);
    if (late) throw DbError(kConnectLate.arg((connectWaitMs > 0 ? connectWaitMs : perHostMs) / 1000), "08001");
    if (!c || PQstatus(c) != CONNECTION_OK) {
        // The server's message; it never repeats the password.
        QString msg = c ? ExplainConnectFailure(QString::fromUtf8(PQerrorMessage(c)).trimmed(), link)
                        : QStringLiteral("out of memory");
        if (c) PQfinish(c);
        throw DbError(msg.isEmpty() ? QStringLiteral("Cannot connect to the database server.") : msg, "08001");
    }
    PQsetNoticeProcessor(c, [](void*, const char*) {}, nullptr);
    conn_ = c;
    connectWith_.clear();
    for (size_t i = 0; keys[i]; ++i) connectWith_.emplace_back(keys[i], vals[i]);
    connectWaitMs_ = connectWaitMs;
    perHostWaitMs_ = perHostMs;
    // The server ends its own statements first; the wait ends only what it never answers.
    const int statementTimeoutMs = std::max(0, p.statementTimeoutMs);
    statementWaitMs_ = p.statementWaitMs <= 0 ? 0
                       : statementTimeoutMs > 0 ? std::max(p.statementWaitMs, statementTimeoutMs + 1000)
                                                : p.statementWaitMs;
    outageOpen_ = false;
    connectionString_ = p.ToStringWithoutPassword();
    reopenLost_ = p.reopenLost;
    tcpUserTimeoutMs_ = userTimeoutMs;
    failedAction_ = 0;
    ++session_;
}

void Connection::Close() {
    if (conn_) {
        PQfinish(conn_);
        conn_ = nullptr;
    }
    connectWith_.clear();
    statements_.clear();
    stale_.clear();
    current_ = nullptr;
    inTransaction_ = false;
    savepoints_ = 0;
}

Connection::State Connection::GetState() const { return conn_ ? State::Open : State::Closed; }

bool Connection::IsLost() const { return conn_ && PQstatus(conn_) == CONNECTION_BAD; }

void Connection::NoteOutage() const {
    if (outageOpen_) return;
    outageOpen_ = true;
    ++outages_;
}

void Connection::ThrowLost(const QString& what) const {
    NoteOutage();
    throw DbError(what, "08006");
}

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

void Connection::Reopen() {
    if (!reopenLost_) ThrowLost(kLostNoReopen);
    // One try per user action: a server that cannot be reached costs the wait once.
    if (failedAction_ == userAction.load()) ThrowLost(kLostDown);
    std::vector<const char*> keys, vals;
    for (const auto& [key, value] : connectWith_) {
        keys.push_back(key.constData());
        vals.push_back(value.constData());
    }
    keys.push_back(nullptr);
    vals.push_back(nullptr);
    bool late = false;
    PGconn* fresh = wait::Connect(keys, vals, perHostWaitMs_, wait::Deadline::In(connectWaitMs_), &late);
    if (fresh && PQstatus(fresh) == CONNECTION_OK) {
        PQsetNoticeProcessor(fresh, [](void*, const char*) {}, nullptr);
        PQfinish(conn_);
        conn_ = fresh;
    } else if (fresh) {
        PQfinish(fresh);
    }
    ++session_;
    for (Statement& st : statements_) st.prepared.clear();
    stale_.clear();
    savepoints_ = 0;
    if (PQstatus(conn_) != CONNECTION_OK) {
        failedAction_ = userAction.load();
        ThrowLost(kLostDown);
    }
    ++reopens_;
}

void Connection::ReopenIfLost() {
    if (PQstatus(conn_) != CONNECTION_BAD) return;
    if (inTransaction_) ThrowLost(kLostInTransaction);
    Reopen();
}

void Connection::NoteDeadNetwork(qint64 elapsedMs) {
    // A statement that waited as long as the network may stay silent found it dead: opening
    // again now would wait as long once more, so this action ends here.
    if (tcpUserTimeoutMs_ > 0 && elapsedMs >= tcpUserTimeoutMs_ * 3 / 4) failedAction_ = userAction.load();
}

void Connection::ThrowLostStatement(const QString& sql) {
    if (!reopenLost_) ThrowLost(kLostNoReopen);
    try {
        Reopen();
    } catch (const DbError&) {
        // Said below; the next action tries again.
    }
    if (ChangesNothing(sql)) ThrowLost(PQstatus(conn_) == CONNECTION_OK ? kLostInTransaction : kLostDown);
    NoteOutage();
    throw DbError(kLostUnknown, "08007");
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

void Connection::CheckOpen() const {
    if (!conn_) throw DbError(QStringLiteral("The connection is not open."), "08003");
}

void Connection::ThrowFromConnection(const QString& context) const {
    if (PQstatus(conn_) == CONNECTION_BAD) ThrowLost(kLostDown);
    QString msg = QString::fromUtf8(PQerrorMessage(conn_)).trimmed();
    if (msg.isEmpty()) msg = context;
    throw DbError(msg);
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

namespace {

// The result's columns are those of the statement's last result when names and types agree.
// Results of one prepared statement on one session always do: the server refuses to run it
// once its tables would give other columns.
template <typename Types>
bool SameColumns(const PGresult* res, const RecordsetColumns& columns, const Types& types,
                 const std::vector<Oid>& knownTypes, bool samePrepared) {
    const int cols = PQnfields(res);
    if (cols != columns.Count() || static_cast<std::size_t>(cols) != knownTypes.size()) return false;
    if (samePrepared) return true;
    if (!std::equal(knownTypes.begin(), knownTypes.end(), types.begin())) return false;
    for (int c = 0; c < cols; ++c)
        if (QAnyStringView::compare(columns.Names().at(c), QUtf8StringView(PQfname(res, c))) != 0) return false;
    return true;
}

}  // namespace

Recordset Connection::Query(const QString& sql, const Params& params) {
    PgResult res(static_cast<PGresult*>(Run(sql, params, !inTransaction_)));
    Statement* st = current_;
    Recordset rs;
    const int cols = PQnfields(res.r);
    const int rows = PQntuples(res.r);
    QVarLengthArray<Oid, 32> types(cols);
    for (int c = 0; c < cols; ++c) types[c] = PQftype(res.r, c);
    // The name's buffer is the prepared statement's identity: a statement prepared afresh gets
    // a new one while columnsFrom still holds the old.
    const bool samePrepared = st && !st->prepared.isEmpty() && st->prepared.constData() == st->columnsFrom.constData();
    if (st && st->columns && SameColumns(res.r, *st->columns, types, st->columnTypes, samePrepared)) {
        rs.SetColumns(st->columns);
    } else {
        QStringList names;
        names.reserve(cols);
        for (int c = 0; c < cols; ++c) names << QString::fromUtf8(PQfname(res.r, c));
        auto columns = std::make_shared<const RecordsetColumns>(std::move(names));
        if (st) {
            st->columns = columns;
            st->columnTypes.assign(types.begin(), types.end());
        }
        rs.SetColumns(std::move(columns));
    }
    if (st && !samePrepared) st->columnsFrom = st->prepared;
    rs.Reserve(rows);
    for (int r = 0; r < rows; ++r) {
        for (int c = 0; c < cols; ++c) rs.AddValue(ReadValue(res.r, r, c, types[c]));
        rs.EndRow();
    }
    return rs;
}

ResultRows Connection::ReadRows(const QString& sql, const Params& params) {
    return ResultRows(static_cast<PGresult*>(Run(sql, params, true)));
}

ResultRows::~ResultRows() {
    if (result_) PQclear(result_);
}

int ResultRows::RowCount() const { return result_ ? PQntuples(result_) : 0; }

int RowView::FieldCount() const { return PQnfields(result_); }
int RowView::RowCount() const { return PQntuples(result_); }
bool RowView::IsNull(int field) const { return PQgetisnull(result_, row_, field) != 0; }

QByteArrayView RowView::Bytes(int field) const {
    // Only an empty field can be Null; a large list's fields mostly are not.
    const int length = PQgetlength(result_, row_, field);
    if (length == 0 && PQgetisnull(result_, row_, field)) return {};
    return QByteArrayView(PQgetvalue(result_, row_, field), length);
}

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

long long Connection::CopyRows(const QString& table, const QStringList& columns,
                               const std::vector<Params>& rows,
                               const std::function<void(size_t rowsSent)>& sent) {
    CheckOpen();
    if (!IsPlainIdentifier(table)) throw DbError("Invalid table name: " + table, "42602");
    for (const QString& c : columns)
        if (!IsPlainIdentifier(c) || c.contains('.')) throw DbError("Invalid column name: " + c, "42602");
    const QString sql = QStringLiteral("COPY %1 (%2) FROM STDIN").arg(table, columns.join(", "));
    ReopenIfLost();
    CheckFault(sql);
    QElapsedTimer clock;
    clock.start();
    auto lost = [&]() {
        if (PQstatus(conn_) != CONNECTION_BAD) return;
        if (inTransaction_) ThrowLost(kLostInTransaction);
        NoteDeadNetwork(clock.elapsed());
        ThrowLostStatement(sql);
    };
    {
        PgResult start(ExecText(sql.toUtf8().constData()));
        lost();
        if (!start.r) ThrowFromConnection("COPY could not start.");
        if (PQresultStatus(start.r) != PGRES_COPY_IN) {
            const char* state = PQresultErrorField(start.r, PG_DIAG_SQLSTATE);
            QString msg = QString::fromUtf8(PQresultErrorMessage(start.r)).trimmed();
            if (msg.startsWith("ERROR:")) msg = msg.mid(6).trimmed();
            throw DbError(msg, state ? QString::fromLatin1(state) : QString());
        }
    }
    // Whatever interrupts the rows (the caller's callback, the memory) ends the COPY here:
    // the server keeps none of it, and the connection is ready for the caller's rollback.
    struct CopyEnder {
        PGconn* c;
        bool open = true;
        ~CopyEnder() {
            if (!open) return;
            PQputCopyEnd(c, "the copy was interrupted");
            while (PGresult* r = PQgetResult(c)) PQclear(r);
        }
    } ender{conn_};
    QByteArray buf;
    buf.reserve(1 << 16);
    bool sendFailed = false;
    size_t buffered = 0;
    std::optional<size_t> reported;
    const QString dataFault = QStringLiteral("COPY DATA ") + table;  // the fault hook's name for a failed send
    auto flush = [&]() {
        if (!buf.isEmpty() && (TakeFault(dataFault) || PQputCopyData(conn_, buf.constData(), static_cast<int>(buf.size())) != 1))
            sendFailed = true;
        buf.clear();
        if (sendFailed || !sent || reported == buffered) return;
        reported = buffered;
        sent(buffered);
    };
    QString badRow;
    for (size_t r = 0; r < rows.size() && !sendFailed; ++r) {
        const Params& row = rows[r];
        if (row.size() != static_cast<size_t>(columns.size())) {
            badRow = QStringLiteral("Row %1 has %2 values for %3 columns.").arg(r + 1).arg(row.size()).arg(columns.size());
            break;
        }
        for (size_t c = 0; c < row.size(); ++c) {
            if (c) buf += '\t';
            if (row[c].isNull()) buf += "\\N";
            else if (row[c].type() == Value::Type::Bytes) {
                size_t n = 0;
                unsigned char* hex = PQescapeByteaConn(conn_, reinterpret_cast<const unsigned char*>(row[c].toBytes().constData()),
                                                       row[c].toBytes().size(), &n);
                buf += CopyEscape(QByteArray(reinterpret_cast<const char*>(hex)));
                PQfreemem(hex);
            } else buf += CopyEscape(row[c].toParameterText());
        }
        buf += '\n';
        ++buffered;
        if (buf.size() > (1 << 16)) flush();
    }
    if (badRow.isEmpty()) flush();
    ender.open = false;
    // Only a copy whose every row went out may end well: the server would keep a part.
    const QByteArray failure = !badRow.isEmpty() ? badRow.toUtf8()
                               : sendFailed      ? QByteArray("the rows could not all be sent")
                                                 : QByteArray();
    PQputCopyEnd(conn_, failure.isEmpty() ? nullptr : failure.constData());
    PgResult end(PQgetResult(conn_));
    // Drain whatever else the server sends for this command.
    while (PGresult* more = PQgetResult(conn_)) PQclear(more);
    lost();
    if (!badRow.isEmpty()) throw DbError(badRow, "22023");
    if (sendFailed)
        throw DbError(QStringLiteral("The rows could not all be sent to the database server, so none of them was kept."),
                      PQstatus(conn_) == CONNECTION_BAD ? QStringLiteral("08006") : QString());
    if (!end.r) ThrowFromConnection("COPY did not finish.");
    if (PQresultStatus(end.r) != PGRES_COMMAND_OK) {
        const char* state = PQresultErrorField(end.r, PG_DIAG_SQLSTATE);
        QString msg = QString::fromUtf8(PQresultErrorMessage(end.r)).trimmed();
        if (msg.startsWith("ERROR:")) msg = msg.mid(6).trimmed();
        throw DbError(msg, PQstatus(conn_) == CONNECTION_BAD ? "08006" : (state ? QString::fromLatin1(state) : QString()));
    }
    const char* n = PQcmdTuples(end.r);
    return (n && *n) ? std::strtoll(n, nullptr, 10) : static_cast<long long>(rows.size());
}

QString Connection::QuoteIdentifier(const QString& name) {
    QString q = name;
    q.replace('"', "\"\"");
    return '"' + q + '"';
}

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

ShortWaits::ShortWaits(Connection& c) : conn_(c), kept_(c.statementWaitMs_) {
    const int bound = c.connectWaitMs_;
    if (bound > 0 && (kept_ <= 0 || kept_ > bound)) c.statementWaitMs_ = bound;
}

ShortWaits::~ShortWaits() { conn_.statementWaitMs_ = kept_; }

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

void NewUserAction() { userAction.fetch_add(1); }

static void AddFault(Fault fault) {
    QMutexLocker lock(&faultMutex);
    Faults().push_back(std::move(fault));
    faultCount.store(static_cast<int>(Faults().size()), std::memory_order_release);
}

void FailNextStatement(const QString& pattern, const QString& sqlstate, const QString& message) {
    AddFault({pattern, sqlstate, message});
}

void LoseNextAnswer(const QString& pattern) { AddFault({pattern, QString(), QString(), true}); }

void RejectNextStatement(const QString& pattern) { AddFault({pattern, QString(), QString(), false, true}); }

void ClearStatementFaults() {
    QMutexLocker lock(&faultMutex);
    Faults().clear();
    faultCount.store(0, std::memory_order_release);
}

}  // namespace vl::db

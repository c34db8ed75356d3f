// The connection's session: opening it, its loss and reopening, and the user actions that
// bound how often a reopen is tried.
#include "platform/db/ConnectionInternal.h"
#include "platform/db/Wait.h"

#include "platform/db/LinkSecurity.h"

#include <QCoreApplication>
#include <QEvent>
#include <QPointer>
#include <QRegularExpression>
#include <QThread>
#include <algorithm>

namespace vl::db {

// What the user does: every key or mouse press begins a new action.
std::atomic<long long> userAction{1};

const QString kLostDown = QStringLiteral(
    "The connection to the database was lost and could not be opened again. Check that the database server is "
    "running and can be reached, then try again.");
const QString kLostInTransaction = QStringLiteral(
    "The connection to the database was lost. Nothing of the changes in progress was saved; please try again.");

namespace {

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

// A write whose answer never came: the server may have carried it out or not.
const QString kLostUnknown = QStringLiteral(
    "The connection to the database was lost while the change was being saved, so it is not known whether it was "
    "saved. Check whether it was saved before you make it again.");
// A connection that must keep its session (the update program's: its lock goes with it).
const QString kLostNoReopen = QStringLiteral("The connection to the database was lost.");
const QString kConnectLate = QStringLiteral(
    "The database server did not answer within %1 seconds. Check that it is running and can be reached, then try "
    "again.");

// Statements that change nothing the user would miss when their answer is lost.
bool ChangesNothing(const QString& sql) {
    static const QRegularExpression re(QStringLiteral("^\\s*(begin|rollback|savepoint|release|set|show|deallocate)\\b"),
                                       QRegularExpression::CaseInsensitiveOption);
    return re.match(sql).hasMatch();
}

}  // namespace

Connection::Connection() = default;

Connection::~Connection() { Close(); }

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

void Connection::CheckOpen() const {
    if (!conn_) throw DbError(QStringLiteral("The connection is not open."), "08003");
}

void Connection::ThrowFromConnection(const QString& context) const {
    if (PQstatus(conn_) == CONNECTION_BAD) ThrowLost(kLostDown);
    QString msg = QString::fromUtf8(PQerrorMessage(conn_)).trimmed();
    if (msg.isEmpty()) msg = context;
    throw DbError(msg);
}

void NewUserAction() { userAction.fetch_add(1); }

}  // namespace vl::db

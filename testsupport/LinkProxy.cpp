// The stallable proxy from 127.0.0.1 to a server's unix socket: its forwarding loop, stall and
// resume, and the stop.
#include "testsupport/LinkProxy.h"

#include "platform/db/Connection.h"

#include <arpa/inet.h>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <stdexcept>
#include <string>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>
#include <vector>

namespace vl::test {

namespace {

// Adds the flag to those already set, so the descriptor's other flags survive.
void NonBlocking(int fd) { ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) | O_NONBLOCK); }

// One direction of a forwarded connection.
struct Flow {
    int from = -1, to = -1;
    // Read from `from` but not yet taken by `to`. Step reads only while this is empty, so it never
    // holds more than one read's worth.
    std::string pending;
    bool ended = false;     // `from` has closed its side
    bool passedOn = false;  // and `to` was told
    bool broken = false;
};

// A client's socket and the server's, with a flow each way: `up` carries client to server, `down`
// server to client. The descriptors are plain numbers with no owner of their own; Serve closes
// them when it drops the pair.
struct Pair {
    int client = -1, server = -1;
    Flow up, down;
    // An error in either direction ends the whole pair. A normal close does so only when both
    // directions have ended and been passed on, so a client that has finished sending can still
    // receive its answer.
    bool Done() const {
        return up.broken || down.broken || (up.passedOn && down.passedOn);
    }
};

// Does at most one read and one send, given what poll reported for the two sockets, so no busy
// connection starves the others.
void Step(Flow& f, short fromEvents, short toEvents) {
    // Reading waits until the last piece has gone out, which passes a slow receiver's pressure
    // back to the sender. Hang-ups and errors are read too, because the read is what tells an end
    // from a failure.
    if (f.pending.empty() && !f.ended && (fromEvents & (POLLIN | POLLHUP | POLLERR))) {
        char buf[16384];
        const ssize_t n = ::read(f.from, buf, sizeof buf);
        if (n > 0) f.pending.append(buf, static_cast<size_t>(n));
        else if (n == 0) f.ended = true;
        else if (errno != EAGAIN && errno != EINTR) f.broken = true;
    }
    // Bytes read just above normally leave on the next turn: Serve asks for POLLOUT only when
    // something was already pending before the poll.
    if (!f.pending.empty() && (toEvents & POLLOUT)) {
        const ssize_t n = ::send(f.to, f.pending.data(), f.pending.size(), MSG_NOSIGNAL);
        // A send may take only part; the rest stays at the front for the next turn.
        if (n > 0) f.pending.erase(0, static_cast<size_t>(n));
        else if (n < 0 && errno != EAGAIN && errno != EINTR) f.broken = true;
    }
    // The end is passed on only after the last pending byte, or the receiver would lose the tail.
    // Only the writing side is shut, so the opposite flow goes on.
    if (f.ended && f.pending.empty() && !f.passedOn) {
        ::shutdown(f.to, SHUT_WR);
        f.passedOn = true;
    }
}

}  // namespace

// PostgreSQL names its socket file after the port: folder /tmp/s with an empty port gives
// /tmp/s/.s.PGSQL.5432.
LinkProxy::LinkProxy(const QString& socketFolder, const QString& port)
    : target_(socketFolder + "/.s.PGSQL." + (port.isEmpty() ? QStringLiteral("5432") : port)) {
    listener_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    addr.sin_port = 0;
    socklen_t len = sizeof addr;
    if (listener_ < 0 || ::bind(listener_, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 ||
        ::listen(listener_, 16) != 0 || ::getsockname(listener_, reinterpret_cast<sockaddr*>(&addr), &len) != 0)
        throw std::runtime_error(std::string("the link proxy cannot listen: ") + std::strerror(errno));
    port_ = ntohs(addr.sin_port);
    // A client can vanish between poll and accept; on a blocking listener that accept would hang
    // the loop and with it the destructor.
    NonBlocking(listener_);
    thread_ = std::thread([this] { Serve(); });
}

std::unique_ptr<LinkProxy> LinkProxy::For(const QString& connectionString) {
    // The host of such a string is the server's socket folder, which is what the constructor
    // expects.
    const vl::db::ConnectionParams p = vl::db::ConnectionParams::Parse(connectionString);
    return std::make_unique<LinkProxy>(p.host, p.port);
}

LinkProxy::~LinkProxy() {
    // The thread has to end before the listener it polls is closed. It looks at stop_ at least
    // every 20 ms or so, even while stalled.
    stop_ = true;
    if (thread_.joinable()) thread_.join();
    if (listener_ >= 0) ::close(listener_);
}

QString LinkProxy::Through(const QString& connectionString) const {
    QStringList parts;
    for (const QString& part : connectionString.split(';', Qt::SkipEmptyParts)) {
        // Keys are compared trimmed and in lower case, so " Data Source" and "PORT" are both
        // dropped; the other parts are kept as written.
        const QString key = part.section('=', 0, 0).trimmed().toLower();
        if (key == "data source" || key == "server" || key == "address" || key == "port") continue;
        parts << part;
    }
    parts.insert(1, QStringLiteral("Data Source=127.0.0.1:%1").arg(port_));
    return parts.join(';') + ';';
}

void LinkProxy::Serve() {
    // Belongs to this thread alone and needs no lock; other threads reach the loop only through
    // the atomics stalled_ and stop_.
    std::vector<Pair> pairs;
    while (!stop_) {
        if (stalled_) {
            ::usleep(10000);
            continue;
        }
        // Slot 0 is the listener; pair i has its client at 1 + 2i and its server at 2 + 2i. The
        // steps below rely on this layout.
        std::vector<pollfd> fds{{listener_, POLLIN, 0}};
        for (const Pair& p : pairs) {
            // For one socket, `out` is the flow that reads from it and `in` the flow that writes
            // to it. Asking only for what Step could act on keeps poll from returning at once for
            // data or room nobody can use.
            auto events = [](const Flow& out, const Flow& in) {
                short e = 0;
                if (out.pending.empty() && !out.ended) e |= POLLIN;
                if (!in.pending.empty()) e |= POLLOUT;
                return e;
            };
            fds.push_back({p.client, events(p.up, p.down), 0});
            fds.push_back({p.server, events(p.down, p.up), 0});
        }
        // The timeout bounds how late stop_ or a stall is noticed when no traffic comes.
        if (::poll(fds.data(), fds.size(), 20) < 0 && errno != EINTR) break;
        if (stalled_) continue;  // nothing more is read or sent from the moment of the stall
        for (size_t i = 0; i < pairs.size(); ++i) {
            Pair& p = pairs[i];
            const short c = fds[1 + 2 * i].revents, s = fds[2 + 2 * i].revents;
            Step(p.up, c, s);
            Step(p.down, s, c);
        }
        // Pairs are removed only after all have been stepped, and new ones added after that,
        // because the slots in fds match the positions in pairs as they were before the poll.
        for (auto it = pairs.begin(); it != pairs.end();) {
            if (it->Done()) {
                ::close(it->client);
                ::close(it->server);
                it = pairs.erase(it);
            } else {
                ++it;
            }
        }
        if (fds[0].revents & POLLIN) {
            const int client = ::accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK);
            if (client < 0) continue;
            const int server = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
            sockaddr_un addr{};
            addr.sun_family = AF_UNIX;
            const QByteArray path = target_.toUtf8();
            // The address was zeroed and the last byte is left alone, so the path stays
            // terminated.
            std::strncpy(addr.sun_path, path.constData(), sizeof addr.sun_path - 1);
            // When the server cannot be reached the client is closed too, and sees its connection
            // end as soon as it was made.
            if (server < 0 || ::connect(server, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0) {
                ::close(client);
                if (server >= 0) ::close(server);
                continue;
            }
            // Only now, so that the connect above could wait for its result.
            NonBlocking(server);
            Pair p;
            p.client = client;
            p.server = server;
            p.up.from = p.down.to = client;
            p.up.to = p.down.from = server;
            pairs.push_back(std::move(p));
        }
    }
    // Whatever was still pending is dropped; both ends see their connection close.
    for (const Pair& p : pairs) {
        ::close(p.client);
        ::close(p.server);
    }
}

}  // namespace vl::test

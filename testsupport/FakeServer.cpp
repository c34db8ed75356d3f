// The password-catching stand-in server: its listener, the protocol's start-up messages read
// and answered, and what arrived recorded.
#include "testsupport/FakeServer.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <QByteArray>
#include <cstring>
#include <stdexcept>

namespace vl::test {

namespace {

constexpr int kSslRequest = 80877103;
constexpr int kGssRequest = 80877104;
// The major version sits in the upper 16 bits: 3 * 65536 = 196608.
constexpr int kProtocol3 = 196608;
// Once this many connections have been accepted the serving loop ends, though the listener stays
// open until the destructor closes it.
constexpr int kMaxConnections = 50;
constexpr int kWaitMs = 3000;  // for each read of a client

// Needs four readable bytes at p; the copy through memcpy allows any alignment. The bytes 00 00 00
// 08 give 8.
quint32 ReadBe32(const char* p) {
    quint32 v;
    std::memcpy(&v, p, 4);
    return ntohl(v);
}

void AppendBe32(QByteArray& out, quint32 v) {
    const quint32 be = htonl(v);
    out.append(reinterpret_cast<const char*>(&be), 4);
}

// Reads exactly n bytes, waiting at most kWaitMs for each part.
bool ReadAll(int fd, char* buf, size_t n) {
    // Loops because recv may hand over fewer bytes than asked for. With n = 0 it succeeds at once
    // without waiting, which is how an empty message body passes.
    size_t got = 0;
    while (got < n) {
        pollfd p{fd, POLLIN, 0};
        // Zero is a timeout and a negative value an error; both give the client up, so a silent
        // one cannot hold the serving thread for good.
        if (poll(&p, 1, kWaitMs) <= 0) return false;
        const ssize_t r = recv(fd, buf + got, n - got, 0);
        if (r <= 0) return false;
        got += static_cast<size_t>(r);
    }
    return true;
}

bool SendAll(int fd, const QByteArray& data) {
    qsizetype sent = 0;
    while (sent < data.size()) {
        // MSG_NOSIGNAL turns a write to a client that has hung up into an error return; otherwise
        // SIGPIPE would end the whole test program.
        const ssize_t r = send(fd, data.constData() + sent, data.size() - sent, MSG_NOSIGNAL);
        if (r <= 0) return false;
        sent += r;
    }
    return true;
}

}  // namespace

FakeServer::FakeServer(const QString& address) : address_(address) {
    listener_ = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (listener_ < 0) throw std::runtime_error("fake server: no socket");
    sockaddr_in a{};
    a.sin_family = AF_INET;
    // Port 0 lets the kernel pick a free port; getsockname below reads back which one it was.
    a.sin_port = 0;
    if (inet_pton(AF_INET, address.toLatin1().constData(), &a.sin_addr) != 1 ||
        bind(listener_, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 || listen(listener_, 8) != 0) {
        close(listener_);
        throw std::runtime_error(("fake server: cannot listen on " + address).toStdString() + ": " + std::strerror(errno));
    }
    socklen_t len = sizeof a;
    getsockname(listener_, reinterpret_cast<sockaddr*>(&a), &len);
    port_ = ntohs(a.sin_port);
    // Started last, because Serve uses listener_ at once. port_ is also settled by now, so Port()
    // reads it without the mutex.
    thread_ = std::thread([this] { Serve(); });
}

FakeServer::~FakeServer() {
    // The order matters: ask the loop to end, wait for it, and only then close the listener it
    // polls. A client being handled at that moment is finished first, so the join can last as long
    // as the reads in Handle wait.
    stop_ = true;
    if (thread_.joinable()) thread_.join();
    close(listener_);
}

void FakeServer::Serve() {
    int served = 0;
    while (!stop_ && served < kMaxConnections) {
        pollfd p{listener_, POLLIN, 0};
        // The short timeout is what lets the loop notice stop_ while no client comes.
        if (poll(&p, 1, 50) <= 0) continue;
        const int fd = accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
        if (fd < 0) continue;
        ++served;
        {
            std::lock_guard<std::mutex> lock(mutex_);
            ++connections_;
        }
        // Clients are handled one after another on this thread; a second one waits in the listen
        // queue until the first is done.
        Handle(fd);
        close(fd);
    }
}

void FakeServer::Handle(int fd) {
    // Startup packets until the real one: a request for TLS or GSS encryption is refused.
    for (int round = 0; round < 3; ++round) {
        char head[8];
        // Each start-up packet opens with its length and a code, four bytes each.
        if (!ReadAll(fd, head, 8)) return;
        const quint32 length = ReadBe32(head);
        const quint32 code = ReadBe32(head + 4);
        // The length counts itself and the code, so 8 is the least it can be; anything smaller
        // would wrap round in the unsigned `length - 8` below. The upper limit bounds the
        // allocation.
        if (length < 8 || length > 10000) return;
        if (code == kSslRequest || code == kGssRequest) {
            if (code == kSslRequest) {
                std::lock_guard<std::mutex> lock(mutex_);
                ++tlsRequests_;
            }
            // A single N, with no length, is the protocol's refusal. The client may then go on in
            // clear text on the same connection, so the next round reads a new packet. Three
            // rounds leave room for both encryption requests and the real start-up.
            if (!SendAll(fd, "N")) return;
            continue;
        }
        if (code != kProtocol3) return;
        QByteArray body(static_cast<qsizetype>(length - 8), '\0');
        if (!ReadAll(fd, body.data(), body.size())) return;
        // The body is names and values, each ended by a zero byte, with one more zero at the end.
        // "user\0bob\0database\0app\0\0" splits into user, bob, database, app and two empty
        // pieces, which the loop takes in pairs.
        const QList<QByteArray> fields = body.split('\0');
        QString user, database;
        for (int i = 0; i + 1 < fields.size(); i += 2) {
            if (fields[i] == "user") user = QString::fromUtf8(fields[i + 1]);
            if (fields[i] == "database") database = QString::fromUtf8(fields[i + 1]);
        }
        {
            std::lock_guard<std::mutex> lock(mutex_);
            // Recorded before the password is asked for, so a client that leaves at the request
            // still shows up in Logins().
            logins_ << user + '@' + database;
        }
        // AuthenticationCleartextPassword.
        QByteArray ask("R");
        // The length counts its own four bytes and the four of the code after it, but not the type
        // letter R: 4 + 4 = 8.
        AppendBe32(ask, 8);
        AppendBe32(ask, 3);
        if (!SendAll(fd, ask)) return;
        char type;
        char lenBytes[4];
        if (!ReadAll(fd, &type, 1) || !ReadAll(fd, lenBytes, 4)) return;
        const quint32 msgLength = ReadBe32(lenBytes);
        // This length counts itself but not the type byte, so less than 4 would wrap in the
        // subtraction below.
        if (msgLength < 4 || msgLength > 10000) return;
        QByteArray message(static_cast<qsizetype>(msgLength - 4), '\0');
        if (!ReadAll(fd, message.data(), message.size())) return;
        // A reply of another type is not recorded, yet gets the same refusal.
        if (type == 'p') {
            std::lock_guard<std::mutex> lock(mutex_);
            passwords_ << QString::fromUtf8(message.left(message.indexOf('\0')));
        }
        QByteArray error("E");
        // Each field is a letter followed by its text and a zero byte; the extra zero closes the
        // list.
        const QByteArray fieldsText = QByteArray("SFATAL") + '\0' + "C28P01" + '\0' +
                                      "Mpassword authentication failed" + '\0' + '\0';
        AppendBe32(error, static_cast<quint32>(4 + fieldsText.size()));
        error += fieldsText;
        SendAll(fd, error);
        return;
    }
}

int FakeServer::Connections() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return connections_;
}

int FakeServer::TlsRequests() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return tlsRequests_;
}

QStringList FakeServer::Passwords() const {
    // Returns a copy taken under the lock, since the serving thread may append while the test
    // reads.
    std::lock_guard<std::mutex> lock(mutex_);
    return passwords_;
}

QStringList FakeServer::Logins() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return logins_;
}

}  // namespace vl::test

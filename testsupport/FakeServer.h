#pragma once
// A server that speaks just enough of PostgreSQL's protocol to catch a password: it refuses
// TLS (and GSS encryption), asks for the password in clear text, records whatever arrives,
// and then refuses the login. For tests that a client keeps its password back.

#include <QString>
#include <QStringList>
#include <atomic>
#include <mutex>
#include <string>
#include <thread>

namespace vl::test {

class FakeServer {
public:
    // Listens on `address` (an IPv4 address) at a port of the system's choosing. Throws
    // std::runtime_error when it cannot.
    explicit FakeServer(const QString& address);
    ~FakeServer();
    FakeServer(const FakeServer&) = delete;
    FakeServer& operator=(const FakeServer&) = delete;

    const QString& Address() const { return address_; }
    int Port() const { return port_; }
    // "address:port", as Data Source takes it.
    QString Source() const { return address_ + ':' + QString::number(port_); }

    int Connections() const;         // accepted so far
    int TlsRequests() const;         // TLS requests refused
    QStringList Passwords() const;   // every password message that arrived, as sent
    std::string PasswordsSeen() const { return Passwords().join('|').toStdString(); }
    QStringList Logins() const;      // "user@database" of every startup message

private:
    void Serve();
    void Handle(int fd);

    QString address_;
    int port_ = 0;
    int listener_ = -1;
    std::atomic<bool> stop_{false};
    mutable std::mutex mutex_;
    int connections_ = 0;
    int tlsRequests_ = 0;
    QStringList passwords_;
    QStringList logins_;
    std::thread thread_;
};

}  // namespace vl::test

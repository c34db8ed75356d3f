#pragma once
// A TCP listener on 127.0.0.1 that forwards each connection to a server's unix socket, for
// tests of a link that stops answering: stalled, it reads and forwards nothing more and
// accepts no one, yet keeps every socket open, so the kernel still acknowledges what is sent
// (a hung server or a stuck middlebox: keepalives and the TCP user timeout never fire).
// Resumed, it forwards what waited. Stopped by the destructor.

#include <QString>
#include <atomic>
#include <memory>
#include <thread>

namespace vl::test {

class LinkProxy {
public:
    // Forwards to the server listening in `socketFolder` on `port`.
    explicit LinkProxy(const QString& socketFolder, const QString& port = "5432");
    // The same for a connection string of the product's shape (a socket folder as Data Source).
    static std::unique_ptr<LinkProxy> For(const QString& connectionString);
    ~LinkProxy();
    LinkProxy(const LinkProxy&) = delete;
    LinkProxy& operator=(const LinkProxy&) = delete;

    int Port() const { return port_; }
    // `connectionString` with its Data Source turned to this listener.
    QString Through(const QString& connectionString) const;
    void Stall() { stalled_ = true; }
    void Resume() { stalled_ = false; }

private:
    void Serve();
    QString target_;
    int listener_ = -1;
    int port_ = 0;
    std::atomic<bool> stalled_{false};
    std::atomic<bool> stop_{false};
    std::thread thread_;
};

}  // namespace vl::test

#pragma once
// A PostgreSQL server of a test's own, beside the run's cluster, for tests that stop,
// promote or cut off their server: a primary made by initdb, or a streaming standby of one
// (pg_basebackup -R). Both listen on a socket in their own folder; a primary may also
// listen on a TCP address. Stopped and removed by the destructor.

#include <QString>
#include <memory>
#include <vector>

namespace vl::db {
class Connection;
}

namespace vl::test {

class PrivateServer {
public:
    // The TLS settings a client of a TLS server is tried with: none (the defaults), and
    // verify-full with the server's authority.
    struct TlsSetting {
        const char* name;
        QString sslMode;
        QString sslRootCert;
    };
    struct Options {
        QString tcpAddress;  // "" for the socket only; else it listens on port 5432 there too
    };
    struct Security {
        // With a password, a TCP login needs it (SCRAM); the socket stays without one.
        QString password;
        // ssl=on with a certificate for tcpAddress (an IP address), signed by a certificate
        // authority made for this server alone (CaFile()).
        bool tls = false;
    };
    // A new primary, started. Throws std::runtime_error when it cannot be made.
    PrivateServer(const Options& options, const Security& security);
    explicit PrivateServer(const Options& options);
    PrivateServer() : PrivateServer(Options()) {}
    // A streaming standby of `primary`, started and connected.
    static std::unique_ptr<PrivateServer> StandbyOf(const PrivateServer& primary);
    ~PrivateServer();
    PrivateServer(const PrivateServer&) = delete;
    PrivateServer& operator=(const PrivateServer&) = delete;

    const QString& SocketDir() const { return dir_; }
    // The certificate of the authority that signed a TLS server's certificate.
    QString CaFile() const { return dir_ + "/ca.crt"; }
    std::vector<TlsSetting> TlsSettings() const;
    // The session of `c` runs over TLS.
    static bool IsEncrypted(vl::db::Connection& c);
    // Product-shape connection string over the socket.
    QString ConnectionString(const QString& database) const;

    void Stop();  // at once, as a crash would
    void Start();
    void Promote();  // a standby becomes a primary
    // A copy of a database of the run's cluster (a test's database), under the same name.
    void CopyFromCluster(const QString& database);

private:
    explicit PrivateServer(const QString& dir);
    void MakeCertificates(const QString& address);
    QString dir_;
    QString startOptions_;
    bool running_ = false;
};

}  // namespace vl::test

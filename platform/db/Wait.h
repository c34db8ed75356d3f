#pragma once
// Waits for the server that end at a deadline: libpq's asynchronous calls with the socket
// polled, so a server or link that stops answering (while the peer still acknowledges, which
// keepalives and the TCP user timeout never notice) costs a bounded time.

#include <libpq-fe.h>

#include <chrono>
#include <vector>

namespace vl::db::wait {

class Deadline {
public:
    // No deadline: waits as long as the server takes.
    Deadline() = default;
    // `ms` from now; 0 or less: no deadline.
    static Deadline In(int ms);
    bool Unbounded() const { return unbounded_; }
    bool Passed() const;
    // Milliseconds left for poll(): -1 without a deadline, 0 once passed.
    int RemainingMs() const;

private:
    bool unbounded_ = true;
    std::chrono::steady_clock::time_point at_{};
};

// Waits until the socket can be read (or written). False when the deadline passed first.
bool WaitSocket(int socket, bool forWrite, const Deadline& deadline);

// The result of the command just sent (PQsendQuery and the like) as PQexec gives it: the
// last result, or the first error; null with *timedOut when the deadline passed (the
// command is then still running), null without it when the connection failed.
PGresult* Collect(PGconn* conn, const Deadline& deadline, bool* timedOut);

// PQconnectStartParams polled to the end. A host that takes longer than `perHostMs` (0: no
// limit of its own) gives way to the next one of the host list, as libpq's connect_timeout
// does in its blocking calls (not in the polled ones). Null with *timedOut when the deadline passed; otherwise the connection, good or bad.
PGconn* Connect(const std::vector<const char*>& keys, const std::vector<const char*>& values, int perHostMs,
                const Deadline& deadline, bool* timedOut);

// Asks the server to end the statement in flight, waiting at most `ms` for the request to
// go out. A request that cannot go out in time is left to finish on its own.
void Cancel(PGconn* conn, int ms);

// Ends the session from this side without freeing it: libpq sees it lost (CONNECTION_BAD)
// and a reset opens it again.
void Cut(PGconn* conn);

}  // namespace vl::db::wait

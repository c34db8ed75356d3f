// Connecting, collecting an answer and cancelling a statement, each bounded by a deadline with
// the socket polled, and cutting a session that stalled.
#include "platform/db/Wait.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <condition_variable>
#include <cstring>
#include <memory>
#include <mutex>
#include <poll.h>
#include <string>
#include <sys/socket.h>
#include <thread>

namespace vl::db::wait {

Deadline Deadline::In(int ms) {
    Deadline d;
    if (ms <= 0) return d;
    d.unbounded_ = false;
    d.at_ = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    return d;
}

bool Deadline::Passed() const { return !unbounded_ && std::chrono::steady_clock::now() >= at_; }

int Deadline::RemainingMs() const {
    if (unbounded_) return -1;
    const auto left = std::chrono::ceil<std::chrono::milliseconds>(at_ - std::chrono::steady_clock::now()).count();
    return static_cast<int>(std::clamp<long long>(left, 0, 1 << 30));
}

bool WaitSocket(int socket, bool forWrite, const Deadline& deadline) {
    if (socket < 0) return true;  // nothing to wait on: the caller's next call reports the failure
    pollfd p{socket, static_cast<short>(forWrite ? POLLOUT : POLLIN), 0};
    for (;;) {
        const int n = ::poll(&p, 1, deadline.RemainingMs());
        if (n > 0) return true;
        if (n == 0) return false;
        if (errno != EINTR) return true;
    }
}

PGresult* Collect(PGconn* conn, const Deadline& deadline, bool* timedOut) {
    *timedOut = false;
    PGresult* kept = nullptr;
    for (;;) {
        while (PQisBusy(conn)) {
            if (!WaitSocket(PQsocket(conn), false, deadline)) {
                PQclear(kept);
                *timedOut = true;
                return nullptr;
            }
            if (!PQconsumeInput(conn)) break;  // lost: PQgetResult says so
        }
        PGresult* r = PQgetResult(conn);
        if (!r) break;
        const ExecStatusType st = PQresultStatus(r);
        // As PQexec: the last result, but an error is never hidden behind a later one.
        if (kept && PQresultStatus(kept) == PGRES_FATAL_ERROR) {
            PQclear(r);
        } else {
            PQclear(kept);
            kept = r;
        }
        if (st == PGRES_COPY_IN || st == PGRES_COPY_OUT || st == PGRES_COPY_BOTH) break;
        if (PQstatus(conn) == CONNECTION_BAD) break;
    }
    return kept;
}

namespace {

std::vector<std::string> SplitList(const char* value) {
    std::vector<std::string> parts;
    std::string part;
    for (const char* s = value; *s; ++s) {
        if (*s == ',') {
            parts.push_back(part);
            part.clear();
        } else {
            part += *s;
        }
    }
    parts.push_back(part);
    return parts;
}

std::string JoinFrom(const std::vector<std::string>& parts, size_t from) {
    std::string out;
    for (size_t i = from; i < parts.size(); ++i) {
        if (i > from) out += ',';
        out += parts[i];
    }
    return out;
}

}  // namespace

PGconn* Connect(const std::vector<const char*>& keys, const std::vector<const char*>& values, int perHostMs,
                const Deadline& deadline, bool* timedOut) {
    *timedOut = false;
    // The host list, so a host that does not answer can be passed over.
    std::vector<std::string> hosts, ports;
    int hostAt = -1, portAt = -1;
    for (size_t i = 0; i < keys.size() && keys[i]; ++i) {
        if (std::strcmp(keys[i], "host") == 0) hostAt = static_cast<int>(i), hosts = SplitList(values[i]);
        if (std::strcmp(keys[i], "port") == 0) portAt = static_cast<int>(i), ports = SplitList(values[i]);
    }
    const size_t hostCount = std::max<size_t>(1, hosts.size());
    std::vector<const char*> vals = values;
    for (size_t skip = 0; skip < hostCount; ++skip) {
        std::string hostList, portList;
        if (skip > 0) {
            hostList = JoinFrom(hosts, skip);
            vals[hostAt] = hostList.c_str();
            if (portAt >= 0 && ports.size() == hosts.size()) {
                portList = JoinFrom(ports, skip);
                vals[portAt] = portList.c_str();
            }
        }
        // Expanded: the first dbname is a connection string that fences off the environment.
        PGconn* c = PQconnectStartParams(keys.data(), vals.data(), 1);
        if (!c || PQstatus(c) == CONNECTION_BAD) return c;
        const bool more = skip + 1 < hostCount;
        Deadline hostDeadline = deadline;
        if (perHostMs > 0) {
            const Deadline own = Deadline::In(perHostMs);
            if (deadline.Unbounded() || own.RemainingMs() < deadline.RemainingMs()) hostDeadline = own;
        }
        PostgresPollingStatusType st = PGRES_POLLING_WRITING;
        bool late = false;
        while (st != PGRES_POLLING_OK && st != PGRES_POLLING_FAILED) {
            if (!WaitSocket(PQsocket(c), st == PGRES_POLLING_WRITING, hostDeadline)) {
                late = true;
                break;
            }
            st = PQconnectPoll(c);
        }
        if (!late) return c;
        PQfinish(c);
        if (deadline.Passed() || !more) break;
    }
    *timedOut = true;
    return nullptr;
}

namespace {

// Requests still on their way (each on a thread of its own); a link that swallows them all
// does not collect threads without end.
std::atomic<int> cancelsUnderway{0};
constexpr int kMaxCancelsUnderway = 4;

struct CancelDone {
    std::mutex mutex;
    std::condition_variable told;
    bool done = false;
};

}  // namespace

void Cancel(PGconn* conn, int ms) {
    if (cancelsUnderway.load() >= kMaxCancelsUnderway) return;
    PGcancel* cancel = PQgetCancel(conn);
    if (!cancel) return;
    auto done = std::make_shared<CancelDone>();
    ++cancelsUnderway;
    // PQcancel waits for the server without a limit of its own.
    std::thread([cancel, done] {
        char error[256];
        PQcancel(cancel, error, sizeof error);
        PQfreeCancel(cancel);
        {
            std::lock_guard lock(done->mutex);
            done->done = true;
        }
        done->told.notify_all();
        --cancelsUnderway;
    }).detach();
    std::unique_lock lock(done->mutex);
    done->told.wait_for(lock, std::chrono::milliseconds(std::max(0, ms)), [&] { return done->done; });
}

void Cut(PGconn* conn) {
    const int socket = PQsocket(conn);
    if (socket < 0) return;
    ::shutdown(socket, SHUT_RDWR);
    // libpq reads the end of the stream and counts the session lost.
    for (int read = 0; read < 4 && PQstatus(conn) != CONNECTION_BAD; ++read)
        if (!PQconsumeInput(conn)) break;
}

}  // namespace vl::db::wait

#pragma once
// What the connection's files share and nothing outside them sees: the fault hook's entry and
// its look-up, the user action count, the result holder, the name check, two loss messages.

#include "platform/db/Connection.h"

#include <libpq-fe.h>

#include <QString>
#include <atomic>
#include <optional>

namespace vl::db {

struct Fault {
    QString pattern;
    QString sqlstate;
    QString message;
    bool loseAnswer = false;  // run the statement, then end its session
    bool serverRejects = false;  // the server is sent a statement it refuses, in its place
};

// The first queued fault whose pattern the statement's text holds, taken off the queue.
std::optional<Fault> TakeFault(const QString& text);
// Throws the queued fault's DbError, if one is queued for this statement.
void CheckFault(const QString& sql);

// What the user does: every key or mouse press begins a new action.
extern std::atomic<long long> userAction;

struct PgResult {
    PGresult* r = nullptr;
    explicit PgResult(PGresult* res) : r(res) {}
    ~PgResult() { if (r) PQclear(r); }
    PgResult(const PgResult&) = delete;
    PgResult& operator=(const PgResult&) = delete;
};

bool IsPlainIdentifier(const QString& s);

extern const QString kLostDown;
extern const QString kLostInTransaction;

}  // namespace vl::db

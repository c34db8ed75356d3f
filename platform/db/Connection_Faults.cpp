// The test hook of the connection: faults queued for statements by their text, taken by the
// statement they match.
#include "platform/db/ConnectionInternal.h"

#include <QMutex>
#include <vector>

namespace vl::db {

namespace {

// Faults wait in one list, guarded by this mutex, until a text passed to TakeFault contains their
// pattern; each is then removed, so it strikes once. The functions that queue or clear faults
// update faultCount under the same lock, which lets TakeFault skip the lock when the list is
// empty.
QMutex faultMutex;
std::atomic<int> faultCount{0};  // spares every statement the lock while no fault is queued
// The caller must hold faultMutex for as long as it uses the reference.
std::vector<Fault>& Faults() {
    static std::vector<Fault> faults;
    return faults;
}

}  // namespace

std::optional<Fault> TakeFault(const QString& text) {
    if (faultCount.load(std::memory_order_acquire) == 0) return std::nullopt;
    QMutexLocker lock(&faultMutex);
    auto& faults = Faults();
    for (auto it = faults.begin(); it != faults.end(); ++it) {
        // Case is ignored and the oldest match wins: with "insert" and "INSERT INTO a" queued in
        // that order, "INSERT INTO a" takes the first.
        if (text.contains(it->pattern, Qt::CaseInsensitive)) {
            Fault f = *it;
            faults.erase(it);
            // Stored before the lock is released, so the count agrees with the list for whoever
            // locks next.
            faultCount.store(static_cast<int>(faults.size()), std::memory_order_release);
            return f;
        }
    }
    return std::nullopt;
}

void CheckFault(const QString& sql) {
    if (const auto f = TakeFault(sql)) throw DbError(f->message, f->sqlstate);
}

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

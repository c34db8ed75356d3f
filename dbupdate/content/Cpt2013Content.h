#pragma once
// The 2013 revision of the psychiatric service codes in Session_Types: twelve new codes
// added or refreshed with the effective date 1 January 2013, eleven retired codes voided
// after 31 December 2012. AddCPT2013Codes queues one change per code; step 905 applies
// the queue.

#include "dbupdate/runner/Runner.h"
#include "platform/db/Connection.h"

#include <QDate>
#include <QString>
#include <vector>

namespace vl::dbupdate {

struct Cpt2013Code {
    const char* code;
    const char* name;  // the program's short name (sess_cpt_name)
    bool addOn;
};

// In queue order.
const std::vector<Cpt2013Code>& Cpt2013NewCodes();
const std::vector<const char*>& Cpt2013RetiredCodes();
inline QDate Cpt2013EffectiveDate() { return QDate(2013, 1, 1); }
inline QDate Cpt2013VoidAfter() { return QDate(2012, 12, 31); }
// The longest short name, which sess_cpt_name must be able to hold.
int Cpt2013LongestName();

struct PendingCodeChange {
    QString description;  // "Add Value - 90791 in Session_Types", ...
    QString statement;
    vl::db::Params params;
};

// The window's queue, PendingCodeChanges.
std::vector<PendingCodeChange>& PendingCodeChanges();

// Empties the queue and refills it from Session_Types as it is now: an add or an update
// for each new code, a void for each retired code that is there.
void AddCPT2013Codes(vl::db::Connection* conn);
void AddCPT2013Codes(vl::db::Connection* conn, std::vector<PendingCodeChange>& queue);

// Applies the queue in one transaction: a failing change undoes the ones before it and is
// rethrown (the run stops; the next run finds Session_Types as it was).
void ApplyPendingCodeChanges(const StepContext& ctx, const std::vector<PendingCodeChange>& queue);

}  // namespace vl::dbupdate

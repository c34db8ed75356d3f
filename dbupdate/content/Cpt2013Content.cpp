// The 2013 psychiatric service codes: the new and retired code lists, the queued changes, and
// their application in one transaction.
#include "dbupdate/content/Cpt2013Content.h"

#include "dbupdate/probes/Probes.h"

namespace vl::dbupdate {

using vl::db::DbError;

// Brings the service codes in Session_Types to their 2013 state in two phases. AddCPT2013Codes
// compares the fixed lists of new and retired codes with the table and queues one parameterised
// statement for each change. ApplyPendingCodeChanges later runs that queue in order inside one
// transaction. The queue must be filled before it is applied, and the choice between insert and
// update is fixed when it is filled.
const std::vector<Cpt2013Code>& Cpt2013NewCodes() {
    static const std::vector<Cpt2013Code> codes = {
        {"90785", "Interactive complexity (add-on)", true},
        {"90791", "Psychiatric diagnostic evaluation", false},
        {"90792", "Psychiatric diagnostic evaluation w/medical services", false},
        {"90832", "Psychotherapy 30 minutes", false},
        {"90834", "Psychotherapy 45 minutes", false},
        {"90837", "Psychotherapy 60 minutes", false},
        {"90839", "Psychotherapy for crisis, first 60 minutes", false},
        {"90833", "Psychotherapy 30 minutes, when performed with EM service (add-on)", true},
        {"90836", "Psychotherapy 45 minutes, when performed with EM service (add-on)", true},
        {"90838", "Psychotherapy 60 minutes, when performed with EM service (add-on)", true},
        {"90840", "Each additional 30 minutes of crisis therapy (add-on)", true},
        {"90863",
         "Pharmacologic management, including prescription and review of medications, when performed with "
         "psychotherapy (add-on)",
         true},
    };
    return codes;
}

const std::vector<const char*>& Cpt2013RetiredCodes() {
    static const std::vector<const char*> codes = {"90801", "90802", "90804", "90805", "90806", "90807",
                                                   "90808", "90809", "90810", "90857", "90862"};
    return codes;
}

// Counts QString characters, not UTF-8 bytes. With the present list the result is 118, from code
// 90863.
int Cpt2013LongestName() {
    int longest = 0;
    for (const Cpt2013Code& c : Cpt2013NewCodes()) longest = std::max(longest, static_cast<int>(QString::fromUtf8(c.name).size()));
    return longest;
}

// The list lives for the whole process and is returned by reference, so filling it through the
// one-argument AddCPT2013Codes changes what every holder of the reference sees.
std::vector<PendingCodeChange>& PendingCodeChanges() {
    static std::vector<PendingCodeChange> queue;
    return queue;
}

void AddCPT2013Codes(vl::db::Connection* conn) { AddCPT2013Codes(conn, PendingCodeChanges()); }

// Clearing first keeps repeated calls from queueing a change twice. The queue ends with 12 entries
// if no retired code is in the table, and 23 if all eleven are.
void AddCPT2013Codes(vl::db::Connection* conn, std::vector<PendingCodeChange>& queue) {
    queue.clear();
    const vl::db::Value effective(Cpt2013EffectiveDate());
    for (const Cpt2013Code& c : Cpt2013NewCodes()) {
        const QString code = QString::fromLatin1(c.code);
        if (!IsValueThere(conn, "Session_types", "sess_cpt_code", code)) {
            // A code that is not an add-on gets an empty Value for AddonCode, not 0.
            queue.push_back({"Add Value - " + code + " in Session_Types",
                             "Insert into Session_Types (sess_cpt_code, sess_cpt_name, EffectiveDate, AddonCode) "
                             "Values (?, ?, ?, ?)",
                             {code, QString::fromUtf8(c.name), effective, c.addOn ? vl::db::Value(1) : vl::db::Value()}});
        } else if (c.addOn) {
            // Updates leave sess_cpt_name alone, so a name already in the table survives.
            queue.push_back({"Update Value - " + code + " in Session_Types",
                             "Update Session_Types Set EffectiveDate = ?, AddonCode = ? Where sess_cpt_code = ?",
                             {effective, 1, code}});
        } else {
            // AddonCode is not set here, so the row keeps whatever it holds.
            queue.push_back({"Update Value - " + code + " in Session_Types",
                             "Update Session_Types Set EffectiveDate = ? Where sess_cpt_code = ?", {effective, code}});
        }
    }
    for (const char* retired : Cpt2013RetiredCodes()) {
        const QString code = QString::fromLatin1(retired);
        // A retired code that is absent is skipped, never inserted. One that is present keeps its
        // row and only gets an end date.
        if (IsValueThere(conn, "Session_types", "sess_cpt_code", code))
            queue.push_back({"Edit Value - " + code + " in Session_Types",
                             "Update Session_Types Set VoidAfter = ? Where sess_cpt_code = ?",
                             {vl::db::Value(Cpt2013VoidAfter()), code}});
    }
}

void ApplyPendingCodeChanges(const StepContext& ctx, const std::vector<PendingCodeChange>& queue) {
    // Comes before the connection check, so an empty queue succeeds even without an open database.
    if (queue.empty()) return;
    if (!ctx.product || !ctx.product->IsOpen()) throw DbError(QStringLiteral("The connection to the database is not open."), "08003");
    vl::db::Connection& conn = *ctx.product;
    vl::db::Transaction tx(conn);
    for (const PendingCodeChange& change : queue) {
        // An entry with only a description is passed over and does not stop the run.
        if (change.statement.isEmpty()) continue;
        try {
            conn.Execute(change.statement, change.params);
        } catch (const DbError& e) {
            // Puts the failing change's description in front of the database message and keeps the
            // SQLSTATE, so callers can still tell errors apart by it. Leaving by this throw skips
            // the Commit.
            throw DbError(QStringLiteral("%1 failed: %2").arg(change.description, e.Description()), e.SqlState());
        }
    }
    // Reached only when every statement has succeeded. The queue itself is const here and stays
    // filled afterwards.
    tx.Commit();
}

}  // namespace vl::dbupdate

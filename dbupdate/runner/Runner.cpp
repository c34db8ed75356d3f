// The update chain run: the steps in their order, the progress, the version read and stamped,
// the run lock's session watched, and the failure rule.
#include "dbupdate/runner/Runner.h"

#include "dbupdate/probes/Probes.h"

#include <QRegularExpression>
#include <cmath>
#include <limits>
#include <memory>
#include <stdexcept>

namespace vl::dbupdate {

using vl::db::DbError;

namespace {

// Shared by Product() and the early exit of UpdateDatabase, so a missing connection reads the same
// whichever of the two finds it; both pair it with SQLSTATE 08003.
const QString kNoConnection = QStringLiteral("The connection to the database is not open.");
const QString kLostRun = QStringLiteral("The connection to the database was lost; run the update again.");

// A session of the run that is gone or new: the lock is no longer the run's.
class SessionWatch {
public:
    // The reopen counts are a snapshot, so the watch has to be built while the session that took
    // the lock is still the current one. A count that differs later means a new session, which
    // does not own the lock.
    explicit SessionWatch(const StepContext& ctx) : ctx_(ctx) {
        if (ctx.product) product_ = ctx.product->Reopens();
        if (ctx.master) master_ = ctx.master->Reopens();
    }
    // Two signs count as a loss: an open connection that reports it, or a reopen count that moved
    // since the snapshot, say from 0 to 1. A null connection is not counted as lost.
    bool Lost() const {
        auto lost = [](const vl::db::Connection* c, int reopens) {
            return c && ((c->IsOpen() && c->IsLost()) || c->Reopens() != reopens);
        };
        return lost(ctx_.product, product_) || lost(ctx_.master, master_);
    }

private:
    // A reference, so Lost() looks at the context's connections as they are at the time of the
    // call; the context must outlive the watch.
    const StepContext& ctx_;
    int product_ = 0;
    int master_ = 0;
};

// Throws instead of returning null, so a step without a connection ends in the same DbError
// handler as a failing statement.
vl::db::Connection& Product(const StepContext& ctx) {
    if (!ctx.product || !ctx.product->IsOpen()) throw DbError(kNoConnection, "08003");
    return *ctx.product;
}

// A number read the way the product always read a version: the leading number of the
// text, blanks left out; anything unreadable is 0.
double LeadingNumber(QString text) {
    text.remove(' ');
    // Anchored at the start but not at the end: "12abc" gives 12 and "abc" gives no match. The
    // second alternative accepts a number such as ".5". Being static, the pattern is compiled
    // once.
    static const QRegularExpression number(QStringLiteral("^[+-]?(\\d+\\.?\\d*|\\.\\d+)([eE][+-]?\\d+)?"));
    const auto m = number.match(text);
    return m.hasMatch() ? m.captured(0).toDouble() : 0.0;
}

// The stamp inside a transaction of its own: it must change exactly the one version row
// and read back as the target, or nothing of it stays.
void StampVersion(vl::db::Connection& conn) {
    // Opened before the update, so either throw below leaves the transaction uncommitted and the
    // old row in place.
    vl::db::Transaction tx(conn);
    // There is no WHERE clause, so the count is the number of rows in the table: an empty table
    // gives 0 and a doubled row gives 2, and both are refused.
    const long long changed =
        conn.Execute("Update version_info set version = ?, DBVersion = ?", {"12.0.5", kTargetVersion});
    if (changed != 1)
        throw DbError(QStringLiteral("The version stamp would change %1 rows of version_info instead of one.")
                          .arg(changed));
    // Reads on the same connection, which sees its own uncommitted update. This catches a trigger
    // that lets the update count as one row but puts the old number back.
    const int readBack = getdbversion(&conn);
    if (readBack != kTargetVersion)
        throw DbError(QStringLiteral("The version read back after the stamp is %1 instead of %2.")
                          .arg(readBack)
                          .arg(kTargetVersion));
    tx.Commit();
}

// Holds the run's advisory lock while it lives; taken without waiting, and without waiting
// long for a server that does not answer.
class RunLock {
public:
    // The short waits last for this constructor alone, not for the steps that follow. If the query
    // throws, the object was never built, so its destructor does not run and nothing is unlocked.
    explicit RunLock(vl::db::Connection& conn) : conn_(conn) {
        const vl::db::ShortWaits bounded(conn);
        // pg_try_advisory_lock answers at once, with false when another session has the lock; the
        // CASE turns the boolean into a number that Int() can compare.
        held_ = conn.Query("SELECT CASE WHEN pg_try_advisory_lock(?) THEN 1 ELSE 0 END AS got", {kUpdateLockKey})
                    .Int("got") == 1;
    }
    // An exception must not leave a destructor, hence the catch. The unlock has to go through the
    // connection that took the lock, because a session-level lock belongs to its session and does
    // not end with a transaction.
    ~RunLock() {
        if (!held_) return;
        try {
            conn_.Query("SELECT pg_advisory_unlock(?) AS done", {kUpdateLockKey});
        } catch (const DbError&) {
            // A lost session has dropped the lock with it.
        }
    }
    bool Held() const { return held_; }

private:
    vl::db::Connection& conn_;
    bool held_ = false;
};

}  // namespace

QString ErrorText(const QString& context, const QString& sqlstate, const QString& description) {
    return sqlstate.isEmpty() ? context + description : context + sqlstate + ", " + description;
}

QString ErrorText(const QString& context, const DbError& e) { return ErrorText(context, e.SqlState(), e.Description()); }

long long StepContext::Execute(const QString& sql, const vl::db::Params& params) const {
    return Product(*this).Execute(sql, params);
}

// A missing or closed connection also gives false, since Product() is called inside the try.
// Exceptions other than DbError still reach the caller.
bool StepContext::ExecuteIgnoringFailure(const QString& sql, const vl::db::Params& params) const {
    try {
        vl::db::Connection& conn = Product(*this);
        // PostgreSQL refuses further statements in a transaction after one has failed; the
        // savepoint confines the failure so that the step's earlier work can still be committed.
        if (conn.InTransaction()) return vl::db::TryInSavepoint(conn, sql, params);
        conn.Execute(sql, params);
        return true;
    } catch (const DbError&) {
        return false;
    }
}

// The probe before the insert keeps a repeated run from writing the same mark twice.
void StepContext::Mark(int step) const {
    if (!IsValueThere(product, "SchemaInfo", "version", QString::number(step)))
        Execute("Insert into SchemaInfo (Version) Values(?)", {step});
}

// Built on first use and kept until the program ends, so the references and name pointers handed
// out stay valid. The first 13 entries are for 9.x alone; the other 14 run for later versions too.
// Each order number is the entry's index plus one, which the tests rely on.
const std::vector<ChainEntry>& Chain() {
    static const std::vector<ChainEntry> chain = {
        {1, "Update901", true, 10},      {2, "Update902", true, 15},     {3, "Update903", true, 20},
        {4, "Update904", true, 25},      {5, "Update905", true, 30},     {6, "Update907", true, 35},
        {7, "Update950", true, 40},      {8, "Update955", true, 40},     {9, "Update956", true, 40},
        {10, "Update957", true, 45},     {11, "Update958", true, 45},    {12, "Update959", true, 50},
        {13, "Update960", true, 50},     {14, "Update1100", false, 55},  {15, "Update1101", false, 60},
        {16, "Update1102", false, 60},   {17, "Update1103", false, 65},  {18, "Update1104", false, 70},
        {19, "Update1150", false, 75},   {20, "Update1151", false, 80},  {21, "Update1200", false, 90},
        {22, "UpdateForOpenandLabs", false, 95},                         {23, "SetICD10SymptomGoalLinks", false, -1},
        {24, "Update1201", false, -1},   {25, "Update1202", false, -1},  {26, "Update1203", false, -1},
        {27, "Update1205", false, 100},
    };
    return chain;
}

// Registering a chain name again replaces its step. An unknown name is refused at once, because
// the run looks steps up by chain name and would not find it.
void StepRegistry::Register(const QString& name, StepFunction step) {
    bool known = false;
    for (const ChainEntry& e : Chain()) known = known || name == QLatin1String(e.name);
    if (!known) throw std::invalid_argument(("not a step of the update chain: " + name).toStdString());
    steps_[name] = std::move(step);
}

// Null tells the run that the step is not built. The pointer leads into the map, so the registry
// must outlive its use.
const StepFunction* StepRegistry::Find(const QString& name) const {
    auto it = steps_.find(name);
    return it == steps_.end() ? nullptr : &it->second;
}

QStringList StepRegistry::Missing() const {
    QStringList missing;
    for (const ChainEntry& e : Chain())
        if (!Has(e.name)) missing << e.name;
    return missing;
}

QString RunResult::Message() const {
    switch (outcome) {
    case Outcome::Completed:
        return QStringLiteral("Database Update Complete.");
    case Outcome::Incomplete:
        return QStringLiteral("The database update ran every step that is available, but these steps are not "
                              "built yet: %1. The database version was not changed.")
            .arg(notBuilt.join(", "));
    case Outcome::Refused:
        return QStringLiteral("The database version %1 is older than 9.0. Only databases of version 9.0 or "
                              "later can be updated; nothing was changed.")
            .arg(version);
    case Outcome::NotProduct:
        return QStringLiteral("The version of this database cannot be read from its version_info table, so it is not "
                              "a Veltrane database the update can take. Check the server and the database the update "
                              "connects to; nothing was changed.");
    case Outcome::Busy:
        return QStringLiteral("Another update of this database is in progress. Wait until it has finished, then start "
                              "the update again; nothing was changed.");
    case Outcome::ReadOnly:
        return QStringLiteral("The database server takes no changes: it is a standby server or is set to read-only. "
                              "Run the update on the primary server; nothing was changed.");
    case Outcome::Stopped:
        break;
    }
    // The error text is joined on after arg() has filled in the step, so a percent sign in a
    // server's description is not taken for a placeholder.
    return ErrorText(QStringLiteral("The database update stopped in %1. ").arg(failedStep), errorCode, errorDescription);
}

// 0 stands for every kind of unreadable version: a failed query, no row, an empty text or a number
// outside int.
int getdbversion(vl::db::Connection* conn) {
    auto rs = TryQuery(conn, "Select dbversion from version_info");
    if (!rs || rs->Eof()) return 0;
    // The leading "0" makes an empty text a valid zero and leaves other digits' value alone:
    // "120005" becomes "0120005", still 120005. A sign then ends the number, so "-5" reads as 0.
    // "90000.6" rounds to 90001.
    const double value = std::nearbyint(LeadingNumber("0" + rs->Field("dbversion").toText()));
    // Converting a double outside the range of int is undefined, so the range is tested first;
    // written as a negation, the test also turns away a value that is not a number.
    if (!(value >= std::numeric_limits<int>::min() && value <= std::numeric_limits<int>::max())) return 0;
    return static_cast<int>(value);
}

bool RunsNineSteps(int version) { return version >= 90000 && version < 100000; }

// The checks go from cheap to binding: the shown version, the connection, the stored version,
// read-only mode, then the lock. A return before the chain leaves the database unchanged. After
// that the first failure ends the run, and the stamp comes last, so a stopped run can be started
// again from the old version.
RunResult UpdateDatabase(StepContext& ctx, const StepRegistry& steps, int shownVersion) {
    RunResult result;
    result.version = shownVersion;
    // A shown version of 0 means "not read" and passes on to the checks below, which tell a
    // missing connection from an unreadable table.
    if (shownVersion != 0 && shownVersion < 90000) {
        result.outcome = RunResult::Outcome::Refused;
        return result;
    }
    // Decided once from the shown version, so the choice of steps cannot shift while the chain is
    // running.
    const bool nine = RunsNineSteps(shownVersion);
    if (!ctx.product || !ctx.product->IsOpen()) {
        // Nothing can run without the database: the run stops where its first step would.
        for (const ChainEntry& entry : Chain()) {
            // Names the step this run would have begun with: Update901 for 90000, Update1100 for 0
            // or 110000.
            if (entry.nineOnly && !nine) continue;
            result.failedStep = entry.name;
            break;
        }
        result.outcome = RunResult::Outcome::Stopped;
        result.errorCode = QStringLiteral("08003");
        result.errorDescription = kNoConnection;
        return result;
    }
    // Whatever the label shows, a database whose version cannot be read is not one the
    // chain may change: its steps would make tables in it or stop part-way.
    if (getdbversion(ctx.product) == 0) {
        result.outcome = RunResult::Outcome::NotProduct;
        result.version = 0;
        return result;
    }
    // Declared outside the try so that the lock lasts through the chain and the stamp; each way
    // out of the function then releases it.
    std::unique_ptr<RunLock> lock;
    try {
        // PostgreSQL answers "on" for a standby in recovery as well as for a session whose
        // transactions default to read-only.
        if (ctx.product->Query("SHOW transaction_read_only").Field(0).toText() == QLatin1String("on")) {
            result.outcome = RunResult::Outcome::ReadOnly;
            return result;
        }
        lock = std::make_unique<RunLock>(*ctx.product);
    } catch (const DbError& e) {
        result.outcome = RunResult::Outcome::Stopped;
        result.failedStep = QStringLiteral("the start of the update");
        result.errorCode = e.SqlState();
        result.errorDescription = e.Description();
        return result;
    }
    if (!lock->Held()) {
        result.outcome = RunResult::Outcome::Busy;
        return result;
    }
    // Built after the lock is held, so that its snapshot describes the session the lock belongs
    // to.
    const SessionWatch session(ctx);
    auto stopLost = [&](const QString& where) {
        result.outcome = RunResult::Outcome::Stopped;
        result.failedStep = where;
        result.errorCode = QStringLiteral("08006");
        result.errorDescription = kLostRun;
        return result;
    };
    for (const ChainEntry& entry : Chain()) {
        if (entry.nineOnly && !nine) continue;
        if (const StepFunction* step = steps.Find(entry.name)) {
            try {
                (*step)(ctx);
            } catch (const DbError& e) {
                // Asked before the error is recorded: on a lost session the statement's own error
                // would hide that the lock is gone and the run must be started again.
                if (session.Lost()) return stopLost(entry.name);
                result.outcome = RunResult::Outcome::Stopped;
                result.failedStep = entry.name;
                result.errorCode = e.SqlState();
                result.errorDescription = e.Description();
                return result;
            } catch (const std::exception& e) {
                if (session.Lost()) return stopLost(entry.name);
                result.outcome = RunResult::Outcome::Stopped;
                result.failedStep = entry.name;
                // Such a failure has no SQLSTATE; errorCode stays empty and ErrorText shows the
                // description without a number.
                result.errorDescription = QString::fromLocal8Bit(e.what());
                return result;
            }
            // A step that passed over a failure (its probes answer "missing" on a lost session)
            // must not lead the run on.
            if (session.Lost()) return stopLost(entry.name);
            result.ran << entry.name;
        } else {
            // A step that is not built does not end the run, and the progress below still moves,
            // but the entry here keeps the stamp from being written.
            result.notBuilt << entry.name;
        }
        if (entry.progress >= 0) ctx.Progress(entry.progress);
    }
    if (!result.notBuilt.isEmpty()) {
        result.outcome = RunResult::Outcome::Incomplete;
        result.version = getdbversion(ctx.product);
        return result;
    }
    try {
        StampVersion(Product(ctx));
    } catch (const DbError& e) {
        if (session.Lost()) return stopLost(QStringLiteral("the version stamp"));
        result.outcome = RunResult::Outcome::Stopped;
        result.failedStep = QStringLiteral("the version stamp");
        result.errorCode = e.SqlState();
        result.errorDescription = e.Description();
        return result;
    }
    // Read from the database once more after the commit, so the result carries the stored number
    // and not the constant.
    result.version = getdbversion(ctx.product);
    result.outcome = RunResult::Outcome::Completed;
    ctx.Progress(100);
    return result;
}

}  // namespace vl::dbupdate

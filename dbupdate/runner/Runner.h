#pragma once
// The update chain: the 27 version steps in their fixed order, the progress after each,
// the version stamp and the one failure rule.
//
// Steps are registered by name (see dbupdate/steps/Steps.h); the chain itself is fixed
// here. A step that is not registered yet is passed over: such a run reports which steps
// are not built yet and writes no version stamp.

#include "platform/db/Connection.h"

#include <QString>
#include <QStringList>
#include <functional>
#include <map>
#include <vector>

namespace vl::dbupdate {

inline constexpr int kTargetVersion = 120005;

// The advisory lock a run holds on the product database, so that two runs never work on
// one database at once (session level: it outlives the steps' own transactions).
inline constexpr long long kUpdateLockKey = 0x564C534C494654LL;

// What a step works with: the window's connections, switches and progress panels.
struct StepContext {
    vl::db::Connection* product = nullptr;  // ProductConnection (null: none)
    vl::db::Connection* master = nullptr;   // MasterConnection (null: none)
    bool silentMode = false;
    QString iniFilePath;                    // veltrane.ini, "" when start-up found none
    // Settings of the update program (service addresses and the like); "" when unset.
    std::function<QString(const QString& key)> setting;
    std::function<void(int)> setProgress;   // pnlprogress
    std::function<void(int)> setProgress2;  // pnlprogress2
    std::function<void(bool)> showProgress2;          // pnlprogress2 shown or hidden
    std::function<void(const QString&)> setCaption2;  // Label4, the caption above it
    // The run counters of the symptom and goal links, reset by each Update DB click.
    int nextSymptomId = 0;
    int nextGoalId = 0;

    QString Setting(const QString& key) const { return setting ? setting(key) : QString(); }
    void Progress(int percent) const { if (setProgress) setProgress(percent); }

    // One statement on the product connection; throws DbError on failure (the failure rule).
    long long Execute(const QString& sql, const vl::db::Params& params = {}) const;
    // The same, but a failure is skipped (for the steps that ignore failing statements):
    // false when it failed. Inside an open transaction it runs under a savepoint.
    bool ExecuteIgnoringFailure(const QString& sql, const vl::db::Params& params = {}) const;
    // The step's SchemaInfo mark, written when it is not there yet.
    void Mark(int step) const;
};

using StepFunction = std::function<void(StepContext&)>;

struct ChainEntry {
    int order;          // 1..27
    const char* name;   // the step procedure, "Update901"
    bool nineOnly;      // runs only for a 9.x database
    int progress;       // pnlprogress after the step; -1 leaves it
};

// The fixed chain, in execution order.
const std::vector<ChainEntry>& Chain();

class StepRegistry {
public:
    // Registers the step of that chain name; an unknown name throws std::invalid_argument.
    void Register(const QString& name, StepFunction step);
    bool Has(const QString& name) const { return steps_.count(name) > 0; }
    const StepFunction* Find(const QString& name) const;
    // Chain names without a registered step, in chain order.
    QStringList Missing() const;

private:
    std::map<QString, StepFunction> steps_;
};

struct RunResult {
    enum class Outcome {
        Completed,   // every step ran, the stamp is written and read back as 120005
        Incomplete,  // every built step ran, some are not built yet: no stamp
        Refused,     // a version below 9.0 that the chain cannot take: nothing ran
        NotProduct,  // version_info cannot be read: not a product database, nothing ran
        Busy,        // another update holds the database: nothing ran
        ReadOnly,    // the server takes no writes (a standby): nothing ran
        Stopped,     // the failure rule: a statement failed, or the session was lost
    };
    Outcome outcome = Outcome::Stopped;
    QString failedStep;       // Stopped: the step (or "version stamp")
    QString errorCode;        // Stopped: the SQLSTATE of the database error ("" when none)
    QString errorDescription;
    QStringList notBuilt;     // Incomplete: the steps this pass would have run
    QStringList ran;          // the steps executed, in order
    int version = 0;          // the version read back at the end

    // The message the window shows for an outcome other than Completed.
    QString Message() const;
};

// The form of every database error the program shows: context + SQLSTATE + ", " +
// description ("23505, duplicate key value ..."); a failure that carries no SQLSTATE (a
// content file that is missing, a check of the program's own) shows its description alone.
QString ErrorText(const QString& context, const QString& sqlstate, const QString& description);
QString ErrorText(const QString& context, const vl::db::DbError& e);

// The database version as the window reads it: "Select dbversion from version_info", the
// first row's value read as a number and rounded; 0 when it cannot be read.
int getdbversion(vl::db::Connection* conn);

// Runs the chain for a database whose shown version is `shownVersion`, then the stamp.
// Never throws for a database failure: the result tells. A session of the run that is lost
// (or opened again) stops it: the run's lock went with the session.
RunResult UpdateDatabase(StepContext& ctx, const StepRegistry& steps, int shownVersion);

// The steps of the 9.x chain run for 90000 <= version < 100000.
bool RunsNineSteps(int version);

}  // namespace vl::dbupdate

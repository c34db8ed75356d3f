#pragma once
// The scheduler's process-wide record and the conventions every window follows when it
// reaches the product database: one connection for the run, short-lived read-only
// recordsets, and one way of telling the user about a failed step.

#include "platform/db/Connection.h"
#include "platform/db/DbError.h"

#include <QString>
#include <cstdint>
#include <memory>

namespace vl::win {
struct InstallSettings;
}

namespace vl::core {

// Everything that more than one window must know. Every field starts empty; windows read
// and write the fields directly.
struct SchedulerState {
    // Identity and rights of the signed-in user.
    QString UserId;
    QString UserName;
    std::int16_t UserAccessType = 0;
    std::int16_t SchedulerAccess = 0;     // 0 none, 1 read, 2 write, 3 write and delete
    std::int16_t AllProvidersAccess = 0;  // 1: other providers' schedules may be shown
    std::int16_t NoteAccess = 0;
    bool LGLedgerAccess = false;

    // Shown provider.
    QString ProviderId;
    QString ProviderName;

    // Current view and the fields a caller hands to a modal dialog (and gets answers back in).
    std::int16_t CurrentView = 0;  // 1 day, 2 week, 3 month, 4 all providers, 5 rooms, 6 Ledgora
    bool NewApptMode = false;
    std::int16_t EditorEntryKind = 0;
    std::int32_t EditApptKey = 0;
    std::int32_t GroupEventKey = 0;
    std::int32_t MissedNoteId = 0;
    std::int16_t ChosenNoteType = 0;
    std::int32_t CheckInApptKey = 0;
    std::int16_t ListEditorKind = 0;
    std::int16_t ReportKind = 0;
    QString OpeningSearchResult;
    std::int32_t ToDoTaskId = 0;
    bool AlarmDefaultOn = false;
    std::int16_t AlarmLeadMinutes = 0;

    // Preferences and site settings.
    std::int16_t TimeUnit = 0;
    bool MilitaryTime = false;
    std::int16_t DayStart = 0;
    std::int16_t DayEnd = 0;
    bool TaskRollOver = false;
    QString EmailReminderText;
    bool HidePatientNames = false;
    bool AllowSizing = false;
    std::int16_t InterfaceFontSize = 0;
    QString InterfaceFontName;
    QString WordUsage;
    bool AuditLogOn = false;
    QString PhoneMask;
    std::int16_t DateOrder = 0;  // 0 month-day-year, 1 day-month-year, 2 year-month-day

    // Environment.
    bool WinXPOrLater = false;
    QString WindowsUser;
    QString ComputerName;
    QString ProgramFolder;
    QString ConfigFolder;
    QString DataFolder;
    QString ScratchFolder;
    QString ProductIni;
    QString SchedulerIni;

    // Product database and the practice-management (Ledgora) link.
    std::unique_ptr<vl::db::Connection> MainConnection;
    // The connection strings hold no password: the password is an installation setting that
    // is added only inside OpenProductConnection / OpenLGConnection.
    QString MainConnectionString;
    QString LGConnectionString;  // "" = no link
    QString LGDatabaseId;        // "" whenever LGConnectionString is ""
    std::int32_t LGProviderId = 0;
    bool AutoExportToLG = false;
};

// The one instance of the process.
SchedulerState& State();
// Empties the record (closing its connection); for start-up and tests.
void ResetState();

// The product connection string from veltrane.ini's DataSource and InitialCatalog and the
// installation's database login. It carries no password (see OpenProductConnection).
QString BuildProductConnectionString(const QString& dataSource, const QString& initialCatalog);

// A new connection to the product database of a password-free connection string, with the
// installation's database password added on the way to the database layer. Throws DbError
// (also for unusable installation settings, or a value that holds ";").
std::unique_ptr<vl::db::Connection> OpenProductConnection(const QString& connectionString);

// The installation's session settings for a scheduler connection: lock and statement
// timeouts, TCP keepalives, SSL mode and trusted certificate authorities.
void ApplySessionSettings(vl::db::ConnectionParams& params, const vl::win::InstallSettings& install);

// Sets MainConnectionString and opens MainConnection with it; throws DbError and leaves
// MainConnection none when that fails.
void OpenMainConnection(const QString& connectionString);
// Closes and releases MainConnection when one is open.
void CloseMainConnection();

// The open product connection; throws DbError when there is none, so a step that needs
// the database fails (and reports or swallows its error) as it would on a broken link.
vl::db::Connection& MainDb();

// The reported pattern of a failed step: context sentence followed directly by the
// database's description, title "Error", exclamation icon.
void ReportDbError(const QString& context, const vl::db::DbError& error);
// The same for a view's failed load, except for the loss of the connection once told in the
// same outage: then the view's own "Click here to try again" notice says it, without a box.
void ReportLoadError(const QString& context, const vl::db::DbError& error);

// What a look-up found. Callers that would write something when a row is missing (a pair,
// a preference) must tell "no row" from "the database failed".
enum class LookupStatus { Found, NotFound, Failed };

template <class T>
struct Lookup {
    LookupStatus status = LookupStatus::NotFound;
    T value{};       // the empty result unless Found
    QString error;   // the database's description when Failed

    bool Found() const { return status == LookupStatus::Found; }
    bool NotFound() const { return status == LookupStatus::NotFound; }
    bool Failed() const { return status == LookupStatus::Failed; }

    static Lookup Hit(T v) { return Lookup{LookupStatus::Found, std::move(v), QString()}; }
    static Lookup Miss() { return Lookup{}; }
    static Lookup Fail(const QString& description) {
        return Lookup{LookupStatus::Failed, T{}, description};
    }
};

}  // namespace vl::core

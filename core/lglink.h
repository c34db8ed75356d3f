#pragma once
// The link to the practice-management (Ledgora) database: whether it is on, how to reach
// it, and the pairing of product ids with Ledgora ids (table ZAZudiRazez, per Ledgora
// database). List 1 pairs providers, list 4 pairs patients with Ledgora clients.

#include "core/dezazida.h"

#include <QString>
#include <cstdint>
#include <memory>

namespace vl::core {

inline constexpr int kPairProviders = 1;
inline constexpr int kPairPatients = 4;

// The Ledgora connection string from Settings.LGServer / LGDatabaseName and the
// installation's Ledgora login, or "" when the link is off. It carries no password: the
// password is added only by OpenLGConnection. A server or database name holding ";" is
// refused with a message and leaves the link off; a database error is reported
// ("Error retrieving Ledgora Server and Database Name. ") and leaves it off too.
QString BuildLGConnectionString();

// A connection of its own to the Ledgora database of LGConnectionString (every Ledgora
// operation opens one and closes it when done). Throws DbError when there is no link, the
// installation settings cannot be used, or the server refuses.
std::unique_ptr<vl::db::Connection> OpenLGConnection();

// AutoExportToLG from Settings.LGAutoExport; errors leave the flag as it was.
void LoadLGSettings();

// Pairs under LGDatabaseId of the state. Not paired: NotFound with 0 / "". A failure is
// Failed, never "not paired", so a caller cannot pair twice on a broken link.
Lookup<std::int32_t> GetLGProviderId(const QString& providerId);
Lookup<QString> GetVLProviderId(std::int32_t lgProviderId);
Lookup<QString> GetVLPatientId(std::int32_t lgClientId);
// The patient's Ledgora client id (list 4), the reverse of GetVLPatientId.
Lookup<std::int32_t> GetLGPatientId(const QString& patientId);

}  // namespace vl::core

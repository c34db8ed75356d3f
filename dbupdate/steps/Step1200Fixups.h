#pragma once
// The data fix-ups of step 1200: the group note type with its sections, a chat user for
// the administrator login, the registered note-data tables, the first alerts access
// levels and the four-column key of authsessions.

#include "dbupdate/runner/Runner.h"

#include <QStringList>

namespace vl::dbupdate {

// In one transaction; a failure rolls all of it back, is reported (message box, or stderr
// when silent) and the next update tries again. Returns false after such a rollback (the
// update goes on).
bool CreateGroupNoteType(StepContext& ctx);
// At most one chat user per pass, for the first administrator login without a provider
// row. The login's password is not copied: the chat table is no place for it.
void AddAdminChatUsers(StepContext& ctx);
void AddNotesTableNames(StepContext& ctx);
// The tables AddNotesTableNames registers, in order.
const QStringList& NotesDataTables();
// Adds passwords.AlertsAccess and seeds it from the screen access, in one transaction: a
// seeding that fails takes the column back with it, so the next update adds and seeds it;
// the failure is reported after the rollback (no message while the table is locked) and
// the update goes on. Returns false when it failed.
bool SeedAlertsAccess(StepContext& ctx);
// The key authsessions$PrimaryKey over (session_id, authoriz_nbr, additional_nbr,
// patient_id). Rows that would share the wider key stop the update with a message naming
// them, before anything is changed; the key is dropped and added again in one transaction.
void UpdateAuthSessionsPK(StepContext& ctx);

}  // namespace vl::dbupdate

#pragma once
// Who may do what in the scheduler. Users, passwords and rights live in table passwords
// (maintained by the product's other programs); the rights fields of the scheduler state are
// derived from a user's row once per run.

#include "core/dezazida.h"

#include <QByteArray>
#include <QString>
#include <cstdint>

namespace vl::core {

inline constexpr int kAdministratorAccessType = 2;
inline constexpr int kPatientRecordDigit = 5;
inline constexpr int kNoteDigit = 6;
inline constexpr int kSchedulerDigit = 9;

// The digit at a position (from 1) of pswd_screen_access; 0 for a missing position, a
// character that is not a digit and an empty string.
int ScreenAccessDigit(const QString& screenAccess, int position);

struct UserRights {
    std::int16_t SchedulerAccess = 0;     // 0 to 3
    std::int16_t AllProvidersAccess = 0;  // 0 or 1
    std::int16_t NoteAccess = 0;          // the note digit
};

// Scheduler digit 1-3: that level; 4-6: the level less 3 with all providers; 0 and 7-9:
// no scheduler access. The administrator (access type 2): level 3 with all providers. The
// note level is the note digit (the command-line hand-over gives the administrator 3).
UserRights DeriveUserRights(int typeOfAccess, const QString& screenAccess);

// "  Access: Read Only", "  Access: Write", "  Access: Write-Delete"; "" for level 0.
QString AccessCaption(int schedulerAccess);

// What a writer needs: status and time changes and room bookings need Write, deleting needs
// Delete. Tested against SchedulerAccess of the state.
enum class SchedulerRight { Read = 1, Write = 2, Delete = 3 };
bool HasSchedulerRight(SchedulerRight right);
// The writers' own check, before their first statement: false after "You do not have
// permissions for this function." when the signed-in user lacks the right.
bool RequireSchedulerRight(SchedulerRight right);

// A user's row of passwords, without the password.
struct UserAccount {
    QString UserId;
    std::int16_t TypeOfAccess = 0;
    QString ScreenAccess;
    bool LGLedger = false;
};
Lookup<UserAccount> ReadUserAccount(const QString& userId);

// Fills UserAccessType, SchedulerAccess, AllProvidersAccess and NoteAccess of the state from
// the user's row. The administrator handed over on the command line gets note level 3;
// through the sign-in dialog the note digit itself.
void ApplyUserRights(const UserAccount& account, bool handedOver);

// Whether the signed-in user may open the patient's records: (sees all, own patient or a
// PatientAccess grant) and the record digit 1 to 3. A failed look-up refuses.
bool CanUserSeePatient(const QString& patientId);
// The note digit of the user's row; 0 without a row or on a failure.
int GetNoteAccess(const QString& userId);
// pswd_lg_ledger is 1; False without a row or on a failure.
bool CanUseLGLedger(const QString& userId);

// Whether a typed password is the user's: the typed text is scrambled and compared with the
// stored bytes; the stored password is never turned back into text.
enum class PasswordCheck { Match, NoMatch, NoUser, Failed };
PasswordCheck CheckUserPassword(const QString& userId, const QString& typedPassword);
// The same against stored bytes already read (the sign-in's user list).
bool PasswordMatches(const QByteArray& stored, const QString& typedPassword);
// CheckUserPassword for the signature checks: a failure shows "Error validating password for
// selected user." (title "Veltrane") and counts as no match.
bool ValidateUserPassword(const QString& userId, const QString& typedPassword);

}  // namespace vl::core

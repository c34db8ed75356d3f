// The user's rights: derived from the access strings, applied to the state, checked before
// writes, and the password check against table passwords.
#include "core/rights.h"

#include "core/scrambler.h"
#include "platform/ui/MsgBox.h"

namespace vl::core {

using vl::db::DbError;

// Turns a user's row of passwords into rights and answers the permission questions asked
// elsewhere. ReadUserAccount fetches the row, DeriveUserRights converts its access type and digits
// into levels, and ApplyUserRights stores them in the shared state, which must happen before
// HasSchedulerRight gives a meaningful answer. The patient, note and ledger checks read the row
// afresh instead of using the stored levels. Password checks scramble the typed text and compare
// bytes. A missing row or a failed query ends in refusal.
int ScreenAccessDigit(const QString& screenAccess, int position) {
    if (position < 1 || position > screenAccess.size()) return 0;
    const QChar c = screenAccess[position - 1];
    // Only the ASCII digits count; a digit of another script gives 0 like a letter does.
    return (c >= QLatin1Char('0') && c <= QLatin1Char('9')) ? c.unicode() - '0' : 0;
}

// The administrator branch returns before the scheduler digit is read, so that digit has no effect
// for access type 2. The note digit is taken first because it applies to both branches.
UserRights DeriveUserRights(int typeOfAccess, const QString& screenAccess) {
    UserRights r;
    r.NoteAccess = static_cast<std::int16_t>(ScreenAccessDigit(screenAccess, kNoteDigit));
    if (typeOfAccess == kAdministratorAccessType) {
        r.SchedulerAccess = 3;
        r.AllProvidersAccess = 1;
        return r;
    }
    const int digit = ScreenAccessDigit(screenAccess, kSchedulerDigit);
    if (digit >= 1 && digit <= 3) {
        r.SchedulerAccess = static_cast<std::int16_t>(digit);
    } else if (digit >= 4 && digit <= 6) {
        // Digit 5, for example, becomes level 2 (Write) with all providers, and digit 6 becomes
        // level 3.
        r.SchedulerAccess = static_cast<std::int16_t>(digit - 3);
        r.AllProvidersAccess = 1;
    }
    // 0 and the undefined digits 7 to 9 give no scheduler access.
    return r;
}

QString AccessCaption(int schedulerAccess) {
    switch (schedulerAccess) {
    case 1: return QStringLiteral("  Access: Read Only");
    case 2: return QStringLiteral("  Access: Write");
    case 3: return QStringLiteral("  Access: Write-Delete");
    default: return QString();
    }
}

// The levels are ordered, so a higher one includes the lower: level 2 passes Read and Write but
// not Delete. Level 0 passes nothing because Read is 1, and a value above 3 is refused rather than
// taken as full access.
bool HasSchedulerRight(SchedulerRight right) {
    const int level = State().SchedulerAccess;
    return level >= static_cast<int>(right) && level <= 3;
}

bool RequireSchedulerRight(SchedulerRight right) {
    if (HasSchedulerRight(right)) return true;
    vl::ui::MsgBox(QStringLiteral("You do not have permissions for this function."), vl::ui::vbExclamation);
    return false;
}

// User ids match without regard to case, and the account carries the id as the table spells it.
// Miss means there is no such user, Fail means the query failed; callers that only test Found()
// treat both alike.
Lookup<UserAccount> ReadUserAccount(const QString& userId) {
    try {
        vl::db::Recordset rs = MainDb().Query(QStringLiteral(
            "SELECT pswd_user_id, pswd_type_of_access, pswd_screen_access, pswd_lg_ledger "
            "FROM passwords WHERE lower(pswd_user_id) = lower(?)"),
            {userId});
        if (rs.RecordCount() == 0) return Lookup<UserAccount>::Miss();
        UserAccount a;
        a.UserId = rs.Text("pswd_user_id");
        a.TypeOfAccess = static_cast<std::int16_t>(rs.Int("pswd_type_of_access"));
        a.ScreenAccess = rs.Text("pswd_screen_access");
        a.LGLedger = rs.Int("pswd_lg_ledger") == 1;
        return Lookup<UserAccount>::Hit(a);
    } catch (const DbError& e) {
        return Lookup<UserAccount>::Fail(e.Description());
    }
}

// With access type 2 and note digit 1, a command-line hand-over stores note level 3, while the
// sign-in dialog stores 1. The state's UserId is not set here.
void ApplyUserRights(const UserAccount& account, bool handedOver) {
    SchedulerState& s = State();
    const UserRights r = DeriveUserRights(account.TypeOfAccess, account.ScreenAccess);
    s.UserAccessType = account.TypeOfAccess;
    s.SchedulerAccess = r.SchedulerAccess;
    s.AllProvidersAccess = r.AllProvidersAccess;
    s.NoteAccess = (handedOver && account.TypeOfAccess == kAdministratorAccessType) ? std::int16_t{3} : r.NoteAccess;
}

bool CanUserSeePatient(const QString& patientId) {
    const QString userId = State().UserId;
    const Lookup<UserAccount> user = ReadUserAccount(userId);
    if (!user.Found()) return false;
    const int record = ScreenAccessDigit(user.value.ScreenAccess, kPatientRecordDigit);
    // The record digit is tested before the access type, so even an administrator is refused when
    // it is 0 or above 3.
    if (record < 1 || record > 3) return false;
    // Access type 1 or higher sees all patients and needs no further query; type 0 must own the
    // patient or hold a grant.
    if (user.value.TypeOfAccess >= 1) return true;
    try {
        vl::db::Recordset own = MainDb().Query(QStringLiteral(
            "SELECT 1 FROM patient_info WHERE lower(id) = lower(?) AND lower(provider_id) = lower(?)"),
            {patientId, userId});
        if (own.RecordCount() > 0) return true;
        vl::db::Recordset granted = MainDb().Query(QStringLiteral(
            "SELECT 1 FROM PatientAccess WHERE lower(patientid) = lower(?) AND lower(providerid) = lower(?)"),
            {patientId, userId});
        return granted.RecordCount() > 0;
    } catch (const DbError&) {
        return false;
    }
}

// Reads the digit from the row, so an administrator handed over on the command line can get a
// lower value here than the state's NoteAccess of 3.
int GetNoteAccess(const QString& userId) {
    const Lookup<UserAccount> user = ReadUserAccount(userId);
    return user.Found() ? ScreenAccessDigit(user.value.ScreenAccess, kNoteDigit) : 0;
}

bool CanUseLGLedger(const QString& userId) {
    const Lookup<UserAccount> user = ReadUserAccount(userId);
    return user.Found() && user.value.LGLedger;
}

bool PasswordMatches(const QByteArray& stored, const QString& typedPassword) {
    const std::optional<int> shift = ScrambleShift();
    if (!shift) return false;
    // Text that cannot be scrambled, because it is too long or has a character outside the code
    // page, counts as a wrong password and not as an error.
    const std::optional<QByteArray> typed = ScrambleText(*shift, typedPassword);
    if (!typed || typed->size() != stored.size()) return false;
    unsigned char diff = 0;  // no early exit: the time taken does not tell how much matched
    for (qsizetype i = 0; i < stored.size(); ++i)
        diff |= static_cast<unsigned char>((*typed)[i] ^ stored[i]);
    return diff == 0;
}

PasswordCheck CheckUserPassword(const QString& userId, const QString& typedPassword) {
    // Tested up front because PasswordMatches answers a missing configuration with false, which
    // would otherwise be reported as NoMatch instead of Failed.
    if (!ScrambleShift()) return PasswordCheck::Failed;
    try {
        vl::db::Recordset rs = MainDb().Query(QStringLiteral(
            "SELECT pswd_password FROM passwords WHERE lower(pswd_user_id) = lower(?)"),
            {userId});
        if (rs.RecordCount() == 0) return PasswordCheck::NoUser;
        const vl::db::Value& stored = rs.Field("pswd_password");
        // A user without a stored password never matches.
        if (stored.isNull() || stored.toBytes().isEmpty()) return PasswordCheck::NoMatch;
        return PasswordMatches(stored.toBytes(), typedPassword) ? PasswordCheck::Match
                                                                : PasswordCheck::NoMatch;
    } catch (const DbError&) {
        return PasswordCheck::Failed;
    }
}

// NoUser and NoMatch both give false without a message, so telling the user about a wrong password
// is left to the caller.
bool ValidateUserPassword(const QString& userId, const QString& typedPassword) {
    const PasswordCheck r = CheckUserPassword(userId, typedPassword);
    if (r == PasswordCheck::Failed)
        vl::ui::MsgBox(QStringLiteral("Error validating password for selected user."),
                       vl::ui::vbExclamation, QStringLiteral("Veltrane"));
    return r == PasswordCheck::Match;
}

}  // namespace vl::core

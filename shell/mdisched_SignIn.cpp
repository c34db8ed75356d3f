// Who is signed in at start-up: the command-line hand-over where the machine's policy allows it,
// else the sign-in dialog; an administrator then picks the provider whose schedule is shown.
#include "shell/mdisched.h"

#include "core/rights.h"
#include "core/utilities.h"
#include "platform/ui/Modal.h"
#include "platform/ui/MsgBox.h"
#include "platform/win/MachinePolicy.h"
#include "shell/ProgramInfo.h"
#include "shell/frmsltpv.h"
#include "shell/frmvlspl.h"
#include "shell/signin.h"

namespace vl::shell {

using namespace vl::ui;
using vl::core::SchedulerState;
using vl::core::State;

namespace {

const QString kNoProvider =
    QStringLiteral("No Provider name associated with this UID. See your System Administrator.");
const QString kNoSchedulerAccess = QStringLiteral(
    "The User associated with this logon does not have access to the Scheduler. Please see your system "
    "administrator.");

}  // namespace

bool mdisched::HandOverAllowed() {
    // A user-owned file (such as the installation settings) must not grant a password-less
    // sign-in: only root's policy file can.
    const vl::win::MachinePolicy policy = vl::win::LoadMachinePolicy();
    if (!policy.problem.isEmpty())
        MsgBox(policy.problem + QStringLiteral("\r\n\r\nThe hand-over is off: sign in with your user ID and password."),
               vbExclamation);
    return policy.allowHandOver;
}

bool mdisched::SignIn(const QString& commandLine) {
    SchedulerState& s = State();
    // The hand-over from the product's other programs signs a user in without a password:
    // only an installation that turns it on accepts it; elsewhere the user signs in.
    if (!commandLine.trimmed().isEmpty() && HandOverAllowed()) return SignInHandedOver(commandLine.trimmed());

    {
        frmvlspl dialog(this);
        ShowModal(&dialog);
    }
    if (s.UserId.isEmpty()) return false;
    if (s.UserAccessType != vl::core::kAdministratorAccessType) {
        s.ProviderId = s.UserId;
        s.ProviderName = s.UserName;
        return true;
    }
    return PickProviderAtStart();
}

bool mdisched::SignInHandedOver(const QString& commandLine) {
    SchedulerState& s = State();
    auto refuse = [](const QString& text) {
        MsgBox(text, vbExclamation, QStringLiteral("Error"));
        return false;
    };
    bool numeric = false;
    const int accessType = vl::core::GetPipeField(commandLine, 1).trimmed().toInt(&numeric);
    const QString userId = vl::core::GetPipeField(commandLine, 2).trimmed();
    if (!numeric || userId.isEmpty()) return refuse(kNoProvider);

    // The handed-over user must be one the sign-in dialog would accept; the id and the
    // rights come from the stored row, never from the command line.
    const vl::core::Lookup<SignInRow> row = ReadSignInRow(userId);
    if (row.Failed())
        return refuse(QStringLiteral("The handed-over user cannot be checked: the database cannot be reached. ") +
                      row.error);
    if (!row.Found() || row.value.TypeOfAccess != accessType) return refuse(kNoProvider);
    if (row.value.Inactive) {
        MsgBox(QStringLiteral("This user is inactive. Activate before attempting loggon."), vbInformation,
               QStringLiteral("User Inactive"));
        return false;
    }
    vl::core::UserAccount account;
    account.UserId = row.value.UserId;
    account.TypeOfAccess = row.value.TypeOfAccess;
    account.ScreenAccess = row.value.ScreenAccess;
    s.UserId = row.value.UserId;
    vl::core::ApplyUserRights(account, /*handedOver=*/true);

    if (accessType == vl::core::kAdministratorAccessType) {
        s.UserName = QString::fromLatin1(kAdministratorName);
        LogHandOverSignIn(s.UserId, accessType);
        return PickProviderAtStart();
    }
    getprovname();
    if (s.UserName.isEmpty()) return refuse(kNoProvider);
    if (s.SchedulerAccess == 0) return refuse(kNoSchedulerAccess);
    s.ProviderId = s.UserId;
    s.ProviderName = s.UserName;
    s.NoteAccess = static_cast<std::int16_t>(vl::core::GetNoteAccess(s.UserId));
    LogHandOverSignIn(s.UserId, accessType);
    return true;
}

bool mdisched::PickProviderAtStart() {
    {
        frmsltpv picker(this);
        ShowModal(&picker);
    }
    return !State().ProviderId.isEmpty();
}

void mdisched::getprovname() {
    SchedulerState& s = State();
    try {
        vl::db::Recordset rs = vl::core::MainDb().Query(QStringLiteral(
            "SELECT pi.prov_lastname, pw.pswd_screen_access FROM provider_info pi "
            "JOIN passwords pw ON lower(pw.pswd_user_id) = lower(pi.id) WHERE lower(pi.id) = lower(?)"),
            {s.UserId});
        if (rs.RecordCount() == 0) {
            s.UserName.clear();
            s.SchedulerAccess = 0;
            s.AllProvidersAccess = 0;
            return;
        }
        s.UserName = rs.Text("prov_lastname");
        const vl::core::UserRights r = vl::core::DeriveUserRights(0, rs.Text("pswd_screen_access"));
        s.SchedulerAccess = r.SchedulerAccess;
        s.AllProvidersAccess = r.AllProvidersAccess;
    } catch (const vl::db::DbError&) {
        // Start-up refuses an empty name or level 0.
        s.UserName.clear();
        s.SchedulerAccess = 0;
    }
}

}  // namespace vl::shell

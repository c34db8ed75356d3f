#pragma once
// The installation's session settings ([Database] of the installation settings) for a
// connection of either program, so that both read them the same way.

#include "platform/db/Connection.h"
#include "platform/win/InstallSettings.h"

namespace vl::win {

enum class SessionUse {
    Scheduler,  // every setting, with the statement timeout
    Update,     // no statement timeout: the update program's loads and schema steps are long
};

// Lock timeout, TCP keepalives and user timeout, SSL mode and trusted certificate
// authorities, the standby servers, and for the scheduler its statement timeout and the
// reopening of a lost session (the update program's sessions are never opened again: a lost
// one ends the run). The settings' defaults apply where the file sets none.
void ApplySessionSettings(vl::db::ConnectionParams& params, const InstallSettings& install, SessionUse use);

}  // namespace vl::win

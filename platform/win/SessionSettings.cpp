// The installation's session settings applied to a connection of either program.
#include "platform/win/SessionSettings.h"

namespace vl::win {

void ApplySessionSettings(vl::db::ConnectionParams& params, const InstallSettings& install, SessionUse use) {
    params.lockTimeoutMs = install.lockTimeoutSeconds * 1000;
    params.statementTimeoutMs = use == SessionUse::Scheduler ? install.statementTimeoutSeconds * 1000 : 0;
    // The update program's long steps have no bound; connecting has one in both programs.
    params.statementWaitMs = use == SessionUse::Scheduler ? install.answerTimeoutSeconds * 1000 : 0;
    params.connectWaitMs = install.answerTimeoutSeconds * 1000;
    params.keepaliveIdleSeconds = install.keepaliveIdleSeconds;
    params.keepaliveIntervalSeconds = install.keepaliveIntervalSeconds;
    params.keepaliveCount = install.keepaliveCount;
    params.sslMode = install.sslMode;
    params.channelBinding = install.channelBinding;
    params.sslRootCert = install.sslRootCert;
    params.tcpUserTimeoutMs = install.tcpUserTimeoutSeconds * 1000;
    params.standbyHosts = install.standbyHosts;
    // The update run's lock lives with its session: a new session would run without it.
    params.reopenLost = use == SessionUse::Scheduler;
}

}  // namespace vl::win

#include "platform/win/SessionSettings.h"

namespace vl::win {

void ApplySessionSettings(vl::db::ConnectionParams& params, const InstallSettings& install, SessionUse use) {
    params.lockTimeoutMs = install.lockTimeoutSeconds * 1000;
    params.statementTimeoutMs = use == SessionUse::Scheduler ? install.statementTimeoutSeconds * 1000 : 0;
    params.keepaliveIdleSeconds = install.keepaliveIdleSeconds;
    params.keepaliveIntervalSeconds = install.keepaliveIntervalSeconds;
    params.keepaliveCount = install.keepaliveCount;
    params.sslMode = install.sslMode;
    params.sslRootCert = install.sslRootCert;
}

}  // namespace vl::win

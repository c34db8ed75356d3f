#pragma once
// Helpers of the platform/win tests: environment variables set for one test, file modes.

#include <QByteArray>
#include <QFile>
#include <QString>
#include <optional>
#include <sys/stat.h>
#include <unistd.h>

namespace vl::win::test {

// Sets (or, with std::nullopt, removes) an environment variable until the end of the scope.
class EnvGuard {
public:
    EnvGuard(const char* name, std::optional<QString> value) : name_(name) {
        if (qEnvironmentVariableIsSet(name)) old_ = qgetenv(name);
        if (value) qputenv(name, value->toLocal8Bit());
        else qunsetenv(name);
    }
    ~EnvGuard() {
        if (old_) qputenv(name_, *old_);
        else qunsetenv(name_);
    }
    EnvGuard(const EnvGuard&) = delete;
    EnvGuard& operator=(const EnvGuard&) = delete;

private:
    const char* name_;
    std::optional<QByteArray> old_;
};

inline int ModeOf(const QString& path) {
    struct stat st {};
    if (::stat(QFile::encodeName(path).constData(), &st) != 0) return -1;
    return static_cast<int>(st.st_mode & 07777);
}

inline bool SetMode(const QString& path, int mode) {
    return ::chmod(QFile::encodeName(path).constData(), static_cast<mode_t>(mode)) == 0;
}

// Gives the file to a user (root may give it to anyone; others only to themselves).
inline bool SetOwner(const QString& path, uid_t uid) {
    return ::chown(QFile::encodeName(path).constData(), uid, static_cast<gid_t>(-1)) == 0;
}

}  // namespace vl::win::test

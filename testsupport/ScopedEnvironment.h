#pragma once
// Environment variables set for one test and put back as they were afterwards (for what the
// client library reads from the environment: PGPASSWORD, PGPASSFILE, PGSSLMODE, ...).

#include <QByteArray>
#include <map>
#include <optional>
#include <string>

namespace vl::test {

class ScopedEnvironment {
public:
    ScopedEnvironment() = default;
    ScopedEnvironment(const ScopedEnvironment&) = delete;
    ScopedEnvironment& operator=(const ScopedEnvironment&) = delete;
    void Set(const char* name, const QByteArray& value) {
        if (!saved_.count(name))
            saved_[name] = qEnvironmentVariableIsSet(name) ? std::optional(qgetenv(name)) : std::nullopt;
        qputenv(name, value);
    }
    ~ScopedEnvironment() {
        for (const auto& [name, value] : saved_) {
            if (value) qputenv(name.c_str(), *value);
            else qunsetenv(name.c_str());
        }
    }

private:
    std::map<std::string, std::optional<QByteArray>> saved_;
};

}  // namespace vl::test

#pragma once
// The one error the database layer throws: the server's description and its SQLSTATE.

#include <QString>
#include <stdexcept>

namespace vl::db {

// A failed database step: the server's (or client library's) description and SQLSTATE.
class DbError : public std::runtime_error {
public:
    DbError(const QString& description, const QString& sqlstate = QString())
        : std::runtime_error(description.toStdString()), description_(description),
          sqlstate_(sqlstate) {}

    // The text shown after a context sentence ("Error opening patient table. " + Description()).
    const QString& Description() const { return description_; }
    // "" when the failure did not come from the server (lost connection: "08006").
    const QString& SqlState() const { return sqlstate_; }
    // A number for messages that show one: the SQLSTATE's class read as base 36 digits is
    // not useful to users, so this is -1 for client-side errors and 0 otherwise.
    int Number() const { return sqlstate_.isEmpty() || sqlstate_.startsWith("08") ? -1 : 0; }
    bool IsConnectionLost() const { return sqlstate_.startsWith("08"); }

private:
    QString description_;
    QString sqlstate_;
};

}  // namespace vl::db

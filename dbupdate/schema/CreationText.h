#pragma once
// Helpers for the creation texts of the update steps: every table, view or function a
// step makes comes from a function returning one statement text. A create-if-missing text
// tests the catalogue itself (names compared without regard to case) and then does nothing.

#include <QString>

namespace vl::dbupdate {

// Wraps `batch` (one or more statements) so that the server runs it only when no user
// table named `table` exists in any schema of the database. `table` is a fixed name of the
// program: letters, digits and "_" only (anything else throws std::invalid_argument).
// Whatever the batch holds, it stays one quoted string: neither dollar-quote tag the text
// uses can occur inside what it quotes.
QString IfTableMissing(const QString& table, const QString& batch);

// `base`, or `base` with "_x" added until "$tag$" cannot end a dollar-quoted `body` early.
QString UnusedDollarTag(const QString& base, const QString& body);

}  // namespace vl::dbupdate

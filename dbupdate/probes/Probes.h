#pragma once
// The schema probes: small read-only questions that every guarded change of the update
// steps asks before it creates, alters or inserts. A probe never raises: whatever goes
// wrong (no connection, an unknown table or column, a malformed name, a value the column
// cannot take) gives its fixed failure answer. Inside an open transaction a probe runs
// under a savepoint, so a failing probe leaves the caller's transaction usable.
//
// Names of tables and columns are the program's fixed names and compare without regard
// to case, as unquoted names do: the catalogue is searched for exactly the name an unquoted
// statement reaches (the bound name in lower case), and only the
// catalogue's own spelling, quoted, ever reaches a query text. Values are bound.
//
// A null or closed connection counts as "no connection".

#include "platform/db/Connection.h"

#include <QString>
#include <optional>

namespace vl::dbupdate {

// A user table of that name in any schema of the database.        failure: false
bool IsTableThere(vl::db::Connection* conn, const QString& table);
// The same on the master connection.                               failure: false
bool IsTableThereCVIMaster(vl::db::Connection* master, const QString& stable);
// A view of that name.                                             failure: false
bool IsViewThere(vl::db::Connection* conn, const QString& view);
// An index of that name on any table.                              failure: false
bool IsIndexThere(vl::db::Connection* conn, const QString& index);
// A function (scalar or set-returning) of that name in schema dbo;
// procedures, aggregates and views do not count.                   failure: false
bool IsFunctionThere(vl::db::Connection* conn, const QString& function);
// The column of that table, the table found on the connection's search path
// (a table of another schema does not count).                      failure: false
bool IsColThere(vl::db::Connection* conn, const QString& table, const QString& column);
bool IsColThereCVIMaster(vl::db::Connection* master, const QString& stable, const QString& scolumn);
// The column's defined size: the declared length of a character column, 2147483647 for
// text and bytea (as an unlimited column always reported), else the storage size.
//                                                                  failure: 0
int GetColumnSize(vl::db::Connection* conn, const QString& table, const QString& column);
// The column's data-type code in the numbering every caller knows:
// 2 smallint, 3 integer, 20 bigint, 4 real, 5 double, 6 money, 11 boolean, 72 uuid,
// 129 char, 131 numeric, 133 date, 134 time, 135 timestamp, 200 varchar, 201 text,
// 205 bytea.                                                       failure: 0
int GetColumnType(vl::db::Connection* conn, const QString& table, const QString& column);
// Defaults have no names in this database: a column with a default answers the name
// "DF_<table>_<column>" (catalogue spelling), one without answers "". Callers drop a
// default with ALTER COLUMN ... DROP DEFAULT.                      failure: "0"
QString GetDefaultConstraintName(vl::db::Connection* conn, const QString& table, const QString& column);
// "ALTER TABLE <table> DROP CONSTRAINT <key>" for the table's primary key, "" when it
// has none.                                                        failure: ""
QString GetDropPKSQL(vl::db::Connection* conn, const QString& table);
// A row whose column equals the value. Character columns compare without regard to
// case; other columns take the value through the server's conversion ("901" finds 901).
//                                                                  failure: false
bool IsValueThere(vl::db::Connection* conn, const QString& table, const QString& column, const QString& value);
bool IsValueThereI(vl::db::Connection* conn, const QString& stable, const QString& sfield, short svalue);
bool IsValuePairThere(vl::db::Connection* conn, const QString& table, const QString& column1,
                      const QString& column2, const QString& value1, const QString& value2);
// A User_Preferences row of that category and detail, of any user, deleted or not.
//                                                                  failure: false
bool IsUserPrefThere(vl::db::Connection* conn, const QString& scat, const QString& sdetail);
// A row whose column has a length above 0.                         failure: false
bool HasNonEmptyValues(vl::db::Connection* conn, const QString& table, const QString& column);
// The table holds at least one row.                                failure: TRUE
bool TableHasRows(vl::db::Connection* conn, const QString& table);

// The read-only query under the probes' rule, for callers that must never raise either
// (the version read-out): nullopt on any failure.
std::optional<vl::db::Recordset> TryQuery(vl::db::Connection* conn, const QString& sql,
                                          const vl::db::Params& params = {});

}  // namespace vl::dbupdate

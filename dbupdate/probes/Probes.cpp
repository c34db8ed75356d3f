// The schema probes: tables, views, columns, indexes, defaults and values asked about under a
// savepoint, each with its fixed failure answer.
#include "dbupdate/probes/Probes.h"

#include <QRegularExpression>

namespace vl::dbupdate {

using vl::db::Connection;
using vl::db::Params;
using vl::db::Recordset;

namespace {

// One fixed name is enough: TryQuery sets the savepoint, runs one query and releases it again, so
// probes asked one after another in a transaction do not stack savepoints.
const QString kSavepoint = QStringLiteral("vl_probe");

// Schemas of the database's own objects (not the catalogue, not temporary tables).
const QString kUserSchema = QStringLiteral("n.nspname !~ '^pg_' AND n.nspname <> 'information_schema'");

// The first relation of that name on the connection's search path, as a query would
// resolve an unqualified name; relkinds are those a SELECT can read.
const QString kVisibleRelation = QStringLiteral(
    "SELECT c.oid, n.nspname, c.relname FROM pg_catalog.pg_class c "
    "JOIN pg_catalog.pg_namespace n ON n.oid = c.relnamespace "
    "WHERE c.relname = lower(CAST(? AS text)) AND c.relkind IN ('r','p','v','m','f') "
    "AND n.nspname = ANY (current_schemas(false)) "
    "ORDER BY array_position(current_schemas(false), n.nspname), c.relname LIMIT 1");

struct ColumnInfo {
    QString relation;  // quoted schema.table, ready for a query text
    QString column;    // quoted column
    QString rawTable;
    QString rawColumn;
    QString typeName;
    int typmod = -1;
    int typlen = 0;
    bool isText = false;
    bool hasDefault = false;
};

QString Quote(const QString& name) { return Connection::QuoteIdentifier(name); }

std::optional<QString> VisibleRelation(Connection* conn, const QString& table) {
    auto rs = TryQuery(conn, kVisibleRelation, {table});
    if (!rs || rs->Eof()) return std::nullopt;
    return Quote(rs->Text("nspname")) + "." + Quote(rs->Text("relname"));
}

// No column (or no table): nullopt. *failed tells a failing query from a missing column.
std::optional<ColumnInfo> FindColumn(Connection* conn, const QString& table, const QString& column,
                                     bool* failed = nullptr) {
    // The CTE settles on one relation first, and only then is the column looked for in it: if the
    // first relation on the search path lacks the column, a later schema's relation of the same
    // name is not tried. The conditions on attnum and attisdropped leave out system columns and
    // dropped ones, and the left join keeps a column that has no default. The table's placeholder
    // comes before the column's in the finished text, so the parameters are bound in that order.
    const QString sql = QStringLiteral(
        "WITH t AS (%1) "
        "SELECT t.nspname, t.relname, a.attname, ty.typname, a.atttypmod, ty.typlen, ty.typcategory, "
        "(d.adrelid IS NOT NULL) AS hasdefault "
        "FROM t JOIN pg_catalog.pg_attribute a ON a.attrelid = t.oid AND a.attnum > 0 AND NOT a.attisdropped "
        "AND a.attname = lower(CAST(? AS text)) "
        "JOIN pg_catalog.pg_type ty ON ty.oid = a.atttypid "
        "LEFT JOIN pg_catalog.pg_attrdef d ON d.adrelid = a.attrelid AND d.adnum = a.attnum")
                            .arg(kVisibleRelation);
    auto rs = TryQuery(conn, sql, {table, column});
    // An empty result is not a failure: the flag is true only when TryQuery gave nullopt, and it
    // must be set before the return below, which covers both cases.
    if (failed) *failed = !rs;
    if (!rs || rs->Eof()) return std::nullopt;
    ColumnInfo info;
    info.rawTable = rs->Text("relname");
    info.rawColumn = rs->Text("attname");
    info.relation = Quote(rs->Text("nspname")) + "." + Quote(info.rawTable);
    info.column = Quote(info.rawColumn);
    info.typeName = rs->Text("typname");
    info.typmod = static_cast<int>(rs->Int("atttypmod"));
    info.typlen = static_cast<int>(rs->Int("typlen"));
    // Category S is PostgreSQL's group of string types, so varchar, char and text alike get the
    // case-blind comparison.
    info.isText = rs->Text("typcategory") == "S";
    info.hasDefault = rs->Field("hasdefault").toText() == "t" || rs->Field("hasdefault").toSwitch();
    return info;
}

bool Exists(Connection* conn, const QString& sql, const Params& params) {
    auto rs = TryQuery(conn, sql, params);
    return rs && !rs->Eof();
}

// The comparison of one column with one bound value.
QString Compare(const ColumnInfo& c) {
    // Lowering both sides lets o'brien find O'Brien; the cast makes a bound number comparable with
    // a text column. Elsewhere the value is compared directly, and one the column's type cannot
    // take makes the query fail, which Exists reports as false.
    return c.isText ? QStringLiteral("lower(%1) = lower(CAST(? AS text))").arg(c.column)
                    : QStringLiteral("%1 = ?").arg(c.column);
}

bool ValueThere(Connection* conn, const QString& table, const QString& column, const vl::db::Value& value) {
    auto c = FindColumn(conn, table, column);
    if (!c) return false;
    return Exists(conn, QStringLiteral("SELECT 1 FROM %1 WHERE %2 LIMIT 1").arg(c->relation, Compare(*c)), {value});
}

// A key name as the server spells it, quoted only when a plain name would not reach it.
QString KeyName(const QString& name) {
    // probe_things_pkey matches and stays as it is, while PK_KeyedQuoted has capitals, which an
    // unquoted statement would fold to lower case and so miss the key.
    static const QRegularExpression plain(QStringLiteral("^[a-z_][a-z0-9_]*$"));
    return plain.match(name).hasMatch() ? name : Quote(name);
}

}  // namespace

// The inner try protects the caller's transaction; the outer one catches what the connection
// checks or the savepoint itself may throw, so a caller sees nullopt in place of an exception.
std::optional<Recordset> TryQuery(Connection* conn, const QString& sql, const Params& params) {
    try {
        if (!conn || !conn->IsOpen()) return std::nullopt;
        const bool inTransaction = conn->InTransaction();
        // PostgreSQL refuses further statements in a transaction once one has failed, until it is
        // rolled back to a savepoint. Outside a transaction a savepoint is not allowed, and a
        // failed query has nothing to spoil.
        if (inTransaction) conn->Savepoint(kSavepoint);
        try {
            Recordset rs = conn->Query(sql, params);
            if (inTransaction) conn->ReleaseSavepoint(kSavepoint);
            return rs;
        } catch (...) {
            if (inTransaction) {
                try {
                    // Rolling back leaves the savepoint itself in place, so the release must
                    // follow to remove it.
                    conn->RollbackToSavepoint(kSavepoint);
                    conn->ReleaseSavepoint(kSavepoint);
                } catch (...) {
                    // The connection itself is gone; the caller's next statement says so.
                }
            }
            return std::nullopt;
        }
    } catch (...) {
        return std::nullopt;
    }
}

// Kinds r and p are ordinary and partitioned tables. The search path plays no part, so a table in
// another schema answers true here while IsColThere answers false for its columns.
bool IsTableThere(Connection* conn, const QString& table) {
    return Exists(conn,
                  "SELECT 1 FROM pg_catalog.pg_class c JOIN pg_catalog.pg_namespace n ON n.oid = c.relnamespace "
                  "WHERE c.relname = lower(CAST(? AS text)) AND c.relkind IN ('r','p') AND " + kUserSchema,
                  {table});
}

bool IsTableThereCVIMaster(Connection* master, const QString& stable) { return IsTableThere(master, stable); }

// Only kind v counts; a materialized view answers false here, though the column probes can read
// it.
bool IsViewThere(Connection* conn, const QString& view) {
    return Exists(conn,
                  "SELECT 1 FROM pg_catalog.pg_class c JOIN pg_catalog.pg_namespace n ON n.oid = c.relnamespace "
                  "WHERE c.relname = lower(CAST(? AS text)) AND c.relkind = 'v' AND " + kUserSchema,
                  {view});
}

bool IsIndexThere(Connection* conn, const QString& index) {
    return Exists(conn,
                  "SELECT 1 FROM pg_catalog.pg_class c JOIN pg_catalog.pg_namespace n ON n.oid = c.relnamespace "
                  "WHERE c.relname = lower(CAST(? AS text)) AND c.relkind IN ('i','I') AND " + kUserSchema,
                  {index});
}

bool IsFunctionThere(Connection* conn, const QString& function) {
    return Exists(conn,
                  "SELECT 1 FROM pg_catalog.pg_proc p JOIN pg_catalog.pg_namespace n ON n.oid = p.pronamespace "
                  "WHERE n.nspname = 'dbo' AND p.proname = lower(CAST(? AS text)) AND p.prokind = 'f'",
                  {function});
}

bool IsColThere(Connection* conn, const QString& table, const QString& column) {
    return FindColumn(conn, table, column).has_value();
}

bool IsColThereCVIMaster(Connection* master, const QString& stable, const QString& scolumn) {
    return IsColThere(master, stable, scolumn);
}

int GetColumnSize(Connection* conn, const QString& table, const QString& column) {
    auto c = FindColumn(conn, table, column);
    if (!c) return 0;
    constexpr int kUnlimited = 2147483647;
    // For these two types the modifier is the declared length plus 4, so varchar(40) is stored as
    // 44 and answers 40. A column declared without a length has -1 and counts as unlimited.
    if (c->typeName == "varchar" || c->typeName == "bpchar") return c->typmod >= 4 ? c->typmod - 4 : kUnlimited;
    // The next three answers are fixed: numeric(10,2) also gives 19, and a timestamp gives 16
    // although it is stored in 8 bytes.
    if (c->typeName == "numeric") return 19;
    if (c->typeName == "bool") return 2;
    if (c->typeName == "timestamp" || c->typeName == "timestamptz") return 16;
    return c->typlen > 0 ? c->typlen : kUnlimited;
}

int GetColumnType(Connection* conn, const QString& table, const QString& column) {
    auto c = FindColumn(conn, table, column);
    if (!c) return 0;
    static const QHash<QString, int> codes = {
        {"int2", 2},       {"int4", 3},         {"int8", 20},    {"float4", 4},  {"float8", 5},
        {"money", 6},      {"bool", 11},        {"uuid", 72},    {"bpchar", 129}, {"numeric", 131},
        {"date", 133},     {"time", 134},       {"timetz", 134}, {"timestamp", 135},
        {"timestamptz", 135}, {"varchar", 200}, {"text", 201},   {"bytea", 205},
    };
    if (auto it = codes.find(c->typeName); it != codes.end()) return *it;
    return c->isText ? 201 : 12;  // other text types read as long text; anything else as a variant
}

QString GetDefaultConstraintName(Connection* conn, const QString& table, const QString& column) {
    bool failed = false;
    auto c = FindColumn(conn, table, column, &failed);
    // Checked before the missing-column case, because c is empty in both and only the flag tells
    // them apart.
    if (failed) return QStringLiteral("0");
    if (!c || !c->hasDefault) return QString();
    return "DF_" + c->rawTable + "_" + c->rawColumn;
}

QString GetDropPKSQL(Connection* conn, const QString& table) {
    // The table is searched for in the user schemas, and the descending sort puts one on the
    // search path first, since true sorts above false. A table without a primary key gives no row,
    // hence the empty string.
    auto rs = TryQuery(conn,
                       "SELECT con.conname FROM pg_catalog.pg_constraint con "
                       "JOIN pg_catalog.pg_class c ON c.oid = con.conrelid "
                       "JOIN pg_catalog.pg_namespace n ON n.oid = c.relnamespace "
                       "WHERE con.contype = 'p' AND c.relname = lower(CAST(? AS text)) AND " + kUserSchema +
                           " ORDER BY (n.nspname = ANY (current_schemas(false))) DESC LIMIT 1",
                       {table});
    if (!rs || rs->Eof() || rs->Field("conname").isNull()) return QString();
    return "ALTER TABLE " + table + " DROP CONSTRAINT " + KeyName(rs->Text("conname"));
}

bool IsValueThere(Connection* conn, const QString& table, const QString& column, const QString& value) {
    return ValueThere(conn, table, column, value);
}

bool IsValueThereI(Connection* conn, const QString& stable, const QString& sfield, short svalue) {
    // A text column still works: Compare casts the bound number to text, so 7 finds a row holding
    // "7".
    return ValueThere(conn, stable, sfield, static_cast<int>(svalue));
}

bool IsValuePairThere(Connection* conn, const QString& table, const QString& column1, const QString& column2,
                      const QString& value1, const QString& value2) {
    // Both lookups use the same table name and search rule, so c1's relation serves for both
    // columns. One row must satisfy both comparisons, and the values are bound in the order the
    // conditions appear.
    auto c1 = FindColumn(conn, table, column1);
    auto c2 = FindColumn(conn, table, column2);
    if (!c1 || !c2) return false;
    return Exists(conn,
                  QStringLiteral("SELECT 1 FROM %1 WHERE %2 AND %3 LIMIT 1").arg(c1->relation, Compare(*c1), Compare(*c2)),
                  {value1, value2});
}

bool IsUserPrefThere(Connection* conn, const QString& scat, const QString& sdetail) {
    return IsValuePairThere(conn, "User_Preferences", "UP_Pref_Category", "UP_Pref_Detail", scat, sdetail);
}

bool HasNonEmptyValues(Connection* conn, const QString& table, const QString& column) {
    auto c = FindColumn(conn, table, column);
    if (!c) return false;
    // A NULL has a NULL length and is passed over. For a number the cast yields at least one
    // character, so a stored 0 counts as non-empty.
    return Exists(conn,
                  QStringLiteral("SELECT 1 FROM %1 WHERE length(CAST(%2 AS text)) > 0 LIMIT 1").arg(c->relation, c->column),
                  {});
}

bool TableHasRows(Connection* conn, const QString& table) {
    auto relation = VisibleRelation(conn, table);
    // A table not found or a count that fails is reported as having rows, so only false is firm:
    // the count ran and gave 0.
    if (!relation) return true;
    auto rs = TryQuery(conn, QStringLiteral("SELECT count(*) AS n FROM %1").arg(*relation));
    if (!rs || rs->Eof()) return true;
    return rs->Int("n") > 0;
}

}  // namespace vl::dbupdate

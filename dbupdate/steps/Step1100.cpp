// Step 1100, and the small guarded changes (columns, preferences, column types) that the 11.x
// and 12.x steps share.
#include "dbupdate/steps/Step1100.h"

#include "dbupdate/content/PlannerContent.h"
#include "dbupdate/probes/Probes.h"

#include <QStringList>
#include <optional>

namespace vl::dbupdate {

using vl::db::DbError;

namespace steps11 {

// Hands out a reference, so callers need no null test. A null pointer and a closed connection end
// in the same DbError with SQLSTATE 08003 (connection does not exist).
vl::db::Connection& Product(const StepContext& ctx) {
    if (!ctx.product || !ctx.product->IsOpen())
        throw DbError(QStringLiteral("The connection to the database is not open."), "08003");
    return *ctx.product;
}

// Identifiers cannot be bound as parameters, so the three names go into the text as they are; pass
// only fixed names of the program. A column that exists already is left alone, even if its type
// differs from the one given.
void AddColumnWhenMissing(const StepContext& ctx, const QString& table, const QString& column, const QString& type) {
    if (!IsColThere(ctx.product, table, column))
        ctx.Execute(QStringLiteral("ALTER TABLE %1 ADD %2 %3 NULL").arg(table, column, type));
}

void AddAllUsersPreference(const StepContext& ctx, const QString& category, const QString& detail,
                           const QString& value, bool lastModAdmin) {
    // The test ignores the user and the value: a single user's own row is enough to hold back the
    // all-users row, and a value changed since the first run is not overwritten.
    if (IsValuePairThere(ctx.product, "User_Preferences", "UP_Pref_Category", "UP_Pref_Detail", category, detail))
        return;
    // The two statements differ only in UP_LastModUid; left unnamed, that column takes its default
    // from the table.
    if (lastModAdmin)
        ctx.Execute("Insert into User_Preferences (UP_UserID, UP_Pref_Category, UP_Pref_Detail, UP_PD_Value, "
                    "UP_DateCreated, UP_LastModUid) Values (?, ?, ?, ?, LOCALTIMESTAMP, ?)",
                    {"![ALL]!", category, detail, value, "admin"});
    else
        ctx.Execute("Insert into User_Preferences (UP_UserID, UP_Pref_Category, UP_Pref_Detail, UP_PD_Value, "
                    "UP_DateCreated) Values (?, ?, ?, ?, LOCALTIMESTAMP)",
                    {"![ALL]!", category, detail, value});
}

namespace {

// The catalogue's spelling of the types ChangeColumnType is given.
QString CatalogueType(const QString& type) {
    const QString t = type.trimmed().toLower();
    // "varchar" has seven letters, so mid(7) keeps the length with its brackets: "varchar(50)"
    // becomes "character varying(50)", as format_type writes it. "text" is spelled alike on both
    // sides. Another alias, such as "int" for "integer", would never compare equal and the column
    // would be altered again on each run.
    if (t.startsWith("varchar(")) return "character varying" + t.mid(7);
    return t;
}

}  // namespace

// Works in three stages: find the column and stop if it fits already, read everything about the
// dependent views, then drop, alter and re-create. All reading comes before the first drop,
// because the catalogue rows of a view vanish with it.
void ChangeColumnType(const StepContext& ctx, const QString& table, const QString& column, const QString& type,
                      bool notNull) {
    vl::db::Connection& conn = Product(ctx);
    // Type and null rule change in one statement, so neither is applied without the other. The
    // explicit CAST cuts values longer than a varchar(n) without an error, so a smaller n loses
    // text. SET NOT NULL fails while the column holds a null.
    const QString alter = QStringLiteral("ALTER TABLE %1 ALTER COLUMN %2 TYPE %3 USING CAST(%2 AS %3), "
                                         "ALTER COLUMN %2 %4 NOT NULL")
                              .arg(table, column, type, notNull ? QStringLiteral("SET") : QStringLiteral("DROP"));
    // The names are folded to lower case as the server folds unquoted names in the ALTER. If
    // several schemas hold such a table, the first one on the search path wins, which is also the
    // one the unqualified ALTER reaches. System columns (attnum below 1) and dropped columns do
    // not count.
    auto col = conn.Query(
        "SELECT c.oid::bigint AS reloid, a.attnum AS attnum, format_type(a.atttypid, a.atttypmod) AS coltype, "
        "a.attnotnull AS notnull FROM pg_catalog.pg_attribute a "
        "JOIN pg_catalog.pg_class c ON c.oid = a.attrelid JOIN pg_catalog.pg_namespace n ON n.oid = c.relnamespace "
        "WHERE c.relname = lower(?) AND a.attname = lower(?) AND a.attnum > 0 AND NOT a.attisdropped "
        "AND c.relkind IN ('r', 'p') AND n.nspname = ANY (current_schemas(false)) "
        "ORDER BY array_position(current_schemas(false), n.nspname) LIMIT 1",
        {table, column});
    if (col.Eof()) {
        conn.Execute(alter);  // fails with the server's own description
        return;
    }
    // Both must agree: a varchar(50) column that allows nulls still goes through the change when
    // varchar(50) with notNull is asked for.
    if (col.Text("coltype") == CatalogueType(type) && col.Switch("notnull") == notNull) return;
    // These two numbers identify the column in pg_depend, where refobjid is the table and
    // refobjsubid the column's number. A view is found there through its rewrite rule, which is
    // what depends on the column, not the view itself.
    const long long relOid = col.Int("reloid");
    const long long attnum = col.Int("attnum");

    // Every view (plain or materialized) that reads the column, then every view built on those, deepest last.
    auto views = conn.Query(
        "WITH RECURSIVE deps(oid, depth) AS ("
        " SELECT r.ev_class, 1 FROM pg_catalog.pg_depend d JOIN pg_catalog.pg_rewrite r ON r.oid = d.objid"
        " WHERE d.classid = 'pg_catalog.pg_rewrite'::regclass AND d.refclassid = 'pg_catalog.pg_class'::regclass"
        " AND d.refobjid = CAST(? AS bigint)::oid AND d.refobjsubid = CAST(? AS integer) AND r.ev_class <> d.refobjid"
        " UNION"
        " SELECT r.ev_class, deps.depth + 1 FROM deps JOIN pg_catalog.pg_depend d ON d.refobjid = deps.oid"
        " JOIN pg_catalog.pg_rewrite r ON r.oid = d.objid"
        " WHERE d.classid = 'pg_catalog.pg_rewrite'::regclass AND d.refclassid = 'pg_catalog.pg_class'::regclass"
        " AND r.ev_class <> deps.oid AND deps.depth < 50)"
        " SELECT n.nspname AS schemaname, v.relname AS viewname, max(deps.depth) AS depth,"
        " pg_catalog.pg_get_viewdef(v.oid) AS definition, v.oid::bigint AS viewoid,"
        " v.relkind = 'm' AS materialized, v.relispopulated AS populated"
        " FROM deps JOIN pg_catalog.pg_class v ON v.oid = deps.oid"
        " JOIN pg_catalog.pg_namespace n ON n.oid = v.relnamespace WHERE v.relkind IN ('v', 'm')"
        " GROUP BY n.nspname, v.relname, v.oid ORDER BY max(deps.depth), v.relname",
        {relOid, attnum});
    // With no view in the way the single ALTER is atomic by itself and needs no transaction of its
    // own.
    if (views.Eof()) {
        conn.Execute(alter);
        return;
    }
    // All that is needed to build one view again once it is gone from the catalogue.
    struct View {
        // Schema and name, each already quoted, so it can be put into a statement as it stands.
        QString name;
        QString definition;
        // Good only until the drop; the re-created view gets a new oid, so the saved statements go
        // by name.
        long long oid;
        QStringList restore;  // owner, options, grants, comments and a materialized view's indexes, as statements
        QString kind;         // "VIEW" or "MATERIALIZED VIEW"
        // False for a materialized view created or refreshed WITH NO DATA; it is not looked at for
        // a plain view.
        bool populated = true;
    };
    // Kept in the query's order, shallowest first. A view reached by several paths counts with its
    // greatest depth: if B reads the table and also view A, it has depths 1 and 2 and is listed
    // under 2, after A.
    std::vector<View> list;
    for (; !views.Eof(); views.MoveNext())
        list.push_back({vl::db::Connection::QuoteIdentifier(views.Text("schemaname")) + "." +
                            vl::db::Connection::QuoteIdentifier(views.Text("viewname")),
                        views.Text("definition"), views.Int("viewoid"), {},
                        views.Switch("materialized") ? QStringLiteral("MATERIALIZED VIEW") : QStringLiteral("VIEW"),
                        views.Switch("populated")});
    // A re-created view would belong to whoever runs the update and lose the rights and
    // comments the practice gave it: the server writes the statements that give them back
    // (names and texts quoted by format()), read before the drop.
    for (View& v : list) {
        // The ord column fixes the order of the statements. The owner comes first; then REVOKE
        // clears the default rights so that the GRANT rows give back exactly what relacl held. A
        // null relacl means the built-in defaults: no REVOKE, and aclexplode yields no row.
        // Grantee 0 stands for PUBLIC. The oid is bound four times because each "?" takes its own
        // value.
        auto rs = conn.Query(
            "WITH v AS (SELECT c.relowner, c.relacl, c.reloptions, CAST(? AS text) AS name, CAST(? AS text) AS kind "
            " FROM pg_catalog.pg_class c WHERE c.oid = CAST(? AS bigint)::oid) "
            "SELECT 1 AS ord, format('ALTER %s %s OWNER TO %I', v.kind, v.name, pg_catalog.pg_get_userbyid(v.relowner)) AS sql "
            " FROM v "
            "UNION ALL SELECT 2, format('ALTER %s %s SET (%s)', v.kind, v.name, array_to_string(v.reloptions, ', ')) FROM v "
            " WHERE v.reloptions IS NOT NULL "
            "UNION ALL SELECT 3, format('REVOKE ALL ON %s FROM PUBLIC, %I', v.name, pg_catalog.pg_get_userbyid(v.relowner)) "
            " FROM v WHERE v.relacl IS NOT NULL "
            "UNION ALL SELECT 4, format('GRANT %s ON %s TO %s%s', a.privilege_type, v.name, "
            " CASE WHEN a.grantee = 0 THEN 'PUBLIC' ELSE quote_ident(pg_catalog.pg_get_userbyid(a.grantee)) END, "
            " CASE WHEN a.is_grantable THEN ' WITH GRANT OPTION' ELSE '' END) "
            " FROM v, aclexplode(v.relacl) a "
            "UNION ALL SELECT 5, format('COMMENT ON %s %s IS %L', v.kind, v.name, d.description) FROM v, pg_catalog.pg_description d "
            " WHERE d.objoid = CAST(? AS bigint)::oid AND d.classoid = 'pg_catalog.pg_class'::regclass AND d.objsubid = 0 "
            "UNION ALL SELECT 6, format('COMMENT ON COLUMN %s.%I IS %L', v.name, a.attname, d.description) "
            " FROM v, pg_catalog.pg_description d JOIN pg_catalog.pg_attribute a ON a.attrelid = d.objoid "
            " AND a.attnum = d.objsubid WHERE d.objoid = CAST(? AS bigint)::oid "
            " AND d.classoid = 'pg_catalog.pg_class'::regclass AND d.objsubid > 0 "
            "UNION ALL SELECT 7, pg_catalog.pg_get_indexdef(i.indexrelid) FROM pg_catalog.pg_index i "
            " WHERE i.indrelid = CAST(? AS bigint)::oid "
            "ORDER BY 1, 2",
            {v.name, v.kind, v.oid, v.oid, v.oid, v.oid});
        // A plain view has no rows in pg_index, so the index statements come up for materialized
        // views only.
        for (; !rs.Eof(); rs.MoveNext()) v.restore << rs.Text("sql");
    }
    // Inside a caller's transaction the change simply joins it.
    std::optional<vl::db::Transaction> tx;
    // The server takes schema changes back with their transaction, so the views are not lost if a
    // later statement fails and the transaction is rolled back.
    if (!conn.InTransaction()) tx.emplace(conn);
    // Deepest first, because DROP without CASCADE is refused while another view still reads this
    // one. With A at depth 1 and B on top of it at depth 2: drop B, drop A, alter, create A,
    // create B.
    for (auto it = list.rbegin(); it != list.rend(); ++it) conn.Execute("DROP " + it->kind + " " + it->name);
    conn.Execute(alter);
    for (const View& v : list) {
        QString definition = v.definition.trimmed();
        // pg_get_viewdef ends its text with a semicolon, which would cut the statement off before
        // the WITH DATA clause added below.
        if (definition.endsWith(QLatin1Char(';'))) definition.chop(1);
        // WITH DATA runs the query anew, so a materialized view comes back with the current rows,
        // not those of its last refresh. One that was unpopulated stays so.
        conn.Execute("CREATE " + v.kind + " " + v.name + " AS " + definition +
                     (v.kind == QLatin1String("VIEW") ? QString()
                                                      : v.populated ? QStringLiteral(" WITH DATA") : QStringLiteral(" WITH NO DATA")));
        // Runs before the next view is created, in the saved order: owner, options, rights,
        // comments, then indexes.
        for (const QString& statement : v.restore) conn.Execute(statement);
    }
    // In a caller's transaction nothing is committed here; the change lasts only if the caller
    // commits.
    if (tx) tx->Commit();
}

}  // namespace steps11

using steps11::AddAllUsersPreference;
using steps11::AddColumnWhenMissing;

// Only the text; it has no IF NOT EXISTS, so the caller must probe for the table first. No key
// keeps duplicate items out.
QString PickListTable() {
    return QStringLiteral("CREATE TABLE VL_PickList (ListType varchar(50) NULL, ListItem varchar(100) NULL)");
}

// BY DEFAULT lets an insert give its own ID; the server numbers the rows that leave it out.
QString ICD10FavoritesTable() {
    return QStringLiteral(
        "CREATE TABLE ICD10Favorites (ID integer GENERATED BY DEFAULT AS IDENTITY NOT NULL, ICD10Code varchar(50) NULL, "
        "ICD9Code varchar(50) NULL, DSMCode varchar(50) NULL, LongDesc varchar(255) NULL, DSMDesc varchar(200) NULL, "
        "UserID varchar(20) NULL, CONSTRAINT PK_ICD10Favorites PRIMARY KEY (ID))");
}

// Meant for the master database, unlike the two tables above.
QString WPPTable() { return QStringLiteral("CREATE TABLE WPP (wpp_uid varchar(20) NULL)"); }

void AddPickListItems(StepContext& ctx) {
    static const std::pair<const char*, QStringList> items[] = {
        {"MAR", {"single", "married", "separated", "divorced", "widowed", "living cooperatively", "N/A (for child)",
                 "never married"}},
        {"RISK", {"Victimization"}},
        {"MIL", {"Active", "Honorable Discharge", "Medical Discharge", "Dishonorable Discharge"}},
        {"ED", {"less than high school", "some high school", "high school graduate", "some college", "college graduate",
                "post-graduate work"}},
        {"EMPLOY", {"disabled", "employed", "employed/student", "retired", "student", "unemployed"}},
    };
    // One statement for the list, in its order.
    QStringList rows;
    // Filled in step with the placeholders, two values per row: 25 items give 25 "(?, ?)" groups
    // and 50 values.
    vl::db::Params params;
    for (const auto& [type, list] : items)
        for (const QString& item : list) {
            rows << QStringLiteral("(?, ?)");
            params.push_back(type);
            params.push_back(item);
        }
    // A single INSERT goes in whole or not at all, so a failure cannot leave a half-filled table
    // that the caller's test for an empty one would then pass over.
    ctx.Execute("Insert into VL_PickList (ListType, ListItem) Values " + rows.join(", "), params);
}

namespace {

// The counterpart of Product for the master database. Update1100 calls it only after a probe has
// reported something missing there.
vl::db::Connection& Master(const StepContext& ctx) {
    if (!ctx.master || !ctx.master->IsOpen())
        throw DbError(QStringLiteral("The connection to the master database CVIMaster is not open."), "08003");
    return *ctx.master;
}

// The form decides whether the section exists, so a section that was given another name is not
// inserted a second time.
void InsertDocSection(StepContext& ctx, const QString& name, const QString& form) {
    if (!IsValueThere(ctx.product, "DocSections", "SectnForm", form))
        ctx.Execute("Insert into DocSections (SectnName, SectnForm, IsUserForm, UserFormID) Values (?, ?, 0, 0)",
                    {name, form});
}

void WidenWhenNarrower(StepContext& ctx, const QString& table, const QString& column, int size) {
    // Only ever widens: for a size of 1000, a column of 255 is changed and one of 2000 stays. The
    // change also lifts a NOT NULL rule, since notNull is left at its default of false.
    if (IsColThere(ctx.product, table, column) && GetColumnSize(ctx.product, table, column) < size)
        steps11::ChangeColumnType(ctx, table, column, QStringLiteral("varchar(%1)").arg(size));
}

}  // namespace

// The parts test for what they add before adding it, so a run that broke off can be repeated from
// the start. Their order matters where one fills or reads what an earlier one created.
void Update1100(StepContext& ctx) {
    // 1: the sixteen treatment-planner tables.
    for (const PlannerTable& t : PlannerTables())
        if (!IsTableThere(ctx.product, t.name)) ctx.Execute(t.text());

    // 2-3: the treatment-planner note sections.
    InsertDocSection(ctx, "Treatment Plan (Wiley)", "frmPGOIW");
    InsertDocSection(ctx, "Progress Note (Wiley)", "frmProgNote");

    // 4-6: the master database.
    if (!IsTableThereCVIMaster(ctx.master, "WPP")) Master(ctx).Execute(WPPTable());
    // This is the Settings table of the master database; the "settings" columns further down go
    // into the product database.
    if (!IsColThereCVIMaster(ctx.master, "Settings", "wpp_amt"))
        Master(ctx).Execute("ALTER TABLE Settings ADD wpp_amt varchar(20) NULL");
    if (!IsColThereCVIMaster(ctx.master, "Settings", "EOD"))
        Master(ctx).Execute("ALTER TABLE Settings ADD EOD varchar(20) NULL");

    // 7: the library, into the tables that exist and are empty.
    PopulateWileyContent(ctx);

    // 8-9: the pick lists.
    if (!IsTableThere(ctx.product, "VL_PickList")) ctx.Execute(PickListTable());
    // A table with even one row keeps its own items and gets none of the defaults; one created
    // just above is empty and is filled.
    if (!TableHasRows(ctx.product, "VL_PickList") && IsTableThere(ctx.product, "VL_PickList")) AddPickListItems(ctx);

    // 10-12: signatures of incidental and group notes, patient gender.
    for (const char* table : {"IncidentalNotes", "GroupNotes"}) {
        // Each column is probed by itself, so a table that has only some of the three gets the
        // rest.
        AddColumnWhenMissing(ctx, table, "SignatureName", "varchar(75)");
        AddColumnWhenMissing(ctx, table, "SignatureDate", "timestamp(3)");
        AddColumnWhenMissing(ctx, table, "Signature", "text");
    }
    AddColumnWhenMissing(ctx, "patient_info", "Gender_Other", "varchar(50)");
    AddColumnWhenMissing(ctx, "patient_info", "BillingGender", "varchar(1)");

    // 13: the five pick lists in the list registry.
    if (!IsValueThere(ctx.product, "list_of_lists", "list_name", "VL_PickList"))
        for (const char* english : {"Military", "Marital Status", "Employment Status", "Education", "Risk Category"})
            ctx.Execute("Insert into list_of_lists (list_name, list_name_engl) Values (?, ?)", {"VL_PickList", english});

    // 14: the first six preference defaults. The signature page's address needs its host
    // from the installation; without it the row is left for a later update.
    const QString signHost = ctx.Setting(service_keys::kSignHost).trimmed();
    // A setting of blanks alone counts as missing, because it was trimmed. Once the row exists, a
    // later change of the host does not reach it.
    if (!signHost.isEmpty())
        AddAllUsersPreference(ctx, "Notes", "SignURL", "https://" + signHost + "/veltmark/vlsign.aspx");
    AddAllUsersPreference(ctx, "Scheduler", "AllCols", "5");
    AddAllUsersPreference(ctx, "Notes", "SelectCarryover", "0");
    AddAllUsersPreference(ctx, "General", "LogoFile", "");
    AddAllUsersPreference(ctx, "General", "LogoFilePercent", "100");
    AddAllUsersPreference(ctx, "General", "ReqAddPromptToDelete", "0");

    // 15-17.
    AddColumnWhenMissing(ctx, "settings", "acctmask", "varchar(50)");
    AddColumnWhenMissing(ctx, "settings", "acctseed", "integer");
    AddColumnWhenMissing(ctx, "settings", "acctnumber", "integer");
    if (!IsTableThere(ctx.product, "ICD10Favorites")) ctx.Execute(ICD10FavoritesTable());
    if (!IsValueThere(ctx.product, "list_of_lists", "list_name", "DxSpecifiers"))
        ctx.Execute("Insert into list_of_lists (list_name, list_name_engl) Values (?, ?)", {"DxSpecifiers", "DSM-5 Specifiers"});

    // 18: co-leader and supervisor signatures of group notes.
    for (const char* who : {"CoLeader", "Super"}) {
        // Gives SignatureNameCoLeader on the first pass and SignatureNameSuper on the second, six
        // new columns in all with the date and the signature.
        AddColumnWhenMissing(ctx, "GroupNotes", QStringLiteral("SignatureName%1").arg(who), "varchar(75)");
        AddColumnWhenMissing(ctx, "GroupNotes", QStringLiteral("SignatureDate%1").arg(who), "timestamp(3)");
        AddColumnWhenMissing(ctx, "GroupNotes", QStringLiteral("Signature%1").arg(who), "text");
    }

    // 19-22: plan tables of earlier releases.
    WidenWhenNarrower(ctx, "W_Interventions", "Description", 1000);
    WidenWhenNarrower(ctx, "W_Objectives", "Description", 1000);
    AddColumnWhenMissing(ctx, "W_Objectives", "ObjectiveNumber", "integer");
    AddColumnWhenMissing(ctx, "W_Interventions", "ObjectiveNumber", "integer");

    // 23: the other six preference defaults.
    AddAllUsersPreference(ctx, "General", "RemindersStartTab", "Today's Appointments");
    AddAllUsersPreference(ctx, "General", "NoCarryOver", "0");
    AddAllUsersPreference(ctx, "General", "CarryOverProvider", "0");
    AddAllUsersPreference(ctx, "General", "CarryOverProgram", "0");
    AddAllUsersPreference(ctx, "Notes", "NoteReview", "N");
    AddAllUsersPreference(ctx, "Notes", "AddCaseManagerSig", "N");

    // 24-27.
    AddColumnWhenMissing(ctx, "settings", "SendChargesToLG", "smallint");
    AddColumnWhenMissing(ctx, "diagnosis_icd10", "DSM5Description", "varchar(255)");
    // The column was added without a default, so existing rows hold null until this sets them to
    // 0. Rows that already have a value keep it, on repeated runs too.
    if (IsColThere(ctx.product, "settings", "SendChargesToLG"))
        ctx.Execute("Update settings Set SendChargesToLG = 0 where SendChargesToLG IS NULL");
    AddColumnWhenMissing(ctx, "patient_info", "CaseManager", "varchar(20)");

    // Comes last, so an exception in any part above leaves the step unmarked.
    ctx.Mark(1100);
}

}  // namespace vl::dbupdate

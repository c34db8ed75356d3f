// The ICD-10 list's symptom and goal links: the mapping from the recorded DSM diagnoses and the
// fixed link list.
#include "dbupdate/content/DsmLinks.h"

#include "dbupdate/probes/Probes.h"

#include <QStringList>

namespace vl::dbupdate {

namespace {

// The number a code begins with (leading blanks skipped): "300.3" and " 296.20" give
// 300.3 and 296.2; a code that begins with a letter gives Null and so matches nothing.
QString LeadingNumberOf(const QString& column) {
    return QStringLiteral("CAST(substring(%1 from '^ *([+-]?([0-9]+[.]?[0-9]*|[.][0-9]+))') AS numeric)").arg(column);
}

// A recorded code read as a number only when it is a plain decimal number as a whole; any
// other text ('$5', '1,000', '.', '296.2x') is no number and cannot make the query fail.
QString StoredNumberOf(const QString& column) {
    return QStringLiteral("CASE WHEN %1 ~ '^ *[+-]?([0-9]+[.]?[0-9]*|[.][0-9]+) *$' THEN CAST(btrim(%1) AS numeric) END")
        .arg(column);
}

// The first recorded axis-I diagnosis (in table order) of every numeric code.
QString FirstDiagnosisPerCode() {
    return QStringLiteral(
               "SELECT DISTINCT ON (n) n, sym, goal FROM ("
               "SELECT %1 AS n, axis1_dsm_symptom_id AS sym, axis1_dsm_trgoal_id AS goal, ctid AS pos "
               "FROM diag_axis1) x WHERE n IS NOT NULL ORDER BY n, pos")
        .arg(StoredNumberOf("axis1_dsm_code"));
}

std::optional<int> LinkForCode(vl::db::Connection& conn, const QString& code, const char* column) {
    auto rs = conn.Query(QStringLiteral("SELECT d.%1 AS link FROM (%2) d WHERE d.n = %3")
                             .arg(QLatin1String(column), FirstDiagnosisPerCode(), LeadingNumberOf("CAST(? AS text)")),
                         {code});
    if (rs.Eof() || rs.Field("link").isNull()) return std::nullopt;
    const long long id = rs.Field("link").toInt();
    if (id <= 0) return std::nullopt;
    return static_cast<int>(id);
}

void AddColumnIfMissing(const StepContext& ctx, const QString& table, const QString& column, const QString& type) {
    if (!IsColThere(ctx.product, table, column))
        ctx.Execute(QStringLiteral("ALTER TABLE %1 ADD %2 %3 NULL").arg(table, column, type));
}

}  // namespace

QString DiagnosesSxTGView() {
    return QStringLiteral(
        "CREATE VIEW vDiagnosesSxTG AS "
        "SELECT substring(axis1_dsm_code from 1 for 6) AS DxCode, axis1_dsm_symptom_id AS SymptomID, "
        "axis1_dsm_trgoal_id AS GoalID FROM diag_axis1 "
        "UNION "
        "SELECT substring(axis2_dsm_code from 1 for 6) AS DxCode, axis2_dsm_symptom_id AS SymptomID, "
        "axis2_dsm_trgoal_id AS GoalID FROM diag_axis2");
}

std::optional<int> GetSymptomIDForCode(vl::db::Connection& conn, const QString& code) {
    return LinkForCode(conn, code, "sym");
}

std::optional<int> GetGoalIDForCode(vl::db::Connection& conn, const QString& code) {
    return LinkForCode(conn, code, "goal");
}

void MapICD10SymptomsGoals(vl::db::Connection& conn) {
    conn.Execute(QStringLiteral(
                     "UPDATE ICD10 SET symptom_id = CASE WHEN d.sym > 0 THEN d.sym END, "
                     "trgoal_id = CASE WHEN d.goal > 0 THEN d.goal END "
                     "FROM (SELECT ID, %1 AS n FROM ICD10 WHERE upper(ICD10Code) LIKE ? AND ICD9Code IS NOT NULL) i "
                     "JOIN (%2) d ON d.n = i.n WHERE ICD10.ID = i.ID")
                     .arg(LeadingNumberOf("ICD9Code"), FirstDiagnosisPerCode()),
                 {"F%"});
}

const std::vector<FixedLink>& FixedSymptomGoalLinks() {
    static const std::vector<FixedLink> links = {
        {"F60.7", 22, 62},   {"F60.2", 11, 59},   {"F60.81", 37, 58},  {"F60.6", 12, 61},  {"F60.1", 60, 55},
        {"F60.0", 47, 54},   {"F60.4", 31, 57},   {"F60.5", 41, 63},   {"F21", 59, 56},    {"F60.3", 15, 60},
        {"F70", 63, 52},     {"F71", 63, 52},     {"F72", 63, 52},     {"F73", 63, 52},    {"F78", 63, 52},
        {"F79", 63, 52},     {"R41.83", 63, 52},  {"F42", 38, 23},     {"F01.50", 96, 71}, {"F01.51", 96, 71},
        {"F10.121", 1, 16},  {"F10.221", 1, 16},  {"F10.231", 1, 16},  {"F10.921", 1, 16}, {"F10.14", 2, 100},
        {"F10.159", 8, 66},  {"F10.180", 93, 101}, {"F10.181", 94, 102}, {"F20.89", 8, 5}, {"F84.5", 91, 77},
        {"F84.8", 91, 77},   {"F45.20", 29, 34},  {"F45.21", 29, 34},  {"F45.29", 29, 34}, {"F45.22", 66, 34},
        {"F45.1", 56, 33},   {"F45.9", 56, 33},   {"F45.8", 56, 33},   {"F34.0", 98, 81},  {"F65.89", 24, 7},
        {"F64.1", 28, 29},   {"F64.2", 28, 29},   {"F64.8", 28, 29},   {"F64.9", 28, 29},  {"F91.1", 10, 3},
        {"F91.8", 10, 3},    {"F91.2", 10, 3},
    };
    return links;
}

void SetICD10SymptomGoalLinks(StepContext& ctx) {
    // One statement for the whole list. The first row of a code (lowest ID) decides, as
    // for every row of that code. A link is replaced by the fixed one (when that names an
    // existing symptom or goal) when it names nothing that exists, or when it is Null
    // because the mapping found no recorded link for the row's ICD-9 code: the gap the
    // list was made for. A Null link of a row without ICD-9 code, or of a code the mapping
    // never looks at, a 0 and an existing link are left as they are.
    QStringList values;
    vl::db::Params params;
    for (const FixedLink& l : FixedSymptomGoalLinks()) {
        values << QStringLiteral("(CAST(? AS varchar(10)), CAST(? AS integer), CAST(? AS integer))");
        params.push_back(l.icd10Code);
        params.push_back(l.symptomId);
        params.push_back(l.goalId);
    }
    params.push_back("F%");
    ctx.Execute(QStringLiteral(
                    "UPDATE ICD10 SET "
                    "symptom_id = CASE WHEN f.fixsym THEN f.sym ELSE ICD10.symptom_id END, "
                    "trgoal_id = CASE WHEN f.fixgoal THEN f.goal ELSE ICD10.trgoal_id END "
                    "FROM (SELECT v.code, v.sym, v.goal, "
                    "EXISTS (SELECT 1 FROM symptoms s WHERE s.symptom_id = v.sym) AND "
                    "(COALESCE(r.symptom_id, 0) > 0 AND NOT EXISTS (SELECT 1 FROM symptoms s WHERE s.symptom_id = r.symptom_id) "
                    "OR r.symptom_id IS NULL AND r.mapped AND COALESCE(d.sym, 0) <= 0) AS fixsym, "
                    "EXISTS (SELECT 1 FROM goals g WHERE g.trgoal_id = v.goal) AND "
                    "(COALESCE(r.trgoal_id, 0) > 0 AND NOT EXISTS (SELECT 1 FROM goals g WHERE g.trgoal_id = r.trgoal_id) "
                    "OR r.trgoal_id IS NULL AND r.mapped AND COALESCE(d.goal, 0) <= 0) AS fixgoal "
                    "FROM (VALUES %1) AS v(code, sym, goal) "
                    "CROSS JOIN LATERAL (SELECT symptom_id, trgoal_id, %2 AS n, "
                    "ICD9Code IS NOT NULL AND upper(ICD10Code) LIKE ? AS mapped FROM ICD10 "
                    "WHERE lower(ICD10Code) = lower(v.code) ORDER BY ID LIMIT 1) r "
                    "LEFT JOIN (%3) d ON d.n = r.n) f "
                    "WHERE lower(ICD10.ICD10Code) = lower(f.code) AND (f.fixsym OR f.fixgoal)")
                    .arg(values.join(", "), LeadingNumberOf("ICD9Code"), FirstDiagnosisPerCode()),
                params);
}

void Update956(StepContext& ctx) {
    if (!IsViewThere(ctx.product, "vDiagnosesSxTG")) ctx.Execute(DiagnosesSxTGView());
    if (!IsValueThere(ctx.product, "ICD10", "ICD9Code", "300.3"))
        ctx.Execute("Insert into ICD10 (ICD10Code, ICD9Code, ShortDesc, LongDesc) Values(?, ?, ?, ?)",
                    {"F42", "300.3", "Obsessive-compulsive disorder", "Obsessive-compulsive disorder"});
    AddColumnIfMissing(ctx, "sessions", "address", "varchar(255)");
    AddColumnIfMissing(ctx, "sessions", "hphone", "varchar(20)");
    AddColumnIfMissing(ctx, "sessions", "wphone", "varchar(20)");
    AddColumnIfMissing(ctx, "sessions", "patname", "varchar(50)");
    if (!IsColThere(ctx.product, "EM_PFSH", "PM_Allergy")) {
        ctx.Execute("ALTER TABLE EM_PFSH ADD PM_Allergy varchar(300) NULL");
        ctx.Execute("Update EM_PFSH Set PM_Allergy = PastMed_Allergy_Hx");
    }
    if (!IsColThere(ctx.product, "EM_PFSH", "PM_Med")) {
        ctx.Execute("ALTER TABLE EM_PFSH ADD PM_Med varchar(300) NULL");
        ctx.Execute("Update EM_PFSH Set PM_Med = PastMed_Med_Hx");
    }
    if (!IsColThere(ctx.product, "ICD10", "symptom_id")) {
        // The columns and their first filling in one transaction: a failed mapping leaves
        // no half-linked list behind and the next run adds and maps again.
        if (!ctx.product || !ctx.product->IsOpen())
            throw vl::db::DbError(QStringLiteral("The connection to the database is not open."), "08003");
        vl::db::Transaction tx(*ctx.product);
        ctx.Execute("ALTER TABLE ICD10 ADD symptom_id integer NULL");
        if (!IsColThere(ctx.product, "ICD10", "trgoal_id")) {
            ctx.Execute("ALTER TABLE ICD10 ADD trgoal_id integer NULL");
            MapICD10SymptomsGoals(*ctx.product);
        }
        tx.Commit();
    }
    ctx.Mark(956);
}

}  // namespace vl::dbupdate

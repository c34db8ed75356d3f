// The symptom and goal links of the ICD-10 list: step 956's mapping from the recorded
// diagnoses and the fixed link list.
#include "dbupdate/content/DsmLinks.h"
#include "dbupdate/probes/Probes.h"
#include "dbupdate/steps/Step955.h"
#include "dbupdate/steps/tests/step95x_tables.h"
#include "testsupport/TestDatabase.h"

#include <gtest/gtest.h>
#include <optional>

using namespace vl::dbupdate;

namespace {

QString Text(const std::optional<int>& v) { return v ? QString::number(*v) : QStringLiteral("<null>"); }

class DsmLinksTest : public vl::test::DbTest {
protected:
    void SetUp() override {
        DbTest::SetUp();
        vl::test::CreateNineZeroDsmTables(db());
        db().Execute(ICD10Table());
        db().Execute("CREATE TABLE SchemaInfo (Version integer)");
        ctx.product = &db();
    }
    int AddCode(const QString& icd10, const vl::db::Value& icd9) {
        auto rs = db().Query("INSERT INTO ICD10 (ICD10Code, ICD9Code, ShortDesc, LongDesc) VALUES (?, ?, 's', 'l') "
                             "RETURNING ID",
                             {icd10, icd9});
        return static_cast<int>(rs.Int("ID"));
    }
    QString Links(int id) {
        auto rs = db().Query("SELECT symptom_id, trgoal_id FROM ICD10 WHERE ID = ?", {id});
        auto t = [](const vl::db::Value& v) { return v.isNull() ? QString("<null>") : v.toText(); };
        return t(rs.Field("symptom_id")) + "/" + t(rs.Field("trgoal_id"));
    }
    StepContext ctx;
};

TEST_F(DsmLinksTest, Step956LinksMentalDisorderCodesToTheirRecordedDiagnosisOnly) {
    // Recorded diagnoses, in table order; ids up to 120 / 80 are recorded, most name nothing
    // in symptoms or goals, which the mapping does not look at.
    db().Execute("INSERT INTO diag_axis1 (axis1_dsm_code, axis1_dsm_symptom_id, axis1_dsm_trgoal_id) VALUES "
                 "('296.2', 14, 9), ('311', 20, 21), ('311', 30, 31), ('300.02', NULL, 12), ('300.01', 0, -1), "
                 "('$5', 50, 50), ('1,000', 51, 51), ('.', 52, 52), (' 300.4 ', 17, 18), ('0', 5, 5), "
                 "('296.2x', 60, 60), ('999', 120, 80)");
    struct Case {
        const char* icd10;
        const char* icd9;  // nullptr: Null
        const char* links;
    } cases[] = {
        {"F32.9", "296.20", "14/9"},      // 296.20 is the number 296.2
        {"F32.A", "311", "20/21"},        // the first recorded row of a code decides
        {"F41.1", "300.02", "<null>/12"}, // no symptom recorded: Null, the goal still comes
        {"F41.0", "300.01", "<null>/<null>"},  // 0 and negative ids are no links
        {"F34.1", "300.4", "17/18"},      // a recorded code with blanks around it
        {"F43.10", "309.81", "<null>/<null>"},  // nothing recorded: Null, no id is made up
        {"F99", "V71.09", "<null>/<null>"},     // no leading number: does not match code '0'
        {"F60.9", nullptr, "<null>/<null>"},
        {"Z63.0", "296.20", "<null>/<null>"},   // not a mental-disorder code
        {"f33.1", "296.2", "14/9"},             // the F test ignores letter case
    };
    std::vector<int> ids;
    for (const Case& c : cases) ids.push_back(AddCode(c.icd10, c.icd9 ? vl::db::Value(c.icd9) : vl::db::Value()));
    Update956(ctx);
    for (size_t i = 0; i < std::size(cases); ++i) {
        SCOPED_TRACE(cases[i].icd10);
        EXPECT_EQ(Links(ids[i]), cases[i].links);
        // The one-code look-up answers the same.
        if (cases[i].icd9 && QString(cases[i].icd10).startsWith('F', Qt::CaseInsensitive)) {
            EXPECT_EQ(Text(GetSymptomIDForCode(db(), cases[i].icd9)) + "/" + Text(GetGoalIDForCode(db(), cases[i].icd9)),
                      cases[i].links);
        }
    }
    // The missing F42 row is added, linked by the fixed list later, not by the mapping.
    auto f42 = db().Query("SELECT ICD10Code, ShortDesc, LongDesc, symptom_id FROM ICD10 WHERE ICD9Code = '300.3'");
    ASSERT_EQ(f42.RecordCount(), 1);
    EXPECT_EQ(f42.Text("ICD10Code") + "|" + f42.Text("LongDesc"), "F42|Obsessive-compulsive disorder");
    EXPECT_TRUE(IsValueThere(&db(), "SchemaInfo", "version", "956"));
}

TEST_F(DsmLinksTest, Step956AddsItsColumnsAndViewOnceAndNeverRemaps) {
    db().Execute("INSERT INTO EM_PFSH (session_id, PastMed_Allergy_Hx, PastMed_Med_Hx) VALUES (1, 'penicillin', 'lithium')");
    db().Execute("INSERT INTO diag_axis1 (axis1_dsm_code, axis1_dsm_symptom_id, axis1_dsm_trgoal_id) VALUES ('296.2', 14, 9)");
    db().Execute("INSERT INTO diag_axis2 (axis2_dsm_code, axis2_dsm_symptom_id, axis2_dsm_trgoal_id) VALUES "
                 "('301.83xyz', 3, 4), ('296.2', 14, 9)");
    const int id = AddCode("F32.9", "296.20");
    Update956(ctx);
    EXPECT_EQ(db().Query("SELECT count(*) AS n FROM vDiagnosesSxTG").Int("n"), 2);  // distinct over both axes
    EXPECT_EQ(db().Query("SELECT DxCode FROM vDiagnosesSxTG WHERE SymptomID = 3").Text("DxCode"), "301.83");
    auto pfsh = db().Query("SELECT PM_Allergy, PM_Med FROM EM_PFSH");
    EXPECT_EQ(pfsh.Text("PM_Allergy") + "|" + pfsh.Text("PM_Med"), "penicillin|lithium");
    for (auto [c, size] : {std::pair{"address", 255}, {"hphone", 20}, {"wphone", 20}, {"patname", 50}})
        EXPECT_EQ(GetColumnSize(&db(), "sessions", c), size) << c;

    // A second run changes no link even when the recorded diagnoses changed.
    db().Execute("UPDATE diag_axis1 SET axis1_dsm_symptom_id = 99");
    db().Execute("UPDATE EM_PFSH SET PastMed_Allergy_Hx = 'none'");
    Update956(ctx);
    EXPECT_EQ(Links(id), "14/9");
    EXPECT_EQ(db().Query("SELECT PM_Allergy FROM EM_PFSH").Text("PM_Allergy"), "penicillin");
    EXPECT_EQ(db().Query("SELECT count(*) AS n FROM ICD10 WHERE ICD9Code = '300.3'").Int("n"), 1);
}

TEST_F(DsmLinksTest, Step956MappingThatFailsStopsTheStepAndTheRerunMapsAgain) {
    db().Execute("INSERT INTO diag_axis1 (axis1_dsm_code, axis1_dsm_symptom_id, axis1_dsm_trgoal_id) VALUES ('296.2', 14, 9)");
    const int id = AddCode("F32.9", "296.20");
    vl::db::FailNextStatement("UPDATE ICD10 SET symptom_id = CASE WHEN d.sym");
    EXPECT_THROW(Update956(ctx), vl::db::DbError);
    EXPECT_FALSE(IsColThere(&db(), "ICD10", "symptom_id"));
    Update956(ctx);
    EXPECT_EQ(Links(id), "14/9");
}

TEST_F(DsmLinksTest, FixedLinksReplaceOnlyLinksThatNameNothingAndOnlyByExistingOnes) {
    db().Execute("ALTER TABLE ICD10 ADD symptom_id integer, ADD trgoal_id integer");
    db().Execute("INSERT INTO symptoms (symptom_id) SELECT g FROM generate_series(1, 100) g WHERE g <> 37");
    db().Execute("INSERT INTO goals (trgoal_id) SELECT g FROM generate_series(1, 102) g WHERE g <> 59");
    struct Case {
        const char* icd10;
        std::optional<int> symptom;
        std::optional<int> goal;
        const char* links;
    } cases[] = {
        {"F60.7", 121, 54, "22/54"},          // names no symptom: fixed; goal 54 exists: kept
        {"F42", 200, 200, "38/23"},           // first F42 row decides ...
        {"F42", 5, 6, "38/23"},               // ... for every F42 row
        {"F60.2", std::nullopt, 0, "<null>/0"},  // no ICD-9 code: Null and 0 are left as they are
        {"F60.6", 999, 999, "12/61"},
        {"F60.81", 500, 500, "500/58"},       // fixed symptom 37 does not exist: left as it is
        {"F21", 3, 4, "3/4"},                 // existing links stay
        {"R41.83", 300, std::nullopt, "63/<null>"},
        {"F43.10", 900, 900, "900/900"},      // not in the list
    };
    std::vector<int> ids;
    for (const Case& c : cases) {
        const int id = AddCode(c.icd10, QString(c.icd10) == "F60.2" ? vl::db::Value() : vl::db::Value("x"));
        db().Execute("UPDATE ICD10 SET symptom_id = ?, trgoal_id = ? WHERE ID = ?",
                     {c.symptom ? vl::db::Value(*c.symptom) : vl::db::Value(), c.goal ? vl::db::Value(*c.goal) : vl::db::Value(), id});
        ids.push_back(id);
    }
    SetICD10SymptomGoalLinks(ctx);
    SetICD10SymptomGoalLinks(ctx);
    for (size_t i = 0; i < std::size(cases); ++i) EXPECT_EQ(Links(ids[i]), cases[i].links) << cases[i].icd10 << " #" << i;
    EXPECT_EQ(FixedSymptomGoalLinks().size(), 47u);
}

// Step 956 and then the fixed list, as a 9.x database meets them: listed codes that the
// practice never recorded get the list's links, recorded ones keep theirs.
class DsmLinksChainTest : public DsmLinksTest {
protected:
    struct Case {
        const char* icd10;
        const char* icd9;       // nullptr: Null
        const char* noneRecorded;  // links after the chain when no listed code is recorded
        const char* someRecorded;  // ... when diag_axis1 records some of them (below)
    };
    static constexpr Case kCases[] = {
        {"F60.7", "301.7", "22/62", "5/6"},            // recorded with existing links: kept
        {"F70", "317", "63/52", "63/52"},              // recorded without a positive link: the list's
        {"F42", nullptr, "38/23", "38/7"},             // added by step 956; recorded symptom names nothing
        {"F34.0", "300.4", "98/81", "98/81"},
        {"F60.2", nullptr, "<null>/<null>", "<null>/<null>"},  // no ICD-9 code: the list leaves it
        {"R41.83", "V62.89", "<null>/<null>", "<null>/<null>"}, // the mapping never looks at it
        {"F43.10", "309.81", "<null>/<null>", "<null>/<null>"}, // not listed
        {"F91.1", "312.81", "4/5", "4/5"},             // set by the practice after step 956
        {"F60.4", "301.5", "31/57", "<null>/<null>"},  // cleared by the practice after step 956
    };
    void RunChain(bool someRecorded) {
        db().Execute("INSERT INTO symptoms (symptom_id) SELECT g FROM generate_series(1, 100) g");
        db().Execute("INSERT INTO goals (trgoal_id) SELECT g FROM generate_series(1, 102) g");
        // Other diagnoses are always recorded; none of them is a listed code's ICD-9 code.
        db().Execute("INSERT INTO diag_axis1 (axis1_dsm_code, axis1_dsm_symptom_id, axis1_dsm_trgoal_id) VALUES "
                     "('296.2', 14, 9), ('311', 20, 21)");
        if (someRecorded)
            db().Execute("INSERT INTO diag_axis1 (axis1_dsm_code, axis1_dsm_symptom_id, axis1_dsm_trgoal_id) VALUES "
                         "('301.7', 5, 6), ('317', -1, NULL), ('300.3', 150, 7), ('301.5', 8, 9)");
        std::vector<int> ids;
        for (const Case& c : kCases)
            ids.push_back(QString(c.icd10) == "F42" ? 0 : AddCode(c.icd10, c.icd9 ? vl::db::Value(c.icd9) : vl::db::Value()));
        Update956(ctx);
        db().Execute("UPDATE ICD10 SET symptom_id = 4, trgoal_id = 5 WHERE ICD10Code = 'F91.1'");
        db().Execute("UPDATE ICD10 SET symptom_id = NULL, trgoal_id = NULL WHERE ICD10Code = 'F60.4'");
        SetICD10SymptomGoalLinks(ctx);
        SetICD10SymptomGoalLinks(ctx);  // a second update changes nothing more
        for (size_t i = 0; i < std::size(kCases); ++i) {
            const Case& c = kCases[i];
            const int id = ids[i] ? ids[i] : static_cast<int>(db().Query("SELECT ID FROM ICD10 WHERE ICD10Code = 'F42'").Int("ID"));
            EXPECT_EQ(Links(id).toStdString(), someRecorded ? c.someRecorded : c.noneRecorded) << c.icd10;
        }
    }
};

TEST_F(DsmLinksChainTest, ListedCodesThePracticeNeverRecordedGetTheFixedLinks) { RunChain(false); }

TEST_F(DsmLinksChainTest, RecordedListedCodesKeepTheirLinksUnlessTheyNameNothing) { RunChain(true); }

TEST_F(DsmLinksTest, FixedLinksNeedTheLinkColumns) {
    EXPECT_THROW(SetICD10SymptomGoalLinks(ctx), vl::db::DbError);
}

}  // namespace

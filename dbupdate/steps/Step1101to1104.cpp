// Steps 1101 to 1104: marks, the note types' note styles, and the columns, names and links
// of 1104.
#include "dbupdate/steps/Step1101to1104.h"

#include "dbupdate/content/OutcomeContent.h"
#include "dbupdate/probes/Probes.h"
#include "dbupdate/steps/Step1100.h"

namespace vl::dbupdate {

using steps11::AddColumnWhenMissing;
using steps11::ChangeColumnType;

// Each function takes the product database to one version and writes its mark last, after the
// changes of that version. Two of the four change nothing else. The others look at the catalogue
// before adding or widening a column, so they can meet a database that already has part of their
// work. Where a value may have been chosen since, a repeated run fills only what is empty.
void Update1101(StepContext& ctx) { ctx.Mark(1101); }

void Update1102(StepContext& ctx) {
    // With the column already there only empty styles are filled, so a type above 9 that carries
    // style 3, like the group note type of step 1200, keeps it. NoteTypeID 9 is in neither list
    // and stays NULL in both branches.
    if (IsColThere(ctx.product, "NoteTypes", "NoteStyle")) {
        ctx.Execute("Update NoteTypes Set NoteStyle = 1 Where NoteStyle IS NULL and "
                    "(NoteTypeID IN(1, 2, 3, 6, 7, 8) or NoteTypeID > 9)");
        ctx.Execute("Update NoteTypes Set NoteStyle = 2 where NoteStyle IS NULL and NoteTypeID IN(4, 5)");
    } else {
        ctx.Execute("ALTER TABLE NoteTypes ADD NoteStyle smallint NULL");
        ctx.Execute("Update NoteTypes Set NoteStyle = 1 where NoteTypeID IN(1, 2, 3, 6, 7, 8) or NoteTypeID > 9");
        ctx.Execute("Update NoteTypes Set NoteStyle = 2 where NoteTypeID IN(4, 5)");
    }
    ctx.Mark(1102);
}

void Update1103(StepContext& ctx) { ctx.Mark(1103); }

namespace {

void WidenWhenNarrower(StepContext& ctx, const QString& table, const QString& column, int size) {
    // Never narrows: for size 500 a varchar(255) becomes varchar(500), while a column of 500 or
    // more is left alone.
    if (IsColThere(ctx.product, table, column) && GetColumnSize(ctx.product, table, column) < size)
        ChangeColumnType(ctx, table, column, QStringLiteral("varchar(%1)").arg(size));
}

}  // namespace

void Update1104(StepContext& ctx) {
    AddColumnWhenMissing(ctx, "UserFormFields", "UserFieldTitle", "varchar(100)");
    AddColumnWhenMissing(ctx, "UserFormFields", "UserFieldLines", "smallint");
    if (GetColumnSize(ctx.product, "UserFormFields", "UserFieldDefault") == 50)
        ChangeColumnType(ctx, "UserFormFields", "UserFieldDefault", "text");
    AddColumnWhenMissing(ctx, "W_Objectives", "ObjectiveStatus", "varchar(50)");
    WidenWhenNarrower(ctx, "W_Definitions", "pdefinition", 500);
    WidenWhenNarrower(ctx, "W_Objectives_Progress", "objective", 1000);
    WidenWhenNarrower(ctx, "W_Interventions", "Provider", 100);

    SyncOutcomeTestNames(ctx);

    // The -1 is written only by the pass that adds the column; a later pass would otherwise
    // overwrite the number kept there since.
    if (!IsColThere(ctx.product, "settings", "LastWObjID")) {
        ctx.Execute("ALTER TABLE settings ADD LastWObjID integer NULL");
        ctx.Execute("Update settings Set LastWObjID = -1");
    }
    for (const auto& [column, type] : {std::pair{"patname", "varchar(50)"}, std::pair{"address", "varchar(255)"},
                                       std::pair{"hphone", "varchar(20)"}, std::pair{"wphone", "varchar(20)"},
                                       std::pair{"ProviderName", "varchar(100)"}, std::pair{"ProviderTitle", "varchar(50)"}})
        AddColumnWhenMissing(ctx, "sessions", column, type);

    // The links of 314.01: the pass that first marks this step sets them whatever an earlier
    // mapping gave; later passes fill only a missing link (Null, or not a real id), so a
    // link the practice has chosen since stays.
    const bool firstPass = !IsValueThere(ctx.product, "SchemaInfo", "version", "1104");
    // The brackets hold the "or" inside the "and"; without them rows of other codes with an id of
    // 0 or less would be relinked too. A symptom_id of 4 becomes 9 on the first pass and stays 4
    // on later ones.
    auto onlyMissing = [firstPass](const char* column) {
        return firstPass ? QString() : QStringLiteral(" and (%1 IS NULL or %1 <= 0)").arg(QLatin1String(column));
    };
    ctx.Execute("Update icd10 set symptom_id = ? where icd9code = '314.01'" + onlyMissing("symptom_id"), {kAdhdSymptomId});
    ctx.Execute("Update icd10 set trgoal_id = ? where icd9code = '314.01'" + onlyMissing("trgoal_id"), {kAdhdGoalId});

    // Has to follow the reading of firstPass, which looks for this very mark.
    ctx.Mark(1104);
}

}  // namespace vl::dbupdate

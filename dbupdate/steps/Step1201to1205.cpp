// Steps 1201 to 1205: the provider column, the appointment stamps and form changes of 1202,
// the marks, and the port's indexes last.
#include "dbupdate/steps/Step1201to1205.h"

#include "dbupdate/probes/Probes.h"
#include "dbupdate/steps/PortIndexes.h"
#include "dbupdate/steps/Step1100.h"

namespace vl::dbupdate {

using steps11::AddColumnWhenMissing;

void Update1201(StepContext& ctx) {
    AddColumnWhenMissing(ctx, "provider_info", "nadean", "varchar(10)");
    ctx.Mark(1201);
}

void Update1202(StepContext& ctx) {
    AddColumnWhenMissing(ctx, "appointments", "createddate", "timestamp(3)");
    AddColumnWhenMissing(ctx, "appointments", "lastmodifieddate", "timestamp(3)");
    AddColumnWhenMissing(ctx, "appointments", "createduid", "varchar(20)");
    AddColumnWhenMissing(ctx, "appointments", "lastmodifieduid", "varchar(20)");
    AddColumnWhenMissing(ctx, "passwords", "AgencyFormsAccess", "smallint");
    // Exactly the misspelled title; a description someone changed otherwise stays.
    if (IsValuePairThere(ctx.product, "ICD10", "ICD10Code", "LongDesc", "F54", kF54Misspelled))
        ctx.Execute("Update ICD10 Set LongDesc = ? Where ICD10Code = ? and LongDesc = ?", {kF54Title, "F54", kF54Misspelled});
    if (!IsIndexThere(ctx.product, "IDX_FormFieldOrder"))
        ctx.Execute("CREATE INDEX IDX_FormFieldOrder ON UserFormFields (UserFieldOrder)");
    ctx.Mark(1202);
}

void Update1203(StepContext& ctx) { ctx.Mark(1203); }

void Update1205(StepContext& ctx) {
    // The port's own indexes, last, once every table they cover is there.
    AddPortIndexes(ctx);
    // The room booking dialog takes a Description of up to 1000 characters: the booking's
    // text column holds it whole instead of the 100 of the grid's in-place text.
    if (IsColThere(ctx.product, "roomschedule", "croomtext") && GetColumnSize(ctx.product, "roomschedule", "croomtext") < 1000)
        steps11::ChangeColumnType(ctx, "roomschedule", "croomtext", "varchar(1000)");
    ctx.Mark(1205);
}

}  // namespace vl::dbupdate

// Step 1200: its tables made where missing, its columns widened or added, its fields and
// defaults, the rows it changed told to whoever runs it, and its fix-ups.
#include "dbupdate/steps/Step1200.h"

#include "dbupdate/content/OutcomeContent.h"
#include "dbupdate/probes/Probes.h"
#include "dbupdate/steps/Step1100.h"
#include "dbupdate/steps/Step1200Fixups.h"
#include "dbupdate/steps/Step1200Tables.h"
#include "platform/ui/MsgBox.h"

#include <cstdio>

namespace vl::dbupdate {

using steps11::AddAllUsersPreference;
using steps11::AddColumnWhenMissing;
using steps11::ChangeColumnType;
using steps11::Product;

namespace {

// Brings the database to version 1200 in numbered blocks that ask for a table, column, width or
// row and then make or change what the answer calls for, so the step can run again on a database
// that has it already. The order carries weight: tables and columns come before the statements and
// fix-ups that fill them, and the mark comes last. Changes to the practice's own rows that need
// explaining are told to the person at the screen, or written to stderr in a silent run. Creation
// texts are passed as functions, so a text is built only when its table is missing.
void CreateWhenMissing(StepContext& ctx, const QString& table, QString (*text)()) {
    if (!IsTableThere(ctx.product, table)) ctx.Execute(text());
}

// What the step did to rows of the practice's own, for the person running it (or the log
// of a silent run).
void Tell(const StepContext& ctx, const QString& text) {
    // A silent run has nobody to close a message box, so it must return before the box is reached;
    // the flush puts the line out at once.
    if (ctx.silentMode) {
        std::fprintf(stderr, "VLSchemaLift: %s\n", qPrintable(text));
        std::fflush(stderr);
        return;
    }
    vl::ui::MsgBox(text, vl::ui::vbOKOnly | vl::ui::vbInformation, QStringLiteral("VLSchemaLift"));
}

// Row 44: file names become required. Rows without one get the empty text first, in the
// same transaction as the change, and the person running the update is told how many.
void RequireAttachmentFileNames(StepContext& ctx) {
    vl::db::Connection& conn = Product(ctx);
    // Declared outside the block because the count is needed after the transaction has ended.
    long long filled = 0;
    {
        vl::db::Transaction tx(conn);
        filled = conn.Execute("Update Attachments Set filename = ? where filename IS NULL", {""});
        // PostgreSQL refuses to make a column required while a row still holds NULL, which is why
        // the fill runs before this change.
        ChangeColumnType(ctx, "Attachments", "filename", "varchar(255)", true);
        tx.Commit();
    }
    // Told only after the commit: the box can stay open for long without holding a lock on the
    // table, and a change that threw is never announced.
    if (filled > 0)
        Tell(ctx, QStringLiteral("%1 attachment(s) had no file name. Their file name is now empty, since every "
                                 "attachment must have one.")
                      .arg(filled));
}

}  // namespace

// There is no early return: an exception from any block leaves the step before its mark, and the
// next run finds its way by the probes.
void Update1200(StepContext& ctx) {
    // 1-2: signature messages.
    if (!IsTableThere(ctx.product, "SignatureMessages")) {
        // The first message goes in only together with the new table, so a practice that has
        // edited or deleted it does not get it back.
        ctx.Execute(SignatureMessagesTable());
        ctx.Execute("Insert into SignatureMessages (cat_head) Values (?)", {"I agree with this treatment plan"});
    }
    // Tested apart from the table, so a database that has the table but not its registry row still
    // gets the row.
    if (!IsValueThere(ctx.product, "List_of_Lists", "list_name", "SignatureMessages"))
        ctx.Execute("Insert into List_of_Lists (list_name, list_name_engl, list_field_name) Values (?, ?, ?)",
                    {"SignatureMessages", "Signature Messages", "cat_head"});
    // 3-11.
    AddColumnWhenMissing(ctx, "NoteTypes", "DocType", "varchar(5)");
    AddColumnWhenMissing(ctx, "NoteTypes", "DocTypeID", "integer");
    CreateWhenMissing(ctx, "Pdf_SQLStatements", PdfSQLStatementsCheckedTable);
    CreateWhenMissing(ctx, "Pdf_Documents", PdfDocumentsTable);
    CreateWhenMissing(ctx, "Pdf_DocumentFields", PdfDocumentFieldsTable);
    CreateWhenMissing(ctx, "Autoreplacetext", AutoReplaceTextTable);
    // The same table as above, now with the plain text, which fails on an existing table; only the
    // probe in CreateWhenMissing holds it back.
    CreateWhenMissing(ctx, "Pdf_SQLStatements", PdfSQLStatementsTable);
    AddColumnWhenMissing(ctx, "EM_HPI_Conditions", "Condition_Chronic", "smallint");
    AddColumnWhenMissing(ctx, "UserFormFields", "UserFieldRequired", "smallint");
    // 12-18.
    if (GetColumnSize(ctx.product, "content", "response") == 255) ChangeColumnType(ctx, "content", "response", "varchar(1000)");
    // Looked up by form, not by title, so a renamed section is not added twice. The row is
    // inserted without a SectnType; the update of empty types further down gives it 1.
    if (!IsValueThere(ctx.product, "DocSections", "SectnForm", "frmMedicalDecisionMaking"))
        ctx.Execute("Insert into DocSections (SectnName, SectnForm, IsUserForm, UserFormID) Values (?, ?, 0, 0)",
                    {"Medical Decision-Making", "frmMedicalDecisionMaking"});
    CreateWhenMissing(ctx, "MedicalDecisionMakingA", MedDecisionMakingATable);
    CreateWhenMissing(ctx, "MedicalDecisionMakingB", MedDecisionMakingBTable);
    // Only the exact width of 15 is changed, so a column of another width is left as it is.
    if (GetColumnSize(ctx.product, "UserFields", "userfield_name") == 15)
        ChangeColumnType(ctx, "UserFields", "userfield_name", "varchar(20)");
    CreateWhenMissing(ctx, "PatientDetailsPane", PatientDetailsPaneTable);
    if (IsTableThere(ctx.product, "NoteReview"))
        AddColumnWhenMissing(ctx, "NoteReview", "LastUpdated", "timestamp(3)");
    else
        ctx.Execute(NoteReviewTable());
    // 19-24.
    AddColumnWhenMissing(ctx, "UserForms", "UserFormType", "smallint");
    CreateWhenMissing(ctx, "CompanyAnnouncements", CompanyAnnouncementsTable);
    CreateWhenMissing(ctx, "CompanyAnnouncementsUsers", CompanyAnnouncementsUsersTable);
    // Relies on the column added at the start of this block; only forms without a type get 0, so a
    // type set since stays.
    if (IsColThere(ctx.product, "UserForms", "UserFormType"))
        ctx.Execute("Update UserForms Set UserFormType = 0 where UserFormType IS NULL");
    if (IsTableThere(ctx.product, "VLDashboards")) {
        AddColumnWhenMissing(ctx, "VLDashboards", "sqlfilteralias", "varchar(200)");
        AddColumnWhenMissing(ctx, "VLDashboards", "sqlfilterdatatypes", "varchar(200)");
    } else {
        ctx.Execute(DashboardsTable());
    }
    CreateWhenMissing(ctx, "ProviderDashboards", ProviderDashboardsTable);
    // 25-28: the religion value and the user fields' ids.
    if (IsValueThere(ctx.product, "user_drop_down", "userfielditem", "Moslem")) {
        // If the list already has the new spelling the old entry is deleted, since renaming it
        // would leave the value twice; otherwise the entry is renamed. Both statements compare in
        // lower case and so catch every casing.
        if (IsValueThere(ctx.product, "user_drop_down", "userfielditem", "Muslim"))
            ctx.Execute("Delete from user_drop_down where lower(userfielditem) = lower(?)", {"Moslem"});
        else
            ctx.Execute("Update user_drop_down Set userfielditem = ? where lower(userfielditem) = lower(?)",
                        {"Muslim", "Moslem"});
    }
    // Patients' rows are only renamed, never removed, whatever happened to the list entry.
    if (IsValueThere(ctx.product, "patient_additional", "religion", "Moslem"))
        ctx.Execute("Update patient_additional Set religion = ? where lower(religion) = lower(?)", {"Muslim", "Moslem"});
    // Moves all rows of id 7 at once, and only while 31 is unused: after the move, rows that later
    // take 7 keep it. The same holds for 8 and 32.
    if (!IsValueThereI(ctx.product, "user_drop_down", "userfieldid", 31))
        ctx.Execute("Update user_drop_down Set userfieldid = 31 where userfieldid = 7");
    if (!IsValueThereI(ctx.product, "user_drop_down", "userfieldid", 32))
        ctx.Execute("Update user_drop_down Set userfieldid = 32 where userfieldid = 8");
    // 29-32: thirty user-defined patient fields.
    AddColumnWhenMissing(ctx, "UserFields", "userfield_type", "smallint");
    {
        // The missing field numbers go in together.
        QStringList rows;
        vl::db::Params params;
        // Field numbers count from 0 and names from 1: number 9 is "User10" and number 29 is
        // "User30", twenty-one fields in all.
        for (int n = 9; n <= 29; ++n)
            if (!IsValueThereI(ctx.product, "UserFields", "userfield_nbr", static_cast<short>(n))) {
                // Each row text has two placeholders and must be matched by exactly two values,
                // number then name; with three fields missing there are three row texts and six
                // values. The kind is a literal 0.
                rows << QStringLiteral("(?, ?, 0)");
                params.push_back(n);
                params.push_back("User" + QString::number(n + 1));
            }
        // With nothing missing the statement would end after "Values" and fail, so it is skipped.
        if (!rows.isEmpty())
            ctx.Execute("Insert into UserFields (userfield_nbr, userfield_name, userfield_type) Values " + rows.join(", "),
                        params);
    }
    // One column for each field above, named by the one-based count: user10 belongs to field
    // number 9, user30 to number 29.
    for (int n = 10; n <= 30; ++n) AddColumnWhenMissing(ctx, "patient_additional", "user" + QString::number(n), "varchar(255)");
    // Numbers 0 to 5 get kind 0 and 6 to 8 get kind 1; the fields inserted above brought their 0
    // with them.
    if (IsColThere(ctx.product, "UserFields", "userfield_type")) {
        // The kinds of the first nine fields, only where no kind is set yet: a kind the
        // practice chose stays on later updates.
        for (int n = 0; n <= 8; ++n)
            ctx.Execute("Update UserFields Set userfield_type = ? where userfield_nbr = ? and userfield_type IS NULL",
                        {n <= 5 ? 0 : 1, n});
    }
    // 33-43.
    AddColumnWhenMissing(ctx, "NoteTypes", "ShowEMGuide", "smallint");
    AddColumnWhenMissing(ctx, "NoteTypes", "ShowReferralInfo", "smallint");
    AddColumnWhenMissing(ctx, "EM_HPI_ChiefComplaint", "Narrative", "text");
    if (GetColumnSize(ctx.product, "MasterMedListing", "Frequency") == 20)
        ChangeColumnType(ctx, "MasterMedListing", "Frequency", "varchar(80)");
    // The result is not looked at: after a failed seeding the step goes on, and because the column
    // was rolled back this probe finds it missing again on the next update.
    if (!IsColThere(ctx.product, "passwords", "AlertsAccess")) {
        // Only the pass that adds the column seeds it: column and seeding stand or fall together.
        SeedAlertsAccess(ctx);
    }
    CreateWhenMissing(ctx, "TaskReminders", TaskRemindersTable);
    CreateWhenMissing(ctx, "Holidays", HolidaysTable);
    CreateWhenMissing(ctx, "AgencyDocuments", AgencyDocumentsTable);
    CreateWhenMissing(ctx, "AgencyDocumentsUsers", AgencyDocumentsUsersTable);
    if (GetColumnSize(ctx.product, "W_Definitions_Progress", "definition") == 255)
        ChangeColumnType(ctx, "W_Definitions_Progress", "definition", "varchar(500)");
    // Step 1100 has seeded "N" already; this default only reaches databases without it.
    AddAllUsersPreference(ctx, "Notes", "NoteReview", "Y", false);
    // 44.
    if (IsColThere(ctx.product, "Attachments", "filename") && GetColumnSize(ctx.product, "Attachments", "filename") < 255)
        RequireAttachmentFileNames(ctx);
    // 45-51: chat.
    CreateWhenMissing(ctx, "VL_IMessage", IMessageTable);
    CreateWhenMissing(ctx, "VL_IMessageUsers", IMessageUsersTable);
    AddColumnWhenMissing(ctx, "provider_info", "IM_Time", "timestamp(3)");
    AddColumnWhenMissing(ctx, "Settings", "SMTPSSL", "smallint");
    AddColumnWhenMissing(ctx, "Settings", "SMTPAuthMethod", "smallint");
    if (!IsViewThere(ctx.product, "vChatUsers")) ctx.Execute(ChatUsersView());
    // Needs VL_IMessageUsers, created at the start of this block, since it reads that table and
    // may insert into it.
    AddAdminChatUsers(ctx);
    // 52-58: group notes.
    AddColumnWhenMissing(ctx, "DocSections", "SectnType", "smallint");
    AddColumnWhenMissing(ctx, "GroupNotes", "sType", "integer");
    AddColumnWhenMissing(ctx, "GroupNotes", "NextAppt", "timestamp(3)");
    AddColumnWhenMissing(ctx, "GroupNotes", "NoteSections", "varchar(200)");
    AddColumnWhenMissing(ctx, "Groups", "NoteTypeID", "integer");
    if (IsColThere(ctx.product, "DocSections", "SectnType"))
        ctx.Execute("Update DocSections Set SectnType = 1 where SectnType IS NULL");
    // Must come after the columns sType and NoteTypeID are added. It fills them only in the pass
    // that creates the note type and returns at once when the type exists, so columns added later
    // would stay empty. Its sections also need SectnType.
    CreateGroupNoteType(ctx);
    // 59-61.
    AddColumnWhenMissing(ctx, "GroupAttendance", "gDx", "varchar(50)");
    AddColumnWhenMissing(ctx, "GroupAttendance", "gstart", "smallint");
    AddColumnWhenMissing(ctx, "GroupAttendance", "gend", "smallint");
    AddColumnWhenMissing(ctx, "GroupAttendance", "gcpt", "varchar(50)");
    AddColumnWhenMissing(ctx, "GroupAttendance", "PatientName", "varchar(100)");
    // Registers only tables that exist, so it runs after the decision-making and note review
    // tables are made; earlier, those would wait for the next update.
    AddNotesTableNames(ctx);
    AddColumnWhenMissing(ctx, "ICD10", "EffectiveStartDate", "timestamp(3)");
    AddColumnWhenMissing(ctx, "ICD10", "EffectiveEndDate", "timestamp(3)");
    AddColumnWhenMissing(ctx, "ICD10", "InactiveInd", "smallint");
    // 62-69.
    CreateWhenMissing(ctx, "VL_FamilyList", FamilyListTable);
    CreateWhenMissing(ctx, "VL_FamilyMembers", FamilyMembersTable);
    AddColumnWhenMissing(ctx, "appointments", "appointment_type", "integer");
    AddColumnWhenMissing(ctx, "GroupNotes", "sLocation", "varchar(100)");
    AddAllUsersPreference(ctx, "Interfaces", "Chat", "On", false);
    AddAllUsersPreference(ctx, "Interfaces", "ChatDisabled", "0", false);
    AddAllUsersPreference(ctx, "Interfaces", "DisplayScan", "", false);
    // Throws when rows stand in the way of the wider key; the sub-scales, the last column and the
    // mark then wait for a run in which the key fits.
    UpdateAuthSessionsPK(ctx);
    AddMeasure12SubScales(ctx);
    AddColumnWhenMissing(ctx, "treatment_history", "trhist_none", "smallint");

    // Reached even when the group note type or the alerts access failed and was reported; their
    // retry depends on what they find in the database, not on this mark.
    ctx.Mark(1200);
}

}  // namespace vl::dbupdate

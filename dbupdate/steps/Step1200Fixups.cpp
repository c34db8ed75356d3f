// Step 1200's data fix-ups: the group note type, the administrator's chat user, the note-data
// table names, the alerts access levels and the key of authsessions.
#include "dbupdate/steps/Step1200Fixups.h"

#include "dbupdate/content/ContentNotice.h"
#include "dbupdate/probes/Probes.h"
#include "dbupdate/steps/Step1100.h"

namespace vl::dbupdate {

using vl::db::DbError;
using steps11::Product;

// Repairs and fills data for step 1200, each function first looking at what is there so that it
// can run on every update. Failures go two ways: a group note type or an alerts seeding that fails
// is rolled back, reported and left for the next update, while an authsessions key that cannot be
// built throws and stops the run. The functions expect the step to have made the tables and
// columns they write to. The group note type tolerates missing sType and NoteTypeID columns by
// skipping their fill, but its sections cannot be inserted without SectnType.
bool CreateGroupNoteType(StepContext& ctx) {
    try {
        vl::db::Connection& conn = Product(ctx);
        // Name and style must both match: "group note" with style 3 counts as present, "Group
        // Note" with style 1 does not. A match ends the work without a look at the sections or
        // list bar rows.
        auto existing = conn.Query("Select NoteTypeID from NoteTypes where lower(NoteType) = lower(?) and NoteStyle = ?",
                                   {"Group Note", 3});
        if (!existing.Eof()) return true;

        vl::db::Transaction tx(conn);
        // RETURNING hands back the new id in the same statement; the group notes, the groups and
        // the list bar rows below all refer to it.
        const auto g = conn.Query("Insert into NoteTypes (NoteType, NoteStyle, ApplyAuths, SuperMustSign) "
                                  "Values (?, ?, ?, ?) RETURNING NoteTypeID",
                                  {"Group Note", 3, 0, 0})
                           .Int("NoteTypeID");
        if (IsColThere(&conn, "GroupNotes", "sType")) conn.Execute("Update GroupNotes Set sType = ? where sType IS NULL", {g});
        if (IsColThere(&conn, "Groups", "NoteTypeID"))
            conn.Execute("Update Groups Set NoteTypeID = ? where NoteTypeID IS NULL", {g});
        // Inserts one built-in section of type 2 and returns its id, which the list bar rows need;
        // both sections must therefore go in before them.
        auto section = [&](const char* name, const char* form) {
            return conn.Query("Insert into DocSections (SectnName, SectnForm, IsUserForm, UserFormID, SectnType) "
                              "Values (?, ?, 0, 0, 2) RETURNING SectnID",
                              {name, form})
                .Int("SectnID");
        };
        const long long s1 = section("Group Information", "frmGroupInfo");
        const long long s2 = section("Group Note Content", "frmGroupNoteDefault");
        // Three rows, eight values: the heading at level 0 has no section (0) and takes two
        // values, and the two entries at level 1 take three each, with SectnOrder 1 and 2.
        conn.Execute("Insert into DocListBar (NoteType, BarTitle, BarLevel, BarOrder, SectnId, SectnOrder) Values "
                     "(?, ?, 0, 1, 0, 0), (?, ?, 1, 1, ?, 1), (?, ?, 1, 1, ?, 2)",
                     {g, "Group Note", g, "Group Information", s1, g, "Group Note Content", s2});
        // If anything above throws, the transaction is destroyed while the stack unwinds, before
        // the handler runs, so the message appears with the rollback already done.
        tx.Commit();
        return true;
    } catch (const DbError& e) {
        // Step 1200 runs on every update and looks for the note type first, so a later
        // update really does make it; the person running this one must know it is missing.
        ContentError(ctx, QStringLiteral("The group note type could not be created; nothing of it was kept and the "
                                         "next update creates it again. %1")
                              .arg(e.Description()));
        return false;
    }
}

void AddAdminChatUsers(StepContext& ctx) {
    // The order and the limit pick the same login each time. With "admin" and "boss" both lacking
    // a provider row, "admin" is taken on every pass, and "boss" is not tried even when "admin"
    // already has its chat user.
    auto rs = Product(ctx).Query(
        "Select w.pswd_user_id from passwords w where w.pswd_type_of_access = 2 and not exists "
        "(Select 1 from provider_info p where lower(p.id) = lower(w.pswd_user_id)) "
        "order by lower(w.pswd_user_id) limit 1");
    if (rs.Eof()) return;
    const QString id = rs.Text("pswd_user_id");
    if (!IsValueThere(ctx.product, "VL_IMessageUsers", "IM_UserID", id))
        ctx.Execute("Insert into VL_IMessageUsers (IM_UserID, IM_UserName, Archive) Values (?, ?, 0)",
                    {id, "Veltrane Administrator"});
}

const QStringList& NotesDataTables() {
    // Built on the first call and kept for the life of the program, so the returned reference
    // stays valid.
    static const QStringList tables = {
        "DAPNotes", "diagnosis_icd10", "EM_HPI_ChiefComplaint", "EM_HPI_Conditions", "EM_MedDecisionMaking", "EM_MMSE",
        "EM_PFSH", "EM_PFSHAbrv", "LeisureActivities", "MedicalDecisionMakingA", "MedicalDecisionMakingB", "NoteReview",
        "PhysicalExam", "VitalsExam", "W_Definitions", "W_Definitions_Progress", "W_Goals", "W_Interventions",
        "W_Interventions_Progress", "W_Objectives", "W_Objectives_Progress", "W_Problems", "W_Problems_Progress",
    };
    return tables;
}

void AddNotesTableNames(StepContext& ctx) {
    QStringList rows;
    vl::db::Params params;
    // A table that does not exist yet is passed over without a message and picked up by a later
    // update; one already registered is not added twice.
    for (const QString& table : NotesDataTables())
        if (IsTableThere(ctx.product, table) && !IsValueThere(ctx.product, "NotesTableNames", "TableName", table)) {
            rows << QStringLiteral("(?, ?)");
            // Two values for each row text, in the order of the column list; every table gets the
            // same NoteType.
            params.push_back(9);
            params.push_back(table);
        }
    if (!rows.isEmpty())
        ctx.Execute("Insert into NotesTableNames (NoteType, TableName) Values " + rows.join(", "), params);
}

bool SeedAlertsAccess(StepContext& ctx) {
    vl::db::Connection& conn = Product(ctx);
    // Lives outside the block so that the error text outlasts the transaction.
    QString failure;
    {
        vl::db::Transaction tx(conn);
        // Stands outside the inner try, so its error leaves the function, while an error of the
        // seeding is caught.
        conn.Execute("ALTER TABLE passwords ADD AlertsAccess smallint NULL");  // a failure here stops the run
        try {
            // Takes the second character of the screen access: "1305" gives 3, while "1x" and the
            // one-character "7" give 0. The pattern test keeps the cast from failing on anything
            // but a digit. Logins with an empty or NULL screen access keep NULL.
            conn.Execute(
                "Update passwords Set AlertsAccess = CASE WHEN substr(pswd_screen_access, 2, 1) ~ '^[0-9]$' "
                "THEN CAST(substr(pswd_screen_access, 2, 1) AS smallint) ELSE 0 END "
                "where COALESCE(pswd_screen_access, '') <> '' and AlertsAccess IS NULL");
            tx.Commit();
            return true;
        } catch (const DbError& e) {
            failure = e.Description();
        }
    }
    // Only a failed seeding gets here, since success returns inside the block; by now the
    // uncommitted transaction has ended and taken the column with it.
    ContentError(ctx, QStringLiteral("The alerts access of the existing logins could not be set from their screen "
                                     "access; the column was not added, and the next update adds and sets it. %1")
                          .arg(failure));
    return false;
}

void UpdateAuthSessionsPK(StepContext& ctx) {
    vl::db::Connection& conn = Product(ctx);
    // The table's primary key, whatever it is called: older databases carry keys of other
    // names, and a drop by the expected name would stop every run.
    auto key = conn.Query(
        "Select format('ALTER TABLE %s DROP CONSTRAINT %I', k.conrelid::regclass, k.conname) AS dropsql, "
        "(Select string_agg(lower(a.attname), ',' Order By lower(a.attname)) from pg_catalog.pg_attribute a "
        " where a.attrelid = k.conrelid and a.attnum = ANY (k.conkey)) AS keycolumns "
        "from pg_catalog.pg_constraint k join pg_catalog.pg_class t on t.oid = k.conrelid "
        "join pg_catalog.pg_namespace n on n.oid = t.relnamespace "
        "where k.contype = 'p' and t.relname = lower(?) and n.nspname = 'dbo'",
        {"authsessions"});
    const bool keyThere = !key.Eof();
    // The query lists the key's columns in alphabetical order, so neither their order in the key
    // nor the key's name matters. A key without the patient gives
    // "additional_nbr,authoriz_nbr,session_id", does not match and is replaced.
    if (keyThere && key.Text("keycolumns") == QLatin1String("additional_nbr,authoriz_nbr,patient_id,session_id")) return;
    const QString dropKey = keyThere ? key.Text("dropsql") : QString();

    // Counts combinations, not rows: three rows with the same four values count as one.
    auto dup = conn.Query(
        "Select Count(*) AS n from (Select 1 from authsessions group by session_id, authoriz_nbr, additional_nbr, "
        "patient_id having Count(*) > 1) d");
    const long long duplicates = dup.Int("n");
    // A primary key accepts no NULL in its columns, so such rows would make the ADD fail even
    // without duplicates.
    auto nulls = conn.Query(
        "Select Count(*) AS n from authsessions where session_id IS NULL or authoriz_nbr IS NULL or "
        "additional_nbr IS NULL or patient_id IS NULL");
    const long long incomplete = nulls.Int("n");
    if (duplicates > 0 || incomplete > 0) {
        QStringList problems;
        if (duplicates > 0)
            problems << QStringLiteral("%1 combinations of session, authorization, additional number and patient are "
                                       "held by more than one row")
                            .arg(duplicates);
        if (incomplete > 0) problems << QStringLiteral("%1 rows lack one of these values").arg(incomplete);
        // Thrown before the transaction opens, so there is nothing to undo.
        throw DbError(QStringLiteral("The key of authsessions cannot include the patient: %1. The key was left as it "
                                     "is; correct those rows and run the update again.")
                          .arg(problems.join("; ")));
    }

    // PostgreSQL can roll back a dropped constraint, so if the ADD fails the old key comes back
    // and the table is not left without one.
    vl::db::Transaction tx(conn);
    // A table without a primary key has nothing to drop and goes straight to the ADD.
    if (keyThere) conn.Execute(dropKey);
    conn.Execute("ALTER TABLE dbo.authsessions ADD CONSTRAINT authsessions$PrimaryKey PRIMARY KEY "
                 "(session_id, authoriz_nbr, additional_nbr, patient_id)");
    tx.Commit();
}

}  // namespace vl::dbupdate

// Step 958: patient_photos and MedItems, the default preferences from veltrane.ini or fixed
// values, and the review-of-systems texts.
#include "dbupdate/steps/Step958.h"

#include "dbupdate/content/DefaultPreferences.h"
#include "dbupdate/probes/Probes.h"
#include "dbupdate/schema/CreationText.h"
#include "platform/win/DataFolderProvider.h"
#include "platform/win/ProfileString.h"

#include <QDir>
#include <QFileInfo>

namespace vl::dbupdate {

using vl::db::DbError;

namespace {

// The user id is not among the columns compared, so a row that one user has for this category and
// detail already counts, and the all-users default is then not added.
bool PreferenceThere(const StepContext& ctx, const QString& category, const QString& detail) {
    return IsValuePairThere(ctx.product, "User_Preferences", "UP_Pref_Category", "UP_Pref_Detail", category, detail);
}

struct NewPreference {
    QString category;
    QString detail;
    QString value;
    QString iniSection;  // where the value came from ("" for a fixed value)
};

}  // namespace

QString PatientPhotosTable() {
    // The text carries its own table guard, so it does no harm on a database that already has the
    // table; the key is added in the same batch and falls under the same guard.
    return IfTableMissing("patient_photos",
                          "CREATE TABLE patient_photos (patient_id varchar(20) NOT NULL, thumbsize integer NULL, "
                          "patient_pic bytea NULL); "
                          "ALTER TABLE patient_photos ADD CONSTRAINT PK_patient_photos PRIMARY KEY (patient_id)");
}

QString MedItemsTable() {
    // This text has no guard of its own, so the probe in Update958 is what keeps a second run from
    // failing on an existing table.
    return QStringLiteral(
        "CREATE TABLE MedItems (MedItemType varchar(5) NULL, MedItemNo smallint NULL, MedItem text NULL, "
        "UID varchar(20) NULL)");
}

QString Step958IniFile(const StepContext& ctx) {
    // A path given by the context is returned without looking at the disk; only the fallback in
    // the configuration folder is tested for being a file.
    if (!ctx.iniFilePath.isEmpty()) return ctx.iniFilePath;
    const QString candidate = QDir(vl::win::ConfigFolder()).filePath("veltrane.ini");
    return QFileInfo(candidate).isFile() ? candidate : QString();
}

void Update958(StepContext& ctx) {
    if (!IsTableThere(ctx.product, "patient_photos")) ctx.Execute(PatientPhotosTable());
    if (!IsTableThere(ctx.product, "MedItems")) ctx.Execute(MedItemsTable());

    const QString ini = Step958IniFile(ctx);
    // With no ini file each read yields an empty string, so the rows below keep their built-in
    // defaults.
    auto read = [&](const QString& section, const QString& key) {
        return ini.isEmpty() ? QString() : vl::win::ReadIniString(ini, section, key);
    };

    // Decide every missing row first; they go in together.
    std::vector<NewPreference> rows;
    for (const DefaultPreference& p : DefaultPreferenceRows()) {
        if (p.detail == QLatin1String("WPPath")) continue;  // follows VLWP below
        if (PreferenceThere(ctx, p.category, p.detail)) continue;
        NewPreference row{p.category, p.detail, p.value.value_or(QString()), p.iniSection};
        if (p.FromIni()) {
            const QString value = read(p.iniSection, p.detail);
            // An empty ini value does not wipe out a built-in default. With a default of "On", an
            // ini value "Off" gives "Off", while an empty one leaves "On".
            if (!value.isEmpty() || !p.value) row.value = value;
        }
        rows.push_back(row);
        // WPPath is decided from the final VLWP value, after ini and default have been merged, and
        // only in a pass that adds VLWP too. Only the exact text "False" makes the path be read
        // from the ini file; otherwise WPPath goes in empty.
        if (p.detail == QLatin1String("VLWP") && !PreferenceThere(ctx, "General", "WPPath")) {
            // A path of its own only where the site does not use the built-in editor.
            const QString path = row.value == QLatin1String("False") ? read("GENERAL", "WPPath") : QString();
            rows.push_back({"General", "WPPath", path, "GENERAL"});
        }
    }

    if (!rows.empty()) {
        // Lengths are checked for all rows before the insert, so one value that is too long stops
        // the step with no preference written. A reported size of zero or less turns the check
        // off. The code 22001 is the standard SQLSTATE for string data that is too long.
        const int size = GetColumnSize(ctx.product, "User_Preferences", "UP_PD_Value");
        for (const NewPreference& row : rows) {
            if (size > 0 && row.value.size() > size)
                throw DbError(QStringLiteral("The value of [%1] %2 in veltrane.ini is %3 characters long, but the "
                                             "preference holds at most %4. Shorten it and run the update again.")
                                  .arg(row.iniSection, row.detail)
                                  .arg(row.value.size())
                                  .arg(size),
                              "22001");
        }
        QString sql = QStringLiteral(
            "Insert into User_Preferences (UP_UserID, UP_Pref_Category, UP_Pref_Detail, UP_PD_Value, UP_DateCreated, "
            "UP_LastModUid) Values ");
        vl::db::Params params;
        // Each row adds five markers and five parameters in column order, as the creation time is
        // in the text itself: two rows give two groups and ten parameters. Being one statement, it
        // stores all the rows or none.
        for (size_t i = 0; i < rows.size(); ++i) {
            sql += (i ? ", " : "") + QStringLiteral("(?, ?, ?, ?, LOCALTIMESTAMP, ?)");
            params.insert(params.end(), {kAllUsers, rows[i].category, rows[i].detail, rows[i].value, "admin"});
        }
        ctx.Execute(sql, params);
    }

    // Texts are added only to an empty table, so a rerun neither doubles them nor mixes them with
    // a site's own. The mark comes last because an exception anywhere above must leave the step
    // unmarked.
    if (IsTableThere(ctx.product, "MedItems") && !TableHasRows(ctx.product, "MedItems")) AddReviewOfSystemsItems(ctx);
    ctx.Mark(958);
}

}  // namespace vl::dbupdate

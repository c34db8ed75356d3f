// The rows that wait for installation settings, added on every pass once the setting is given.
#include "dbupdate/steps/WaitingRows.h"

#include "dbupdate/probes/Probes.h"
#include "dbupdate/steps/Step905.h"
#include "dbupdate/steps/Steps901To904.h"

namespace vl::dbupdate {

// Can run on every pass and at any stage of the chain: a table that does not exist yet just skips
// its part, and each write depends on a setting being present and its row or field still being
// unfilled.
void AddRowsWaitingForSettings(StepContext& ctx) {
    if (IsTableThere(ctx.product, "User_Preferences")) {
        for (const PreferenceSeed& seed : InterfacePreferenceSeeds(ctx)) {
            // Only seeds made from a setting are handled here. Fixed seeds belong to step 904, and
            // adding them again would bring back rows that a practice has deleted.
            if (!seed.fromSetting || !seed.available) continue;
            if (IsUserPrefThere(ctx.product, "Interfaces", seed.detail)) continue;
            ctx.Execute("Insert into User_Preferences (UP_UserID, UP_Pref_Category, UP_Pref_Detail, UP_PD_Value, "
                        "UP_DateCreated) Values (?, ?, ?, ?, LOCALTIMESTAMP)",
                        {"![ALL]!", "Interfaces", seed.detail, seed.value});
        }
        // Both addresses are empty until their host setting is given, which is what the loop tests
        // before it looks at the database.
        const std::pair<const char*, QString> addresses[] = {{"RxInfo", RxInfoAddress(ctx)},
                                                              {"LabInfo", LabInfoAddress(ctx)}};
        for (const auto& [detail, address] : addresses) {
            if (address.isEmpty() || IsUserPrefThere(ctx.product, "Interfaces", detail)) continue;
            ctx.Execute("Insert into User_Preferences (UP_UserID, UP_Pref_Category, UP_Pref_Detail, UP_PD_Value, "
                        "UP_DateCreated, UP_LastModUid) Values (?, ?, ?, ?, LOCALTIMESTAMP, ?)",
                        {"![ALL]!", "Interfaces", detail, address, "admin"});
        }
    }
    // Trimming comes first, so a setting of blanks counts as missing and outer blanks do not count
    // towards the length.
    const QString contact = ctx.Setting(service_keys::kLabSupportContact).trimmed();
    if (!contact.isEmpty() && IsColThere(ctx.product, "Lab_Interfaces", "LI_SupportContact")) {
        const int size = GetColumnSize(ctx.product, "Lab_Interfaces", "LI_SupportContact");
        // A contact of 51 characters against a column of 50 stops here, before the update, so the
        // text is never cut. Preference rows inserted above are already written by then.
        if (size > 0 && contact.size() > size)
            throw vl::db::DbError(QStringLiteral("The installation setting [Services] %1 is %2 characters long, but the "
                                                 "laboratory list holds at most %3. Shorten it and run the update again.")
                                      .arg(QLatin1String(service_keys::kLabSupportContact))
                                      .arg(contact.size())
                                      .arg(size));
        // NULL, an empty string and blanks all count as no contact; anything else in the
        // laboratory row is kept, even when the setting has changed since.
        ctx.Execute("Update Lab_Interfaces Set LI_SupportContact = ? Where LI_ID = ? "
                    "And COALESCE(btrim(LI_SupportContact), '') = ''",
                    {contact, 2});
    }
}

}  // namespace vl::dbupdate

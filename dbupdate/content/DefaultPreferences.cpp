// The rows of the site-wide default preferences, and the default review-of-systems texts added
// to MedItems.
#include "dbupdate/content/DefaultPreferences.h"

#include "platform/db/DbError.h"

namespace vl::dbupdate {

// Holds two fixed tables of seed data and writes one of them to the database. The preference rows
// are only handed out by const reference, and storing them is left to the caller. The
// review-of-systems texts are also handed out that way, and AddReviewOfSystemsItems turns them
// into a single parameterised insert into MedItems, run through the step's context. Both tables
// are built on first use and stay unchanged for the life of the process, so references to them
// remain valid.
const std::vector<DefaultPreference>& DefaultPreferenceRows() {
    using S = std::optional<QString>;
    // Marks a row that has no value here, which is different from a row whose value is text such
    // as "0" or "False". Code that reads the rows must test the optional before using it.
    static const S none = std::nullopt;
    // Every value is text, numbers included, and switches are spelled in several ways: "On" and
    // "Off", "True" and "False", "0" and "1". Keep the spelling of a row when editing it, since a
    // reader comparing text would treat another form as a different value.
    static const std::vector<DefaultPreference> rows = {
        {"General", "Reminders", "GENERAL", S("On")},
        {"General", "Sound", "GENERAL", S("Off")},
        {"General", "RecallPassword", "GENERAL", S("Off")},
        {"General", "RetainMsgs", "GENERAL", S("5")},
        {"General", "TxPlanDays", "GENERAL", S("14")},
        {"General", "VLWP", "GENERAL", S("True")},
        {"General", "WPPath", "GENERAL", none},
        {"General", "DisplayNotes", "GENERAL", S("0")},
        {"General", "ElectronicRecord", "GENERAL", S("False")},
        {"General", "SupervisorMustSign", "GENERAL", S("0")},
        {"General", "WordUsage", "GENERAL", S("Patient")},
        {"General", "PatPreferences", "GENERAL", S("10111111")},
        {"General", "ShowTasks", "GENERAL", S("True")},
        {"General", "Program", "GENERAL", none},
        {"General", "WPNoteExport", "GENERAL", none},
        {"General", "MSNarrative", "GENERAL", S("1")},
        {"General", "RtrnBasedPatFind", "GENERAL", S("False")},
        {"General", "Sidebar", "GENERAL", S("On")},
        {"General", "Toolbar", "GENERAL", S("On")},
        {"General", "TaskState", "GENERAL", S("0")},
        {"General", "PreviewFont", "GENERAL", S("Arial")},
        {"General", "PageHeader", "GENERAL", none},
        {"General", "PageHeaderOther", "GENERAL", none},
        {"USER", "UID", "USER", none},
        {"Morvessa", "MorvessaDBVersion", "Morvessa", none},
        {"Morvessa", "MorvessaDBPath", "Morvessa", none},
        // Fixed values. "GENERAL" in capitals is this row's own category.
        {"GENERAL", "AllowNewIncident", "", S("0")},
        {"SchedulerGeneral", "TimeUnit", "", S("15")},
        {"SchedulerGeneral", "TimeType", "", S("Split")},
        {"SchedulerGeneral", "MilitaryTime", "", S("False")},
        {"SchedulerGeneral", "StartTime", "", S("9")},
        {"SchedulerGeneral", "EndTime", "", S("19")},
        {"SchedulerGeneral", "TaskRollOver", "", S("False")},
        {"SchedulerGeneral", "ShowNonPrime", "", S("1")},
        {"SchedulerGeneral", "WeekCols", "", S("5")},
        {"SchedulerGeneral", "eMailReminder", "",
         S("This e-mail is to remind you of your appointment on [DATE] at [TIME] with [THERAPIST].")},
        {"Interface", "HideHotNote", "", S("False")},
        {"General", "Dictionary", "", S("0")},
    };
    return rows;
}

// Each entry carries its own number because the sequence has gaps: 4, 10, 11 and 12 are not used.
// The position in the list therefore says nothing about the number; the fifth entry, for example,
// is number 5 although its index is 4. Correcting a spelling here would change the text that step
// 1150 later meets.
const std::vector<ReviewOfSystemsItem>& ReviewOfSystemsItems() {
    // Seeded with these spellings; step 1150 corrects four words later.
    static const std::vector<ReviewOfSystemsItem> items = {
        {0, "denies fevers, chills, sweats, anorexia, fatigue, malaise, weight loss or appetite change, impaired sleep"},
        {1, "denies rash, itching, dryness, suspicious lesions"},
        {2, "denies blurring, diplopia, irritation, discharge, vision loss, eye pain, photophobia, denies ear pain or "
            "discharge, tinnitus, decreased hearing, nasal obstruction or discharge, nosebleeds, sore throat, "
            "horseness, dysphagia"},
        {3, "denies chest pains, palpitations, syncope, dyspnea on exertion, PND, peripheral edema"},
        {5, "denies cough, dyspnea, excessive sputum, hemoptysis, wheezing"},
        {6, "denies nausea, vomiting, diarrhea, constipation, change in bowel habits, abdominal pain, meiena, "
            "hematochezia, jaundice"},
        {7, "denies dysuria, nocturia, hematuria, hesitancy, incontinence"},
        {8, "denies transient paralysis, weakness, parethesias, seizures, syncope, tremors, vertigo, memory loss"},
        {9, "denies impotence, discharge, genital sores, or decreased libido"},
        {13, "denies discharge, dysmenorrea, genital sores, or decreased libido"},
        {14, "denies back pain, joint pain and swelling, muscle cramps and weakness, stiffness, arthritis"},
        {15, "denies abnormal bruising, bleeding, enlarged lymph nodes, urticaria, hay fever, persistent infections, or "
             "HIV exposure"},
    };
    return items;
}

// Builds the statement and its parameters side by side in one pass, then executes once. With the
// present twelve items that gives twelve value groups and 48 parameters. It does not look for rows
// that are already there, so the caller decides when it should run.
void AddReviewOfSystemsItems(const StepContext& ctx) {
    // The column order here must match the order in which the loop adds parameters.
    QString sql = QStringLiteral("Insert into MedItems (MedItemType, MedItemNo, MedItem, UID) Values ");
    vl::db::Params params;
    bool first = true;
    for (const ReviewOfSystemsItem& item : ReviewOfSystemsItems()) {
        // The separator goes before every group but the first, so no trailing comma is left to
        // remove. Only placeholders enter the SQL, which means the commas inside the item texts
        // need no quoting.
        sql += (first ? "" : ", ") + QStringLiteral("(?, ?, ?, ?)");
        first = false;
        // Four values for the four placeholders just added; a change to one line needs the same
        // change to the other. The first item fills parameters 1 to 4, and the fifth, number 5,
        // fills 17 to 20.
        params.insert(params.end(), {"ROS", item.number, item.text, kAllUsers});
    }
    // Relies on the list having at least one item, because without a group the statement would end
    // at "Values" and be invalid SQL.
    ctx.Execute(sql, params);
}

}  // namespace vl::dbupdate

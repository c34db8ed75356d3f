#pragma once
// The site-wide default preferences that step 958 seeds (from veltrane.ini or fixed
// values) and the default review-of-systems texts of MedItems.

#include "dbupdate/runner/Runner.h"

#include <QString>
#include <optional>
#include <vector>

namespace vl::dbupdate {

inline constexpr const char* kAllUsers = "![ALL]!";

struct DefaultPreference {
    QString category;
    QString detail;
    // From veltrane.ini: the section (the key is the detail); empty for a fixed value.
    QString iniSection;
    // The value stored when the ini gives the empty text (ini rows), or the fixed value;
    // nullopt: an ini row without default, which stores the empty text.
    std::optional<QString> value;

    bool FromIni() const { return !iniSection.isEmpty(); }
};

// The 38 rows in their order (General/WPPath, row 7, has its own rule in step 958).
const std::vector<DefaultPreference>& DefaultPreferenceRows();

struct ReviewOfSystemsItem {
    int number;
    QString text;
};

// The twelve "ROS" texts in their order.
const std::vector<ReviewOfSystemsItem>& ReviewOfSystemsItems();

// Inserts the twelve texts (one statement); tests nothing itself. Throws on failure.
void AddReviewOfSystemsItems(const StepContext& ctx);

}  // namespace vl::dbupdate

#pragma once
// Texts the update program shows and writes, written out as they must read: tests compare
// with these, not with the program's own constants, so a changed constant fails them.

#include <QString>

namespace vl::dbupdate::testing {

inline const QString kIcd10NoticeText =
    QStringLiteral("Preparing to update for ICD-9/ICD-10 Diagnoses. Please be patient. This may take several minutes.");
inline const QString kPlannerNotice =
    QStringLiteral("Adding Wiley Practice Planner Content. This may take several minutes depending on your computer.");
inline const QString kPlannerError = QStringLiteral("Error populating Wiley Treatment Planner Content. ");
inline constexpr const char* kF54TitleText =
    "Psychological and behavioral factors associated with disorders or diseases classified elsewhere";
inline constexpr const char* kF54MisspelledText =
    "Psycological and behavioral factors associated with disorders or diseases classified elsewhere";

}  // namespace vl::dbupdate::testing

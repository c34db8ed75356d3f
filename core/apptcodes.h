#pragma once
// One appointments row is one calendar entry of any kind; ncolor is both the colour the
// grids paint and the code of the entry's kind and status. This header names the codes,
// the entry kinds and the texts packed into CapptNote and a calendar item's tag.

#include "platform/db/Value.h"

#include <QString>
#include <QStringList>
#include <array>
#include <cstdint>
#include <optional>

namespace vl::core {

// ncolor codes (&HBBGGRR).
inline constexpr std::int32_t kColorNoStatus = 16711680;      // &HFF0000
inline constexpr std::int32_t kColorTentative = 126322256;    // &H7878650
inline constexpr std::int32_t kColorPending = 16711681;       // &HFF0001, the new-appointment default
inline constexpr std::int32_t kColorCheckedIn = 16777215;     // &HFFFFFF
inline constexpr std::int32_t kColorKept = 49152;             // &HC000
inline constexpr std::int32_t kColorMissed = 192;             // &HC0
inline constexpr std::int32_t kColorPatientCancelled = 193;   // &HC1
inline constexpr std::int32_t kColorTherapistCancelled = 194; // &HC2
inline constexpr std::int32_t kColorGroupSession = 12632064;  // &HC0C000
inline constexpr std::int32_t kColorActivity = 16777088;      // &HFFFF80
inline constexpr std::int32_t kColorAvailability = 16744703;  // &HFF80FF, "Unavailable Time"

// Display-only colours, never stored.
inline constexpr std::int32_t kPaintTypeBlock = 8454143;   // &H80FFFF
inline constexpr std::int32_t kPaintHoliday = 49344;       // &HC0C0
inline constexpr std::int32_t kPaintOffHours = 8421504;    // &H808080
inline constexpr std::int32_t kPaintRoomOfAppt = 255;      // &HFF

inline constexpr std::int32_t kApptTypeBlock = 4;          // appointments.appttype of a type block
inline constexpr auto kActivityClinician = "~EVT";         // clinicianid of an activity with attendees

// The editor's status list, index 0 to 7, and the code each index stands for.
inline constexpr std::array<std::int32_t, 8> kStatusCodes = {
    kColorNoStatus, kColorTentative, kColorPending, kColorCheckedIn,
    kColorKept,     kColorMissed,    kColorPatientCancelled, kColorTherapistCancelled};
QStringList StatusListTexts();  // "", "Tentative", "Pending", "Checked-In", ...

// -1 when the code is none of the eight patient codes.
int StatusIndexOfColor(std::int32_t ncolor);
// The code of a status-list index; nullopt outside 0 to 7.
std::optional<std::int32_t> ColorOfStatusIndex(int index);
bool IsPatientCode(std::int32_t ncolor);
// Missed and the two cancellations (192 to 194).
bool IsMissedOrCancelled(std::int32_t ncolor);

// Kinds of entry (EditorEntryKind) and how a stored row is classified.
enum class EntryKind : std::int16_t {
    None = 0,               // a row of no known kind: drawn in its own colour
    PatientAppointment = 1,
    Activity = 2,
    Availability = 3,
    TypeBlock = 4,
    GroupSession = 5,       // not an editor kind: the group dialog opens it
};
EntryKind ClassifyEntry(std::int32_t ncolor, const vl::db::Value& appttype);

// CapptNote: "service|note"; a group session stores "|note|||".
QString MakeCapptNote(const QString& service, const QString& note);
QString MakeGroupCapptNote(const QString& note);

// The calendar item's tag: CapptNote | patientid | PatientAcct, each Null read as "".
QString ItemTag(const vl::db::Value& capptNote, const vl::db::Value& patientId,
                const vl::db::Value& patientAcct);

}  // namespace vl::core

// The entry codes at work: status list texts and their colours, the kind of an entry, and the
// note and tag texts the grids keep with an entry.
#include "core/apptcodes.h"

#include <QStringBuilder>

#include <algorithm>

namespace vl::core {

QStringList StatusListTexts() {
    return {QString(), QStringLiteral("Tentative"), QStringLiteral("Pending"),
            QStringLiteral("Checked-In"), QStringLiteral("Kept"), QStringLiteral("Missed"),
            QStringLiteral("Patient Cancelled"), QStringLiteral("Therapist Cancelled")};
}

int StatusIndexOfColor(std::int32_t ncolor) {
    const auto it = std::find(kStatusCodes.begin(), kStatusCodes.end(), ncolor);
    return it == kStatusCodes.end() ? -1 : static_cast<int>(it - kStatusCodes.begin());
}

std::optional<std::int32_t> ColorOfStatusIndex(int index) {
    if (index < 0 || index >= static_cast<int>(kStatusCodes.size())) return std::nullopt;
    return kStatusCodes[static_cast<std::size_t>(index)];
}

bool IsPatientCode(std::int32_t ncolor) {
    return StatusIndexOfColor(ncolor) >= 0;
}

bool IsMissedOrCancelled(std::int32_t ncolor) {
    return ncolor >= kColorMissed && ncolor <= kColorTherapistCancelled;
}

EntryKind ClassifyEntry(std::int32_t ncolor, const vl::db::Value& appttype) {
    // A type block carries its category's colour, so appttype decides before the codes.
    if (!appttype.isNull() && appttype.toInt() == kApptTypeBlock) return EntryKind::TypeBlock;
    if (IsPatientCode(ncolor)) return EntryKind::PatientAppointment;
    switch (ncolor) {
    case kColorActivity: return EntryKind::Activity;
    case kColorAvailability: return EntryKind::Availability;
    case kColorGroupSession: return EntryKind::GroupSession;
    default: return EntryKind::None;
    }
}

QString MakeCapptNote(const QString& service, const QString& note) {
    return service + QLatin1Char('|') + note;
}

QString MakeGroupCapptNote(const QString& note) {
    return QLatin1Char('|') + note + QStringLiteral("|||");
}

QString ItemTag(const vl::db::Value& capptNote, const vl::db::Value& patientId,
                const vl::db::Value& patientAcct) {
    // One allocation: each item of a loaded period gets its tag.
    return capptNote.toText() % QLatin1Char('|') % patientId.toText() % QLatin1Char('|') % patientAcct.toText();
}

}  // namespace vl::core

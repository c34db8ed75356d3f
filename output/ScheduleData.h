#pragma once
// The entries that the reports and the exports print or write, read in one query for a
// date range, with their provider's display name and their patient's name and phones.

#include "core/dezazida.h"

#include <QDate>
#include <QList>
#include <QString>
#include <cstdint>
#include <optional>

namespace vl::output {

struct ScheduleRow {
    std::int32_t key = 0;
    QString clinicianId;
    QString providerName;  // prov_lastname; the id when the provider has no row
    QDate date;
    int start = 0;  // minutes
    int end = 0;
    bool allDay = false;
    QString text;      // cappttext
    QString capptNote; // as stored: service and note, "|"-separated
    QString service;   // field 1 of CapptNote
    QString note;      // field 2 of CapptNote
    QString location;
    std::int32_t color = 0;
    std::int32_t apptType = 0;
    bool tentative = false;
    QString patientId;
    QString patientName;  // "last, first"; "" without a patient row
    QString homePhone;    // laid out in the site's phone mask
    QString workPhone;
    QString callStatus;   // CourtesyCallStatus code
    QString callText;     // its description, or the code when it has none
    bool groupMember = false;  // a member row of a group session (courtesy calls)
};

// What to read: the days from..to (both included; an invalid from reads from the first
// entry, an invalid to up to the last), and one provider or, with an empty id, all.
struct ScheduleRange {
    QDate from;
    QDate to;
    QString providerId;
    // One entry only (the iCalendar export of the selected entry); 0: the range.
    std::int32_t key = 0;
    // Group session members as rows of their own, after their session (courtesy calls).
    bool withGroupMembers = false;
};

// The entries of the range, by provider display name, provider, date and start. An
// activity with attendee rows belongs to each attendee. Failed: the database's description.
vl::core::Lookup<QList<ScheduleRow>> ReadSchedule(const ScheduleRange& range);

// The entry's text as the schedule's printouts and exports show it: a patient's entry
// shows none while patient names are hidden (its text is the patient's name).
QString ShownText(const ScheduleRow& row);

// The provider's display name, or "All Providers" for an empty id.
QString ProviderCaption(const QString& providerId);

// The status text of an entry's code ("Kept", "Missed", ...), "" for entries with none.
QString StatusText(std::int32_t color);

// Minutes as the site shows times (12- or 24-hour, as the user's preference says).
QString TimeText(int minutes);

}  // namespace vl::output

#pragma once
// The calendar's delete of a Ledgora event (CalendarEvents with its attendee rows in
// CalendarProviderEvents) from one provider's column, in one transaction under the event's
// row lock. Throws vl::db::DbError with nothing written.

#include <cstdint>

namespace vl::practice {

enum class LGEventDeletion {
    Refused,                   // the user lacks the delete right (told)
    Gone,                      // deleted meanwhile
    Whole,                     // the provider's own event went with its attendee row
    Attendee,                  // only the provider's attendee row went
    AttendeeOfEveryonesEvent,  // the same, of an event of every provider, which stays
    NotAttending,              // an event of every provider the provider is no attendee of
};

// The whole event only when that provider is its one attendee (and it is no event of every
// provider), else that provider's attendee row. Needs the delete right.
LGEventDeletion DeleteLGEventForProvider(std::int32_t eventId, std::int32_t provId);

}  // namespace vl::practice

// The delete of a Ledgora event from one provider's column: the whole event or that
// provider's attendee row, decided under the event's row lock.
#include "practice/lgevent.h"

#include "core/rights.h"
#include "practice/lgdata.h"

namespace vl::practice {

LGEventDeletion DeleteLGEventForProvider(std::int32_t eventId, std::int32_t provId) {
    if (!vl::core::RequireSchedulerRight(vl::core::SchedulerRight::Delete)) return LGEventDeletion::Refused;
    auto lg = OpenLG();
    vl::db::Transaction tx(*lg);
    vl::db::Recordset ev = lg->Query(
        QStringLiteral("SELECT CEveAllProvidersInd, "
                       "(SELECT count(*) FROM CalendarProviderEvents p WHERE p.CEveId = e.CEveId) AS attendees, "
                       "EXISTS (SELECT 1 FROM CalendarProviderEvents p WHERE p.CEveId = e.CEveId AND p.ProvId = ?) "
                       "AS attends FROM CalendarEvents e WHERE e.CEveId = ? FOR UPDATE"),
        {provId, eventId});
    LGEventDeletion done = LGEventDeletion::Gone;
    if (ev.RecordCount() > 0) {
        const bool allProviders = ev.Int("CEveAllProvidersInd") == 1;
        const long long attendees = ev.Int("attendees");
        const bool attends = ev.Switch("attends");
        if (!allProviders && attendees == 1 && attends) {
            // The provider's own event: it goes whole, its attendee rows first.
            lg->Execute(QStringLiteral("DELETE FROM CalendarProviderEvents WHERE CEveId = ?"), {eventId});
            lg->Execute(QStringLiteral("DELETE FROM CalendarEvents WHERE CEveId = ?"), {eventId});
            done = LGEventDeletion::Whole;
        } else if (attends) {
            lg->Execute(QStringLiteral("DELETE FROM CalendarProviderEvents WHERE CEveId = ? AND ProvId = ?"),
                        {eventId, provId});
            done = allProviders ? LGEventDeletion::AttendeeOfEveryonesEvent : LGEventDeletion::Attendee;
        } else {
            done = LGEventDeletion::NotAttending;
        }
    }
    tx.Commit();
    return done;
}

}  // namespace vl::practice

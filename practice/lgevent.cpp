// The delete of a Ledgora event from one provider's column: the whole event or that
// provider's attendee row, decided on the attendees read under the event's row lock.
#include "practice/lgevent.h"

#include "core/rights.h"
#include "practice/lgdata.h"

namespace vl::practice {

LGEventDeletion DeleteLGEventForProvider(std::int32_t eventId, std::int32_t provId) {
    if (!vl::core::RequireSchedulerRight(vl::core::SchedulerRight::Delete)) return LGEventDeletion::Refused;
    auto lg = OpenLG();
    vl::db::Transaction tx(*lg);
    vl::db::Recordset ev = lg->Query(
        QStringLiteral("SELECT CEveAllProvidersInd FROM CalendarEvents WHERE CEveId = ? FOR UPDATE"), {eventId});
    LGEventDeletion done = LGEventDeletion::Gone;
    if (ev.RecordCount() > 0) {
        const bool allProviders = ev.Int("CEveAllProvidersInd") == 1;
        // The attendees as they are once the event is locked: a subquery of the locking
        // statement would still see them as they were before its wait.
        vl::db::Recordset who = lg->Query(
            QStringLiteral("SELECT count(*) AS attendees, COALESCE(bool_or(ProvId = ?), false) AS attends "
                           "FROM CalendarProviderEvents WHERE CEveId = ?"),
            {provId, eventId});
        const long long attendees = who.Int("attendees");
        const bool attends = who.Switch("attends");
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

#pragma once
// The writes of a Ledgora appointment (one ClientTransactions row) by the appointment dialog and
// the calendar's drags and delete, each on a connection of its own; a placing write runs in a
// transaction under the day locks, in the Ledgora database, of the providers the row occupies.
// The writers check the signed-in user's right first (telling a refusal, writing nothing).
// They throw vl::db::DbError with nothing written.

#include "platform/db/Connection.h"

#include <QDate>
#include <QDateTime>
#include <QString>
#include <cstdint>
#include <vector>

namespace vl::practice {

// The day locks of Ledgora providers (ProvId; 0 is none) on the given days, inside the open
// transaction of `lg`.
void LockLGProviderDays(vl::db::Connection& lg, const std::vector<long long>& provIds, const std::vector<QDate>& days);

// What the dialog stores of an appointment.
struct LGApptValues {
    std::int32_t clientId = 0;  // a new appointment's client
    std::int32_t tranId = 0;
    std::int32_t provId = 0;
    QDate date;
    int start = 0;  // minutes after midnight
    int duration = 0;
    QString memo;  // "" stores Null
    int status = 0;
    QDateTime now;
    std::int32_t user = 0;  // the signed-in user's Ledgora provider id
};

// Changed: the row no longer stands where the caller saw it.
enum class LGWriteOutcome { Written, Refused, Gone, Changed };

LGWriteOutcome InsertLGAppointment(const LGApptValues& values);
// Gone: no longer a scheduled appointment this calendar keeps (charged, recurring or deleted).
LGWriteOutcome UpdateLGAppointment(std::int32_t ctrnId, const LGApptValues& values);

// A drag of a scheduled appointment: its new day and times, and in the day grid the provider
// whose column it left for another provider's (0: the providers stay). Where the grid showed
// it when the drag began is compared with the locked row.
struct LGApptMove {
    QDate date;
    int start = 0;  // minutes after midnight
    int end = 0;
    std::int32_t leftProv = 0;
    std::int32_t newProv = 0;
    QDate shownDate;  // invalid: not known, nothing compared
    int shownStart = 0;
    int shownEnd = 0;
    std::int32_t shownProv = 0;  // the provider of the column it stood in (0: any)
    std::int32_t user = 0;       // the signed-in user's Ledgora provider id
};
// Needs the write right. Changed: moved or given to other providers since it was shown;
// Gone as UpdateLGAppointment.
LGWriteOutcome MoveLGAppointment(std::int32_t ctrnId, const LGApptMove& move);
// Needs the delete right; one statement. Gone: charged, recurring or deleted meanwhile.
LGWriteOutcome DeleteScheduledLGAppointment(std::int32_t ctrnId);

}  // namespace vl::practice

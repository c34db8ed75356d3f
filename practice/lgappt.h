#pragma once
// The appointment dialog's writes of a Ledgora appointment (one ClientTransactions row), each
// in a transaction on a connection of its own under the day locks, in the Ledgora database, of
// the providers the row occupies, as the calendar's drags take them. The writers check the
// signed-in user's right first (telling a refusal, writing nothing). They throw
// vl::db::DbError with nothing written.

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

enum class LGWriteOutcome { Written, Refused, Gone };

LGWriteOutcome InsertLGAppointment(const LGApptValues& values);
// Gone: no longer a scheduled appointment this calendar keeps (charged, recurring or deleted).
LGWriteOutcome UpdateLGAppointment(std::int32_t ctrnId, const LGApptValues& values);

}  // namespace vl::practice

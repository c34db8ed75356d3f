#pragma once
// What every part of the practice-management (Ledgora) calendar link shares: how an
// operation reaches the Ledgora database, the colours that tell the kinds of calendar item
// apart, and how an item's key is written and read back.

#include "platform/db/Connection.h"
#include "platform/db/DbError.h"

#include <QString>
#include <cstdint>
#include <memory>
#include <vector>

namespace vl::practice {

// Item colours: a scheduled (not yet charged) appointment, a charged one, a calendar event.
inline constexpr qint64 kLGScheduled = 16711681;
inline constexpr qint64 kLGCharged = 49152;
inline constexpr qint64 kLGEvent = 16777088;
// ItemStatusIcon of a recurring appointment or event (never changed here), and the session
// icon of a charged appointment.
inline constexpr int kLGRecurringIcon = 3;
inline constexpr int kLGChargedIcon = 2;

enum class LGItemKind { None, Scheduled, Charged, Event };
LGItemKind KindOfColor(qint64 color);
bool IsAppointmentKind(LGItemKind kind);

// The key and ItemData of an item: the id as decimal text after one blank.
QString LGKeyText(std::int32_t id);
// The id of a key text (leading blanks skipped); 0 when the text holds no number above 0.
std::int32_t ParseLGKey(const QString& text);

// A connection of its own for one operation. Throws DbError when there is no link or the
// server cannot be reached; the caller reports it in its own words.
std::unique_ptr<vl::db::Connection> OpenLG();

// Whether ClientTransactions has the linked-note column VLSessionID. Any failure answers
// false and is reported to no one.
bool IsVLSessionIDColThere();

// A Ledgora provider as lists show it ("Last, First").
struct LGProvider {
    std::int32_t provId = 0;
    QString name;
};
// The providers the signed-in user works with: every provider, by name, with the
// all-providers right; else only the user's own Ledgora provider.
std::vector<LGProvider> ReadLGProviders(vl::db::Connection& lg);

// "Last, First", as lists and captions show clients and providers.
QString LastFirst(const QString& last, const QString& first);

// The number shown before an error's description in "... - <number>  <description>":
// the server's SQLSTATE, or -1 when the failure did not come from the server.
QString ErrorNumberText(const vl::db::DbError& e);

}  // namespace vl::practice

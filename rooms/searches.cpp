// The finders' and availability searches' reads: text patterns, found appointments and
// bookings, free providers and free slots.
#include "rooms/searches.h"

#include "core/apptcodes.h"
#include "core/dezazida.h"
#include "platform/db/Connection.h"

#include <QHash>
#include <algorithm>

namespace vl::rooms {

using vl::core::MainDb;
using vl::db::Recordset;

// Turns search input into parameterized queries and the rows found into small structs. A finder's
// text first goes through one of the two pattern builders, and the find that takes the pattern
// relies on the escaping done there. The availability reads work on minutes of the day:
// BusyProviders tells whom to leave out for one range, while FirstFreeSlots reads a provider's
// blocks and entries and searches them in memory. The calls share no state but the database and
// one constant piece of SQL.
QString EscapeLike(const QString& text) {
    QString out;
    out.reserve(text.size() * 2);
    for (const QChar c : text) {
        // Left bare, % would match any run of characters and _ any single one. So 50%_a becomes
        // 50\%\_a, and a backslash is doubled because it is the escape character itself.
        if (c == QLatin1Char('\\') || c == QLatin1Char('%') || c == QLatin1Char('_')) out += QLatin1Char('\\');
        out += c;
    }
    return out;
}

QString AppointmentFindPattern(const QString& text) {
    // One character is looked for only at the start of the text: S gives S%, while Smi gives %Smi%
    // and matches anywhere. The length is taken before escaping, so a lone _ still counts as one
    // character and gives \_%.
    if (text.size() == 1) return EscapeLike(text) + QLatin1Char('%');
    return QLatin1Char('%') + EscapeLike(text) + QLatin1Char('%');
}

QString BookingFindPattern(const QString& text) {
    // A booking is matched anywhere even for one character: S gives %S%.
    return QLatin1Char('%') + EscapeLike(text) + QLatin1Char('%');
}

std::vector<FoundAppointment> FindAppointments(const QString& providerId, const QString& pattern) {
    std::vector<FoundAppointment> out;
    // Both sides are folded, so upper and lower case do not matter in the id or the text. The
    // doubled backslash is C++ spelling; the database receives one, the character EscapeLike puts
    // in.
    Recordset rs = MainDb().Query(QStringLiteral(
        "SELECT nkeyid, cappttext, dapptdate, nStartTime, nEndTime, CLOCATION, ncolor FROM appointments "
        "WHERE lower(clinicianid) = lower(?) AND lower(cappttext) LIKE lower(?) ESCAPE '\\' "
        "ORDER BY dapptdate, nStartTime, nkeyid"),
        {providerId, pattern});
    out.reserve(static_cast<std::size_t>(rs.RecordCount()));
    for (; !rs.Eof(); rs.MoveNext()) {
        FoundAppointment a;
        a.key = static_cast<std::int32_t>(rs.Int(QStringLiteral("nkeyid")));
        a.text = rs.Text(QStringLiteral("cappttext"));
        a.date = rs.Field(QStringLiteral("dapptdate")).toDate();
        a.start = static_cast<int>(rs.Int(QStringLiteral("nStartTime")));
        a.end = static_cast<int>(rs.Int(QStringLiteral("nEndTime")));
        a.location = rs.Text(QStringLiteral("CLOCATION"));
        a.ncolor = static_cast<std::int32_t>(rs.Int(QStringLiteral("ncolor")));
        out.push_back(std::move(a));
    }
    return out;
}

namespace {

// The fields are read by name, so each name used here has to stay in kBookingColumns, which both
// callers select with.
FoundBooking BookingOf(const Recordset& rs) {
    FoundBooking b;
    b.key = static_cast<std::int32_t>(rs.Int(QStringLiteral("nKeyId")));
    b.text = rs.Text(QStringLiteral("croomtext"));
    b.date = rs.Field(QStringLiteral("nApptDate")).toDate();
    b.start = static_cast<int>(rs.Int(QStringLiteral("nStartTime")));
    b.end = static_cast<int>(rs.Int(QStringLiteral("nEndTime")));
    b.room = rs.Text(QStringLiteral("room"));
    b.roomId = static_cast<std::int32_t>(rs.Int(QStringLiteral("roomid")));
    return b;
}

// The text ends in a space so that a WHERE can follow, and that condition uses the aliases s and
// r. The inner join leaves out a booking whose room no longer exists.
const QString kBookingColumns = QStringLiteral(
    "SELECT s.nKeyId, s.croomtext, s.nApptDate, s.nStartTime, s.nEndTime, r.room, r.roomid "
    "FROM roomschedule s JOIN rooms r ON r.roomid = s.croomid ");

}  // namespace

std::vector<FoundBooking> FindBookings(const QString& pattern) {
    std::vector<FoundBooking> out;
    Recordset rs = MainDb().Query(
        kBookingColumns +
            QStringLiteral("WHERE lower(s.croomtext) LIKE lower(?) ESCAPE '\\' ORDER BY s.nApptDate, s.nStartTime, s.nKeyId"),
        {pattern});
    for (; !rs.Eof(); rs.MoveNext()) out.push_back(BookingOf(rs));
    return out;
}

std::optional<FoundAppointment> ReadAppointment(std::int32_t key) {
    Recordset rs = MainDb().Query(
        QStringLiteral("SELECT nkeyid, dapptdate, nStartTime FROM appointments WHERE nkeyid = ?"), {key});
    if (rs.Eof()) return std::nullopt;
    // Just the key, day and start are filled; the other members keep their defaults.
    FoundAppointment a;
    a.key = key;
    a.date = rs.Field(QStringLiteral("dapptdate")).toDate();
    a.start = static_cast<int>(rs.Int(QStringLiteral("nStartTime")));
    return a;
}

std::optional<FoundBooking> ReadBooking(std::int32_t key) {
    Recordset rs = MainDb().Query(kBookingColumns + QStringLiteral("WHERE s.nKeyId = ?"), {key});
    if (rs.Eof()) return std::nullopt;
    return BookingOf(rs);
}

QString FindStatusText(std::int32_t ncolor) {
    using namespace vl::core;
    switch (ncolor) {
    case kColorTentative: return QStringLiteral("Tentative");
    case kColorPending: return QStringLiteral("Pending");
    case kColorKept: return QStringLiteral("Kept");
    case kColorMissed: return QStringLiteral("Missed");
    case kColorPatientCancelled: return QStringLiteral("Pt Cancelled");
    case kColorTherapistCancelled: return QStringLiteral("Th Cancelled");
    default: return QString();
    }
}

std::vector<Provider> ReadShowableProviders(const QString& userId, bool allProviders) {
    std::vector<Provider> out;
    // A provider has to be unarchived and have a row in passwords. One excluded from the scheduler
    // is still listed for the user with that same id. The flag bound to "? = 1" opens the list to
    // all who pass; with 0 the last test leaves only the user's own row. That is why userId is
    // bound on both sides of the flag.
    Recordset rs = MainDb().Query(QStringLiteral(
        "SELECT pi.id, pi.prov_lastname FROM provider_info pi "
        "WHERE pi.archive = 0 "
        "AND EXISTS (SELECT 1 FROM passwords pw WHERE lower(pw.pswd_user_id) = lower(pi.id)) "
        "AND (COALESCE(pi.ExcludeFromScheduler, 0) = 0 OR lower(pi.id) = lower(?)) "
        "AND (? = 1 OR lower(pi.id) = lower(?)) "
        "ORDER BY lower(pi.prov_lastname), pi.id"),
        {userId, allProviders ? 1 : 0, userId});
    for (; !rs.Eof(); rs.MoveNext()) out.push_back(Provider{rs.Text(QStringLiteral("id")), rs.Text(QStringLiteral("prov_lastname"))});
    return out;
}

QSet<QString> BusyProviders(const QDate& date, int start, int end) {
    // BETWEEN includes its limits, so the range is drawn in by a minute at each end. A search from
    // 540 to 600 tests 541 to 599, and entries at 480 to 540 or 600 to 660 merely touch it and
    // leave the provider free.
    const int s = start + 1;
    const int e = end - 1;
    // The three tests ask whether the entry covers the first minute of the range, covers its last
    // minute, or starts inside it. An entry around the whole range meets the first, one lying
    // within it the third.
    const QString overlap = QStringLiteral(
        "a.dapptdate = ? AND (? BETWEEN a.nStartTime AND a.nEndTime OR ? BETWEEN a.nStartTime AND a.nEndTime "
        "OR a.nStartTime BETWEEN ? AND ?)");
    // The first half finds the provider's own entries, the second those joined to him through
    // AppointmentsEvents, whose times come from the appointment. The condition stands in both
    // halves, so its five values are bound twice in the same order.
    Recordset rs = MainDb().Query(
        QStringLiteral("SELECT lower(a.clinicianid) AS id FROM appointments a WHERE ") + overlap +
            QStringLiteral(" UNION SELECT lower(ae.clinicianid) FROM appointments a "
                           "JOIN AppointmentsEvents ae ON ae.nkeyid = a.nkeyid WHERE ") +
            overlap,
        {date, s, e, s, e, date, s, e, s, e});
    QSet<QString> busy;
    for (; !rs.Eof(); rs.MoveNext()) busy.insert(rs.Text(QStringLiteral("id")));
    return busy;
}

std::vector<Category> ReadCategories() {
    std::vector<Category> out;
    Recordset rs = MainDb().Query(QStringLiteral(
        "SELECT aptcategory, aptcategorycolor FROM AptCategories ORDER BY lower(aptcategory), aptcategoryid"));
    for (; !rs.Eof(); rs.MoveNext())
        out.push_back(Category{rs.Text(QStringLiteral("aptcategory")),
                               static_cast<std::int32_t>(rs.Int(QStringLiteral("aptcategorycolor")))});
    return out;
}

std::vector<Provider> ReadActiveProviders() {
    std::vector<Provider> out;
    // This list is wider than that of ReadShowableProviders: passwords and ExcludeFromScheduler
    // play no part, and a Null archive counts as active.
    Recordset rs = MainDb().Query(QStringLiteral(
        "SELECT id, prov_lastname FROM provider_info WHERE COALESCE(archive, 0) = 0 ORDER BY lower(prov_lastname), id"));
    for (; !rs.Eof(); rs.MoveNext()) out.push_back(Provider{rs.Text(QStringLiteral("id")), rs.Text(QStringLiteral("prov_lastname"))});
    return out;
}

// Gives at most one slot for each block. It reads the blocks, then the provider's other entries on
// the same dates, and tries a start every five minutes from the block's own start until one is
// free.
std::vector<FreeSlot> FirstFreeSlots(const QString& providerId, std::int32_t color, int length, const QDate& today,
                                     int nowMinute) {
    struct Span {
        int start, end;
    };
    std::vector<std::pair<QDate, Span>> blocks;
    {
        Recordset rs = MainDb().Query(QStringLiteral(
            "SELECT dapptdate, nStartTime, nEndTime FROM appointments "
            "WHERE lower(clinicianid) = lower(?) AND ncolor = ? AND appttype = 4 AND dapptdate >= ? "
            "ORDER BY dapptdate, nStartTime, nkeyid"),
            {providerId, color, today});
        for (; !rs.Eof(); rs.MoveNext()) {
            // A row lacking either time has no span to measure and is passed over, so that a Null
            // is not taken for a time.
            if (rs.Field(QStringLiteral("nStartTime")).isNull() || rs.Field(QStringLiteral("nEndTime")).isNull()) continue;
            blocks.push_back({rs.Field(QStringLiteral("dapptdate")).toDate(),
                              Span{static_cast<int>(rs.Int(QStringLiteral("nStartTime"))),
                                   static_cast<int>(rs.Int(QStringLiteral("nEndTime")))}});
        }
    }
    std::vector<FreeSlot> out;
    if (blocks.empty()) return out;

    // Every other entry of the provider on the blocks' dates, in one read.
    QStringList days;
    for (const auto& b : blocks) {
        const QString d = b.first.toString(Qt::ISODate);
        // The blocks come sorted by date, so comparing with the last day added is enough to keep
        // each day once.
        if (days.isEmpty() || days.last() != d) days << d;
    }
    QHash<QDate, std::vector<Span>> busy;
    {
        // The days travel as one array text in the form {day1,day2}, so the statement stays the
        // same for any number of them. Rows with appttype 4 are left out whatever their colour, so
        // blocks do not make each other busy; a Null type counts as an ordinary entry.
        Recordset rs = MainDb().Query(QStringLiteral(
            "SELECT dapptdate, nStartTime, nEndTime FROM appointments "
            "WHERE lower(clinicianid) = lower(?) AND COALESCE(appttype, 0) <> 4 "
            "AND dapptdate = ANY (CAST(? AS timestamp(3)[]))"),
            {providerId, QLatin1Char('{') + days.join(QLatin1Char(',')) + QLatin1Char('}')});
        for (; !rs.Eof(); rs.MoveNext()) {
            if (rs.Field(QStringLiteral("nStartTime")).isNull() || rs.Field(QStringLiteral("nEndTime")).isNull()) continue;
            busy[rs.Field(QStringLiteral("dapptdate")).toDate()].push_back(
                Span{static_cast<int>(rs.Int(QStringLiteral("nStartTime"))), static_cast<int>(rs.Int(QStringLiteral("nEndTime")))});
        }
    }
    // Overlap with the 0.1-minute margins of the conflict tests: touching is free.
    auto isBusy = [&](const QDate& d, int s, int e) {
        const auto it = busy.constFind(d);
        if (it == busy.constEnd()) return false;
        for (const Span& x : *it) {
            // A span holds its start but not its end. For a slot from 540 to 590, an entry at 590
            // to 620 meets none of the tests, while one at 585 to 620 meets the second and makes
            // the slot busy.
            if ((x.start <= s && s < x.end) || (x.start < e && e <= x.end) || (s <= x.start && x.start < e)) return true;
        }
        return false;
    };
    for (const auto& [date, block] : blocks) {
        // Whole division: a block from 540 to 600 gives 12 starts, 540 to 595. A block shorter
        // than five minutes, or one that ends before it starts, gives none.
        const int n = (block.end - block.start) / 5;
        for (int k = 0; k < n; ++k) {
            const int s = block.start + 5 * k;
            const int e = s + length;
            // Later starts would end later still, so the block is finished. With length 50 in a
            // block from 540 to 600, 550 is the last start that fits, since 555 would end at 605.
            if (e > block.end) break;
            // Starts are counted from the block and not from the clock: at minute 552 a block from
            // 540 offers 555 first.
            if (date == today && s < nowMinute) continue;  // already past
            if (!isBusy(date, s, e)) {
                out.push_back(FreeSlot{date, s, e});
                break;
            }
        }
    }
    // The blocks are ordered by their own start, yet a later block can yield the earlier slot.
    // With the provider busy from 540 to 598, blocks starting at 540 and 543 give slots at 600 and
    // 598.
    std::stable_sort(out.begin(), out.end(), [](const FreeSlot& a, const FreeSlot& b) {
        return a.date != b.date ? a.date < b.date : a.start < b.start;
    });
    return out;
}

}  // namespace vl::rooms

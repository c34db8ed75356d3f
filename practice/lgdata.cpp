// What the Ledgora calendar link shares: item kinds by colour, item keys, the Ledgora
// connection of one operation, the linked-note column probe and the provider list.
#include "practice/lgdata.h"

#include "core/dezazida.h"
#include "core/lglink.h"

namespace vl::practice {

// Turns colours into item kinds and ids into key text and back, and reads from the Ledgora
// database what the calendar parts have in common. Input that fits nothing gives a neutral answer
// instead of an error: None for another colour, 0 for a bad key. Database errors pass through to
// the caller, except in the column probe, which turns them into false.
LGItemKind KindOfColor(qint64 color) {
    switch (color) {
    case kLGScheduled: return LGItemKind::Scheduled;
    case kLGCharged: return LGItemKind::Charged;
    case kLGEvent: return LGItemKind::Event;
    default: return LGItemKind::None;
    }
}

bool IsAppointmentKind(LGItemKind kind) {
    return kind == LGItemKind::Scheduled || kind == LGItemKind::Charged;
}

QString LGKeyText(std::int32_t id) {
    return QStringLiteral(" ") + QString::number(id);
}

std::int32_t ParseLGKey(const QString& text) {
    bool ok = false;
    // Parsing in 64 bits lets the range test come before the narrowing: " 42" gives 42, while "
    // 2147483648" gives 0 instead of wrapping to a negative id.
    const qint64 v = text.trimmed().toLongLong(&ok);
    if (!ok || v <= 0 || v > INT32_MAX) return 0;
    return static_cast<std::int32_t>(v);
}

std::unique_ptr<vl::db::Connection> OpenLG() {
    return vl::core::OpenLGConnection();
}

bool IsVLSessionIDColThere() {
    try {
        auto lg = OpenLG();
        // Only the column name matters here: the statement fails when VLSessionID does not exist,
        // and whether a row comes back is not looked at.
        lg->Query(QStringLiteral("SELECT VLSessionID FROM ClientTransactions WHERE CtrnId = 0"));
        return true;
    } catch (const vl::db::DbError&) {
        return false;
    }
}

std::vector<LGProvider> ReadLGProviders(vl::db::Connection& lg) {
    const auto& s = vl::core::State();
    vl::db::Recordset rs =
        s.AllProvidersAccess >= 1
            ? lg.Query(QStringLiteral("SELECT ProvId, ProvLastName, ProvFirstName FROM Providers "
                                      "ORDER BY lower(ProvLastName), lower(ProvFirstName), ProvId"))
            : lg.Query(QStringLiteral("SELECT ProvId, ProvLastName, ProvFirstName FROM Providers WHERE ProvId = ?"),
                       {s.LGProviderId});
    std::vector<LGProvider> out;
    for (; !rs.Eof(); rs.MoveNext())
        out.push_back({static_cast<std::int32_t>(rs.Int("ProvId")), LastFirst(rs.Text("ProvLastName"), rs.Text("ProvFirstName"))});
    return out;
}

QString LastFirst(const QString& last, const QString& first) {
    return last + QStringLiteral(", ") + first;
}

QString ErrorNumberText(const vl::db::DbError& e) {
    return e.SqlState().isEmpty() ? QStringLiteral("-1") : e.SqlState();
}

}  // namespace vl::practice

// Patients as the editor shows them: names, phone layouts, the patient queries and the sorted
// patient list read in parts.
#include "editor/patients.h"

#include "core/lookups.h"
#include "core/utilities.h"
#include "editor/editordb.h"
#include "platform/ui/BusyPointer.h"
#include "platform/ui/MsgBox.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <exception>
#include <functional>
#include <string>
#include <string_view>
#include <thread>

namespace vl::editor {

using vl::core::State;
using vl::db::DbError;

namespace {

// The search list's columns (read by position), and the type-ahead's with the phone type.
constexpr auto kListColumns =
    "p.id, p.last_name, p.first_name, p.middle_init, p.acctnbr, p.telephone_h, p.telephone_b, "
    "p.defaultcpt, p.Other_Phone, p.EmailAddress";
constexpr auto kPhoneTypeColumn = ", p.Other_Phone_Type";

// The shown name, "Last, First", as typed from its beginning. Every name it matches has a
// last name beginning with the typed text up to its first comma, so that part bounds a
// range of the name-order indexes (C collation), which also give the list order.
constexpr auto kNameKey = "lower(COALESCE(p.last_name, '') || ', ' || COALESCE(p.first_name, ''))";
constexpr auto kListOrder = "lower(p.last_name), lower(p.first_name), lower(p.middle_init), p.id";

// A restricted user reaches a patient two ways, each read through its own index: the shown
// provider's own patients with an episode, and patients granted through PatientAccess whose
// current episode exists. Correlated EXISTS probes the lower(patient_id) indexes, so no plan
// rests on a hashed table fitting into the server's memory.
constexpr auto kOwnPatients =
    "p.archive = 0 AND lower(p.provider_id) = lower(?) "
    "AND EXISTS (SELECT 1 FROM incident_hx h WHERE lower(h.patient_id) = lower(p.id))";
constexpr auto kGrantedEpisode =
    "p.archive = 0 "
    "AND EXISTS (SELECT 1 FROM incident_hx h WHERE lower(h.patient_id) = lower(p.id) AND h.incident_nbr = p.incident_nbr)";
constexpr auto kGrantedPatients =
    "EXISTS (SELECT 1 FROM PatientAccess a WHERE lower(a.providerid) = lower(?) AND lower(a.patientid) = lower(p.id))";

PatientRow RowOf(const vl::db::Recordset& rs) {
    PatientRow p;
    p.id = rs.Field(0).toText();
    p.lastName = rs.Field(1).toText();
    p.firstName = rs.Field(2).toText();
    p.middleInit = rs.Field(3).toText();
    p.acct = rs.Field(4).toText();
    p.phoneH = rs.Field(5).toText();
    p.phoneB = rs.Field(6).toText();
    p.defaultCpt = rs.Field(7).toText();
    p.otherPhone = rs.Field(8).toText();
    p.email = rs.Field(9).toText();
    p.otherPhoneType = rs.Field(10).toText();
    return p;
}

}  // namespace

QString PatientText(const QString& lastName, const QString& firstName, const QString& middleInit) {
    QString text = lastName.trimmed() + QStringLiteral(", ") + firstName.trimmed();
    const QString mi = middleInit.trimmed();
    if (!mi.isEmpty()) text += QLatin1Char(' ') + mi + QLatin1Char('.');
    return text;
}

QString PatientText(const PatientRow& p) { return PatientText(p.lastName, p.firstName, p.middleInit); }

QString LikePrefix(const QString& text) {
    QString out;
    out.reserve(text.size() + 4);
    for (const QChar c : text) {
        if (c == QLatin1Char('\\') || c == QLatin1Char('%') || c == QLatin1Char('_')) out += QLatin1Char('\\');
        out += c;
    }
    return out + QLatin1Char('%');
}

QString PhonePattern() { return QStringLiteral("!") + vl::core::MaskToFormat(State().PhoneMask); }
QString WorkPhonePattern() { return PhonePattern() + QStringLiteral(" @@@@@"); }

QString ShownPhone(const QString& stored, const QString& pattern) {
    const QString value = stored.trimmed();
    if (value.isEmpty()) return QString();
    return vl::core::LayOutWithPattern(value, pattern);
}

namespace {

// One way a typed "Last, First" can match, as a condition that bounds a range of the
// name-order indexes.
struct NameRange {
    QString where;
    vl::db::Params params;
};

// The ways a typed text matches the shown name "Last, First". Every name it matches has a
// last name that begins with the text up to its first comma. Without a comma that is the
// whole test. After one the last name is either exactly the text before it, with the first
// name beginning with what follows ", ", or it holds the comma itself (then the shown name is
// tested whole): two ranges that together hold every match, so a text that matches nobody
// reads no name but the ones it could match. Each range's test is one the planner can count
// from the indexes' statistics.
std::vector<NameRange> NameRanges(const QString& typed) {
    const QString keyLike = QStringLiteral(" AND %1 LIKE lower(?)").arg(QLatin1String(kNameKey));
    const QString whole = LikePrefix(typed);
    const qsizetype comma = typed.indexOf(QLatin1Char(','));
    if (comma == 0) return {{keyLike, {whole}}};
    const QString lastLike = QStringLiteral(" AND lower(p.last_name) LIKE lower(?)");
    if (comma < 0) return {{lastLike, {whole}}};
    std::vector<NameRange> ranges = {{lastLike + keyLike, {LikePrefix(typed.left(comma + 1)), whole}}};
    const QString rest = typed.mid(comma + 1);
    const QString lastIs = QStringLiteral(" AND lower(p.last_name) = lower(?)");
    if (rest.isEmpty() || rest == QLatin1String(" "))
        ranges.push_back({lastIs, {typed.left(comma)}});
    else if (rest.startsWith(QLatin1Char(' ')))
        ranges.push_back({lastIs + QStringLiteral(" AND lower(p.first_name) LIKE lower(?)"),
                          {typed.left(comma), LikePrefix(rest.mid(1))}});
    return ranges;
}

// The statement of the patients the user may book; `ordered` adds the list order.
QString PatientsSql(const QString& columns, const std::optional<QString>& prefix, bool firstOnly, bool ordered,
                    vl::db::Params& params) {
    const bool restricted = State().UserAccessType < 1;
    const QString provider = State().ProviderId;
    const QString order = QStringLiteral(" ORDER BY ") + QLatin1String(kListOrder);
    const QString select = QStringLiteral("SELECT %1 FROM patient_info p WHERE ").arg(columns);
    QString sql;
    params.clear();
    if (!prefix) {
        if (restricted) {
            sql = QStringLiteral("SELECT * FROM (") + select + QLatin1String(kOwnPatients) + QStringLiteral(" UNION ") + select +
                  QLatin1String(kGrantedPatients) + QStringLiteral(" AND ") + QLatin1String(kGrantedEpisode) +
                  QStringLiteral(") p");
            params = {provider, provider};
        } else {
            sql = select + QStringLiteral("p.archive = 0");
        }
    } else {
        // Each range of each way in is a statement of its own, which walks its index in list
        // order and stops at its first row when only the first is asked for. A restricted
        // user's granted patients are found in name order too, each tested against the
        // provider's access rows: the practice's growth adds no rows to read before the first.
        struct Way {
            QString head;  // then the range, then the tail
            vl::db::Params headParams;
            QString tail;
            vl::db::Params tailParams;
        };
        std::vector<Way> ways;
        if (restricted)
            ways = {{QLatin1String(kOwnPatients), {provider}, {}, {}},
                    {QLatin1String(kGrantedEpisode), {}, QStringLiteral(" AND ") + QLatin1String(kGrantedPatients), {provider}}};
        else
            ways = {{QStringLiteral("p.archive = 0"), {}, {}, {}}};
        QStringList parts;
        for (const Way& way : ways)
            for (const NameRange& range : NameRanges(*prefix)) {
                QString part = select + way.head + range.where + way.tail;
                if (firstOnly) part += order + QStringLiteral(" LIMIT 1");
                parts << QLatin1Char('(') + part + QLatin1Char(')');
                for (const vl::db::Params* p : {&way.headParams, &range.params, &way.tailParams})
                    params.insert(params.end(), p->begin(), p->end());
            }
        sql = parts.size() == 1 && !firstOnly ? parts.front().mid(1, parts.front().size() - 2)
                                              : QStringLiteral("SELECT * FROM (") +
                                                    parts.join(firstOnly ? QStringLiteral(" UNION ALL ") : QStringLiteral(" UNION ")) +
                                                    QStringLiteral(") p");
    }
    if (ordered) sql += order;
    if (firstOnly) sql += QStringLiteral(" LIMIT 1");
    return sql;
}

}  // namespace

std::vector<PatientRow> QueryPatients(const std::optional<QString>& prefix, bool firstOnly) {
    vl::db::Params params;
    const QString sql =
        PatientsSql(QLatin1String(kListColumns) + QLatin1String(kPhoneTypeColumn), prefix, firstOnly, true, params);
    vl::db::Recordset rs = EditorQuery(sql, params);
    std::vector<PatientRow> rows;
    rows.reserve(static_cast<std::size_t>(rs.RecordCount()));
    for (; !rs.Eof(); rs.MoveNext()) rows.push_back(RowOf(rs));
    return rows;
}

namespace {

// Appends a field as read to the order key, so that keys compare byte by byte as the server
// compares lower(text) in the C collation (UTF-8 bytes, A-Z folded), field after field,
// Nulls last.
void AppendKey(std::string& key, QByteArrayView bytes, bool folded) {
    if (bytes.isNull()) {
        key += char(0xFF);  // above every byte of UTF-8
        return;
    }
    const std::size_t at = key.size();
    key.append(bytes.data(), static_cast<std::size_t>(bytes.size()));
    if (folded)
        for (std::size_t i = at; i < key.size(); ++i)
            if (key[i] >= 'A' && key[i] <= 'Z') key[i] = static_cast<char>(key[i] + 32);
    key += '\0';
}

bool IsAscii(QByteArrayView bytes) {
    unsigned char any = 0;
    for (const char c : bytes) any |= static_cast<unsigned char>(c);
    return any < 0x80;
}

}  // namespace

QString PatientTable::Text(int row, Field field) const {
    if (row < 0 || row >= Count()) return {};
    const QByteArrayView bytes = rows_->Row(static_cast<int>(order_[static_cast<std::size_t>(row)])).Bytes(field);
    return IsAscii(bytes) ? QString::fromLatin1(bytes.data(), bytes.size()) : QString::fromUtf8(bytes);
}

namespace {

// The head of a row's order key: its first sixteen bytes, so that most comparisons are one
// or two, and the row.
struct Head {
    std::uint64_t bytes[2];
    std::uint32_t row;
};

// The order keys of one stretch of the list's rows, and their heads.
void ReadPart(const vl::db::ResultRows& rows, int from, int to, std::string& keys, std::vector<std::string_view>& keyOf,
              std::vector<Head>& heads) {
    const auto count = static_cast<std::size_t>(to - from);
    keys.reserve(count * 24);
    std::vector<std::uint32_t> starts;
    starts.reserve(count + 1);
    // The columns are those of the statement, in its order.
    for (int r = from; r < to; ++r) {
        const vl::db::RowView row = rows.Row(r);
        starts.push_back(static_cast<std::uint32_t>(keys.size()));
        for (int f : {PatientTable::LastName, PatientTable::FirstName, PatientTable::MiddleInit})
            AppendKey(keys, row.Bytes(f), true);
        AppendKey(keys, row.Bytes(PatientTable::Id), false);
    }
    starts.push_back(static_cast<std::uint32_t>(keys.size()));
    for (std::size_t i = 0; i < count; ++i) {
        const auto row = static_cast<std::uint32_t>(from) + static_cast<std::uint32_t>(i);
        const std::string_view k = std::string_view(keys).substr(starts[i], starts[i + 1] - starts[i]);
        keyOf[row] = k;
        Head h{{0, 0}, row};
        for (std::size_t b = 0; b < 16 && b < k.size(); ++b)
            h.bytes[b / 8] |= std::uint64_t{static_cast<unsigned char>(k[b])} << (56 - 8 * (b % 8));
        heads[row] = h;
    }
}

// Runs work(0) .. work(parts - 1) at once, the first on this thread; rethrows the first failure.
void InParts(int parts, const std::function<void(int)>& work) {
    std::vector<std::exception_ptr> failures(static_cast<std::size_t>(parts));
    auto run = [&](int part) {
        try {
            work(part);
        } catch (...) {
            failures[static_cast<std::size_t>(part)] = std::current_exception();
        }
    };
    std::vector<std::thread> threads;
    for (int part = 1; part < parts; ++part) threads.emplace_back(run, part);
    run(0);
    for (std::thread& t : threads) t.join();
    for (const std::exception_ptr& f : failures)
        if (f) std::rethrow_exception(f);
}

}  // namespace

// Turns the rows readRows() gives into the list, in list order.
PatientTable TableOfRows(const std::function<vl::db::ResultRows()>& readRows);

PatientListQuery PatientListStatement() {
    PatientListQuery q;
    q.sql = PatientsSql(QLatin1String(kListColumns), std::nullopt, false, false, q.params);
    return q;
}

PatientTable ListPatients() {
    const PatientListQuery q = PatientListStatement();
    return TableOfRows([&] { return EditorReadRows(q.sql, q.params); });
}

PatientTable ReadPatientTable(vl::db::Connection& db, const PatientListQuery& query) {
    return TableOfRows([&] { return db.ReadRows(query.sql, query.params); });
}

PatientTable ListFirstPatients(int rows) {
    const bool restricted = State().UserAccessType < 1;
    const QString provider = State().ProviderId;
    const QString columns = QLatin1String(kListColumns);
    const QString order = QStringLiteral(" ORDER BY ") + QLatin1String(kListOrder) + QStringLiteral(" LIMIT ?");
    QString sql;
    vl::db::Params params;
    if (restricted) {
        // Each way in gives its own first rows in list order; together they hold the list's.
        // The granted patients are read from the provider's access rows, which stay few.
        sql = QStringLiteral("SELECT * FROM ((SELECT %1 FROM patient_info p WHERE %2%4) UNION (SELECT p.* FROM (SELECT "
                             "DISTINCT lower(a.patientid) AS id FROM PatientAccess a WHERE lower(a.providerid) = lower(?)) a "
                             "CROSS JOIN LATERAL (SELECT %1 FROM patient_info p WHERE lower(p.id) = a.id AND %3) p%4)) p%4")
                  .arg(columns, QLatin1String(kOwnPatients), QLatin1String(kGrantedEpisode), order);
        params = {provider, rows, provider, rows, rows};
    } else {
        sql = QStringLiteral("SELECT %1 FROM patient_info p WHERE p.archive = 0").arg(columns) + order;
        params = {rows};
    }
    return TableOfRows([&] { return EditorReadRows(sql, params); });
}

PatientTable TableOfRows(const std::function<vl::db::ResultRows()>& readRows) {
    // A large practice's order keys are made, and sorted, in parts on several processors; a
    // small one is not worth the threads.
    constexpr int kRowsPerPart = 25000;
    PatientTable table;
    auto rows = std::make_shared<const vl::db::ResultRows>(readRows());
    const int count = rows->RowCount();
    const int parts =
        std::clamp(count / kRowsPerPart, 1, std::clamp(static_cast<int>(std::thread::hardware_concurrency()), 1, 8));
    const auto partFrom = [&](int part) { return static_cast<int>(static_cast<long long>(count) * part / parts); };
    // Each part's keys stay in their own buffer; the views to them are by row.
    std::vector<std::string> keys(static_cast<std::size_t>(parts));
    std::vector<std::string_view> keyOf(static_cast<std::size_t>(count));
    std::vector<Head> heads(static_cast<std::size_t>(count));
    InParts(parts, [&](int part) {
        ReadPart(*rows, partFrom(part), partFrom(part + 1), keys[static_cast<std::size_t>(part)], keyOf, heads);
    });
    const auto before = [&keyOf](const Head& a, const Head& b) {
        if (a.bytes[0] != b.bytes[0]) return a.bytes[0] < b.bytes[0];
        if (a.bytes[1] != b.bytes[1]) return a.bytes[1] < b.bytes[1];
        return keyOf[a.row] < keyOf[b.row];
    };
    if (parts == 1) {
        std::sort(heads.begin(), heads.end(), before);
    } else {
        // Spread by the key's first two bytes into buckets that follow each other in key order,
        // then each processor sorts a run of whole buckets: no merge is left to one processor.
        constexpr std::size_t kBuckets = 65536;
        const auto bucketOf = [](const Head& h) { return static_cast<std::size_t>(h.bytes[0] >> 48); };
        std::vector<std::uint32_t> starts(kBuckets + 1, 0);
        for (const Head& h : heads) ++starts[bucketOf(h) + 1];
        for (std::size_t b = 0; b < kBuckets; ++b) starts[b + 1] += starts[b];
        std::vector<Head> spread(heads.size());
        {
            std::vector<std::uint32_t> next(starts.begin(), starts.end() - 1);
            for (const Head& h : heads) spread[next[bucketOf(h)]++] = h;
        }
        heads = std::move(spread);
        // Each part's run of buckets ends at the first bucket end past its share of the rows.
        std::vector<std::size_t> runEnd(static_cast<std::size_t>(parts) + 1, 0);
        for (int part = 1; part < parts; ++part) {
            const auto share = static_cast<std::uint32_t>(partFrom(part));
            runEnd[static_cast<std::size_t>(part)] =
                static_cast<std::size_t>(std::lower_bound(starts.begin(), starts.end(), share) - starts.begin());
        }
        runEnd[static_cast<std::size_t>(parts)] = kBuckets;
        InParts(parts, [&](int part) {
            for (std::size_t b = runEnd[static_cast<std::size_t>(part)]; b < runEnd[static_cast<std::size_t>(part) + 1]; ++b)
                if (starts[b + 1] - starts[b] > 1)
                    std::sort(heads.begin() + starts[b], heads.begin() + starts[b + 1], before);
        });
    }
    table.order_.reserve(heads.size());
    for (const Head& h : heads) table.order_.push_back(h.row);
    table.rows_ = std::move(rows);
    return table;
}

std::optional<PatientRow> ReadPatient(const QString& patientId) {
    if (patientId.isEmpty()) return std::nullopt;
    vl::db::Recordset rs = EditorQuery(
        QStringLiteral("SELECT %1 FROM patient_info p WHERE lower(p.id) = lower(?) ORDER BY p.id LIMIT 1")
            .arg(QLatin1String(kListColumns) + QLatin1String(kPhoneTypeColumn)),
        {patientId});
    if (rs.Eof()) return std::nullopt;
    return RowOf(rs);
}

vl::core::Lookup<bool> patientinDB(const QString& patientId) {
    using L = vl::core::Lookup<bool>;
    try {
        return PatientExists(patientId) ? L::Hit(true) : L::Miss();
    } catch (const DbError& e) {
        vl::core::ReportDbError(QStringLiteral("Error reading patient list. "), e);
        return L::Fail(e.Description());
    }
}

bool PatientExists(const QString& patientId) {
    if (patientId.isEmpty()) return false;
    return EditorQuery(QStringLiteral("SELECT 1 FROM patient_info WHERE lower(id) = lower(?) LIMIT 1"), {patientId})
               .RecordCount() > 0;
}

vl::core::Lookup<QString> checkForEmailAddress(const QString& patientId) {
    using L = vl::core::Lookup<QString>;
    try {
        vl::db::Recordset rs = EditorQuery(
            QStringLiteral("SELECT EmailAddress FROM patient_info WHERE lower(id) = lower(?) ORDER BY id LIMIT 1"),
            {patientId});
        return rs.Eof() ? L::Miss() : L::Hit(rs.Text(QStringLiteral("EmailAddress")).trimmed());
    } catch (const DbError& e) {
        vl::core::ReportDbError(QStringLiteral("Error retrieving patient e-mail address. "), e);
        return L::Fail(e.Description());
    }
}

QString ReminderText(const QString& reminderTemplate, const QString& dateText, const QString& timeText,
                     const QString& therapist) {
    if (reminderTemplate.isEmpty())
        return QStringLiteral("This e-mail is to remind you of your appointment on ") + dateText +
               QStringLiteral(" at ") + timeText + QStringLiteral(" with ") + therapist + QLatin1Char('.');
    QString text = reminderTemplate;
    text.replace(QLatin1String("[DATE]"), dateText, Qt::CaseSensitive);
    text.replace(QLatin1String("[TIME]"), timeText, Qt::CaseSensitive);
    text.replace(QLatin1String("[THERAPIST]"), therapist, Qt::CaseSensitive);
    return text;
}

int FindNameRow(int rows, const std::function<QString(int)>& nameOf, const QString& text) {
    vl::ui::BusyPointer busy;
    const QString find = text.toUpper();
    int found = -1;
    if (!find.isEmpty())
        for (int row = 0; row < rows && found < 0; ++row)
            if (nameOf(row).toUpper().contains(find)) found = row;
    busy.Restore();
    if (found < 0) vl::ui::MsgBox(QStringLiteral("Name not found."), vl::ui::vbInformation, QStringLiteral("Find"));
    return found;
}

}  // namespace vl::editor

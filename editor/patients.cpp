#include "editor/patients.h"

#include "core/lookups.h"
#include "core/utilities.h"
#include "editor/editordb.h"
#include "platform/ui/BusyPointer.h"
#include "platform/ui/MsgBox.h"

#include <algorithm>
#include <cstdint>
#include <string>
#include <string_view>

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

// The statement of the patients the user may book; `ordered` adds the list order.
QString PatientsSql(const QString& columns, const std::optional<QString>& prefix, bool firstOnly, bool ordered,
                    vl::db::Params& params) {
    const bool restricted = State().UserAccessType < 1;
    const QString provider = State().ProviderId;
    const QString key = QLatin1String(kNameKey);
    const QString like = QStringLiteral(" AND %1 LIKE lower(?)").arg(key);
    QString sql = QStringLiteral("SELECT %1 FROM patient_info p WHERE ").arg(columns);
    if (restricted) {
        sql = QStringLiteral("SELECT * FROM (") + sql + QLatin1String(kOwnPatients) + QStringLiteral(" UNION ") + sql +
              QLatin1String(kGrantedPatients) + QStringLiteral(" AND ") + QLatin1String(kGrantedEpisode) +
              QStringLiteral(") p WHERE true");
        params = {provider, provider};
    } else {
        sql += QStringLiteral("p.archive = 0");
    }
    if (prefix) {
        const qsizetype comma = prefix->indexOf(QLatin1Char(','));
        const QString last = comma < 0 ? *prefix : prefix->left(comma);
        QString match = like;
        vl::db::Params matchParams;
        if (!last.isEmpty()) {
            match = QStringLiteral(" AND lower(p.last_name) LIKE lower(?)") + match;
            matchParams.push_back(LikePrefix(last));
        }
        matchParams.push_back(LikePrefix(*prefix));
        if (restricted && firstOnly) {
            // Each way in walks its own index in list order; the first of the two firsts wins.
            // A granted patient is read from the provider's access rows, which stay few
            // however large the practice grows.
            const QString order = QStringLiteral(" ORDER BY ") + QLatin1String(kListOrder) + QStringLiteral(" LIMIT 1");
            sql = QStringLiteral("SELECT * FROM ((SELECT %1 FROM patient_info p WHERE %2%3%4) UNION ALL "
                                 "(SELECT p.* FROM (SELECT DISTINCT lower(a.patientid) AS id FROM PatientAccess a "
                                 "WHERE lower(a.providerid) = lower(?)) a CROSS JOIN LATERAL (SELECT %1 FROM patient_info p "
                                 "WHERE lower(p.id) = a.id AND %5%3) p%4)) p")
                      .arg(columns, QLatin1String(kOwnPatients), match, order, QLatin1String(kGrantedEpisode));
            params = {provider};
            params.insert(params.end(), matchParams.begin(), matchParams.end());
            params.push_back(provider);
            params.insert(params.end(), matchParams.begin(), matchParams.end());
        } else {
            sql += match;
            params.insert(params.end(), matchParams.begin(), matchParams.end());
        }
    }
    if (ordered) sql += QStringLiteral(" ORDER BY ") + QLatin1String(kListOrder);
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

QStringView PatientTable::Text(int row, Field field) const {
    if (row < 0 || row >= Count()) return {};
    const std::size_t cell = order_[static_cast<std::size_t>(row)] * std::size_t{Fields} + field;
    return QStringView(text_).sliced(starts_[cell], starts_[cell + 1] - starts_[cell]);
}

PatientTable ListPatients() {
    vl::db::Params params;
    const QString sql = PatientsSql(QLatin1String(kListColumns), std::nullopt, false, false, params);
    PatientTable table;
    std::string keys;  // every row's order key, row after row
    std::vector<std::uint32_t> keyStarts;
    struct Head {
        std::uint64_t bytes[2];  // the key's first sixteen bytes, so that most comparisons are one or two
        std::uint32_t row;
    };
    std::vector<Head> heads;
    // The columns are those of the statement, in its order.
    EditorReadRows(sql, params, [&](const vl::db::RowView& r) {
        if (r.Row() == 0) {
            const auto rows = static_cast<std::size_t>(r.RowCount());
            table.starts_.reserve(rows * PatientTable::Fields + 1);
            table.text_.reserve(static_cast<qsizetype>(rows * 64));
            keys.reserve(rows * 24);
            keyStarts.reserve(rows + 1);
            heads.reserve(rows);
        }
        std::array<QByteArrayView, PatientTable::Fields> fields;
        for (int f = 0; f < PatientTable::Fields; ++f) {
            const QByteArrayView bytes = fields[f] = r.Bytes(f);
            table.starts_.push_back(static_cast<std::uint32_t>(table.text_.size()));
            if (IsAscii(bytes))
                table.text_.append(QLatin1StringView(bytes.data(), bytes.size()));
            else
                table.text_.append(QString::fromUtf8(bytes));
        }
        const std::size_t at = keys.size();
        keyStarts.push_back(static_cast<std::uint32_t>(at));
        for (int f : {PatientTable::LastName, PatientTable::FirstName, PatientTable::MiddleInit})
            AppendKey(keys, fields[f], true);
        AppendKey(keys, fields[PatientTable::Id], false);
        Head h{{0, 0}, static_cast<std::uint32_t>(heads.size())};
        for (std::size_t b = 0; b < 16 && at + b < keys.size(); ++b)
            h.bytes[b / 8] |= std::uint64_t{static_cast<unsigned char>(keys[at + b])} << (56 - 8 * (b % 8));
        heads.push_back(h);
    });
    table.starts_.push_back(static_cast<std::uint32_t>(table.text_.size()));
    keyStarts.push_back(static_cast<std::uint32_t>(keys.size()));
    const auto key = [&](std::uint32_t row) {
        return std::string_view(keys).substr(keyStarts[row], keyStarts[row + 1] - keyStarts[row]);
    };
    std::sort(heads.begin(), heads.end(), [&key](const Head& a, const Head& b) {
        if (a.bytes[0] != b.bytes[0]) return a.bytes[0] < b.bytes[0];
        if (a.bytes[1] != b.bytes[1]) return a.bytes[1] < b.bytes[1];
        return key(a.row) < key(b.row);
    });
    table.order_.reserve(heads.size());
    for (const Head& h : heads) table.order_.push_back(h.row);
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
    if (patientId.isEmpty()) return L::Miss();
    try {
        const bool there =
            EditorQuery(QStringLiteral("SELECT 1 FROM patient_info WHERE lower(id) = lower(?) LIMIT 1"), {patientId})
                .RecordCount() > 0;
        return there ? L::Hit(true) : L::Miss();
    } catch (const DbError& e) {
        vl::core::ReportDbError(QStringLiteral("Error reading patient list. "), e);
        return L::Fail(e.Description());
    }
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

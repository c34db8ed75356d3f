#include "editor/patients.h"

#include "core/lookups.h"
#include "core/utilities.h"
#include "editor/editordb.h"
#include "platform/controls/ctList.h"
#include "platform/ui/BusyPointer.h"
#include "platform/ui/MsgBox.h"

namespace vl::editor {

using vl::core::State;
using vl::db::DbError;

namespace {

constexpr auto kPatientColumns =
    "p.id, p.last_name, p.first_name, p.middle_init, p.acctnbr, p.telephone_h, p.telephone_b, "
    "p.defaultcpt, p.Other_Phone, p.Other_Phone_Type, p.EmailAddress";

PatientRow RowOf(const vl::db::Recordset& rs) {
    PatientRow p;
    p.id = rs.Text(QStringLiteral("id"));
    p.lastName = rs.Text(QStringLiteral("last_name"));
    p.firstName = rs.Text(QStringLiteral("first_name"));
    p.middleInit = rs.Text(QStringLiteral("middle_init"));
    p.acct = rs.Text(QStringLiteral("acctnbr"));
    p.phoneH = rs.Text(QStringLiteral("telephone_h"));
    p.phoneB = rs.Text(QStringLiteral("telephone_b"));
    p.defaultCpt = rs.Text(QStringLiteral("defaultcpt"));
    p.otherPhone = rs.Text(QStringLiteral("Other_Phone"));
    p.otherPhoneType = rs.Text(QStringLiteral("Other_Phone_Type"));
    p.email = rs.Text(QStringLiteral("EmailAddress"));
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

std::vector<PatientRow> QueryPatients(const std::optional<QString>& prefix, bool firstOnly) {
    QString sql = QStringLiteral("SELECT %1 FROM patient_info p WHERE p.archive = 0").arg(QLatin1String(kPatientColumns));
    vl::db::Params params;
    if (prefix) {
        sql += QStringLiteral(" AND (COALESCE(p.last_name, '') || ', ' || COALESCE(p.first_name, '')) ILIKE ? ESCAPE '\\'");
        params.push_back(LikePrefix(*prefix));
    }
    if (State().UserAccessType < 1) {
        // Uncorrelated sets, so the server reads each table once and hashes it.
        sql += QStringLiteral(
            " AND ((lower(p.id) IN (SELECT lower(a.patientid) FROM PatientAccess a WHERE lower(a.providerid) = lower(?)) "
            "AND (lower(p.id), p.incident_nbr) IN (SELECT lower(h.patient_id), h.incident_nbr FROM incident_hx h)) "
            "OR (lower(p.provider_id) = lower(?) "
            "AND lower(p.id) IN (SELECT lower(h2.patient_id) FROM incident_hx h2)))");
        params.push_back(State().ProviderId);
        params.push_back(State().ProviderId);
    }
    sql += QStringLiteral(" ORDER BY lower(p.last_name), lower(p.first_name), lower(p.middle_init), p.id");
    if (firstOnly) sql += QStringLiteral(" LIMIT 1");
    vl::db::Recordset rs = EditorQuery(sql, params);
    std::vector<PatientRow> rows;
    rows.reserve(static_cast<std::size_t>(rs.RecordCount()));
    for (; !rs.Eof(); rs.MoveNext()) rows.push_back(RowOf(rs));
    return rows;
}

std::optional<PatientRow> ReadPatient(const QString& patientId) {
    if (patientId.isEmpty()) return std::nullopt;
    vl::db::Recordset rs = EditorQuery(
        QStringLiteral("SELECT %1 FROM patient_info p WHERE lower(p.id) = lower(?) ORDER BY p.id LIMIT 1")
            .arg(QLatin1String(kPatientColumns)),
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

void FindNameInList(vl::controls::ctList* list, const QString& text) {
    vl::ui::BusyPointer busy;
    const QString find = text.toUpper();
    int found = -1;
    if (!find.isEmpty())
        for (int row = 0; row < list->ListCount() && found < 0; ++row)
            if (list->CellText(row, 1).toUpper().contains(find)) found = row;
    busy.Restore();
    if (found < 0) {
        vl::ui::MsgBox(QStringLiteral("Name not found."), vl::ui::vbInformation, QStringLiteral("Find"));
        return;
    }
    list->SetListIndex(found);
    list->EnsureVisible(found);
    list->setFocus();
}

}  // namespace vl::editor

// Small reads of one value: patient alerts, phones laid out with the site mask, patient and
// provider fields, the server's time and column lengths.
#include "core/lookups.h"

#include "core/frmAlert.h"
#include "core/utilities.h"
#include "platform/ui/Clock.h"
#include "platform/ui/Modal.h"

#include <QHash>
#include <algorithm>
#include <QLabel>

namespace vl::core {

using vl::db::DbError;
using vl::db::Params;

namespace {

// One text value of the first row, keeping no row apart from a failure.
Lookup<QString> TextLookup(const QString& sql, const Params& params, const QString& column) {
    try {
        vl::db::Recordset rs = MainDb().Query(sql, params);
        // A miss means no row. A row whose column is empty is still a hit, so a caller that needs
        // a value must test the text too.
        if (rs.RecordCount() == 0) return Lookup<QString>::Miss();
        return Lookup<QString>::Hit(rs.Text(column));
    } catch (const DbError& e) {
        return Lookup<QString>::Fail(e.Description());
    }
}

// Shows a failure and passes the result on unchanged, so the caller still sees Failed but need not
// report it again. Hits and misses go through silently.
Lookup<QString> Reported(Lookup<QString> r, const QString& context) {
    if (r.Failed()) ReportDbError(context, DbError(r.error));
    return r;
}

// Select-list expressions by the name a caller passes.
const QHash<QString, QString>& PatientFields() {
    // The keys must be lower case, because GetPatientInfoField lowers the requested name before it
    // searches. The values are put into the SQL as they stand, which is why the joined name is
    // rewritten from "+" to "||", the PostgreSQL operator for joining text.
    static const QHash<QString, QString> fields = {
        {QStringLiteral("incident_nbr"), QStringLiteral("incident_nbr")},
        {QStringLiteral("defaultcpt"), QStringLiteral("defaultcpt")},
        {QStringLiteral("last_name + ', ' + first_name"), QStringLiteral("last_name || ', ' || first_name")},
        {QStringLiteral("last_name"), QStringLiteral("last_name")},
        {QStringLiteral("first_name"), QStringLiteral("first_name")},
        {QStringLiteral("middle_init"), QStringLiteral("middle_init")},
        {QStringLiteral("acctnbr"), QStringLiteral("acctnbr")},
        {QStringLiteral("provider_id"), QStringLiteral("provider_id")},
        {QStringLiteral("emailaddress"), QStringLiteral("EmailAddress")},
    };
    return fields;
}

enum class PhoneColumn { Home, Business, Other, Email, None };

// Blanks around the name and its case do not matter: " Telephone_H " gives Home. An unknown name
// gives None, which the formatters answer with "".
PhoneColumn PhoneColumnOf(const QString& name) {
    const QString n = name.trimmed().toLower();
    if (n == QLatin1String("telephone_h")) return PhoneColumn::Home;
    if (n == QLatin1String("telephone_b")) return PhoneColumn::Business;
    if (n == QLatin1String("other_phone")) return PhoneColumn::Other;
    if (n == QLatin1String("emailaddress")) return PhoneColumn::Email;
    return PhoneColumn::None;
}

}  // namespace

bool ShowPatientAlert(const QString& alertType, const QString& patientId) {
    QString text;
    try {
        vl::db::Recordset rs = MainDb().Query(QStringLiteral(
            "SELECT BeginDate, EndDate, Alert FROM Patient_Alerts "
            "WHERE lower(patient_id) = lower(?) AND lower(alert_type) = lower(?) AND Status = 1 "
            "ORDER BY patientAlertsID"),
            {patientId, alertType});
        // Midnight of the current day. The begin is included and the end is not: an alert from 1
        // May to 10 May, both at midnight, shows from 1 May to 9 May.
        const QDateTime today = vl::ui::Today().startOfDay();
        for (; !rs.Eof(); rs.MoveNext()) {
            const vl::db::Value& begin = rs.Field("BeginDate");
            const vl::db::Value& end = rs.Field("EndDate");
            bool inForce = true;
            // The range is tested only when both dates are set; with either one null the alert
            // counts as in force.
            if (!begin.isNull() && !end.isNull())
                inForce = today >= begin.toDateTime() && today < end.toDateTime();
            // The first alert in force that has a text wins, in the order of patientAlertsID. Rows
            // without text are passed over, and later alerts are not shown.
            if (inForce && !rs.Text("Alert").isEmpty()) {
                text = rs.Text("Alert");
                break;
            }
        }
    } catch (const DbError& e) {
        // An alert that cannot be read must not pass as no alert.
        ReportLoadError(QStringLiteral("Error opening patient alerts table. "), e);
        return false;
    }
    if (text.isEmpty()) return false;
    // The window opens after the try block has ended, so the recordset is already released while
    // the user reads.
    frmAlert alert;
    alert.lblalert->setText(text);
    vl::ui::ShowModal(&alert);
    return true;
}

QString LayOutWithPattern(const QString& value, const QString& pattern) {
    QString body = pattern;
    // The leading "!" is a mark of the format and not a character to print, so it is dropped
    // before the places are filled.
    if (body.startsWith(QLatin1Char('!'))) body.remove(0, 1);
    QString out;
    qsizetype next = 0;
    // Each "@" takes the next character, or a blank when the value has run out; other characters
    // are copied. With "@@@-@@@@", "5551234" gives "555-1234", and "55" gives "55 -" followed by
    // four blanks.
    for (const QChar c : body) {
        if (c == QLatin1Char('@'))
            out += next < value.size() ? value[next++] : QLatin1Char(' ');
        else
            out += c;
    }
    // A value longer than its places keeps its remaining characters.
    if (next < value.size()) out += value.mid(next);
    return out;
}

QString FormatPatientPhone(const PatientContact& row, const QString& column) {
    // The mask comes from the state, so laying out a row that is already read costs no query.
    const QString pattern = QStringLiteral("!") + MaskToFormat(State().PhoneMask);
    switch (PhoneColumnOf(column)) {
    case PhoneColumn::Home:
        return row.telephone_h.isEmpty() ? QString() : LayOutWithPattern(row.telephone_h, pattern);
    case PhoneColumn::Business:
        // The business number gets a blank and five more places. With the mask pattern "@@@-@@@@",
        // "555123412" gives "555-1234 12" and three blanks; without the extra places the "12"
        // would follow the "4" directly.
        return row.telephone_b.isEmpty() ? QString()
                                         : LayOutWithPattern(row.telephone_b, pattern + QStringLiteral(" @@@@@"));
    case PhoneColumn::Other: {
        // Without a phone type the other phone is not shown, even when a number is stored.
        if (row.Other_Phone_Type.isEmpty()) return QString();
        const QString v = row.Other_Phone.trimmed();
        // Tested after trimming, so a number of blanks only gives "" and not the bare punctuation
        // of the pattern.
        return v.isEmpty() ? QString() : LayOutWithPattern(v, pattern);
    }
    case PhoneColumn::Email: return row.EmailAddress;
    case PhoneColumn::None: break;
    }
    return QString();
}

QString FormatPatientPhone(const QString& patientId, const QString& column) {
    // Tested first so that an unknown column costs no query.
    if (PhoneColumnOf(column) == PhoneColumn::None) return QString();
    try {
        vl::db::Recordset rs = MainDb().Query(QStringLiteral(
            "SELECT telephone_h, telephone_b, Other_Phone, Other_Phone_Type, EmailAddress "
            "FROM patient_info WHERE lower(id) = lower(?)"),
            {patientId});
        if (rs.RecordCount() == 0) return QString();
        // The last member stays empty because the formatter does not use the contact mode and the
        // query does not read it.
        const PatientContact row{rs.Text("telephone_h"), rs.Text("telephone_b"), rs.Text("Other_Phone"),
                                 rs.Text("Other_Phone_Type"), rs.Text("EmailAddress"), QString()};
        return FormatPatientPhone(row, column);
    } catch (const DbError&) {
    }
    // Reached after a failed read, which gives the same "" as a missing patient. A caller that
    // must tell the two apart can use ReadPatientContact.
    return QString();
}

// Returns the phones as stored, without the mask. The row can be passed to FormatPatientPhone once
// per column, so one query serves several phones.
Lookup<PatientContact> ReadPatientContact(const QString& patientId) {
    try {
        vl::db::Recordset rs = MainDb().Query(QStringLiteral(
            "SELECT telephone_h, telephone_b, Other_Phone, Other_Phone_Type, EmailAddress, PreferredContactMode "
            "FROM patient_info WHERE lower(id) = lower(?)"),
            {patientId});
        if (rs.RecordCount() == 0) return Lookup<PatientContact>::Miss();
        // The members are filled by position, so this order must follow the declaration of
        // PatientContact.
        return Lookup<PatientContact>::Hit({rs.Text("telephone_h"), rs.Text("telephone_b"), rs.Text("Other_Phone"),
                                            rs.Text("Other_Phone_Type"), rs.Text("EmailAddress"),
                                            rs.Text("PreferredContactMode")});
    } catch (const DbError& e) {
        return Lookup<PatientContact>::Fail(e.Description());
    }
}

// A failure is not shown here, unlike in GetPreferredContactMode; the caller finds it in the
// result.
Lookup<QString> GetOtherPhoneType(const QString& patientId) {
    return TextLookup(QStringLiteral("SELECT Other_Phone_Type FROM patient_info WHERE lower(id) = lower(?)"),
                      {patientId}, QStringLiteral("Other_Phone_Type"));
}

Lookup<QString> GetPreferredContactMode(const QString& patientId) {
    return Reported(TextLookup(QStringLiteral("SELECT PreferredContactMode FROM patient_info WHERE lower(id) = lower(?)"),
                               {patientId}, QStringLiteral("PreferredContactMode")),
                    QStringLiteral("Error opening patient table. "));
}

Lookup<QString> GetProviderFullName(const QString& providerId) {
    return Reported(TextLookup(QStringLiteral("SELECT pfirst_name || ' ' || plast_name AS fullname "
                                              "FROM provider_info WHERE lower(id) = lower(?)"),
                               {providerId}, QStringLiteral("fullname")),
                    QStringLiteral("Error opening provider table. "));
}

// Reads prov_lastname, a different column from the plast_name that GetProviderFullName joins.
Lookup<QString> GetProviderLastName(const QString& providerId) {
    return Reported(TextLookup(QStringLiteral("SELECT prov_lastname FROM provider_info WHERE lower(id) = lower(?)"),
                               {providerId}, QStringLiteral("prov_lastname")),
                    QStringLiteral("Error opening provider table. "));
}

Lookup<QString> GetPatientInfoField(const QString& patientId, const QString& field) {
    const auto& fields = PatientFields();
    const auto it = fields.find(field.trimmed().toLower());
    // An unknown name is a failure and not a miss, so that a misspelt field is not taken for a
    // missing patient.
    if (it == fields.end()) return Lookup<QString>::Fail(QStringLiteral("Unknown patient field: ") + field);
    // The expression comes from the fixed list above, never from the caller's text.
    return TextLookup(QStringLiteral("SELECT %1 AS value FROM patient_info WHERE lower(id) = lower(?)").arg(*it),
                      {patientId}, QStringLiteral("value"));
}

Lookup<std::int32_t> GetPatientIncident(const QString& patientId) {
    try {
        vl::db::Recordset rs = MainDb().Query(
            QStringLiteral("SELECT incident_nbr FROM patient_info WHERE lower(id) = lower(?)"), {patientId});
        if (rs.RecordCount() == 0) return Lookup<std::int32_t>::Miss();
        return Lookup<std::int32_t>::Hit(static_cast<std::int32_t>(rs.Int("incident_nbr")));
    } catch (const DbError& e) {
        return Lookup<std::int32_t>::Fail(e.Description());
    }
}

Lookup<QString> GetLatestTreatmentProgram(const QString& patientId) {
    // The highest incident number wins. PostgreSQL puts nulls first in a descending sort, so
    // without NULLS LAST an incident without a number would be taken instead.
    return TextLookup(QStringLiteral("SELECT treatment_program FROM incident_hx WHERE lower(patient_id) = lower(?) "
                                     "ORDER BY incident_nbr DESC NULLS LAST LIMIT 1"),
                      {patientId}, QStringLiteral("treatment_program"));
}

Lookup<QString> GetFacesheetItemLabel(std::int16_t facesheetId) {
    return TextLookup(QStringLiteral("SELECT facesheetitem FROM facesheet WHERE FacesheetId = ?"),
                      {static_cast<int>(facesheetId)}, QStringLiteral("facesheetitem"));
}

// Gives the mask as stored; the conversion by MaskToFormat happens in FormatPatientPhone.
Lookup<QString> GetPhoneMask() {
    return TextLookup(QStringLiteral("SELECT facesheetmask FROM facesheet WHERE FacesheetId = 3"), {},
                      QStringLiteral("facesheetmask"));
}

QDateTime GetServerDateTime() {
    try {
        // Rounded to milliseconds, the resolution of QDateTime, and without a time zone.
        vl::db::Recordset rs = MainDb().Query(QStringLiteral("SELECT LOCALTIMESTAMP(3) AS now"));
        if (rs.RecordCount() > 0) {
            const QDateTime now = rs.Field("now").toDateTime();
            if (now.isValid()) return now;
        }
    } catch (const DbError&) {
    }
    // Without a usable server time the program's own clock answers, and the caller is not told
    // which of the two it got.
    return vl::ui::Now();
}

int TextColumnLength(const QString& table, const QString& column, int fallback, int cap) {
    // PostgreSQL keeps a varchar limit as the length plus 4, so varchar(50) is stored as 54 and
    // gives 50 here. When several schemas hold the table, the first on the search path counts. A
    // DbError is not caught and reaches the caller.
    vl::db::Recordset rs = MainDb().Query(QStringLiteral(
        "SELECT a.atttypmod - 4 AS width FROM pg_attribute a JOIN pg_class c ON c.oid = a.attrelid "
        "JOIN pg_namespace n ON n.oid = c.relnamespace "
        "WHERE lower(c.relname) = lower(?) AND lower(a.attname) = lower(?) AND a.attnum > 0 "
        "AND NOT a.attisdropped AND c.relkind = 'r' AND n.nspname = ANY (current_schemas(false)) "
        "ORDER BY array_position(current_schemas(false), n.nspname) LIMIT 1"),
        {table, column});
    // The fallback is for a column that was not found, and is returned without applying the cap.
    if (rs.Eof()) return fallback;
    const long long width = rs.Int(QStringLiteral("width"));
    // An unlimited column stores -1, which gives -5 here.
    if (width <= 0) return cap;  // text without a limit
    return static_cast<int>(std::min<long long>(width, cap));
}

}  // namespace vl::core

// The export of a newly saved patient into the Ledgora client table with its pairing, and its
// installation as the scheduler's patient exporter.
#include "practice/lgexport.h"

#include "core/dezazida.h"
#include "platform/ui/Clock.h"
#include "platform/ui/MsgBox.h"
#include "practice/lgdata.h"

#include <QHash>
#include <QStringList>

namespace vl::practice {

using vl::core::State;
using vl::db::DbError;
using vl::db::Value;
using vl::ui::MsgBox;

namespace {

// Copies a patient into the Clients table and keeps the pairing of the two records in ZAZudiRazez
// in the main database. The export first looks up the patient's Ledgora provider and any paired
// client, then updates that client or inserts a new one, and writes the pairing only for a new
// one. The two databases commit separately, Ledgora first, so when the pairing fails the export
// tries to delete the client it has just made. Database errors are caught and shown in a message
// here, so the caller gets no result to test.
void Tell(const QString& text) {
    MsgBox(QStringLiteral("Unable to export patient to Ledgora. ") + text, vl::ui::vbExclamation, QStringLiteral("Veltrane"));
}

// The widths of the Clients text columns, as this Ledgora database has them.
QHash<QString, int> ClientWidths(vl::db::Connection& lg) {
    // PostgreSQL keeps the limit of a varchar column in atttypmod with 4 added, so varchar(30)
    // holds 34 and gives a width of 30. Columns without a limit hold -1 and are left out of the
    // map.
    QHash<QString, int> widths;
    vl::db::Recordset rs = lg.Query(QStringLiteral(
        "SELECT lower(a.attname) AS name, a.atttypmod - 4 AS width FROM pg_attribute a "
        "JOIN pg_class c ON c.oid = a.attrelid WHERE lower(c.relname) = 'clients' AND a.attnum > 0 "
        "AND NOT a.attisdropped AND a.atttypmod > 4 AND pg_catalog.pg_table_is_visible(c.oid)"));
    for (; !rs.Eof(); rs.MoveNext()) widths.insert(rs.Text("name"), static_cast<int>(rs.Int("width")));
    return widths;
}

}  // namespace

// Cuts by position, so the ten digits must come first and without punctuation: 5550100123 becomes
// (555) 010-0123. A shorter text gives an empty result, which the export then does not store.
QString LGPhone(const QString& typed) {
    const QString t = typed.trimmed();
    if (t.size() < 10) return QString();
    const QString d = t.left(10);
    return QStringLiteral("(%1) %2-%3").arg(d.left(3), d.mid(3, 3), d.mid(6, 4));
}

void ExportPatientToLG(const vl::core::NewPatientFields& p) {
    const auto& s = State();
    // The patient's provider in Ledgora.
    std::int32_t lgProvider = 0, pairedClient = 0;
    try {
        // Rows with LGDataList 1 pair providers and rows with 4 pair patients. Should several rows
        // match, the order with LIMIT 1 makes the lowest LGDataValue win each time.
        vl::db::Recordset prov = vl::core::MainDb().Query(
            QStringLiteral("SELECT LGDataValue FROM ZAZudiRazez WHERE LGDatabase = ? AND LGDataList = 1 "
                           "AND lower(VLDataValue) = lower(?) AND LGDataValue IS NOT NULL ORDER BY LGDataValue LIMIT 1"),
            {s.LGDatabaseId, p.providerId});
        if (prov.RecordCount() > 0) lgProvider = static_cast<std::int32_t>(prov.Int("LGDataValue"));
        if (lgProvider <= 0) {
            MsgBox(QStringLiteral("Unable to export patient to Ledgora. The selected provider for this patient does not "
                                  "exist in Ledgora. Add provider to Ledgora and try again."),
                   vl::ui::vbExclamation, QStringLiteral("Veltrane"));
            return;
        }
        vl::db::Recordset pair = vl::core::MainDb().Query(
            QStringLiteral("SELECT LGDataValue FROM ZAZudiRazez WHERE LGDatabase = ? AND LGDataList = 4 "
                           "AND lower(VLDataValue) = lower(?) AND LGDataValue IS NOT NULL ORDER BY LGDataValue LIMIT 1"),
            {s.LGDatabaseId, p.patientId});
        // Without a pairing this stays 0, which skips the check of the paired client and leads
        // straight to the insert.
        if (pair.RecordCount() > 0) pairedClient = static_cast<std::int32_t>(pair.Int("LGDataValue"));
    } catch (const DbError& e) {
        Tell(e.Description());
        return;
    }

    const QDateTime now = vl::ui::Now();
    std::int32_t clientId = 0;
    bool created = false, otherPerson = false;
    // Declared outside the try block because the same connection is needed again to remove the new
    // client if the pairing fails.
    std::unique_ptr<vl::db::Connection> lg;
    try {
        lg = OpenLG();
        const QHash<QString, int> widths = ClientWidths(*lg);
        // Shortens a text to its column's width, as PostgreSQL refuses a longer one and the whole
        // export would fail. A column missing from the map gives -1 and its text stays whole.
        auto cut = [&widths](const char* column, const QString& text) {
            const int w = widths.value(QString::fromLatin1(column).toLower(), -1);
            return w > 0 ? text.left(w) : text;
        };
        QString address = p.address;
        // With a single kind of line break the first line can be split off at one character, and
        // no carriage return is left in the rest.
        address.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
        const int br = address.indexOf(QLatin1Char('\n'));
        const QString line1 = br >= 0 ? address.left(br).trimmed() : address;
        const QString rest = br >= 0 ? address.mid(br + 1) : QString();
        const QString work = p.workPhone.trimmed();

        // The demographics, each only when it was entered.
        QStringList names;
        vl::db::Params values;
        // Name and value are added together, so the nth name always belongs to the nth value. Both
        // statements below bind by that position.
        auto set = [&names, &values](const char* name, const Value& v) {
            names << QString::fromLatin1(name);
            values.push_back(v);
        };
        // An empty field is left out of the statement, so on an update the value already stored
        // for the client survives. The last and first names bypass this and are written even when
        // empty.
        auto text = [&set, &cut](const char* name, const QString& v) {
            if (!v.isEmpty()) set(name, cut(name, v));
        };
        set("clntlastname", cut("clntlastname", p.lastName));
        set("clntfirstname", cut("clntfirstname", p.firstName));
        text("clntmiddleinitial", p.middleInitial);
        text("clntMr", p.salutation);
        if (p.birthDate.isValid()) set("clntbirthdate", p.birthDate);
        if (p.firstContact.isValid()) {
            set("ClntFirstVisitDate", p.firstContact);
            set("ClntIllnessDate", p.firstContact);
        }
        text("clntaddressone", line1);
        text("clntaddresstwo", rest);
        text("clntcity", p.city);
        text("clntstate", p.state);
        text("clntzipcode", p.zip.trimmed());
        // A sex that was not chosen is not stored at all.
        if (p.sexIndex == 0) set("clntSex", QStringLiteral("M"));
        if (p.sexIndex == 1) set("clntSex", QStringLiteral("F"));
        text("clnthomephone", LGPhone(p.homePhone));
        text("clntworkphone", LGPhone(work));
        // LGPhone used the first ten characters; what follows them is the extension. 5550100123x45
        // gives the extension x45.
        if (work.size() > 10) text("clntworkext", work.mid(10));
        set("ProvId", lgProvider);
        set("LastModifiedDate", now);
        set("UserIdLastModified", 0);

        vl::db::Transaction tx(*lg);
        bool exists = false;
        if (pairedClient > 0) {
            // A pairing may be stale (the patient id used again): only a client who is the
            // same person by last name and birth date gets the patient's details.
            vl::db::Recordset paired = lg->Query(
                QStringLiteral("SELECT CASE WHEN lower(btrim(ClntLastName)) = lower(btrim(?)) AND "
                               "ClntBirthDate IS NOT DISTINCT FROM CAST(? AS date) THEN 1 ELSE 0 END AS same "
                               "FROM Clients WHERE ClntId = ? FOR UPDATE"),
                {p.lastName, p.birthDate.isValid() ? Value(p.birthDate) : Value(), pairedClient});
            // IS NOT DISTINCT FROM treats two missing birth dates as equal, where a plain
            // comparison would give Null and no match.
            exists = paired.RecordCount() > 0 && paired.Switch("same");
            // Set only when the paired client exists but is someone else. A paired client that is
            // gone leaves both flags false, and a new one is inserted without the closing notice.
            otherPerson = paired.RecordCount() > 0 && !exists;
        }
        if (exists) {
            // An existing client gets its demographics only; its billing set-up stays.
            QStringList parts;
            for (const QString& n : names) parts << n + QStringLiteral(" = ?");
            // The id goes in last because the WHERE marker follows all the SET markers.
            values.emplace_back(static_cast<long long>(pairedClient));
            // The column names come from the fixed list above; every value is bound.
            lg->Execute(QStringLiteral("UPDATE Clients SET %1 WHERE ClntId = ?").arg(parts.join(QStringLiteral(", "))), values);
            clientId = pairedClient;
        } else {
            // A new client gets the practice's fixed billing defaults.
            set("clntactiveind", 1);
            for (const char* one : {"ClntSignatureInd", "ClntAssignBenefitsInd", "ClntAcceptAssignmentInd",
                                    "ClntPrintLateMessagesInd", "ClntPrintClntNameInd", "ClntPrintAxisInd",
                                    "ClntPrintProvNameInd"})
                set(one, 1);
            for (const char* zero : {"ClntAutoAccidentInd", "ClntWorkAccidentInd", "ClntOtherAccidentInd",
                                     "ClntPrintChargesOnlyInd", "ClntPrintCPTInd", "ClntPrintFirstVisitInd",
                                     "ClntFeeChangeSessions", "UserIdCreated"})
                set(zero, 0);
            set("ClntPrintBill", 2);
            set("BlayId", 2);
            set("DateCreated", now);
            // Built only after the last default was added, so there is one marker for each name:
            // three names give "?, ?, ?".
            QStringList markers;
            for (int i = 0; i < names.size(); ++i) markers << QStringLiteral("?");
            vl::db::Recordset ins = lg->Query(QStringLiteral("INSERT INTO Clients (%1) VALUES (%2) RETURNING ClntId")
                                                  .arg(names.join(QStringLiteral(", ")), markers.join(QStringLiteral(", "))),
                                              values);
            clientId = static_cast<std::int32_t>(ins.Int("ClntId"));
            created = true;
        }
        tx.Commit();
    } catch (const DbError& e) {
        Tell(e.Description());
        return;
    }
    // An updated client was found through its pairing, so that pairing already holds.
    if (!created) return;

    // The pairing: a stale one (to a client that is gone) is replaced, never doubled.
    try {
        vl::db::Connection& db = vl::core::MainDb();
        vl::db::Transaction tx(db);
        // Changes every pairing row of the patient, so none still names the old client; a row is
        // inserted only when none was changed.
        const long long n = db.Execute(
            QStringLiteral("UPDATE ZAZudiRazez SET LGDataValue = ? WHERE LGDatabase = ? AND LGDataList = 4 "
                           "AND lower(VLDataValue) = lower(?)"),
            {clientId, s.LGDatabaseId, p.patientId});
        if (n == 0)
            db.Execute(QStringLiteral("INSERT INTO ZAZudiRazez (LGDataList, LGDatabase, LGDataValue, VLDataValue) "
                                      "VALUES (4, ?, ?, ?)"),
                       {s.LGDatabaseId, clientId, p.patientId});
        tx.Commit();
    } catch (const DbError& e) {
        QString undo;
        try {
            // The client was committed earlier and cannot be rolled back, so it takes a delete of
            // its own. If that fails too, the message names the client's id so that it can be
            // found by hand.
            lg->Execute(QStringLiteral("DELETE FROM Clients WHERE ClntId = ?"), {clientId});
            undo = QStringLiteral("The new Ledgora client was removed again.");
        } catch (const DbError& e2) {
            undo = QStringLiteral("The new Ledgora client ") + QString::number(clientId) +
                   QStringLiteral(" could not be removed again and is not paired with the patient: ") + e2.Description();
        }
        Tell(QStringLiteral("The pairing with the patient could not be saved: ") + e.Description() + QStringLiteral(" ") + undo);
        return;
    }
    // Reached only once the new pairing is saved, so the old client named here is no longer paired
    // with the patient.
    if (otherPerson)
        MsgBox(QStringLiteral("The Ledgora client %1 paired with this patient has another last name or birth date and was "
                              "left as it is. The patient was exported as the new Ledgora client %2.")
                   .arg(pairedClient)
                   .arg(clientId),
               vl::ui::vbInformation, QStringLiteral("Veltrane"));
}

// Hands over a plain function, so no object has to outlive the installation.
void InstallPatientExport() {
    vl::core::SetPatientExporter(&ExportPatientToLG);
}

}  // namespace vl::practice

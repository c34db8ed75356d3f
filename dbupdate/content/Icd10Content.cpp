// The enciphered ICD-10-CM list: deciphered in memory, its lines checked, and loaded into the
// ICD10 table.
#include "dbupdate/content/Icd10Content.h"

#include "dbupdate/content/Cipher.h"
#include "dbupdate/content/ContentNotice.h"
#include "platform/ui/MsgBox.h"
#include "platform/win/Environment.h"
#include "platform/win/InstallSettings.h"
#include "platform/win/Windows1252.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <cmath>

namespace vl::dbupdate {

using vl::db::DbError;

QString Icd10FilePath() {
    return QDir(vl::win::ProgramFolder()).filePath(QString::fromLatin1(kIcd10EncipheredFileName));
}

QByteArray DecryptICDFile(const QString& sfilename, const QString& passphrase) {
    const QString name = QFileInfo(sfilename).fileName();
    QFile file(sfilename);
    if (!file.exists())
        throw DbError(QStringLiteral("The ICD-10 content file %1 is missing from %2.")
                          .arg(name, QDir::toNativeSeparators(QFileInfo(sfilename).absolutePath())));
    if (!file.open(QIODevice::ReadOnly))
        throw DbError(QStringLiteral("The ICD-10 content file %1 cannot be read: %2").arg(name, file.errorString()));
    const QByteArray enciphered = file.readAll();
    QByteArray plain;
    QString why;
    if (!DecipherSalted(enciphered, passphrase, &plain, &why))
        throw DbError(QStringLiteral("The ICD-10 content file %1 was not loaded. %2").arg(name, why));
    return plain;
}

namespace {

bool IsUpperLetter(char c) { return c >= 'A' && c <= 'Z'; }
bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// Letter, digit, letter or digit, then optionally a point and one to four more.
bool IsIcd10Code(QByteArrayView code) {
    if (code.size() < 3 || !IsUpperLetter(code[0]) || !IsDigit(code[1]) || !(IsDigit(code[2]) || IsUpperLetter(code[2])))
        return false;
    if (code.size() == 3) return true;
    if (code[3] != '.' || code.size() < 5 || code.size() > 8) return false;
    for (qsizetype i = 4; i < code.size(); ++i)
        if (!IsDigit(code[i]) && !IsUpperLetter(code[i])) return false;
    return true;
}

// Windows-1252 text of one field; plain ASCII takes the fast road.
QString Field(QByteArrayView bytes) {
    for (char c : bytes)
        if (static_cast<unsigned char>(c) >= 0x80) return vl::win::FromWindows1252(bytes.toByteArray());
    return QString::fromLatin1(bytes);
}

bool IsBlank(QByteArrayView line) {
    for (char c : line)
        if (c != ' ' && c != '\t') return false;
    return true;
}

}  // namespace

bool ParseIcd10List(const QByteArray& plain, std::vector<Icd10Code>* rows, QString* error) {
    // Split on the bytes: TAB, CR and LF are the same in Windows-1252 and every byte is one
    // character, so lengths count characters.
    std::vector<Icd10Code> out;
    auto bad = [&](int line, const QString& why) {
        if (error) *error = QStringLiteral("Line %1 of the ICD-10 list %2.").arg(line).arg(why);
        if (rows) rows->clear();
        return false;
    };
    const QByteArrayView all(plain);
    out.reserve(static_cast<size_t>(plain.count('\n') + 1));
    int lineNo = 0;
    qsizetype pos = 0;
    while (pos <= all.size()) {
        // A line ends with CR LF, or a lone CR or LF.
        qsizetype end = pos;
        while (end < all.size() && all[end] != '\r' && all[end] != '\n') ++end;
        const QByteArrayView line = all.sliced(pos, end - pos);
        ++lineNo;
        pos = end + ((end + 1 < all.size() && all[end] == '\r' && all[end + 1] == '\n') ? 2 : 1);
        if (IsBlank(line)) continue;
        QByteArrayView f[4];
        int n = 0;
        qsizetype start = 0;
        while (n < 4) {
            const qsizetype tab = line.indexOf('\t', start);
            f[n++] = tab < 0 ? line.sliced(start) : line.sliced(start, tab - start);
            if (tab < 0) break;
            start = tab + 1;
        }
        if (n < 4) return bad(lineNo, QStringLiteral("has %1 fields instead of four").arg(n));
        if (!IsIcd10Code(f[0])) return bad(lineNo, QStringLiteral("does not begin with an ICD-10 code"));
        if (f[1].size() > 10) return bad(lineNo, QStringLiteral("has an ICD-9 code longer than 10 characters"));
        if (f[2].size() > 255 || f[3].size() > 255)
            return bad(lineNo, QStringLiteral("has a description longer than 255 characters"));
        out.push_back({Field(f[0]), Field(f[1]), Field(f[2]), Field(f[3])});
    }
    if (out.empty()) {
        if (error) *error = QStringLiteral("The ICD-10 list holds no codes.");
        if (rows) rows->clear();
        return false;
    }
    if (rows) *rows = std::move(out);
    if (error) error->clear();
    return true;
}

int Icd10Progress(long long n) {
    const double exact = static_cast<double>(n) * 100.0 / kIcd10ProgressLines;
    const double rounded = std::nearbyint(exact);  // the default rounding mode: halves to even
    return rounded > 100 ? 100 : static_cast<int>(rounded);
}

void CopyIcd10Codes(vl::db::Connection& conn, const std::vector<Icd10Code>& rows,
                    const std::function<void(int)>& progress) {
    static const QStringList columns = {"ICD10Code", "ICD9Code", "ShortDesc", "LongDesc"};
    vl::db::Transaction tx(conn);
    // The secondary indexes are built once after the rows, not row by row: dropped and made
    // again from their own definitions, in the same transaction, so the schema stays as it was.
    QStringList rebuild;
    for (vl::db::Recordset ix = conn.Query(QStringLiteral(
             "SELECT x.relname, pg_catalog.pg_get_indexdef(i.indexrelid) AS def FROM pg_catalog.pg_index i "
             "JOIN pg_catalog.pg_class t ON t.oid = i.indrelid JOIN pg_catalog.pg_class x ON x.oid = i.indexrelid "
             "WHERE t.relname = lower(?) AND pg_catalog.pg_table_is_visible(t.oid) AND NOT i.indisunique "
             "ORDER BY x.relname"),
             {QStringLiteral("ICD10")});
         !ix.Eof(); ix.MoveNext()) {
        conn.Execute(QStringLiteral("DROP INDEX ") + vl::db::Connection::QuoteIdentifier(ix.Text("relname")));
        rebuild << ix.Text("def");
    }
    // One COPY per five percent of the list: the panel moves as the rows reach the server,
    // showing the percentage of the last line sent, at little cost over a single COPY.
    constexpr int kStep = 5;
    std::vector<vl::db::Params> batch;
    size_t i = 0;
    while (i < rows.size()) {
        const int group = Icd10Progress(static_cast<long long>(i) + 1) / kStep;
        batch.clear();
        while (i < rows.size() && Icd10Progress(static_cast<long long>(i) + 1) / kStep == group) {
            const Icd10Code& r = rows[i];
            batch.push_back({r.icd10Code, r.icd9Code, r.shortDesc, r.longDesc});
            ++i;
        }
        conn.CopyRows("ICD10", columns, batch);
        if (progress) progress(Icd10Progress(static_cast<long long>(i)));
    }
    for (const QString& definition : rebuild) conn.Execute(definition);
    tx.Commit();
}

void LoadIcd10Content(const StepContext& ctx, const QString& encipheredFile) {
    auto progress2 = [&](int p) {
        if (ctx.setProgress2) ctx.setProgress2(p);
    };
    progress2(0);
    if (!ctx.silentMode) vl::ui::MsgBox(kIcd10PreparingText, vl::ui::vbInformation | vl::ui::vbOKOnly, kContentTitle);

    const vl::win::InstallSettings settings = vl::win::LoadInstallSettings();
    if (!settings.Ok())
        throw DbError(QStringLiteral("The ICD-10 content was not loaded. %1").arg(settings.problem));
    if (settings.icd10Passphrase.isEmpty())
        throw DbError(QStringLiteral("The ICD-10 content was not loaded: the installation setting [Content] "
                                     "ICD10Passphrase is not set in %1.")
                          .arg(QDir::toNativeSeparators(settings.sourceFile)));

    const QString path = encipheredFile.isEmpty() ? Icd10FilePath() : encipheredFile;
    const QByteArray plain = DecryptICDFile(path, settings.icd10Passphrase);
    std::vector<Icd10Code> rows;
    QString why;
    // A wrong passphrase passes the cipher's padding check about once in 256: then only the
    // list check finds it out.
    if (!ParseIcd10List(plain, &rows, &why))
        throw DbError(QStringLiteral("The ICD-10 content file %1 was not loaded: it is not the expected code list. %2 "
                                     "The passphrase may be wrong (the installation setting [Content] ICD10Passphrase "
                                     "in %3) or the file damaged.")
                          .arg(QFileInfo(path).fileName(), why, QDir::toNativeSeparators(settings.sourceFile)));
    if (!ctx.product || !ctx.product->IsOpen())
        throw DbError(QStringLiteral("The connection to the database is not open."), "08003");
    CopyIcd10Codes(*ctx.product, rows, progress2);
    progress2(0);
}

}  // namespace vl::dbupdate

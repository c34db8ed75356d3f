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
#include <QRegularExpression>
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

bool ParseIcd10List(const QByteArray& plain, std::vector<Icd10Code>* rows, QString* error) {
    // Letter, digit, letter or digit, then optionally a point and up to four more.
    static const QRegularExpression icd10(QStringLiteral("^[A-Z][0-9][0-9A-Z](\\.[0-9A-Z]{1,4})?$"));
    std::vector<Icd10Code> out;
    const QString text = vl::win::FromWindows1252(plain);
    const QStringList lines = text.split(QRegularExpression(QStringLiteral("\r\n|\r|\n")));
    auto bad = [&](int line, const QString& why) {
        if (error) *error = QStringLiteral("Line %1 of the ICD-10 list %2.").arg(line).arg(why);
        if (rows) rows->clear();
        return false;
    };
    out.reserve(static_cast<size_t>(lines.size()));
    for (int i = 0; i < lines.size(); ++i) {
        const QString& line = lines[i];
        if (line.trimmed().isEmpty()) continue;
        const QStringList f = line.split('\t');
        if (f.size() < 4) return bad(i + 1, QStringLiteral("has %1 fields instead of four").arg(f.size()));
        if (!icd10.match(f[0]).hasMatch()) return bad(i + 1, QStringLiteral("does not begin with an ICD-10 code"));
        if (f[1].size() > 10) return bad(i + 1, QStringLiteral("has an ICD-9 code longer than 10 characters"));
        if (f[2].size() > 255 || f[3].size() > 255)
            return bad(i + 1, QStringLiteral("has a description longer than 255 characters"));
        out.push_back({f[0], f[1], f[2], f[3]});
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
    // One COPY per percentage step: the panel moves as the rows reach the server.
    std::vector<vl::db::Params> batch;
    size_t i = 0;
    while (i < rows.size()) {
        const int percent = Icd10Progress(static_cast<long long>(i) + 1);
        batch.clear();
        while (i < rows.size() && Icd10Progress(static_cast<long long>(i) + 1) == percent) {
            const Icd10Code& r = rows[i];
            batch.push_back({r.icd10Code, r.icd9Code, r.shortDesc, r.longDesc});
            ++i;
        }
        conn.CopyRows("ICD10", columns, batch);
        if (progress) progress(percent);
    }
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
    if (!ParseIcd10List(plain, &rows, &why))
        throw DbError(QStringLiteral("The ICD-10 content file %1 was not loaded: it is not the expected code list. %2")
                          .arg(QFileInfo(path).fileName(), why));
    if (!ctx.product || !ctx.product->IsOpen())
        throw DbError(QStringLiteral("The connection to the database is not open."), "08003");
    CopyIcd10Codes(*ctx.product, rows, progress2);
    progress2(0);
}

}  // namespace vl::dbupdate

#include "dbupdate/content/Icd9Content.h"

#include "dbupdate/content/ContentNotice.h"
#include "dbupdate/probes/Probes.h"
#include "platform/win/Windows1252.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace vl::dbupdate {

using vl::db::DbError;

Icd9CodeList ReadIcd9File(const QString& path) {
    Icd9CodeList list;
    list.loaded = true;
    list.path = path;
    QFileInfo info(path);
    if (!info.exists() || !info.isFile()) return list;
    list.fileFound = true;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        list.readError = file.errorString();
        return list;
    }
    const QString text = vl::win::FromWindows1252(file.readAll());
    file.close();

    const int len = text.size();
    int start = 0;
    while (start < len) {
        int end = start;
        while (end < len && text[end] != '\r' && text[end] != '\n') ++end;
        const QStringView line = QStringView(text).mid(start, end - start);
        // CR LF, or a lone CR or LF, ends the line.
        int next = end;
        if (next < len) next += (text[next] == '\r' && next + 1 < len && text[next + 1] == '\n') ? 2 : 1;
        start = next;

        const qsizetype tab1 = line.indexOf('\t');
        const qsizetype tab2 = tab1 < 0 ? -1 : line.indexOf('\t', tab1 + 1);
        if (tab2 < 0) {
            ++list.shortLines;
            continue;
        }
        const qsizetype tab3 = line.indexOf('\t', tab2 + 1);
        list.rows.push_back({line.mid(tab1 + 1, tab2 - tab1 - 1).toString(),
                             (tab3 < 0 ? line.mid(tab2 + 1) : line.mid(tab2 + 1, tab3 - tab2 - 1)).toString()});
    }
    return list;
}

QString Icd9FilePath() {
    return QDir(QCoreApplication::applicationDirPath()).filePath(QString::fromLatin1(kIcd9FileName));
}

Icd9CodeList& ICD9CodeList() {
    static Icd9CodeList list;
    return list;
}

void LoadICDs() { LoadICDs(Icd9FilePath()); }

void LoadICDs(const QString& path) { ICD9CodeList() = ReadIcd9File(path); }

std::vector<std::pair<int, int>> Icd9ProgressPoints(int rowCount) {
    static const int kStages[] = {60, 70, 80, 90, 98};
    std::vector<std::pair<int, int>> points;
    const int stage = rowCount / 5;
    for (int k = 1; k <= 5; ++k) {
        const int row = stage * k;
        if (row >= rowCount) break;
        if (!points.empty() && points.back().first == row) break;  // fewer than five rows: one stage only
        points.emplace_back(row, kStages[k - 1]);
    }
    return points;
}

Icd9LoadResult CopyIcd9Codes(vl::db::Connection& conn, const Icd9CodeList& list,
                             const std::function<void(int)>& progress) {
    Icd9LoadResult result;
    const int n = static_cast<int>(list.rows.size());
    if (n == 0) return result;

    // What the table can hold, as it is defined now.
    int codeSize = GetColumnSize(&conn, "ICD9CMDiagnosis", "ICDCode");
    int descriptionSize = GetColumnSize(&conn, "ICD9CMDiagnosis", "ICDDescription");
    if (codeSize <= 0) codeSize = 10;
    if (descriptionSize <= 0) descriptionSize = 500;
    auto storable = [&](const Icd9Code& c) {
        return c.code.size() <= codeSize && c.description.size() <= descriptionSize && !c.code.contains(QChar(0)) &&
               !c.description.contains(QChar(0));
    };

    const auto points = Icd9ProgressPoints(n);
    const QStringList columns = {"ICDCode", "ICDDescription"};
    try {
        vl::db::Transaction tx(conn);
        std::vector<vl::db::Params> chunk;
        chunk.reserve(std::min(n, 4096));
        size_t nextPoint = 0;
        for (int i = 0; i < n; ++i) {
            const Icd9Code& c = list.rows[static_cast<size_t>(i)];
            if (storable(c)) chunk.push_back({c.code, c.description});
            else ++result.refused;
            const bool atPoint = nextPoint < points.size() && points[nextPoint].first == i;
            if (atPoint || i == n - 1) {
                if (!chunk.empty()) result.inserted += static_cast<int>(conn.CopyRows("ICD9CMDiagnosis", columns, chunk));
                chunk.clear();
            }
            if (atPoint) {
                if (progress) progress(points[nextPoint].second);
                ++nextPoint;
            }
        }
        tx.Commit();
    } catch (const DbError& e) {
        result.failed = true;
        result.error = e.Description();
        result.inserted = 0;
    }
    return result;
}

Icd9LoadResult InsertICDCodes(const StepContext& ctx) {
    Icd9CodeList& list = ICD9CodeList();
    if (!list.loaded) LoadICDs();
    if (list.rows.empty()) {
        QString why;
        if (!list.fileFound) why = QStringLiteral("The ICD-9 code list %1 was not found").arg(QDir::toNativeSeparators(list.path));
        else if (!list.readError.isEmpty())
            why = QStringLiteral("The ICD-9 code list %1 could not be read (%2)")
                      .arg(QDir::toNativeSeparators(list.path), list.readError);
        else why = QStringLiteral("The ICD-9 code list %1 holds no codes").arg(QDir::toNativeSeparators(list.path));
        ContentNotice(ctx, why + QStringLiteral(", so no ICD-9 codes were loaded. Place %1 beside the update program "
                                                "and run the update again.")
                                     .arg(QString::fromLatin1(kIcd9FileName)));
        return {};
    }
    if (!ctx.product || !ctx.product->IsOpen()) throw DbError(QStringLiteral("The connection to the database is not open."), "08003");
    const Icd9LoadResult result = CopyIcd9Codes(*ctx.product, list, [&](int p) { ctx.Progress(p); });
    if (result.failed) {
        ContentError(ctx, QStringLiteral("The ICD-9 codes could not be loaded; the ICD-9 diagnosis table was left empty "
                                         "and the next update loads it again. %1")
                              .arg(result.error));
    } else if (list.shortLines > 0 || result.refused > 0) {
        ContentNotice(ctx, QStringLiteral("%1 ICD-9 codes were loaded from %2. Lines left out: %3 with fewer than three "
                                          "fields, %4 whose code or description does not fit the ICD-9 table.")
                               .arg(result.inserted)
                               .arg(QString::fromLatin1(kIcd9FileName))
                               .arg(list.shortLines)
                               .arg(result.refused));
    }
    return result;
}

}  // namespace vl::dbupdate

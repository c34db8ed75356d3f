// The ICD-9-CM diagnosis list: read from its Windows-1252 file and loaded into ICD9CMDiagnosis.
#include "dbupdate/content/Icd9Content.h"

#include "dbupdate/content/ContentNotice.h"
#include "dbupdate/probes/Probes.h"
#include "platform/win/Environment.h"
#include "platform/win/Windows1252.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cstring>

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
    const QByteArray bytes = file.readAll();
    file.close();

    // Fields are decoded one by one: most are plain ASCII and take the fast path, the
    // others go through the code page, where every byte is a character.
    static const QString high = [] {  // what 0x80-0x9F stand for in the code page
        QByteArray b;
        for (int c = 0x80; c < 0xA0; ++c) b += static_cast<char>(c);
        return vl::win::FromWindows1252(b);
    }();
    auto decode = [](const char* p, qsizetype n) {
        QString s(n, Qt::Uninitialized);
        QChar* out = s.data();
        for (qsizetype i = 0; i < n; ++i) {
            const unsigned char b = static_cast<unsigned char>(p[i]);
            out[i] = (b >= 0x80 && b < 0xA0) ? high[b - 0x80] : QChar(b);
        }
        return s;
    };
    const char* data = bytes.constData();
    const qsizetype len = bytes.size();
    list.rows.reserve(static_cast<size_t>(len / 40));
    qsizetype start = 0;
    while (start < len) {
        qsizetype end = start;
        while (end < len && data[end] != '\r' && data[end] != '\n') ++end;
        // CR LF, or a lone CR or LF, ends the line.
        qsizetype next = end;
        if (next < len) next += (data[next] == '\r' && next + 1 < len && data[next + 1] == '\n') ? 2 : 1;

        const char* line = data + start;
        const qsizetype lineLen = end - start;
        start = next;
        const char* tab1 = static_cast<const char*>(memchr(line, '\t', static_cast<size_t>(lineLen)));
        const char* tab2 = tab1 ? static_cast<const char*>(memchr(tab1 + 1, '\t', static_cast<size_t>(line + lineLen - tab1 - 1)))
                                : nullptr;
        if (!tab2) {
            ++list.shortLines;
            continue;
        }
        const char* tab3 = static_cast<const char*>(memchr(tab2 + 1, '\t', static_cast<size_t>(line + lineLen - tab2 - 1)));
        const char* descriptionEnd = tab3 ? tab3 : line + lineLen;
        list.rows.push_back({decode(tab1 + 1, tab2 - tab1 - 1), decode(tab2 + 1, descriptionEnd - tab2 - 1)});
    }
    return list;
}

QString Icd9FilePath() {
    return QDir(vl::win::ProgramFolder()).filePath(QString::fromLatin1(kIcd9FileName));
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

    // The rows to copy, and after how many of them each stage of the bar is reached.
    const auto points = Icd9ProgressPoints(n);
    std::vector<vl::db::Params> rows;
    rows.reserve(static_cast<size_t>(n));
    std::vector<std::pair<size_t, int>> marks;
    for (int i = 0; i < n; ++i) {
        const Icd9Code& row = list.rows[static_cast<size_t>(i)];
        if (storable(row)) rows.push_back({row.code, row.description});
        else ++result.refused;
        if (marks.size() < points.size() && points[marks.size()].first == i)
            marks.emplace_back(rows.size(), points[marks.size()].second);
    }

    // One COPY in one transaction, streamed: the server stores rows while the rest are
    // written, and the bar moves as the rows are handed over.
    try {
        vl::db::Transaction tx(conn);
        size_t nextMark = 0;
        const long long copied = conn.CopyRows("ICD9CMDiagnosis", {"ICDCode", "ICDDescription"}, rows, [&](size_t sent) {
            while (nextMark < marks.size() && marks[nextMark].first <= sent) {
                const int percent = marks[nextMark++].second;
                if (progress) progress(percent);
            }
        });
        tx.Commit();
        result.inserted = static_cast<int>(copied);
    } catch (const DbError& e) {
        result.failed = true;
        result.error = e.Description();
        result.errorCode = e.SqlState();
        result.inserted = 0;
    }
    return result;
}

Icd9LoadResult InsertICDCodes(const StepContext& ctx) {
    Icd9CodeList& list = ICD9CodeList();
    // A list that came up empty is read again: the file may have been placed since the
    // window loaded it, and a second click must then find it.
    if (!list.loaded) LoadICDs();
    else if (list.rows.empty()) LoadICDs(list.path);
    if (list.rows.empty()) {
        QString why;
        if (!list.fileFound) why = QStringLiteral("The ICD-9 code list %1 was not found").arg(QDir::toNativeSeparators(list.path));
        else if (!list.readError.isEmpty())
            why = QStringLiteral("The ICD-9 code list %1 could not be read (%2)")
                      .arg(QDir::toNativeSeparators(list.path), list.readError);
        else why = QStringLiteral("The ICD-9 code list %1 holds no codes").arg(QDir::toNativeSeparators(list.path));
        // The 9.x steps run once: after the stamp no run would come back for the codes, so
        // the run stops here and the next one (still a 9.x database) loads them.
        throw DbError(why + QStringLiteral(". Place %1 beside the update program and run the update again: the "
                                           "database keeps its version, and the next update loads the ICD-9 codes.")
                                .arg(QString::fromLatin1(kIcd9FileName)));
    }
    if (!ctx.product || !ctx.product->IsOpen()) throw DbError(QStringLiteral("The connection to the database is not open."), "08003");
    const Icd9LoadResult result = CopyIcd9Codes(*ctx.product, list, [&](int p) { ctx.Progress(p); });
    if (result.failed) {
        throw DbError(QStringLiteral("The ICD-9 codes could not be loaded; the ICD-9 diagnosis table was left empty, the "
                                     "database keeps its version and the next update loads the codes again. %1")
                          .arg(result.error),
                      result.errorCode);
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

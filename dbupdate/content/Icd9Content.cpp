#include "dbupdate/content/Icd9Content.h"

#include "dbupdate/content/ContentNotice.h"
#include "dbupdate/probes/Probes.h"
#include "platform/win/Environment.h"
#include "platform/win/Windows1252.h"

#include <libpq-fe.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cstring>

namespace vl::dbupdate {

using vl::db::DbError;

namespace {

void AppendCopyField(QByteArray& buf, const QString& text) {
    // UTF-8 written directly, with COPY's escapes; the list is large and mostly ASCII.
    const QChar* p = text.constData();
    const qsizetype n = text.size();
    const qsizetype old = buf.size();
    buf.resize(old + n * 3);  // the most one UTF-16 unit can take (a pair takes 4 for 2)
    char* out = buf.data() + old;
    for (qsizetype i = 0; i < n; ++i) {
        char32_t u = p[i].unicode();
        if (u < 0x80) {
            switch (u) {
            case '\\': *out++ = '\\'; *out++ = '\\'; break;
            case '\t': *out++ = '\\'; *out++ = 't'; break;
            case '\n': *out++ = '\\'; *out++ = 'n'; break;
            case '\r': *out++ = '\\'; *out++ = 'r'; break;
            default: *out++ = static_cast<char>(u);
            }
            continue;
        }
        if (QChar::isHighSurrogate(u) && i + 1 < n && p[i + 1].isLowSurrogate()) {
            u = QChar::surrogateToUcs4(p[i].unicode(), p[i + 1].unicode());
            ++i;
        } else if (QChar::isSurrogate(u)) {
            u = 0xFFFD;
        }
        if (u < 0x800) {
            *out++ = static_cast<char>(0xC0 | (u >> 6));
        } else if (u < 0x10000) {
            *out++ = static_cast<char>(0xE0 | (u >> 12));
            *out++ = static_cast<char>(0x80 | ((u >> 6) & 0x3F));
        } else {
            *out++ = static_cast<char>(0xF0 | (u >> 18));
            *out++ = static_cast<char>(0x80 | ((u >> 12) & 0x3F));
            *out++ = static_cast<char>(0x80 | ((u >> 6) & 0x3F));
        }
        *out++ = static_cast<char>(0x80 | (u & 0x3F));
    }
    buf.resize(out - buf.data());
}

QString ServerMessage(const PGresult* r, PGconn* c) {
    QString msg = QString::fromUtf8(r ? PQresultErrorMessage(r) : PQerrorMessage(c)).trimmed();
    if (msg.startsWith("ERROR:")) msg = msg.mid(6).trimmed();
    return msg.isEmpty() ? QStringLiteral("The ICD-9 copy failed.") : msg;
}

[[noreturn]] void ThrowCopyError(PGresult* r, PGconn* c) {
    const QString msg = ServerMessage(r, c);
    const char* state = r ? PQresultErrorField(r, PG_DIAG_SQLSTATE) : nullptr;
    const QString sqlstate =
        PQstatus(c) == CONNECTION_BAD ? QStringLiteral("08006") : (state ? QString::fromLatin1(state) : QString());
    PQclear(r);
    throw DbError(msg, sqlstate);
}

}  // namespace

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

    // One COPY in one transaction, streamed: the server stores rows while the rest are
    // written, and the bar moves as the stages are handed over.
    const auto points = Icd9ProgressPoints(n);
    try {
        vl::db::Transaction tx(conn);
        PGconn* c = conn.Raw();
        PGresult* start = PQexec(c, "COPY ICD9CMDiagnosis (ICDCode, ICDDescription) FROM STDIN");
        if (!start || PQresultStatus(start) != PGRES_COPY_IN) ThrowCopyError(start, c);
        PQclear(start);
        // Whatever interrupts the copy (a failure while the rows are written, the progress
        // callback) ends it here, before the rollback: the connection must not depend on
        // the next statement's way of sending to get out of COPY.
        struct CopyEnder {
            PGconn* c;
            bool open = true;
            ~CopyEnder() {
                if (!open) return;
                PQputCopyEnd(c, "the ICD-9 copy was interrupted");
                while (PGresult* r = PQgetResult(c)) PQclear(r);
            }
        } ender{c};
        QByteArray buf;
        buf.reserve(1 << 17);
        bool sent = true;
        auto flush = [&] {
            if (sent && !buf.isEmpty()) sent = PQputCopyData(c, buf.constData(), static_cast<int>(buf.size())) == 1;
            buf.clear();
        };
        size_t nextPoint = 0;
        for (int i = 0; i < n && sent; ++i) {
            const Icd9Code& row = list.rows[static_cast<size_t>(i)];
            if (storable(row)) {
                AppendCopyField(buf, row.code);
                buf += '\t';
                AppendCopyField(buf, row.description);
                buf += '\n';
                ++result.inserted;
            } else {
                ++result.refused;
            }
            const bool atPoint = nextPoint < points.size() && points[nextPoint].first == i;
            if (atPoint || buf.size() > (1 << 16)) flush();
            if (atPoint) {
                if (progress) progress(points[nextPoint].second);
                ++nextPoint;
            }
        }
        flush();
        ender.open = false;
        PQputCopyEnd(c, sent ? nullptr : "the rows could not be sent");
        PGresult* end = PQgetResult(c);
        while (PGresult* more = PQgetResult(c)) PQclear(more);
        if (!end || PQresultStatus(end) != PGRES_COMMAND_OK) ThrowCopyError(end, c);
        PQclear(end);
        tx.Commit();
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

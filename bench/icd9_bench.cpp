// The ICD-9 diagnosis list (a generated one of the real list's size) loaded as the update
// program loads it (CopyIcd9Codes, through the database layer's CopyRows, in one
// transaction), against a raw libpq COPY of the same rows in one transaction. Rounds
// alternate between the two sides; the verdict is on the median of the rounds' ratios
// (target: at most 1.30).
#include "dbupdate/content/Icd9Content.h"
#include "platform/db/Connection.h"
#include "testsupport/TestDatabase.h"

#include <QCoreApplication>
#include <libpq-fe.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <vector>

namespace {

constexpr int kCodes = 15000;
constexpr int kRounds = 9;
constexpr double kTarget = 1.30;

vl::dbupdate::Icd9CodeList Generate() {
    vl::dbupdate::Icd9CodeList list;
    for (int i = 0; i < kCodes; ++i) {
        vl::dbupdate::Icd9Code c;
        c.code = QStringLiteral("%1.%2").arg(1 + i % 999, 3, 10, QLatin1Char('0')).arg(i % 100);
        c.description = QStringLiteral("Diagnosis %1, with \"quoted\" part\\and slash, unspecified").arg(i);
        list.rows.push_back(c);
    }
    list.loaded = list.fileFound = true;
    return list;
}

void Empty(vl::db::Connection& c) { c.Execute("TRUNCATE ICD9CMDiagnosis RESTART IDENTITY"); }

// The update program's own load: its checks of what the table can hold, then the rows
// through the layer's CopyRows, in one transaction.
double Layer(vl::db::Connection& c, const vl::dbupdate::Icd9CodeList& list) {
    Empty(c);
    const auto t0 = std::chrono::steady_clock::now();
    int stages = 0;
    const vl::dbupdate::Icd9LoadResult r = vl::dbupdate::CopyIcd9Codes(c, list, [&](int) { ++stages; });
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    if (r.failed || r.inserted != kCodes || stages != static_cast<int>(vl::dbupdate::Icd9ProgressPoints(kCodes).size())) {
        std::fprintf(stderr, "the load failed: %s (%d rows, %d stages)\n", qPrintable(r.error), r.inserted, stages);
        std::exit(1);
    }
    return seconds;
}

// The least a hand-written loader does: escape each field into one COPY text.
double Raw(vl::db::Connection& c, const vl::dbupdate::Icd9CodeList& list) {
    Empty(c);
    PGconn* conn = c.Raw();
    const auto t0 = std::chrono::steady_clock::now();
    QByteArray text;
    text.reserve(static_cast<qsizetype>(list.rows.size()) * 80);
    auto field = [&](const QString& s) {
        for (char ch : s.toUtf8()) {
            if (ch == '\\') text += "\\\\";
            else if (ch == '\t') text += "\\t";
            else if (ch == '\n') text += "\\n";
            else if (ch == '\r') text += "\\r";
            else text += ch;
        }
    };
    for (const vl::dbupdate::Icd9Code& code : list.rows) {
        field(code.code);
        text += '\t';
        field(code.description);
        text += '\n';
    }
    PQclear(PQexec(conn, "BEGIN"));
    PQclear(PQexec(conn, "COPY ICD9CMDiagnosis (ICDCode, ICDDescription) FROM STDIN"));
    PQputCopyData(conn, text.constData(), static_cast<int>(text.size()));
    PQputCopyEnd(conn, nullptr);
    while (PGresult* r = PQgetResult(conn)) PQclear(r);
    PQclear(PQexec(conn, "COMMIT"));
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
}

double Median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    vl::test::TestDatabase db("vl_current");
    const vl::dbupdate::Icd9CodeList list = Generate();
    Layer(db.Conn(), list);  // warm both sides
    Raw(db.Conn(), list);
    std::vector<double> ratios, layerMs, rawMs;
    for (int round = 0; round < kRounds; ++round) {
        const bool layerFirst = round % 2 == 0;
        const double a = layerFirst ? Layer(db.Conn(), list) : Raw(db.Conn(), list);
        const double b = layerFirst ? Raw(db.Conn(), list) : Layer(db.Conn(), list);
        const double layer = layerFirst ? a : b, raw = layerFirst ? b : a;
        ratios.push_back(layer / raw);
        layerMs.push_back(layer * 1000);
        rawMs.push_back(raw * 1000);
    }
    const long long stored = db.Conn().Query("SELECT count(*) FROM ICD9CMDiagnosis").Field(0).toInt();
    const double ratio = Median(ratios);
    const bool ok = ratio <= kTarget && stored == kCodes;
    std::printf("ICD-9 load of %d codes, %d rounds: CopyIcd9Codes %.1f ms, raw COPY %.1f ms (medians); median ratio %.3f "
                "(target <= %.2f) %s\n",
                kCodes, kRounds, Median(layerMs), Median(rawMs), ratio, kTarget, ok ? "OK" : "OVER TARGET");
    return ok ? 0 : 1;
}

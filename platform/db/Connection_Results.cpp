// A read's rows as they come back: Query's recordset of Values, and ReadRows' rows kept as the
// server sent them (ResultRows, RowView).
#include "platform/db/ConnectionInternal.h"

#include <QAnyStringView>
#include <QUtf8StringView>
#include <QVarLengthArray>
#include <algorithm>
#include <cstdlib>
#include <cstring>

namespace vl::db {

namespace {

// Fast reader of the server's text form of date and timestamp values. The fields are kept
// as the server wrote them: no zone is applied while rows are read.
Timestamp ParseTimestamp(const char* s, int len) {
    auto num = [&](int from, int n) {
        int v = 0;
        for (int i = from; i < from + n; ++i) {
            if (i >= len || s[i] < '0' || s[i] > '9') return -1;
            v = v * 10 + (s[i] - '0');
        }
        return v;
    };
    if (len < 10 || s[4] != '-' || s[7] != '-') return Timestamp();
    if (len >= 13 && std::memcmp(s + len - 3, " BC", 3) == 0) return Timestamp();  // stays text
    const int y = num(0, 4), mo = num(5, 2), d = num(8, 2);
    if (y < 0 || mo < 0 || d < 0 || !QDate::isValid(y, mo, d)) return Timestamp();
    int ms = 0;
    if (len >= 19) {
        const int h = num(11, 2), mi = num(14, 2), sec = num(17, 2);
        int frac = 0;
        if (len > 20 && s[19] == '.') {
            int digits = 0;
            for (int i = 20; i < len && digits < 3 && s[i] >= '0' && s[i] <= '9'; ++i, ++digits)
                frac = frac * 10 + (s[i] - '0');
            for (; digits < 3; ++digits) frac *= 10;
        }
        if (!QTime::isValid(h, mi, sec, frac)) return Timestamp();
        ms = ((h * 60 + mi) * 60 + sec) * 1000 + frac;
    }
    return Timestamp{QDate(y, mo, d).toJulianDay(), ms};
}

Value ReadValue(const PGresult* res, int row, int col, Oid type) {
    if (PQgetisnull(res, row, col)) return Value();
    const char* s = PQgetvalue(res, row, col);
    const int len = PQgetlength(res, row, col);
    switch (type) {
    case 20: case 21: case 23: case 26:  // int8, int2, int4, oid
        return Value(static_cast<long long>(std::strtoll(s, nullptr, 10)));
    case 16:  // bool
        return Value(s[0] == 't' ? 1 : 0);
    case 700: case 701: case 1700:  // float4, float8, numeric
        return Value(std::strtod(s, nullptr));
    case 1082: case 1114: case 1184: {  // date, timestamp, timestamptz
        const Timestamp t = ParseTimestamp(s, len);
        if (t.isValid()) return Value(t);
        return Value(QString::fromUtf8(s, len));  // infinity and the like stay readable
    }
    case 17: {  // bytea
        size_t n = 0;
        unsigned char* raw = PQunescapeBytea(reinterpret_cast<const unsigned char*>(s), &n);
        QByteArray bytes(reinterpret_cast<const char*>(raw), static_cast<qsizetype>(n));
        PQfreemem(raw);
        return Value(bytes);
    }
    default:
        return Value(QString::fromUtf8(s, len));
    }
}

// The result's columns are those of the statement's last result when names and types agree.
// Results of one prepared statement on one session always do: the server refuses to run it
// once its tables would give other columns.
template <typename Types>
bool SameColumns(const PGresult* res, const RecordsetColumns& columns, const Types& types,
                 const std::vector<Oid>& knownTypes, bool samePrepared) {
    const int cols = PQnfields(res);
    if (cols != columns.Count() || static_cast<std::size_t>(cols) != knownTypes.size()) return false;
    if (samePrepared) return true;
    if (!std::equal(knownTypes.begin(), knownTypes.end(), types.begin())) return false;
    for (int c = 0; c < cols; ++c)
        if (QAnyStringView::compare(columns.Names().at(c), QUtf8StringView(PQfname(res, c))) != 0) return false;
    return true;
}

}  // namespace

Recordset Connection::Query(const QString& sql, const Params& params) {
    PgResult res(static_cast<PGresult*>(Run(sql, params, !inTransaction_)));
    Statement* st = current_;
    Recordset rs;
    const int cols = PQnfields(res.r);
    const int rows = PQntuples(res.r);
    QVarLengthArray<Oid, 32> types(cols);
    for (int c = 0; c < cols; ++c) types[c] = PQftype(res.r, c);
    // The name's buffer is the prepared statement's identity: a statement prepared afresh gets
    // a new one while columnsFrom still holds the old.
    const bool samePrepared = st && !st->prepared.isEmpty() && st->prepared.constData() == st->columnsFrom.constData();
    if (st && st->columns && SameColumns(res.r, *st->columns, types, st->columnTypes, samePrepared)) {
        rs.SetColumns(st->columns);
    } else {
        QStringList names;
        names.reserve(cols);
        for (int c = 0; c < cols; ++c) names << QString::fromUtf8(PQfname(res.r, c));
        auto columns = std::make_shared<const RecordsetColumns>(std::move(names));
        if (st) {
            st->columns = columns;
            st->columnTypes.assign(types.begin(), types.end());
        }
        rs.SetColumns(std::move(columns));
    }
    if (st && !samePrepared) st->columnsFrom = st->prepared;
    rs.Reserve(rows);
    for (int r = 0; r < rows; ++r) {
        for (int c = 0; c < cols; ++c) rs.AddValue(ReadValue(res.r, r, c, types[c]));
        rs.EndRow();
    }
    return rs;
}

ResultRows Connection::ReadRows(const QString& sql, const Params& params) {
    return ResultRows(static_cast<PGresult*>(Run(sql, params, true)));
}

ResultRows::~ResultRows() {
    if (result_) PQclear(result_);
}

int ResultRows::RowCount() const { return result_ ? PQntuples(result_) : 0; }

int RowView::FieldCount() const { return PQnfields(result_); }
int RowView::RowCount() const { return PQntuples(result_); }
bool RowView::IsNull(int field) const { return PQgetisnull(result_, row_, field) != 0; }

QByteArrayView RowView::Bytes(int field) const {
    // Only an empty field can be Null; a large list's fields mostly are not.
    const int length = PQgetlength(result_, row_, field);
    if (length == 0 && PQgetisnull(result_, row_, field)) return {};
    return QByteArrayView(PQgetvalue(result_, row_, field), length);
}

}  // namespace vl::db

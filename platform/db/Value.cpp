// A Value read as text, number, switch, date or bytes, and written as a parameter's text.
#include "platform/db/Value.h"

#include <cmath>

namespace vl::db {

namespace {

// Converts one stored variant into whichever form a caller asks for, switching on the held type
// and falling back to an empty, zero, off or invalid result instead of throwing. Dates stay a
// zoneless day and millisecond count until toDateTime() places them on the local clock. The two
// text forms share the hand-written date and time writers but differ on purpose: the display form
// uses slashes and drops milliseconds, while the parameter form uses dashes and keeps them.
Timestamp FromDateTime(const QDateTime& dt) {
    // The default Timestamp has ms -1. The value is then still of type DateTime, so isNull() is
    // false although it reads as empty text.
    if (!dt.isValid()) return Timestamp();
    return Timestamp{dt.date().toJulianDay(), dt.time().msecsSinceStartOfDay()};
}

// "yyyy" + sep + "MM" + sep + "dd" written by hand for the years every row holds;
// other years go through QDate's own formatting.
template <typename Out>
bool PutDate(Out* out, QDate d, char sep) {
    int y = 0, m = 0, day = 0;
    d.getDate(&y, &m, &day);
    // Refused before anything is appended, so the caller can start its fallback with an untouched
    // buffer.
    if (y < 1 || y > 9999) return false;
    const char text[10] = {char('0' + y / 1000), char('0' + y / 100 % 10), char('0' + y / 10 % 10),
                           char('0' + y % 10), sep, char('0' + m / 10), char('0' + m % 10), sep,
                           char('0' + day / 10), char('0' + day % 10)};
    out->append(text, 10);
    return true;
}

template <typename Out>
void PutTime(Out* out, int ms, bool withMs) {
    // 45296789 ms splits into 12, 34, 56 and 789, written as " 12:34:56.789" with its leading
    // space.
    const int h = ms / 3600000, mi = ms / 60000 % 60, s = ms / 1000 % 60, z = ms % 1000;
    const char text[12] = {' ', char('0' + h / 10), char('0' + h % 10), ':', char('0' + mi / 10),
                           char('0' + mi % 10), ':', char('0' + s / 10), char('0' + s % 10), '.',
                           char('0' + z / 100), char('0' + z / 10 % 10)};
    out->append(text, withMs ? 12 : 9);
    // The array ends at the second millisecond digit; the third follows here.
    if (withMs) out->append(char('0' + z % 10));
}

// Appending does not check for room. The longest text written is a date of 10 characters plus a
// time of 13, which fits in 32.
struct Latin1Out {
    char buf[32];
    int n = 0;
    void append(const char* s, int len) { for (int i = 0; i < len; ++i) buf[n++] = s[i]; }
    void append(char c) { buf[n++] = c; }
};

}  // namespace

Value::Value(const QDateTime& v) : data_(FromDateTime(v)) {}

Value::Value(const QDate& v) : data_(v.isValid() ? Timestamp{v.toJulianDay(), 0} : Timestamp()) {}

QString Value::toText() const {
    switch (type()) {
    case Type::Null: return QString();
    case Type::Integer: return QString::number(std::get<std::int64_t>(data_));
    case Type::Number: {
        double d = std::get<double>(data_);
        // Fifteen significant digits hide binary rounding: 0.1 + 0.2 shows as 0.3.
        return QString::number(d, 'g', 15);
    }
    case Type::Text: return std::get<QString>(data_);
    case Type::DateTime: {
        const Timestamp& t = std::get<Timestamp>(data_);
        if (!t.isValid()) return QString();
        const QDate d = QDate::fromJulianDay(t.day);
        Latin1Out out;
        if (!PutDate(&out, d, '/')) {
            if (t.ms == 0) return d.toString(QStringLiteral("yyyy/MM/dd"));
            return d.toString(QStringLiteral("yyyy/MM/dd")) +
                   QTime::fromMSecsSinceStartOfDay(t.ms).toString(QStringLiteral(" HH:mm:ss"));
        }
        // Midnight shows as the date alone. Half a second past midnight still gets " 00:00:00",
        // because the test is on the milliseconds and not on the printed time.
        if (t.ms != 0) PutTime(&out, t.ms, false);
        return QString::fromLatin1(out.buf, out.n);
    }
    case Type::Bytes: return QString::fromUtf8(std::get<QByteArray>(data_));
    }
    return QString();
}

std::int64_t Value::toInt() const {
    switch (type()) {
    case Type::Integer: return std::get<std::int64_t>(data_);
    // Halves round away from zero: 2.5 gives 3 and -2.5 gives -3.
    case Type::Number: return static_cast<std::int64_t>(std::llround(std::get<double>(data_)));
    case Type::Text: {
        const QString t = std::get<QString>(data_).trimmed();
        bool ok = false;
        // Whole numbers are tried first, because a double would lose digits above 2^53. Only then
        // is "12.5" read as a double and rounded to 13.
        qlonglong v = t.toLongLong(&ok);
        if (ok) return v;
        double d = t.toDouble(&ok);
        return ok ? static_cast<std::int64_t>(std::llround(d)) : 0;
    }
    default: return 0;
    }
}

double Value::toNumber() const {
    switch (type()) {
    case Type::Integer: return static_cast<double>(std::get<std::int64_t>(data_));
    case Type::Number: return std::get<double>(data_);
    case Type::Text: {
        bool ok = false;
        double d = std::get<QString>(data_).trimmed().toDouble(&ok);
        return ok ? d : 0.0;
    }
    default: return 0.0;
    }
}

bool Value::toSwitch() const {
    switch (type()) {
    case Type::Integer: return std::get<std::int64_t>(data_) == 1;
    case Type::Number: return std::get<double>(data_) == 1.0;
    // Compared as text, not as a number: " 1 " is on, but "1.0" and "true" are off, though the
    // Number 1.0 is on.
    case Type::Text: return std::get<QString>(data_).trimmed() == QLatin1String("1");
    default: return false;
    }
}

namespace {

// The workstation's local time showing this date and time.
QDateTime LocalAt(QDate d, QTime time) {
    QDateTime local(d, time);
    if (local.isValid()) return local;
    // A time the clocks skip when they go forward: the moment it names on the clock before
    // the change, as a clock that was not put forward would have shown it.
    const int before = QDateTime(d.addDays(-1), time).offsetFromUtc();
    // The wall time is taken as if it were UTC, then moved back by the previous day's offset. If
    // clocks jump from UTC+1 to UTC+2 at 02:00, then 02:30 becomes 01:30 UTC, which shows as
    // 03:30.
    return QDateTime::fromMSecsSinceEpoch(QDateTime(d, time, Qt::UTC).toMSecsSinceEpoch() - before * 1000LL);
}

// "yyyy/mm/dd" or "yyyy-mm-dd", with "HH:mm", "HH:mm:ss" or "HH:mm:ss.zzz" after a space
// (or "THH:mm:ss"). False for anything else.
bool ParseText(QString t, QDate* date, QTime* time) {
    t = t.trimmed();
    // One separator lets a single date format serve both spellings.
    t.replace('/', '-');
    *date = QDate::fromString(t.left(10), QStringLiteral("yyyy-MM-dd"));
    // The date may already be filled in when a later step returns false, so callers use the
    // outputs only on true.
    if (!date->isValid()) return false;
    if (t.size() == 10) {
        *time = QTime(0, 0);
        return true;
    }
    const QString rest = t.mid(11);
    if (t.at(10) == QLatin1Char('T')) {
        *time = QTime::fromString(rest, QStringLiteral("HH:mm:ss"));
        return time->isValid();
    }
    if (t.at(10) != QLatin1Char(' ')) return false;
    // Each format must match the whole rest, so "10:15" fails the first two and is taken by the
    // last.
    for (const char* f : {"HH:mm:ss.zzz", "HH:mm:ss", "HH:mm"}) {
        *time = QTime::fromString(rest, QLatin1String(f));
        if (time->isValid()) return true;
    }
    return false;
}

}  // namespace

QDateTime Value::toDateTime() const {
    switch (type()) {
    case Type::DateTime: {
        const Timestamp& t = std::get<Timestamp>(data_);
        if (!t.isValid()) return QDateTime();
        return LocalAt(QDate::fromJulianDay(t.day), QTime::fromMSecsSinceStartOfDay(t.ms));
    }
    case Type::Text: {
        QDate d;
        QTime time;
        return ParseText(std::get<QString>(data_), &d, &time) ? LocalAt(d, time) : QDateTime();
    }
    default: return QDateTime();
    }
}

QDate Value::toDate() const {
    switch (type()) {
    case Type::DateTime: {
        const Timestamp& t = std::get<Timestamp>(data_);
        // The stored day is returned directly, without passing through local time, so no clock
        // change can affect it.
        return t.isValid() ? QDate::fromJulianDay(t.day) : QDate();
    }
    case Type::Text: {
        QDate d;
        QTime time;
        // A readable date followed by an unreadable time gives no date at all.
        return ParseText(std::get<QString>(data_), &d, &time) ? d : QDate();
    }
    default: return QDate();
    }
}

QByteArray Value::toBytes() const {
    if (type() == Type::Bytes) return std::get<QByteArray>(data_);
    if (type() == Type::Null) return QByteArray();
    // Other types give their display text, so a date comes out with slashes here, unlike in
    // toParameterText().
    return toText().toUtf8();
}

QByteArray Value::toParameterText() const {
    switch (type()) {
    case Type::Null: return QByteArray();
    case Type::Integer: return QByteArray::number(static_cast<qlonglong>(std::get<std::int64_t>(data_)));
    // Seventeen significant digits let a double come back exactly as it was, at the price of text
    // such as 0.10000000000000001.
    case Type::Number: return QByteArray::number(std::get<double>(data_), 'g', 17);
    case Type::Text: return std::get<QString>(data_).toUtf8();
    case Type::DateTime: {
        const Timestamp& t = std::get<Timestamp>(data_);
        if (!t.isValid()) return QByteArray();
        const QDate d = QDate::fromJulianDay(t.day);
        Latin1Out out;
        if (!PutDate(&out, d, '-'))
            return (d.toString(QStringLiteral("yyyy-MM-dd")) +
                    QTime::fromMSecsSinceStartOfDay(t.ms).toString(QStringLiteral(" HH:mm:ss.zzz")))
                .toUtf8();
        // The time is written even at midnight, as " 00:00:00.000", so the parameter keeps the
        // full stored precision.
        PutTime(&out, t.ms, true);
        return QByteArray(out.buf, out.n);
    }
    // The bytes go out unconverted and may contain zeros, so the array's size is what marks their
    // end.
    case Type::Bytes: return std::get<QByteArray>(data_);
    }
    return QByteArray();
}

}  // namespace vl::db

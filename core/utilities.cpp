// The shared pure helpers: shown times, date texts, "|"-separated fields, cleaned cell texts,
// masks and the environment.
#include "core/utilities.h"

#include "core/dezazida.h"
#include "platform/win/Environment.h"

#include <QFileInfo>

namespace vl::core {

// Values are turned into the texts the windows show, and some of those texts back into values.
// Most functions depend on their arguments alone; the short forms for times and dates read the
// switch or date order from State() and pass it to the full form. The "|" and ";" separators tie
// the text helpers together: cells are cleaned of them before a row is joined, so that fields can
// later be found by counting. User name, computer name and system date order are passed through
// from the platform layer.
QString MinutesToTimeText(std::int16_t minutes) {
    return MinutesToTimeText(minutes, State().MilitaryTime);
}

// Expects 0 to 1440. Midnight has two values, the start and the end of the day, and both give the
// same text.
QString MinutesToTimeText(std::int16_t minutes, bool militaryTime) {
    const int m = minutes;
    if (militaryTime) {
        // 0 and 1440 are both midnight; the 24-hour clock writes it 00:00.
        const int h = (m / 60) % 24;
        return QStringLiteral("%1:%2").arg(h, 2, 10, QLatin1Char('0')).arg(m % 60, 2, 10, QLatin1Char('0'));
    }
    int hour;
    // The hours starting at 0 and at 720 are shown as 12, not 0. Otherwise 545 gives 545 / 60 = 9
    // and 780 gives 60 / 60 = 1.
    if (m < 60 || (m >= 720 && m < 780))
        hour = 12;
    else if (m < 720)
        hour = m / 60;
    else
        hour = (m - 720) / 60;
    QString text = QStringLiteral("%1:%2").arg(hour).arg(m % 60, 2, 10, QLatin1Char('0'));
    // The exact minutes are tested before the ranges; otherwise 0 would be labelled AM, and 720
    // and 1440 PM.
    if (m == 0 || m == 1440)
        text += QStringLiteral(" Mid");
    else if (m == 720)
        text += QStringLiteral(" Noon");
    else if (m < 720)
        text += QStringLiteral(" AM");
    else
        text += QStringLiteral(" PM");
    return text;
}

// An invalid date gives an empty text.
QString FormatDateYMD(const QDate& date) {
    return date.toString(QStringLiteral("yyyy/MM/dd"));
}

int DaysInMonth(int month, int year) {
    switch (month) {
    case 1: case 3: case 5: case 7: case 8: case 10: case 12: return 31;
    case 4: case 6: case 9: case 11: return 30;
    case 2: return ((year % 4 == 0 && year % 100 != 0) || year % 400 == 0) ? 29 : 28;
    default: return 0;
    }
}

// The added separator closes the last field like the others. For field 3 of "a|b|c" the rest goes
// from "a|b|c|" to "b|c|" to "c|", and the part before the next separator is "c". For field 4
// nothing is left, which gives an empty text.
QString GetDelimitedField(const QString& text, int fieldNumber, const QString& separator) {
    // An empty separator would match at position 0 and make each field empty, so the whole text is
    // returned instead.
    if (separator.isEmpty()) return text;
    const int n = fieldNumber <= 0 ? 1 : fieldNumber;
    QString rest = text + separator;
    for (int i = 1; i < n; ++i) {
        const qsizetype at = rest.indexOf(separator, 0, Qt::CaseSensitive);
        if (at < 0) break;
        rest = rest.mid(at + separator.size());
    }
    const qsizetype at = rest.indexOf(separator, 0, Qt::CaseSensitive);
    return at < 0 ? rest : rest.left(at);
}

QString GetPipeField(const QString& text, int fieldNumber) {
    return GetDelimitedField(text, fieldNumber, QStringLiteral("|"));
}

QString ReadableCell(const QString& text) {
    QString out;
    out.reserve(text.size());
    for (const QChar c : text) {
        // Tabs and line breaks are control characters too, so they have to be tested before the
        // category; otherwise "one", a line break and "two" would run together as "onetwo".
        if (c == QLatin1Char(';'))
            out += QLatin1Char(',');
        else if (c == QLatin1Char('|'))
            out += QLatin1Char('/');
        else if (c == QChar(10) || c == QChar(13) || c == QChar(9))
            out += QLatin1Char(' ');
        else if (c.category() != QChar::Other_Control)
            out += c;
    }
    // Also removes blanks at both ends, so a cell of nothing but blanks becomes empty.
    return out.simplified();
}

// Cleaning comes before joining: a "|" or ";" in the result is then part of the row's structure
// and not user text. An empty list gives just ";".
QString ReadableRow(const QStringList& cells) {
    QStringList out;
    out.reserve(cells.size());
    for (const QString& c : cells) out << ReadableCell(c);
    return out.join(QLatin1Char('|')) + QLatin1Char(';');
}

QString MaskToFormat(const QString& mask) {
    // A mask of blanks counts as no mask; without this test the blanks would be copied as
    // literals.
    if (mask.trimmed().isEmpty()) return QString();
    QString out;
    out.reserve(mask.size());
    for (const QChar c : mask)
        out += (c == QLatin1Char('A') || c == QLatin1Char('N') || c == QLatin1Char('#')) ? QLatin1Char('@') : c;
    return out;
}

bool FileExists(const QString& path) {
    if (path.trimmed().isEmpty()) return false;
    const QFileInfo info(path);
    // A folder exists as well, so the second test is what excludes it.
    return info.exists() && info.isFile();
}

QString GetWindowsUserName() { return vl::win::GetWindowsUserName(); }
QString GetComputerName() { return vl::win::GetComputerName(); }
int GetSystemDateOrder() { return vl::win::GetSystemDateOrder(); }

QString GetLocaleString(int /*localeId*/, int item) {
    // The locale id is ignored: the answer is the system's date order, whichever locale is asked
    // for.
    if (item == kLocaleDateOrderItem) return QString::number(vl::win::GetSystemDateOrder());
    return QString();
}

namespace {
QString ShortDateFormat(int dateOrder) {
    switch (dateOrder) {
    case 1: return QStringLiteral("dd/MM/yyyy");
    case 2: return QStringLiteral("yyyy/MM/dd");
    // Any number other than 1 or 2, including 0, is read as month first.
    default: return QStringLiteral("MM/dd/yyyy");
    }
}
}  // namespace

QString ShortDateText(const QDate& date, int dateOrder) {
    if (!date.isValid()) return QString();
    return date.toString(ShortDateFormat(dateOrder));
}

QString ShortDateText(const QDate& date) {
    return ShortDateText(date, State().DateOrder);
}

// Two digits for day and month are tried first. "1/5/2024" in order 0 fails there and is then read
// with M/d/yyyy as 5 January. If both tries fail, the returned date is invalid, which the caller
// has to test.
QDate ParseShortDate(const QString& text, int dateOrder) {
    QDate d = QDate::fromString(text.trimmed(), ShortDateFormat(dateOrder));
    if (d.isValid()) return d;
    // Single-digit day and month as typed.
    QString f = ShortDateFormat(dateOrder);
    // The replacement is case-sensitive, so day and month are shortened separately and the
    // four-digit year stays required.
    f.replace(QStringLiteral("dd"), QStringLiteral("d")).replace(QStringLiteral("MM"), QStringLiteral("M"));
    return QDate::fromString(text.trimmed(), f);
}

}  // namespace vl::core

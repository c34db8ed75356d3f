#pragma once
// Small pure helpers shared by every window: shown times, SQL date text, "|"-separated
// fields, texts cleaned before they are packed into such fields, and the environment.

#include <QDate>
#include <QString>
#include <cstdint>

namespace vl::core {

// Minutes after midnight as shown: "h:mm" with " AM", " PM", " Noon" (720) or " Mid"
// (0 and 1440); with MilitaryTime "HH:mm", midnight being "00:00".
QString MinutesToTimeText(std::int16_t minutes);
QString MinutesToTimeText(std::int16_t minutes, bool militaryTime);

// "yyyy/mm/dd", the form in which dates travel to the database.
QString FormatDateYMD(const QDate& date);

// 28 to 31; 0 for a month outside 1 to 12.
int DaysInMonth(int month, int year);

// The n-th field (from 1; 0 reads as 1) of a separated text; "" beyond the last field.
QString GetPipeField(const QString& text, int fieldNumber);
QString GetDelimitedField(const QString& text, int fieldNumber, const QString& separator);

// User text in one cell of a printed or exported table: line breaks and tabs become blanks,
// other control characters are dropped, the row's separators are kept readable (";"
// becomes "," and "|" becomes "/"), and runs of blanks become one.
QString ReadableCell(const QString& text);
// One body row of such a table: the cells, each as ReadableCell, "|"-separated, ended by ";".
QString ReadableRow(const QStringList& cells);

// Display pattern of an input mask: "A", "N" and "#" become "@", everything else stays.
QString MaskToFormat(const QString& mask);

// True for an existing regular file.
bool FileExists(const QString& path);

template <class Container>
bool IsArrayEmpty(const Container& c) {
    return std::size(c) == 0;
}

// The environment (replaceable in tests through platform/win).
QString GetWindowsUserName();
QString GetComputerName();
int GetSystemDateOrder();
// Locale item 33 (the short-date order) of the system locale as text; "" for any other item.
QString GetLocaleString(int localeId, int item);
inline constexpr int kLocaleDateOrderItem = 33;

// The system's short date in the given date order (0 month-day-year, 1 day-month-year,
// 2 year-month-day) and back; an invalid date gives "" and an unreadable text an invalid date.
QString ShortDateText(const QDate& date, int dateOrder);
QString ShortDateText(const QDate& date);  // with DateOrder of the scheduler state
QDate ParseShortDate(const QString& text, int dateOrder);

}  // namespace vl::core
